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

// A touch position in screen coordinates.
struct TouchPoint {
  std::int32_t x;
  std::int32_t y;
};
// The current touch position of the screen loop.
extern TouchPoint touch_point;
// Takes the next entry of the touch ring (a release entry stays when hold is
// set) and gives the state of the last entry taken, 0 for no touch; out gets
// its position when touched.
std::int32_t read_touch(TouchPoint* out, int hold);
// The touch of the screen loop into touch_point: the touch state, 129 for a
// key acting as a touch, or 0.
std::int32_t input_fetch(int no_walk);

// 1 while the screen loop walks the switches under one touch to show their
// action information.
extern std::uint8_t action_info_mode;
// Index in the operated screen's switch array of the switch being pressed;
// -1 none.
extern std::int32_t pressed_switch;

// ---- lines of the part action information window ----

// Twenty lines of the window and, after the last one used, room for the
// overflow message; the count of lines used (at most 20).
constexpr int kInfoRows = 20;
constexpr std::size_t kInfoRowSize = 129;
extern char info_lines[kInfoRows + 1][kInfoRowSize];
extern std::int16_t info_line_count;
// Appends a text, wrapped at ScreenCol - 4 characters; when the window is
// full the overflow message goes into the row after the last.
void info_line_add(const char* text);
// "%d:" of a path 1 to 9, else the empty text (one buffer, overwritten by
// each call).
const char* path_prefix_text(std::int16_t path);
struct SignalLocation;
// The notation of a signal: its path (0 none), area letter and byte address;
// 'z' when it has none, 'v' for a variable of the runtime.
void signal_notation(std::uint8_t flags, std::int16_t* path, char* letter, std::uint16_t* address,
                     const SignalLocation& location);

struct TouchSwitch;
// Toggles a switch on the operated screen: an alternate switch changes its
// state and bit 0 of its watch byte, a momentary switch sets the bit.
void tsw_toggle(TouchSwitch* sw);

#endif
