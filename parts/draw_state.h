// draw_state.h - drawing state of the parts: colour sets and their members
// and the definition headers of the screens.
#ifndef QV_PARTS_DRAW_STATE_H
#define QV_PARTS_DRAW_STATE_H

#include <cstdint>

struct DefScrnHeader;  // the ".def" header of a screen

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

// The definition headers, one per screen (null until def_header_init).
extern DefScrnHeader* def_scrn_header;
// Allocates the headers on the first call and sets every row to its
// defaults: 0, or 1 when they cannot be allocated.
int def_header_init();
// The header of op_scrn; the _chk form gives null while there are none.
DefScrnHeader* cur_def_header();
DefScrnHeader* cur_def_header_chk();

// The pending screen-change check of the part drawing (first argument ignored).
void poll_screen_change(int ignored, int check);

#endif
