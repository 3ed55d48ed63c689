// text_glyph.cpp - characters to glyphs: the character modes, Shift-JIS to
// JIS X 0208, gr_dispfstr's font codes, the cells of each text kind, and the
// drawing of glyphs into cells.
#include <algorithm>
#include <array>
#include <cstdint>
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

// Each byte of glyph bits as the mask of the eight pixels it sets, 0xFF in
// the pixel of each set bit, the leftmost pixel (bit 7) first in memory.
using PixelMask = std::array<std::uint8_t, 8>;
constexpr std::array<PixelMask, 256> make_pixel_masks() {
  std::array<PixelMask, 256> masks{};
  for (std::size_t b = 0; b < masks.size(); ++b) {
    for (std::size_t i = 0; i < 8; ++i) masks[b][i] = (b >> (7 - i) & 1) != 0 ? 0xFF : 0;
  }
  return masks;
}
constexpr std::array<PixelMask, 256> kPixelMasks = make_pixel_masks();

// Writes kBytes bytes of glyph bits to row, eight pixels a byte: fore8's
// colour where a bit is set, elsewhere back8's (kOpaque) or the pixel
// already there.
template <bool kOpaque, int kBytes>
inline void draw_bit_bytes(std::uint8_t* row, const std::uint8_t* bits, std::uint64_t fore8,
                           std::uint64_t back8) {
  for (int i = 0; i < kBytes; ++i) {
    std::uint64_t mask;
    std::memcpy(&mask, kPixelMasks[bits[i]].data(), sizeof mask);
    std::uint64_t under = back8;
    if constexpr (!kOpaque) std::memcpy(&under, row + 8 * i, sizeof under);
    const std::uint64_t pixels = (fore8 & mask) | (under & ~mask);
    std::memcpy(row + 8 * i, &pixels, sizeof pixels);
  }
}

// Writes `rows` rows of a glyph drawn at its own width, kBytes bytes of bits
// (one a cell) to each page row from row on, stride apart. The first takes
// the glyph row at bits, each next one the glyph row after it (row_bytes on),
// or with src_rows, page row r takes glyph row src_rows[r] from bits. Each
// pixel gets what the column-by-column drawing gives it.
template <bool kOpaque, int kBytes>
void draw_glyph_bytes(std::uint8_t* row, std::size_t stride, const std::uint8_t* bits,
                      int row_bytes, const std::uint8_t* src_rows, int rows, std::uint64_t fore8,
                      std::uint64_t back8) {
  if (src_rows == nullptr) {
    for (int r = 0; r < rows; ++r, row += stride, bits += row_bytes) {
      draw_bit_bytes<kOpaque, kBytes>(row, bits, fore8, back8);
    }
    return;
  }
  for (int r = 0; r < rows; ++r, row += stride) {
    draw_bit_bytes<kOpaque, kBytes>(row, bits + src_rows[r] * row_bytes, fore8, back8);
  }
}

CharGlyph blank(int cells) { return CharGlyph{nullptr, 1, 0, cells}; }

inline CharGlyph half_glyph(const std::uint8_t* glyphs, const std::uint8_t* present,
                            std::uint8_t b) {
  if (!has_bit(present, b)) return blank(1);
  return CharGlyph{glyphs + static_cast<std::size_t>(b) * kHalfGlyphBytes, 1, 0, 1};
}

inline CharGlyph latin1(std::uint8_t b) {
  if (b < 0x20 || b == 0x7F || (b >= 0x80 && b < 0xA0)) return blank(1);
  return half_glyph(kLatin1Glyphs, kLatin1Present, b);
}

CharGlyph box_full_half(bool right) { return CharGlyph{kBoxFull.data(), 2, right ? 8 : 0, 1}; }

// The decoders write the characters of t from out on and return their end.
// Shift-JIS (the default): ASCII, half-width katakana, double-byte JIS X 0208.
CharGlyph* decode_sjis(std::string_view t, CharGlyph* out) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    if (is_sjis_lead(b)) {
      if (i + 1 == t.size()) return out;  // the lead's pair would be the NUL: the text ends
      const auto trail = static_cast<std::uint8_t>(t[i + 1]);
      if (!is_sjis_trail(trail)) {
        *out++ = blank(1);  // the next byte is read on its own
        continue;
      }
      ++i;
      const std::uint8_t* rows = kanji_rows(sjis_pair_to_jis(b, trail));
      *out++ = rows != nullptr ? CharGlyph{rows, 2, 0, 2} : blank(2);
    } else if (b >= 0xA1 && b <= 0xDF) {
      *out++ = half_glyph(kKanaGlyphs, kKanaPresent, b);
    } else if (b >= 0x20 && b <= 0x7E) {
      *out++ = latin1(b);
    } else {
      *out++ = blank(1);
    }
  }
  return out;
}

// Double-byte mode 0xF004: pairs of 0xA1-0xFE show a box over two cells.
CharGlyph* decode_double_byte(std::string_view t, CharGlyph* out) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    const auto b = static_cast<std::uint8_t>(t[i]);
    if (b >= 0xA1 && b <= 0xFE) {
      if (i + 1 == t.size()) return out;
      const auto trail = static_cast<std::uint8_t>(t[i + 1]);
      if (trail >= 0xA1 && trail <= 0xFE) {
        ++i;
        *out++ = CharGlyph{kBoxFull.data(), 2, 0, 2};
      } else {
        *out++ = blank(1);
      }
    } else {
      *out++ = b < 0x80 ? latin1(b) : blank(1);
    }
  }
  return out;
}

}  // namespace

std::string_view text_view(const char* text) {
  if (text == nullptr) return {};
  return {text, strnlen(text, kMaxTextBytes)};
}

std::string text_bytes(const char* text) { return std::string(text_view(text)); }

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

void decode_text(std::string_view bytes, std::uint16_t char_mode, std::vector<CharGlyph>* out) {
  // Each byte gives at most one character.
  out->resize(bytes.size());
  CharGlyph* end = out->data();
  switch (char_mode) {
    case tovi_sim::kCharModeDoubleByte:
      end = decode_double_byte(bytes, end);
      break;
    case tovi_sim::kCharModeLatin1A:
    case tovi_sim::kCharModeLatin1B:
      for (char c : bytes) *end++ = latin1(static_cast<std::uint8_t>(c));
      break;
    default:
      end = decode_sjis(bytes, end);
      break;
  }
  out->resize(static_cast<std::size_t>(end - out->data()));
}

std::vector<CharGlyph> decode_text(std::string_view bytes, std::uint16_t char_mode) {
  std::vector<CharGlyph> out;
  decode_text(bytes, char_mode, &out);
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
  // Glyphs drawn at their own width go eight pixels at a time (the tallest
  // cell has 50 rows): from glyph row `skipped` on, one glyph row a drawn row
  // in cells of the glyphs' own height, else the glyph row src_row lists.
  constexpr int kMaxRows = 64;
  const int rows = y_end - y_first;
  const bool by_bytes = rows > 0 && rows <= kMaxRows;
  const bool own_height = cell.height == kGlyphRows;
  const int skipped = y_first - y;
  std::uint8_t src_row[kMaxRows];
  for (int r = 0; r < rows && by_bytes && !own_height; ++r) {
    src_row[r] = static_cast<std::uint8_t>((skipped + r) * kGlyphRows / cell.height);
  }
  const std::size_t stride = static_cast<std::size_t>(d.width);
  constexpr std::uint64_t kEachByte = 0x0101010101010101ULL;
  const std::uint64_t fore8 = fore * kEachByte;
  const std::uint64_t behind8 = behind * kEachByte;
  std::uint8_t* const first_row = by_bytes ? active_row(d, y_first) : nullptr;
  for (const CharGlyph& g : chars) {
    if (x >= right) return;  // the rest lies beyond the page
    const int w = cell.width * g.cells;
    const int src_w = 8 * g.cells;
    const int dx_first = std::max(0, d.clip_x1 - x);
    const int dx_end = std::min({w - 1, d.clip_x2 - x, kMaxColumns - 1}) + 1;
    if (by_bytes && g.rows != nullptr && w == src_w && g.x0 % 8 == 0 && dx_first == 0 &&
        dx_end == w && (g.cells == 1 || g.cells == 2)) {
      auto* const draw =
          back >= 0 ? (g.cells == 1 ? draw_glyph_bytes<true, 1> : draw_glyph_bytes<true, 2>)
                    : (g.cells == 1 ? draw_glyph_bytes<false, 1> : draw_glyph_bytes<false, 2>);
      const std::uint8_t* bits = g.rows + g.x0 / 8;
      if (own_height) {
        draw(first_row + x, stride, bits + skipped * g.row_bytes, g.row_bytes, nullptr, rows, fore8,
             behind8);
      } else {
        draw(first_row + x, stride, bits, g.row_bytes, src_row, rows, fore8, behind8);
      }
      x += w;
      continue;
    }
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

tovi_sim::TextDraw& text_log_locked(Sim& s, const tovi_sim::TextDraw& fields) {
  // Assigned, the entry's bytes and codes keep the room they had.
  tovi_sim::TextDraw& entry = s.text.log.next();
  entry = fields;
  return entry;
}

}  // namespace tovi
