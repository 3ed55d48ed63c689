// draw_state.h - drawing state of the parts: colour sets and their members.
// The definition headers of the screens (def_scrn_header, def_header_init,
// cur_def_header) are kept with the ".def" reader that fills them
// (base/def_reader.h).
#ifndef QV_PARTS_DRAW_STATE_H
#define QV_PARTS_DRAW_STATE_H

#include <cstdint>

#include "base/drawing_rows.h"

// The colour rows (ChgColorRow) are drawing records (base/drawing_rows.h).

constexpr int kRangeThresholds = 7;

// Thresholds of one range row: the first count of them select the colour set.
struct RngColorRow {
  std::int16_t count;
  std::int16_t spare;
  std::int32_t threshold[kRangeThresholds];
};
static_assert(sizeof(RngColorRow) == 32);

// The current colour set, 0 to 6 (0 at start; other values are refused).
int cur_color_set();
void set_color_set(int index);
// The row of a colour number; a number outside "CHGCOLOR.TXT" gives a row
// of the builders' default colour.
const ChgColorRow* chgcolor_row(int number);
// The colour of a colour number in the current colour set.
std::int16_t chgcolor_color(int number);
// The range row of a number, or null outside "RNGCOLOR.TXT".
const RngColorRow* rngcolor_row(int number);
// Read "CHGCOLOR.TXT" / "RNGCOLOR.TXT": 0 read or absent, 1 error.
int chgcolor_read();
int rngcolor_read();

// Range colour of a value of range data type 1 to 6 (the bits as read, of
// the type's width) on range row `row`: 0 below the first threshold, else
// 1 << (b - 1) for b thresholds reached. Types 1 to 3 compare signed 8-, 16-
// and 32-bit values, 4 and 5 unsigned 8- and 16-bit ones, any other type an
// unsigned 32-bit value. A row outside the table gives 0.
std::uint8_t range_color_value(int data_type, int row, std::uint32_t value);

struct DispPartRec;
// The range colour of a part's value in its RNGCOLOR row: the value of its
// bound call, else of its main signal read by the range data type.
std::uint8_t range_color(const DispPartRec* part);

// The pending screen-change check of the part drawing (first argument ignored).
void poll_screen_change(int ignored, int check);

// The colour change and range tables freed and the first colour set.
void draw_state_reset();

#endif
