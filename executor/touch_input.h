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

struct TouchSwitch;
// Toggles a switch on the operated screen: an alternate switch changes its
// state and bit 0 of its watch byte, a momentary switch sets the bit.
void tsw_toggle(TouchSwitch* sw);

// Sets the pressed-state bytes of the operated screen after its switches are
// loaded: an alternate switch shows its state, a radio button that is on is
// shown on, every other switch off. pressed_switch becomes -1.
void swwatch_init(TouchSwitch* switches, int count);
// Binds again the keys of member position p (p < 0: the position whose
// sub-screen list holds the screen); the main screen is never bound again.
void key_table_update_pos(const char* group, const char* screen, int p);

#endif
