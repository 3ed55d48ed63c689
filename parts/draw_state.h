// draw_state.h - drawing state of the parts: colour sets and their members.
// The definition headers of the screens (def_scrn_header, def_header_init,
// cur_def_header) are kept with the ".def" reader that fills them
// (base/def_reader.h).
#ifndef QV_PARTS_DRAW_STATE_H
#define QV_PARTS_DRAW_STATE_H

#include <cstdint>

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

// The pending screen-change check of the part drawing (first argument ignored).
void poll_screen_change(int ignored, int check);

// Makes colour set index (0 to 6) the current one.
void set_color_set(int index);
// Range colour of a value of range data type 1 to 6 (the bits as read, of
// the type's width) on range row `row`: 0 below the first threshold, else
// 1 << (b - 1) for b thresholds reached. Types 1 to 3 compare signed 8-, 16-
// and 32-bit values, 4 and 5 unsigned 8- and 16-bit ones, any other type an
// unsigned 32-bit value. A row outside the table gives 0.
std::uint8_t range_color_value(int data_type, int row, std::uint32_t value);

#endif
