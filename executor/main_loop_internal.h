// main_loop_internal.h - the second half of the body of task 1: the endless loop over
// screen groups, and the wait for the user screen on units that report it.
#ifndef QV_EXECUTOR_MAIN_LOOP_INTERNAL_H
#define QV_EXECUTOR_MAIN_LOOP_INTERNAL_H

// screen_change_check, which the base services call too, is declared there.
#include "base/upper_services.h"

// Runs screen group after screen group; never returns.
[[noreturn]] void main_loop();
// Waits until the user screen is shown again.
void wait_user_scrn();

// 1 when a new CNC alarm asks for the alarm screen.
int alarm_screen_check();

#endif
