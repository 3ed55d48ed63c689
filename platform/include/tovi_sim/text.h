// tovi_sim/text.h - simulation control: positioned texts, fonts, text log.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_TEXT_H
#define TOVI_SIM_TEXT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovi_sim {

// ---- character modes and cells ------------------------------------------------------

// Character modes of f_crt_setmode (0xF0xx): how text bytes are read.
constexpr std::uint16_t kCharModeShiftJis = 0xF000;    // the default
constexpr std::uint16_t kCharModeDoubleByte = 0xF004;  // 0xA1-0xFE pairs: a box glyph
constexpr std::uint16_t kCharModeLatin1A = 0xF008;     // 0x80-0xFF: ISO 8859-1, single width
constexpr std::uint16_t kCharModeLatin1B = 0xF010;
// f_crt_setmode(kLayoutLarge) selects the large layout's cells; any other
// mode that is not a character mode gives the normal cells back.
constexpr std::uint16_t kLayoutLarge = 19;

std::uint16_t char_mode();
bool large_layout();

// ---- text log ---------------------------------------------------------------------

// One positioned text as drawn. x, y are view coordinates of the top-left of
// the first cell (for _outgtext the anchor); every byte (or code) takes one
// cell of cell_width x cell_height pixels, a double-byte character two; the
// cells follow each other along (dir_x, dir_y) - (1, 0) but for _outgtext.
struct TextDraw {
  std::uint32_t tick = 0;
  // "gr_dispstr", "gr_disp4str", "gr_disp6str", "gr_dispsstr", "gr_dispfstr", "_outgtext".
  std::string call;
  std::string bytes;                 // the text up to its NUL (empty for gr_dispfstr)
  std::vector<std::uint16_t> codes;  // gr_dispfstr's font codes
  int x = 0;
  int y = 0;
  int color = 0;  // low 8 bits
  int back = -1;  // low 8 bits; -1: no background (0x8000)
  int page = 0;   // the active page drawn on
  int cell_width = 8;
  int cell_height = 16;
  int dir_x = 1;
  int dir_y = 0;
  std::uint16_t char_mode = kCharModeShiftJis;
  bool large = false;
};
// The log keeps the last kTextLogLimit texts, oldest first.
constexpr std::size_t kTextLogLimit = 100000;
std::vector<TextDraw> text_log();
void clear_text_log();

// The text of an entry as bytes, one byte a cell: the bytes themselves, or for
// font codes the byte a code draws (ASCII, ISO 8859-1) and 0x7F for any other.
std::string text_cells(const TextDraw& d);

// ---- UTF-8 ---------------------------------------------------------------------------

// Texts in UTF-8 as the controller reads their bytes: Shift-JIS (Windows code
// page 932: ASCII as it is, half-width katakana, double-byte characters) by
// default, ISO 8859-1 in the Latin-1 character modes. A byte or pair that no
// character stands for (in the double-byte mode, every pair) becomes U+FFFD.
// Control bytes stay as they are.
std::string sjis_utf8(std::string_view bytes);
// The text of a log entry in UTF-8, read in its character mode; font codes as
// ASCII and ISO 8859-1, any other code U+FFFD.
std::string text_utf8(const TextDraw& d);
// Empty when every character of a UTF-8 text is one that text_utf8 can give
// (so a text can be found); else the first that is not, as "U+1F600", or
// "the byte 0xFF" for bytes that are no UTF-8.
std::string utf8_not_drawable(std::string_view utf8);

// Where a text was drawn: page and view position of the cell where it starts.
struct TextHit {
  std::size_t entry = 0;  // index in text_log()
  int page = 0;
  int x = 0;
  int y = 0;
};
// Every place in the text log where `text` (UTF-8) was drawn, starting at a
// character of an entry's text_utf8, oldest first.
std::vector<TextHit> find_text(const std::string& text);

// ---- text console ------------------------------------------------------------------

// Console text as a terminal shows it, in UTF-8 (Shift-JIS converted as
// sjis_utf8 does): escape sequences and control bytes other than line feeds
// left out, tabs expanded to the next column of 8.
std::string console_shown(std::string_view text);

// The console's picture as a screenshot shows it while no graphics mode is
// set: width x height palette indexes, row by row (empty for a side
// over 4096).
std::vector<std::uint8_t> console_picture(int width, int height);

// ---- fonts --------------------------------------------------------------------------

// The JIS X 0208 code of a Shift-JIS double-byte code, 0 when the bytes are
// not a Shift-JIS lead and trail.
std::uint16_t sjis_to_jis(std::uint16_t sjis);
// The built-in 16 x 16 glyph of a JIS X 0208 code: 16 rows of 2 bytes, bit 7
// of the first byte leftmost. False when the font has none.
bool kanji_glyph(std::uint16_t jis, std::array<std::uint8_t, 32>* rows);

}  // namespace tovi_sim

#endif
