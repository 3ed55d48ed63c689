// text.cpp - positioned texts (gr_dispstr and its sized variants,
// gr_dispfstr), hantozen, the character mode and layout set by crt_setmode,
// and the text log.
//
// A positioned text starts at the top-left of its first cell (view
// coordinates) and runs to the right, one cell a byte (a double-byte
// character takes two), without wrapping; the clip region applies. The back
// colour 0x8000 leaves the background, any other fills the cells first.
#include "text.h"

#include <algorithm>
#include <array>

#include "display.h"
#include "font.h"
#include "text_draw.h"

namespace tovi {
namespace {

// Back colour word -> palette index, -1 for no background.
int back_index(std::int16_t back) {
  // The cast matters: 0x8000 arrives in a signed 16-bit argument as -32768, which would never
  // equal the int 0x8000. Other words keep only their low byte, so 0x0107 gives 7 and -1 gives
  // 255, a filled background rather than none.
  return static_cast<std::uint16_t>(back) == 0x8000 ? -1 : back & 0xFF;
}

// Fills in the part of a log entry that both kinds of text call share, taking page, character mode
// and layout from the state at the time of the call. The position stays in view coordinates as the
// caller passed it, and bytes and codes stay empty for the caller to set in the stored entry.
tovi_sim::TextDraw entry_locked(const Sim& s, const char* call, int x, int y, std::int16_t color,
                                std::int16_t back, CellSize cell) {
  tovi_sim::TextDraw d;
  d.tick = s.clock;
  d.call = call;
  d.x = x;
  d.y = y;
  d.color = color & 0xFF;
  d.back = back_index(back);
  d.page = s.display.active;
  d.cell_width = cell.width;
  d.cell_height = cell.height;
  d.char_mode = s.text.char_mode;
  d.large = s.text.large;
  return d;
}

// The start of a text call: logs it as a graphics call; false (the call
// failed) when there is no text or no graphics mode to draw in.
bool begin_text_locked(Sim& s, const char* call, DrawArgs args, std::string_view bytes,
                       bool have_text) {
  // Logged before the checks, so a refused call still shows in the graphics log; it gets no entry
  // in the text log.
  draw_log_locked(s, call, args, bytes);
  s.display.status = 0;
  if (have_text && display_in_graphics(s)) return true;
  s.display.status = -1;
  return false;
}

// Shared body of the four byte-string calls, which differ only in their names and in the kind that
// picks the cell size. An empty string that is not null succeeds: it draws nothing but is still
// logged.
std::int16_t positioned_text(const char* sync_name, const char* call, TextKind kind,
                             const char* text, std::int16_t x, std::int16_t y, std::int16_t color,
                             std::int16_t back) {
  Sim& s = sim();
  s.sync_point(sync_name, CallKind::kPlain);
  const std::string_view bytes = text_view(text);
  std::lock_guard lk(s.mu);
  if (!begin_text_locked(s, call, {x, y, color, back}, bytes, text != nullptr)) return -1;
  const CellSize cell = cell_size(kind, s.text.large);
  // Copies, because view_to_physical changes them in place while the log entry below still needs
  // the view's x and y.
  int px = x;
  int py = y;
  view_to_physical(s, &px, &py);
  // Decodes into a buffer kept in the shared state, so its room is reused from call to call; this
  // relies on the lock taken above.
  decode_text(bytes, s.text.char_mode, &s.text.glyphs);
  draw_chars_locked(s, s.text.glyphs, px, py, cell, static_cast<std::uint8_t>(color),
                    back_index(back));
  // The bytes go in after the entry is stored, so they are written into the room the log's slot
  // already has.
  text_log_locked(s, entry_locked(s, call, x, y, color, back, cell)).bytes.assign(bytes);
  return 0;
}

// Full-width Shift-JIS forms of '!'..'~' and of the half-width katakana and
// punctuation 0xA1..0xDF.
constexpr std::array<std::uint16_t, 0x7E - 0x21 + 1> kFullAscii = {
    0x8149, 0x8168, 0x8194, 0x8190, 0x8193, 0x8195, 0x8166, 0x8169, 0x816A, 0x8196, 0x817B, 0x8143,
    0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252, 0x8253, 0x8254, 0x8255, 0x8256, 0x8257,
    0x8258, 0x8146, 0x8147, 0x8183, 0x8181, 0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263,
    0x8264, 0x8265, 0x8266, 0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F,
    0x8270, 0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D, 0x815F,
    0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285, 0x8286, 0x8287, 0x8288,
    0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F, 0x8290, 0x8291, 0x8292, 0x8293, 0x8294,
    0x8295, 0x8296, 0x8297, 0x8298, 0x8299, 0x829A, 0x816F, 0x8162, 0x8170, 0x8160};
constexpr std::array<std::uint16_t, 0xDF - 0xA1 + 1> kFullKana = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346, 0x8348,
    0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347, 0x8349, 0x834A,
    0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C, 0x835E, 0x8360,
    0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C, 0x836D, 0x836E, 0x8371, 0x8374,
    0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381, 0x8382, 0x8384, 0x8386, 0x8388, 0x8389,
    0x838A, 0x838B, 0x838C, 0x838D, 0x838F, 0x8393, 0x814A, 0x814B};
// Also the answer of f_hantozen for every code outside the two tables, so a code that is already
// double-byte, such as 0x8260, comes back as 0x8140.
constexpr std::uint16_t kFullSpace = 0x8140;

}  // namespace

// The two settings are independent: a 0xF0xx word leaves the layout alone, and any other mode
// leaves the character mode alone.
void text_set_mode_locked(Sim& s, std::uint16_t mode) {
  if ((mode & 0xFF00) == 0xF000) {
    s.text.char_mode = mode;
  } else {
    s.text.large = mode == tovi_sim::kLayoutLarge;
  }
}

}  // namespace tovi

// ---- f_ functions ------------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;
using tovi::TextKind;

extern "C" int16_t f_gr_dispstr(const char* text, int16_t x, int16_t y, int16_t color,
                                int16_t back) {
  return tovi::positioned_text("f_gr_dispstr", "gr_dispstr", TextKind::kNormal, text, x, y, color,
                               back);
}

// The cell is 16 x 32 in both layouts; the other three kinds change size with the large layout.
extern "C" int16_t f_gr_disp4str(const char* text, int16_t x, int16_t y, int16_t color,
                                 int16_t back) {
  return tovi::positioned_text("f_gr_disp4str", "gr_disp4str", TextKind::kFourFold, text, x, y,
                               color, back);
}

extern "C" int16_t f_gr_disp6str(const char* text, int16_t x, int16_t y, int16_t color,
                                 int16_t back) {
  return tovi::positioned_text("f_gr_disp6str", "gr_disp6str", TextKind::kSixFold, text, x, y,
                               color, back);
}

extern "C" int16_t f_gr_dispsstr(const char* text, int16_t x, int16_t y, int16_t color,
                                 int16_t back) {
  return tovi::positioned_text("f_gr_dispsstr", "gr_dispsstr", TextKind::kSmall, text, x, y, color,
                               back);
}

extern "C" int16_t f_gr_dispfstr(const uint16_t* codes, int16_t count, int16_t x, int16_t y,
                                 int16_t color, int16_t back) {
  Sim& s = tovi::sim();
  s.sync_point("f_gr_dispfstr", CallKind::kPlain);
  // A null list or a negative count becomes an empty range, so the copy below reads nothing; the
  // call is then refused by begin_text_locked. A count of 0 with a list succeeds.
  const int n = codes != nullptr && count > 0 ? count : 0;
  std::vector<std::uint16_t> list(codes, codes + n);
  std::lock_guard lk(s.mu);
  if (!tovi::begin_text_locked(s, "gr_dispfstr", {count, x, y, color, back}, {},
                               codes != nullptr && count >= 0)) {
    return -1;
  }
  const tovi::CellSize cell = tovi::cell_size(TextKind::kNormal, s.text.large);
  std::vector<tovi::CharGlyph> chars;
  chars.reserve(list.size());
  // Each code fills one cell, so a double-width character takes two codes, the even one for its
  // left half and the odd one for its right.
  for (std::uint16_t c : list) chars.push_back(tovi::decode_code(c));
  int px = x;
  int py = y;
  tovi::view_to_physical(s, &px, &py);
  tovi::draw_chars_locked(s, chars, px, py, cell, static_cast<std::uint8_t>(color),
                          tovi::back_index(back));
  tovi::text_log_locked(s, tovi::entry_locked(s, "gr_dispfstr", x, y, color, back, cell))
      .codes.assign(list.begin(), list.end());
  return 0;
}

extern "C" uint16_t f_hantozen(uint16_t c) {
  Sim& s = tovi::sim();
  s.sync_point("f_hantozen", CallKind::kPlain);
  // The tables start at the first code of their range: 'A' (0x41) takes entry 0x20, which is
  // 0x8260, and 0xB1 takes entry 0x10 of the kana, 0x8341.
  if (c >= 0x21 && c <= 0x7E) return tovi::kFullAscii[c - 0x21];
  if (c >= 0xA1 && c <= 0xDF) return tovi::kFullKana[c - 0xA1];
  return tovi::kFullSpace;
}

// ---- control interface ------------------------------------------------------------------

namespace tovi_sim {

std::uint16_t char_mode() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.text.char_mode;
}

bool large_layout() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.text.large;
}

// Returns a copy made under the lock, so the caller can walk it while other calls go on drawing
// and logging.
std::vector<TextDraw> text_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  std::vector<TextDraw> out;
  out.reserve(s.text.log.size());
  for (std::size_t i = 0; i < s.text.log.size(); ++i) out.push_back(s.text.log.at(i));
  return out;
}

void clear_text_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.text.log.clear();
}

// Gives one byte a cell for an entry made from font codes, so an index into the result is also a
// cell number. An entry without codes returns its bytes unchanged.
std::string text_cells(const TextDraw& d) {
  if (d.codes.empty()) return d.bytes;
  std::string out;
  out.reserve(d.codes.size());
  for (std::uint16_t c : d.codes) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c >= 0x0F80 && c <= 0x0FFF) {
      // 0x0F80-0x0F9F map to 0x60-0x7F and 0x0FA0-0x0FFF to 0xA0-0xFF: 0x0F81 gives 0x61 ('a'),
      // 0x0FB1 gives 0xB1.
      out += static_cast<char>(c >= 0x0FA0 ? c - 0xF00 : c - 0xF20);
    } else {
      out += '\x7F';
    }
  }
  return out;
}

// Searches a snapshot of the log; text_log takes the lock itself, so it must not be held here.
// Hits come in log order, then in order along each text.
std::vector<TextHit> find_text(const std::string& text) {
  const std::vector<TextDraw> log = text_log();
  std::vector<TextHit> hits;
  for (std::size_t i = 0; i < log.size(); ++i) {
    const TextDraw& d = log[i];
    // An empty search text gives one hit an entry, at its start, instead of one at every position.
    if (text.empty()) {
      hits.push_back({i, d.page, d.x, d.y});
      continue;
    }
    const tovi::Utf8Cells chars = tovi::utf8_cells(d);
    // Moves on by one byte, so overlapping matches count: "AA" is found twice in "AAA".
    for (std::size_t at = chars.text.find(text); at != std::string::npos;
         at = chars.text.find(text, at + 1)) {
      // A match that starts inside a UTF-8 character has no cell of its own.
      if (chars.cell[at] < 0) continue;
      // Pixels from the text's start, applied along its direction: cell 3 of an 8-pixel-wide text
      // at x 100 with dir_x 1 gives 124.
      const int step = chars.cell[at] * d.cell_width;
      hits.push_back({i, d.page, d.x + step * d.dir_x, d.y + step * d.dir_y});
    }
  }
  return hits;
}

// The high byte is the lead and the low byte the trail: 0x8260 gives 0x2341. A single-byte code
// has lead 0 and so gives 0.
std::uint16_t sjis_to_jis(std::uint16_t sjis) {
  return tovi::sjis_pair_to_jis(static_cast<std::uint8_t>(sjis >> 8),
                                static_cast<std::uint8_t>(sjis & 0xFF));
}

// With rows null this only tells whether the font has the glyph; on false, *rows is left as it
// was.
bool kanji_glyph(std::uint16_t jis, std::array<std::uint8_t, 32>* rows) {
  const std::uint8_t* g = tovi::kanji_rows(jis);
  if (g == nullptr) return false;
  if (rows != nullptr) std::copy(g, g + tovi::kJisGlyphBytes, rows->begin());
  return true;
}

}  // namespace tovi_sim
