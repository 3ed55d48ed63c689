// tsw_actions_internal.h - the conditions and actions of touch switches in the
// screen loop: the tests that block a switch, the running of a function
// text, the switch-off of alternate, exclusive and timed switches, and the
// drain of the property-change queue.
//
// The tests take the switch index and the operated screen's switch array;
// "NULL" as a signal name means none.
#ifndef QV_EXECUTOR_TSW_ACTIONS_INTERNAL_H
#define QV_EXECUTOR_TSW_ACTIONS_INTERNAL_H

#include <cstdint>

#include "base/date_texts.h"

struct TouchSwitch;
struct TswBitAction;

// 1 when the switch is blocked by its no-action bit or its interlock bit.
int tsw_interlocked(int index, const TouchSwitch* switches);
// 2 when the no-action bit is on, 1 when the interlock bit is on, else 0.
int tsw_show_state(int index, const TouchSwitch* switches);
// 1 when the exclusive switch must go off: its no-action bit is on, or its
// hold signal is named and off.
int tsw_hold_off(int index, const TouchSwitch* switches);
// Data-input switches: 1 when the no-action bit is on or the interlock
// function's result has the second bit on.
int tsw_blocked_fn(int index, const TouchSwitch* switches);
// tsw_blocked_fn for data-input switches, tsw_interlocked for the others.
int tsw_blocked(int index, const TouchSwitch* switches);
// Runs a function text ("NULL": nothing); the result is not used.
void tsw_call_text(const char* text);
// Writes the bit of a switch's action with op (kVarBitSet, kVarBitReset or
// kVarBitInvert), whatever the action's own operation.
void tsw_bit_write(const TswBitAction& action, int op);
// Switches off the outputs of the screen's switches that must not outlive
// the screen.
void tsw_outputs_reset(std::int32_t screen);
// Switches off the exclusive and timed switches of the screen whose time ran
// out or whose hold signal went off.
void tsw_auto_off(std::int32_t screen);
// The clock of a switch's on time (on_time), in seconds.
ClockTime tsw_now_seconds();
// True for the switches a press gives the cursor focus for an input: the
// key-in, data-input (with or without a label), key-in screen and combo box
// switches.
bool tsw_takes_input(std::uint8_t type);
// 1 when the touched switch takes the focus away from the list boxes of the
// group (a list box that loses it is drawn without its highlight), else 0.
int tsw_list_focus_release(std::int32_t screen, TouchSwitch* switches, int index, const char* group,
                           int members);
// Applies the property changes queued by scripts: the OR of their results.
int prop_queue_drain();

#endif
