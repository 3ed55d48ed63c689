// tsw_actions_internal.h - the conditions and actions of touch switches in the
// screen loop.
#ifndef QV_EXECUTOR_TSW_ACTIONS_INTERNAL_H
#define QV_EXECUTOR_TSW_ACTIONS_INTERNAL_H

#include <cstdint>

// Switches off the outputs of the screen's switches that must not outlive
// the screen.
void tsw_outputs_reset(std::int32_t screen);

#endif
