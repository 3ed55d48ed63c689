// touch_input.h - touch input, pressed states and the screen-name conversion.
#ifndef QV_EXECUTOR_TOUCH_INPUT_H
#define QV_EXECUTOR_TOUCH_INPUT_H

#include <cstddef>
#include <cstdint>

#include "datafunc/var_names.h"

// Searches the screen-name conversion lists: direction 0 looks the name up
// among the internal names and gives its partner, any other direction the
// other way. 1 with the partner copied into out (cut to out_size - 1
// characters), else 0 with out empty. Names compare exactly.
int crtconv_lookup(int direction, const char* name, char* out, std::size_t out_size);

// The pressed-state bytes: 100 per screen (Max_Op_Sc x 100, allocated zeroed
// at power-on; null before). Byte screen x 100 + watch index belongs to the
// switch of that watch index; bit 0 is its on state (kSwWatchBytes of
// datafunc/var_names.h).
extern std::uint8_t* SWwatch;

// The poll of the refresh loops that stop for a waiting touch.
struct TouchPoll;
extern TouchPoll touch_poll;
// 1 when a touch waits and the refresh loop should stop, else 0.
std::uint8_t touch_pending_check(TouchPoll* poll);

struct TouchSwitch;
// Toggles a switch on the operated screen: an alternate switch changes its
// state and bit 0 of its watch byte, a momentary switch sets the bit.
void tsw_toggle(TouchSwitch* sw);

#endif
