// input.h - internals shared by the input family's files: the log, who takes
// keys and touches now, the display owner and the touch ring stand-in.
//   input_keys.cpp    MDI keys, repeat, function keys, the MDI buffer calls
//   input_touch.cpp   touch panel report and the stand-in that fills the ring
//   input_screen.cpp  display owner, new-screen reports, user screens, soft keys
// Every function here expects s.mu to be held.
#ifndef QV_PLATFORM_INPUT_H
#define QV_PLATFORM_INPUT_H

#include <cstdint>

#include "sim.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// Appends printf-formatted text to the input log, stamped with the clock.
void input_log_locked(Sim& s, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Keys go to the user screens only while they own both the display and the keys.
bool user_takes_keys_locked(const Sim& s);
// Touches go to the user screens while they own the display.
bool user_takes_touches_locked(const Sim& s);

// The CNC shows the screen of function index (path 1) and owns the display;
// report: raise a new-screen report.
void cnc_function_screen_locked(Sim& s, int index, bool report);

// Writes the stand-in's backlog into the ring while there is room and the
// user screens own the display (also run once a tick).
void touch_flush_locked(Sim& s);

}  // namespace tovi

#pragma GCC visibility pop

#endif
