// main_loop_internal.h - the second half of the body of task 1: the endless
// loop over screen groups, the hand-overs of the display to the CNC screens
// and the F-ROM write handshake with another task (the check every waiting
// loop polls to learn that it must give up the screen is in
// change_check_internal.h).
#ifndef QV_EXECUTOR_MAIN_LOOP_INTERNAL_H
#define QV_EXECUTOR_MAIN_LOOP_INTERNAL_H

// Runs screen group after screen group; never returns.
[[noreturn]] void main_loop();
// Takes graphics back after the user screen was lost.
void user_scrn_return();
// Shows the CNC screens the CNC asked for and takes graphics back.
void cnc_scrn_visit();
// Stops the screens for an F-ROM write of new screen data; never returns.
[[noreturn]] void from_write_handshake();

#endif
