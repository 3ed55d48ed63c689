// draw_state.h - drawing state of the parts: colour sets and their members,
// the screen redraw request.
#ifndef QV_PARTS_DRAW_STATE_H
#define QV_PARTS_DRAW_STATE_H

#include <cstdint>

// The definition headers of the screens (def_scrn_header, def_header_init,
// cur_def_header) are kept with the ".def" reader that fills them.
#include "base/def_reader.h"

constexpr int kColorSets = 7;

// The colours of one colour number, one per colour set 0 to 6.
struct ChgColorRow {
  std::uint16_t color[kColorSets];
};
static_assert(sizeof(ChgColorRow) == 14);

// The current colour set, 0 to 6.
int cur_color_set();
// The row of a colour number.
const ChgColorRow* chgcolor_row(int number);
// Read "CHGCOLOR.TXT" / "RNGCOLOR.TXT": 0 read or absent, 1 error.
int chgcolor_read();
int rngcolor_read();

// The screen redraw request word: null until the "NOACTTBL.INF" reader
// allocates it at power-on.
extern std::int16_t* screen_redraw_req;
// Clear it / its value / set it to 1 (each only while it exists; 0 when not).
void clear_screen_redraw_request();
int screen_redraw_requested();
// Sets the word when it exists; 1.
int request_screen_redraw();

// Writes text as double-byte full-width characters into out (2 x length + 1
// bytes), NUL-terminated; 0.
int han_to_zen_text(char* out, const char* text);
// The pending screen-change check of the part drawing (first argument ignored).
void poll_screen_change(int ignored, int check);

#endif
