// state_text.h - the simulated controller's state of one family: positioned texts, fonts, text log.
#ifndef QV_PLATFORM_STATE_TEXT_H
#define QV_PLATFORM_STATE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "ring_log.h"
#include "tovi_sim/text.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// One character as drawn: a glyph spanning one or two cells. The glyph is 16
// rows of 8 x cells source columns starting at column x0 of a table whose rows
// have row_bytes bytes; rows == nullptr draws a blank (background only).
struct CharGlyph {
  const std::uint8_t* rows = nullptr;
  int row_bytes = 1;
  int x0 = 0;
  int cells = 1;
};

using tovi_sim::kTextLogLimit;

struct TextState {
  // How text bytes are read (crt_setmode 0xF0xx; 0xF000 Shift-JIS) and
  // whether the large layout's cells are used (crt_setmode 19).
  std::uint16_t char_mode = tovi_sim::kCharModeShiftJis;
  bool large = false;

  // Vector text: the built-in font once registered and selected, and the
  // text vector (one of (1,0), (0,1), (-1,0), (0,-1)).
  bool font_registered = false;
  bool font_selected = false;
  int vector_x = 1;
  int vector_y = 0;

  RingLog<tovi_sim::TextDraw> log{kTextLogLimit};
  // The characters of the positioned text being drawn, kept for the room.
  std::vector<CharGlyph> glyphs;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
