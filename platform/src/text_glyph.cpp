// text_glyph.cpp - characters to glyphs: the character modes, Shift-JIS to
// JIS X 0208, gr_dispfstr's font codes, the cells of each text kind, and the
// drawing of glyphs into cells.
#include <algorithm>
#include <array>
#include <cstring>

#include "display.h"
#include "font.h"
#include "text_draw.h"

namespace tovi {
namespace {

// Stand-in glyphs for characters the fonts do not cover: an outlined box in
// one cell, or spanning two cells (drawn whole, or one half per cell).
constexpr std::array<std::uint8_t, kHalfGlyphBytes> make_box_half() {
  std::array<std::uint8_t, kHalfGlyphBytes> g{};
  for (int y = 2; y <= 13; ++y) g[static_cast<std::size_t>(y)] = (y == 2 || y == 13) ? 0x7E : 0x42;
  return g;
}
constexpr std::array<std::uint8_t, kJisGlyphBytes> make_box_full() {
  std::array<std::uint8_t, kJisGlyphBytes> g{};
  for (int y = 1; y <= 14; ++y) {
    const bool edge = y == 1 || y == 14;
    g[static_cast<std::size_t>(2 * y)] = edge ? 0x7F : 0x40;
    g[static_cast<std::size_t>(2 * y + 1)] = edge ? 0xFE : 0x02;
  }
  return g;
}
constexpr std::array<std::uint8_t, kHalfGlyphBytes> kBoxHalf = make_box_half();
constexpr std::array<std::uint8_t, kJisGlyphBytes> kBoxFull = make_box_full();

bool has_bit(const std::uint8_t* present, int index) {
  return (present[index / 8] >> (index % 8) & 1) != 0;
}

CharGlyph blank(int cells) { return CharGlyph{nullptr, 1, 0, cells}; }

CharGlyph half_glyph(const std::uint8_t* glyphs, const std::uint8_t* present, std::uint8_t b) {
  if (!has_bit(present, b)) return blank(1);
  return CharGlyph{glyphs + static_cast<std::size_t>(b) * kHalfGlyphBytes, 1, 0, 1};
}

CharGlyph latin1(std::uint8_t b) {
  if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) return blank(1);
  return half_glyph(kLatin1Glyphs, kLatin1Present, b);
}

CharGlyph box_full_half(bool right) { return CharGlyph{kBoxFull.data(), 2, right ? 8 : 0, 1}; }

// Shift-JIS (the default): ASCII, half-width katakana, double-byte JIS X 0208.
void decode_sjis(std::string_view t, std::vector<CharGlyph>* out) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    if (is_sjis_lead(b)) {
      if (i + 1 == t.size()) return;  // the lead's pair would be the NUL: the text ends
      const auto trail = static_cast<std::uint8_t>(t[i + 1]);
      if (!is_sjis_trail(trail)) {
        out->push_back(blank(1));  // the next byte is read on its own
        continue;
      }
      ++i;
      const std::uint8_t* rows = kanji_rows(sjis_pair_to_jis(b, trail));
      out->push_back(rows != nullptr ? CharGlyph{rows, 2, 0, 2} : blank(2));
    } else if (b >= 0xA1 && b <= 0xDF) {
      out->push_back(half_glyph(kKanaGlyphs, kKanaPresent, b));
    } else if (b >= 0x20 && b <= 0x7E) {
      out->push_back(latin1(b));
    } else {
      out->push_back(blank(1));
    }
  }
}

// Double-byte mode 0xF004: pairs of 0xA1-0xFE show a box over two cells.
void decode_double_byte(std::string_view t, std::vector<CharGlyph>* out) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    if (b >= 0xA1 && b <= 0xFE) {
      if (i + 1 == t.size()) return;
      const auto trail = static_cast<std::uint8_t>(t[i + 1]);
      if (trail >= 0xA1 && trail <= 0xFE) {
        ++i;
        out->push_back(CharGlyph{kBoxFull.data(), 2, 0, 2});
      } else {
        out->push_back(blank(1));
      }
    } else {
      out->push_back(b < 0x80 ? latin1(b) : blank(1));
    }
  }
}

}  // namespace

std::string text_bytes(const char* text) {
  if (text == nullptr) return {};
  return std::string(text, strnlen(text, kMaxTextBytes));
}

bool glyph_bit(const CharGlyph& g, int sx, int sy) {
  if (g.rows == nullptr) return false;
  const int col = g.x0 + sx;
  const std::uint8_t byte = g.rows[sy * g.row_bytes + col / 8];
  return (byte >> (7 - col % 8) & 1) != 0;
}

bool is_sjis_lead(std::uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool is_sjis_trail(std::uint8_t b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

std::uint16_t sjis_pair_to_jis(std::uint8_t lead, std::uint8_t trail) {
  if (!is_sjis_lead(lead) || !is_sjis_trail(trail)) return 0;
  const int s1 = lead >= 0xE0 ? lead - 0x40 : lead;
  int j1 = (s1 - 0x81) * 2 + 0x21;
  int j2;
  if (trail >= 0x9F) {
    ++j1;
    j2 = trail - 0x7E;
  } else {
    j2 = trail - 0x1F - (trail >= 0x80 ? 1 : 0);
  }
  return static_cast<std::uint16_t>(j1 << 8 | j2);
}

const std::uint8_t* kanji_rows(std::uint16_t jis) {
  const int row = jis >> 8;
  const int cell = jis & 0xFF;
  if (row < 0x21 || row > 0x7E || cell < 0x21 || cell > 0x7E) return nullptr;
  const int index = (row - 0x21) * kJisSide + (cell - 0x21);
  if (!has_bit(kKanjiPresent, index)) return nullptr;
  return kKanjiGlyphs + static_cast<std::size_t>(index) * kJisGlyphBytes;
}

std::vector<CharGlyph> decode_text(std::string_view bytes, std::uint16_t char_mode) {
  std::vector<CharGlyph> out;
  out.reserve(bytes.size());
  switch (char_mode) {
    case tovi_sim::kCharModeDoubleByte:
      decode_double_byte(bytes, &out);
      break;
    case tovi_sim::kCharModeLatin1A:
    case tovi_sim::kCharModeLatin1B:
      for (char c : bytes) out.push_back(latin1(static_cast<std::uint8_t>(c)));
      break;
    default:
      decode_sjis(bytes, &out);
      break;
  }
  return out;
}

CharGlyph decode_code(std::uint16_t code) {
  if (code < 0x80) return latin1(static_cast<std::uint8_t>(code));
  if (code >= 0x0F80 && code <= 0x0F9F) return latin1(static_cast<std::uint8_t>(code - 0xF20));
  if (code >= 0x0FA0 && code <= 0x0FFF) return latin1(static_cast<std::uint8_t>(code - 0xF00));
  const bool single = (code >= 0x2100 && code <= 0x219F) || (code >= 0x1090 && code <= 0x10AD) ||
                      (code >= 0x1D20 && code <= 0x1D2F) || (code >= 0x1D50 && code <= 0x1DF7);
  if (single) return CharGlyph{kBoxHalf.data(), 1, 0, 1};
  if (code < 0x100) return blank(1);
  // Half of a double-width character: the even code is its left half.
  return box_full_half((code & 1) != 0);
}

CellSize cell_size(TextKind kind, bool large) {
  switch (kind) {
    case TextKind::kFourFold:
      return {16, 32};
    case TextKind::kSixFold:
      return large ? CellSize{48, 50} : CellSize{24, 32};
    case TextKind::kSmall:
      return large ? CellSize{8, 12} : CellSize{8, 8};
    case TextKind::kNormal:
      break;
  }
  return large ? CellSize{16, 25} : CellSize{8, 16};
}

// The pixels are those plot_physical would write one by one (glyph bits in
// the colour, the rest in back when it is set, all clipped); the clip, the
// mode's colours once a text, each source column once a glyph.
void draw_chars_locked(Sim& s, const std::vector<CharGlyph>& chars, int x, int y, CellSize cell,
                       std::uint8_t color, int back) {
  if (!display_in_graphics(s)) return;
  DisplayState& d = s.display;
  const int right = display_width(s);
  const std::uint8_t fore = mode_color(s, color);
  const std::uint8_t behind = mode_color(s, static_cast<std::uint8_t>(back));
  const int y_first = std::max(y, d.clip_y1);
  const int y_end = std::min(y + cell.height - 1, d.clip_y2) + 1;
  // Byte and bit of the glyph column each drawn column takes (nearest
  // neighbour). The widest glyph is two cells of 48 pixels.
  constexpr int kMaxColumns = 256;
  std::uint16_t col_byte[kMaxColumns];
  std::uint8_t col_mask[kMaxColumns];
  for (const CharGlyph& g : chars) {
    if (x >= right) return;  // the rest lies beyond the page
    const int w = cell.width * g.cells;
    const int src_w = 8 * g.cells;
    const int dx_first = std::max(0, d.clip_x1 - x);
    const int dx_end = std::min({w - 1, d.clip_x2 - x, kMaxColumns - 1}) + 1;
    if (dx_first < dx_end && g.rows != nullptr) {
      for (int dx = dx_first; dx < dx_end; ++dx) {
        const int col = g.x0 + dx * src_w / w;
        col_byte[dx] = static_cast<std::uint16_t>(col / 8);
        col_mask[dx] = static_cast<std::uint8_t>(0x80 >> col % 8);
      }
    }
    for (int py = y_first; py < y_end && dx_first < dx_end; ++py) {
      std::uint8_t* row = active_row(d, py);
      if (g.rows == nullptr) {
        if (back >= 0) std::memset(row + x + dx_first, behind, static_cast<std::size_t>(dx_end - dx_first));
        continue;
      }
      const int sy = (py - y) * kGlyphRows / cell.height;
      const std::uint8_t* bits = g.rows + sy * g.row_bytes;
      if (back >= 0) {
        for (int dx = dx_first; dx < dx_end; ++dx) {
          row[x + dx] = (bits[col_byte[dx]] & col_mask[dx]) != 0 ? fore : behind;
        }
      } else {
        for (int dx = dx_first; dx < dx_end; ++dx) {
          if ((bits[col_byte[dx]] & col_mask[dx]) != 0) row[x + dx] = fore;
        }
      }
    }
    x += w;
  }
}

void text_log_locked(Sim& s, tovi_sim::TextDraw entry) {
  auto& log = s.text.log;
  if (log.size() >= kTextLogLimit) log.pop_front();
  log.push_back(std::move(entry));
}

}  // namespace tovi
