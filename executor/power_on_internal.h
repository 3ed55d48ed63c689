// power_on_internal.h - the pieces of the power-on sequence of task 1, for
// the executor's main task and its tests.
#ifndef QV_EXECUTOR_POWER_ON_INTERNAL_H
#define QV_EXECUTOR_POWER_ON_INTERNAL_H

#include <cstdint>

#include "executor/power_on_words_internal.h"

// ---- pieces of the power-on sequence ----

// Prints text on the console while the start-up trace is on (bit 1 of the
// trace flags); otherwise nothing.
void startup_trace(const char* text);
// Waits without pause for the background task: 0 ready, -1 it reports an
// error, -2 it did not become ready within 7500 ticks.
int InitCtrlFunction();
constexpr std::uint32_t kBack1WaitTicks = 7500;
// 1 when the 640 x 480 layout is to be shown on this 1024 x 768 unit.
int vga_on_xga_check();
// Sets user_scrn_polled from the unit type; when set, waits for the user
// screen once.
void user_scrn_poll_init();
// Sets pcinfo_watch from bit 0 of f_crt_pcinfo.
void pcinfo_watch_init();
// Sets up the script work of task index 0 when the container holds
// "QVScript.Dat"; 1.
int script_work_init();
// Sets the automatic screen change up from its configured signals.
void InitAutoChange();
// Screen size and text grid from the display unit type.
void screen_geometry_set(std::uint16_t unit_type);
// CNCSeries from the two-character CNC type of the system information
// (unchanged for an unknown type).
void cnc_series_set(const char type[2]);
// opmsg_number_limit from parameters 6301 and 6310.
void opmsg_limit_set();

// The first half of the body of task 1: brings the runtime up, or stops it on
// the fatal-error screen.
void power_on_sequence();

#endif
