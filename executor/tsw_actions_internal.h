// tsw_actions_internal.h - the conditions and actions of touch switches in the
// screen loop.
#ifndef QV_EXECUTOR_TSW_ACTIONS_INTERNAL_H
#define QV_EXECUTOR_TSW_ACTIONS_INTERNAL_H

#include <cstdint>

struct TouchSwitch;

// 1 when the switch is blocked by its no-action bit or its interlock bit.
int tsw_interlocked(int index, const TouchSwitch* switches);
// 2 when the no-action bit is on, 1 when the interlock bit is on, else 0.
int tsw_show_state(int index, const TouchSwitch* switches);

// Switches off the outputs of the screen's switches that must not outlive
// the screen.
void tsw_outputs_reset(std::int32_t screen);

#endif
