// debug_windows_internal.h - the two windows of the script debugger: a paged text
// window with the buttons "CONT.", "PG-DW", "PG-UP" and "STEP", and a step
// window with "CONTINUE", "PG-DW" and "PG-UP". Both can be driven by touch,
// by keys and by PMC control words, as their flags select.
#ifndef QV_EXECUTOR_DEBUG_WINDOWS_INTERNAL_H
#define QV_EXECUTOR_DEBUG_WINDOWS_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "script/debug_pages.h"

// Flags of the windows.
constexpr int kDebugByTouch = 0x01;
constexpr int kDebugByKeys = 0x02;
constexpr int kDebugByPmc = 0x04;

// Results of the debugger window (bits).
constexpr int kDebugStep = 1;
constexpr int kDebugKey2 = 4;
constexpr int kDebugKey3 = 8;
constexpr int kDebugContinue = 16;
// Result of the debugger window when its area could not be saved.
constexpr int kDebugNotShown = 4;

// show_debugger_window and show_debug_step_window are declared with the
// executor's services (base/executor_services.h).

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h; the comments are there).
int exec_show_debugger_window(int flags, const DebugCtlSignal* a, const DebugCtlSignal* b,
                              std::int16_t* page, int count, const DebugPage* pages);
int exec_show_debug_step_window(int flags, const DebugCtlSignal* a, std::int16_t* page, int count,
                                const DebugPage* pages);

#endif
