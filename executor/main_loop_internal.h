// main_loop_internal.h - the second half of the body of task 1: the endless
// loop over screen groups, the hand-overs of the display to the CNC screens,
// the check every waiting loop polls to learn that it must give up the
// screen, and the F-ROM write handshake with another task.
//
// Flags of the screen change, each set by the screen loop from the answer of
// screen_change_check and read and cleared in this order: user_scrn_lost and
// then cnc_scrn_req by the main loop after the group run ends (user_scrn_return,
// cnc_scrn_visit); lang_switched by the screen loop itself, which only runs
// the group again. pending_switch (base/text_output.h) is set by the text
// console and cleared by the screen loop after a result 1.
#ifndef QV_EXECUTOR_MAIN_LOOP_INTERNAL_H
#define QV_EXECUTOR_MAIN_LOOP_INTERNAL_H

#include <cstdint>

// screen_change_check, which the base services call too, is declared there.
#include "base/executor_services.h"
#include "base/export.h"
#include "executor/screen_tables_internal.h"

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

// The group that ran before the current one; pre_CRT points here once a
// group has run.
extern char prev_CRT_name[kGroupNameSize];

// The F-ROM write handshake: another task sets byte 0 (nonzero asks the
// runtime to give up its screens, 2 when the write is done); the runtime sets
// byte 1 to 1 once it has stopped.
extern "C" QV_EXPORT volatile std::uint8_t FROMWriteData[2];
constexpr std::uint8_t kFromWriteDone = 2;

// Runs screen group after screen group; never returns.
[[noreturn]] void main_loop();
// Waits until the user screen is shown again.
void wait_user_scrn();
// Takes graphics back after the user screen was lost.
void user_scrn_return();
// Shows the CNC screens the CNC asked for and takes graphics back.
void cnc_scrn_visit();
// 1 when a CNC path has a new alarm since the last check, else 0.
int alarm_screen_check();
// Stops the screens for an F-ROM write of new screen data; never returns.
[[noreturn]] void from_write_handshake();

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h, base/task_errno.h; the comments are there).
int exec_screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);

// No user screen lost, no CNC screen asked for, no language switch, no
// FROM write and no alarm status seen.
void main_loop_reset();

#endif
