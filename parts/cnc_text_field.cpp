// cnc_text_field.cpp - a data field that shows a text of the CNC's own
// 16-bit character codes, line by line through the platform's code drawing.
#include <cstdint>
#include <cstring>

#include "base/graphics.h"
#include "parts/data_field.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

constexpr int kMaxLineCodes = 128;
constexpr std::uint16_t kLineFeed = 10;
constexpr std::uint16_t kBackslash = 0x5C;
constexpr std::uint16_t kBackslashEnd = 0x0F8E;
constexpr std::uint16_t kBlank = 0x20;
constexpr std::uint8_t kAttrLeft = 0x02;
constexpr std::uint8_t kTypeLines = 11;

// Code ranges whose even codes take one position.
struct CodeRange {
  std::uint16_t first;
  std::uint16_t last;
};
constexpr CodeRange kSingleRanges[] = {
    {0x0F80, 0x0FFF}, {0x2100, 0x219F}, {0x1090, 0x10AD}, {0x1D20, 0x1D2F}, {0x1D50, 0x1DF7},
};

// A code that must not take the last position of a line: an even code of
// 0x100 or more outside the single ranges.
bool wide_code(std::uint16_t c) {
  if (c < 0x100 || (c & 1) != 0) return false;
  for (const CodeRange& r : kSingleRanges) {
    if (c >= r.first && c <= r.last) return false;
  }
  return true;
}

// The codes of one line from codes[*pos] (count in all) into line: how many.
int cnc_line(const std::uint16_t* codes, int count, int* pos, int w, std::uint16_t* line) {
  int n = 0;
  int i = *pos;
  while (i < count && n < w) {
    const std::uint16_t c = codes[i];
    if (c == kLineFeed) {
      ++i;
      break;
    }
    if (c == kBackslash && i + 1 < count && codes[i + 1] == kBackslashEnd) {
      i += 2;
      break;
    }
    if (n == w - 1 && wide_code(c)) break;
    line[n++] = c;
    ++i;
  }
  *pos = i;
  return n;
}

}  // namespace

void draw_cnc_text_field(DataField* f, const std::uint16_t* codes, int count) {
  if (f == nullptr) return;
  if (codes == nullptr) count = 0;
  const int w = f->size < kMaxLineCodes ? f->size : kMaxLineCodes;
  const int lines = f->data_type == kTypeLines && f->row_count > 0 ? f->row_count : 1;
  const std::int16_t step = cell_height(f->char_kind);
  std::uint16_t line[kMaxLineCodes];
  std::uint16_t shown[kMaxLineCodes];
  int pos = 0;
  int y = f->y;
  for (int l = 0; l < lines; ++l) {
    const int n = cnc_line(codes, count, &pos, w, line);
    const int pad = w - n;
    if ((f->attr & kAttrLeft) != 0) {
      std::memcpy(shown, line, sizeof line[0] * static_cast<std::size_t>(n));
      for (int i = n; i < w; ++i) shown[i] = kBlank;
    } else {
      for (int i = 0; i < pad; ++i) shown[i] = kBlank;
      std::memcpy(shown + pad, line, sizeof line[0] * static_cast<std::size_t>(n));
    }
    f_gr_dispfstr(shown, static_cast<std::int16_t>(w), f->x, screen_coord(y),
                  f->color, f->back_color);
    y += step;
  }
}
