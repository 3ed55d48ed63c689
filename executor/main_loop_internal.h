// main_loop_internal.h - the second half of the body of task 1: the endless loop over
// screen groups, and the wait for the user screen on units that report it.
#ifndef QV_EXECUTOR_MAIN_LOOP_INTERNAL_H
#define QV_EXECUTOR_MAIN_LOOP_INTERNAL_H

#include <cstdint>

// screen_change_check, which the base services call too, is declared there.
#include "base/upper_services.h"

// Results of screen_change_check.
constexpr int kChangeNone = 0;
constexpr int kChangeUserScreenLost = 1;
constexpr int kChangeCncScreen = 2;
constexpr int kChangeLanguage = 3;
constexpr int kChangeFromWrite = 5;
// Kinds of screen_change_check: the user-screen test only, the CNC screen
// report only, everything.
constexpr std::int16_t kCheckUserScreen = 0;
constexpr std::int16_t kCheckCncReport = 1;
constexpr std::int16_t kCheckFull = 2;

// Screen exit codes with a meaning of their own.
constexpr std::int16_t kExitFatal = -1;
constexpr std::int16_t kExitFromWrite = -3;
constexpr std::int16_t kExitNewAlarm = 0x01EC;  // function key 236 on path 1

// 1 while the user screen is not shown (result 1), 1 while a CNC screen was
// asked for (result 2), 1 after a language switch (result 3).
extern std::uint8_t user_scrn_lost;
extern std::uint8_t cnc_scrn_req;
extern std::uint8_t lang_switched;

// Runs screen group after screen group; never returns.
[[noreturn]] void main_loop();
// Waits until the user screen is shown again.
void wait_user_scrn();

// 1 when a new CNC alarm asks for the alarm screen.
int alarm_screen_check();

#endif
