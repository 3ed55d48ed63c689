// tsw_states.h - the states of the touch switches of the operated screen:
// the pressed-state bytes (SWwatch), the toggle of a switch, and the first
// states that the switches of a screen just read take, their radio buttons
// and check boxes writing their outputs.
//
// The ".def" reader gives a screen's switches their first states; the
// executor's touch handling presses, toggles and releases them.
#ifndef QV_PARTS_TSW_STATES_H
#define QV_PARTS_TSW_STATES_H

#include <cstdint>

#include "base/tsw_records.h"

// The pressed-state bytes: 100 per screen (Max_Op_Sc x 100, allocated zeroed
// at power-on; null before). Byte screen x 100 + watch index belongs to the
// switch of that watch index; bit 0 is its on state (kSwWatchBytes of
// datafunc/var_names.h).
extern std::uint8_t* SWwatch;
// Power-on state: no pressed-state bytes (the table power-on allocated is
// freed; a caller that lent bytes of its own takes them back first).
void tsw_states_reset();

// The watch byte of a switch of the operated screen; null without one.
std::uint8_t* swwatch_byte(const TouchSwitch* sw);
// Toggles a switch on the operated screen: an alternate switch changes its
// state and bit 0 of its watch byte, a momentary switch sets the bit. A
// switch without a watch index is left alone, its state included.
void tsw_toggle(TouchSwitch* sw);
// Gives the switches of the operated screen, just read, their key codes
// (index + 256) and first states: a radio button its initial state (written
// to its output bit), a check box its initial state (written to its output
// as its output mode says), every other switch off.
void init_tsw_states();

#endif
