// tsw_dispatch_internal.h - the actions of a touched switch or a key: the
// three handlers of a pass that executor_hooks_install gives the operation
// loop (loop_dispatch, screen_loop_internal.h).
#ifndef QV_EXECUTOR_TSW_DISPATCH_INTERNAL_H
#define QV_EXECUTOR_TSW_DISPATCH_INTERNAL_H

#include "executor/screen_loop_internal.h"

// Finds the switch under the pass's touch, runs its press handling and
// notes its key code; false when no switch lies under the touch (the pass
// then skips the key-code dispatch) or the press is ignored.
bool touch_dispatch(LoopRun& run);
// The release of the switch pressed in an earlier pass: a momentary bit goes
// off, the switch is drawn released and a sub-screen exchanged at the press
// is left.
void release_dispatch(LoopRun& run);
// Runs the cursor keys, the function keys and the action of the switch of
// the pass's key code; false when the pass ends there (and with it the run
// when the action set run.ends).
bool key_code_dispatch(LoopRun& run);

#endif
