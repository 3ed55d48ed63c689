// state_text.h - the simulated controller's state of one family: positioned texts, fonts, text log.
#ifndef QV_PLATFORM_STATE_TEXT_H
#define QV_PLATFORM_STATE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <deque>

#include "tovi_sim/text.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr std::size_t kTextLogLimit = 100000;  // oldest entries go first beyond this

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

  std::deque<tovi_sim::TextDraw> log;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
