// text_draw.h - glyphs and cells shared by the text family's source files.
#ifndef QV_PLATFORM_TEXT_DRAW_H
#define QV_PLATFORM_TEXT_DRAW_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sim.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// Longest text read from the runtime's memory (far beyond a screen line).
constexpr std::size_t kMaxTextBytes = 4096;

// The bytes of a NUL-terminated text, at most kMaxTextBytes (a view of the
// text itself, or a copy).
std::string_view text_view(const char* text);
std::string text_bytes(const char* text);

// Whether source pixel (sx, sy) of a glyph (CharGlyph: state_text.h) is set.
bool glyph_bit(const CharGlyph& g, int sx, int sy);

// Shift-JIS: lead and trail bytes, and the JIS X 0208 code by arithmetic
// (0 when the two bytes are not a lead and a trail).
bool is_sjis_lead(std::uint8_t b);
bool is_sjis_trail(std::uint8_t b);
std::uint16_t sjis_pair_to_jis(std::uint8_t lead, std::uint8_t trail);
// The 16 x 16 glyph of a JIS X 0208 code, null when the font has none.
const std::uint8_t* kanji_rows(std::uint16_t jis);

// Splits text bytes into characters as the character mode reads them. A lead
// byte at the end of the text (followed by its NUL) is not drawn. The second
// form fills *out (emptied first), keeping its room.
std::vector<CharGlyph> decode_text(std::string_view bytes, std::uint16_t char_mode);
void decode_text(std::string_view bytes, std::uint16_t char_mode, std::vector<CharGlyph>* out);
// The character a gr_dispfstr font code draws (always one cell).
CharGlyph decode_code(std::uint16_t code);

// Size of one half-width cell in pixels.
struct CellSize {
  int width;
  int height;
};
enum class TextKind { kNormal, kFourFold, kSixFold, kSmall };
CellSize cell_size(TextKind kind, bool large);

// Draws characters cell after cell to the right from physical (x, y), each
// glyph scaled (nearest neighbour) to its cells; back < 0 leaves the
// background, else the cells are filled with it. Caller holds s.mu.
void draw_chars_locked(Sim& s, const std::vector<CharGlyph>& chars, int x, int y, CellSize cell,
                       std::uint8_t color, int back);

// A text in UTF-8 with, at each byte that starts a character, the cell the
// character starts at (-1 at the other bytes).
struct Utf8Cells {
  std::string text;
  std::vector<int> cell;
};
// Text bytes read in a character mode, or a log entry (its bytes, or its font
// codes one a cell); text_utf8.cpp.
Utf8Cells utf8_cells(std::string_view bytes, std::uint16_t char_mode);
Utf8Cells utf8_cells(const tovi_sim::TextDraw& d);

// Appends an entry equal to fields to the text log and returns it, for its
// bytes or codes to be set in place. Caller holds s.mu.
tovi_sim::TextDraw& text_log_locked(Sim& s, const tovi_sim::TextDraw& fields);

}  // namespace tovi

#pragma GCC visibility pop

#endif
