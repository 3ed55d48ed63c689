// text_cells.cpp - character cells of the text kinds.
#include "parts/text_cells.h"

#include "base/env_settings.h"

namespace {

constexpr int kTextKinds = 5;
// Cells of the normal layout and of the large display layout, by text kind.
constexpr std::int16_t kNormalWidth[kTextKinds] = {8, 16, 16, 24, 8};
constexpr std::int16_t kNormalHeight[kTextKinds] = {16, 16, 32, 32, 8};
constexpr std::int16_t kLargeWidth[kTextKinds] = {16, 32, 16, 48, 8};
constexpr std::int16_t kLargeHeight[kTextKinds] = {25, 25, 32, 50, 12};

// Text kinds outside 0 to 4 count as kind 0.
int text_cells_kind(int kind) { return kind >= 0 && kind < kTextKinds ? kind : 0; }

bool text_cells_large() { return intenv_opt.opt2 == 1; }

}  // namespace

std::int16_t cell_width(int kind) {
  return (text_cells_large() ? kLargeWidth : kNormalWidth)[text_cells_kind(kind)];
}

std::int16_t cell_height(int kind) {
  return (text_cells_large() ? kLargeHeight : kNormalHeight)[text_cells_kind(kind)];
}
