// text_cells.cpp - character cells of the text kinds, texts wrapped at "\n"
// escapes, the filled boxes of list and combo boxes, the item texts of a
// language and the member names of a language.
#include "parts/text_cells.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "base/drawing_rows.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "base/text_conv.h"
#include "parts/display_list.h"
#include "parts/prop_get.h"

namespace {

constexpr int kTextKinds = 5;
// Cells of the normal layout and of the large display layout, by text kind.
constexpr std::int16_t kNormalWidth[kTextKinds] = {8, 16, 16, 24, 8};
constexpr std::int16_t kNormalHeight[kTextKinds] = {16, 16, 32, 32, 8};
constexpr std::int16_t kLargeWidth[kTextKinds] = {16, 32, 16, 48, 8};
constexpr std::int16_t kLargeHeight[kTextKinds] = {25, 25, 32, 50, 12};

// Longest line draw_text_line draws: the longest item text of a list.
constexpr int kTextLineMax = 1030;
// Characters of a member name kept before the language code.
constexpr std::size_t kMltNameStem = 6;

// Text kinds outside 0 to 4 count as kind 0.
int text_cells_kind(int kind) { return kind >= 0 && kind < kTextKinds ? kind : 0; }

bool text_cells_large() { return intenv_opt.opt2 == 1; }

// True at the two characters backslash and "n".
bool text_cells_at_escape(const char* p) { return p[0] == '\\' && p[1] == 'n'; }

// Bytes of one character at p: 2 for a lead byte followed by its second
// byte, so that a second byte is never taken for a backslash.
int text_cells_char_bytes(const char* p) {
  return mb_is_lead_byte(static_cast<std::uint8_t>(p[0])) != 0 && p[1] != '\0' ? 2 : 1;
}

// Bytes a line of n characters may take from p: n, or n - 1 when the n-th
// byte would end inside a double-byte character.
int text_cells_line_room(const char* p, int n) { return mb_cut_inside(p, n) != 0 ? n - 1 : n; }

// One line of a text by the wrapping rule.
struct TextCellsLine {
  int length;        // bytes of the line, from its start
  const char* next;  // where the next line begins
};

TextCellsLine text_cells_next_line(const char* p, int n) {
  const int room = text_cells_line_room(p, n);
  int i = 0;
  while (i < room && p[i] != '\0') {
    if (text_cells_at_escape(p + i)) return {i, p + i + 2};
    const int step = text_cells_char_bytes(p + i);
    if (i + step > room) break;
    i += step;
  }
  const char* next = p + i;
  // A full line followed by "\n": the escape ends this line, not the next.
  if (i == room && text_cells_at_escape(next)) next += 2;
  return {i, next};
}

// Builds one padded line of draw_text_block into out (room + 1 bytes at
// least) from *p: room positions, blanks after a "\n"; the escape right after
// a full line is skipped without output. *p moves past what was taken. With
// stop_at_end the line ends at the end of the text. The positions written;
// *had_escape tells whether the line met a "\n".
int text_cells_block_line(const char** p, int room, bool stop_at_end, bool* previous_full,
                          bool* had_escape, char* out) {
  const char* s = *p;
  int pos = 0;
  bool escape = false;
  while (pos < room) {
    if (escape) {
      out[pos++] = ' ';
    } else if (*s == '\0') {
      if (stop_at_end) break;
      out[pos++] = ' ';
    } else if (text_cells_at_escape(s)) {
      s += 2;
      const bool skip = *previous_full && pos == 0;
      *previous_full = false;
      if (!skip) {
        out[pos++] = ' ';
        escape = true;
      }
    } else if (text_cells_char_bytes(s) == 2) {
      // A double-byte character that would not fit ends the line in blanks.
      if (pos + 2 > room) {
        out[pos++] = ' ';
        continue;
      }
      out[pos++] = *s++;
      out[pos++] = *s++;
    } else {
      out[pos++] = *s++;
    }
  }
  // What stays after a "\n" belongs to the next line.
  *p = s;
  *had_escape = escape;
  return pos;
}

int text_cells_draw(const TextItem& item, const char* line) {
  TextItem t = item;
  t.text = line;
  return draw_text_item(&t);
}

// The drawing record of a rectangle: the four corners and the first again.
CrtCrdRow text_cells_rect_row(int x1, int y1, int x2, int y2) {
  CrtCrdRow row{};
  row.line.count = kCrtRectPoints;
  const std::int16_t c[4] = {screen_coord(x1), screen_coord(y1), screen_coord(x2),
                             screen_coord(y2)};
  const std::int16_t xy[2 * kCrtRectPoints] = {c[0], c[1], c[2], c[1], c[2],
                                               c[3], c[0], c[3], c[0], c[1]};
  std::copy(std::begin(xy), std::end(xy), row.line.xy);
  return row;
}

void text_cells_paint_color(int color) {
  std::uint8_t byte = static_cast<std::uint8_t>(color);
  qv_pcolr(&byte);
}

int text_cells_fill_rect(const FillRect& r, int color) {
  text_cells_paint_color(color);
  CrtCrdRow row = text_cells_rect_row(r.x1, r.y1, r.x2, r.y2);
  return qv_fpolygon(&row);
}

}  // namespace

std::int16_t cell_width(int kind) {
  return (text_cells_large() ? kLargeWidth : kNormalWidth)[text_cells_kind(kind)];
}

std::int16_t cell_height(int kind) {
  return (text_cells_large() ? kLargeHeight : kNormalHeight)[text_cells_kind(kind)];
}

// ---- wrapped texts ----

std::int16_t wrapped_line_count(const char* text, int n, int max_lines) {
  if (text == nullptr || n < 1) return 0;
  int lines = 0;
  const char* p = text;
  while (*p != '\0' && (max_lines <= 0 || lines < max_lines) && lines < INT16_MAX) {
    const TextCellsLine line = text_cells_next_line(p, n);
    // A character wider than the line never fits: the count ends there.
    if (line.next == p) break;
    ++lines;
    p = line.next;
  }
  return static_cast<std::int16_t>(lines);  // the loop stops at INT16_MAX
}

void draw_text_line(const char* text, int n, int x, int y, int color) {
  if (text == nullptr) return;
  char line[kTextLineMax + 1] = {};
  const int length = n < 1 ? 0 : text_cells_next_line(text, std::min(n, kTextLineMax)).length;
  std::memcpy(line, text, static_cast<std::size_t>(length));
  const TextItem item{.kind = kTextPlain,
                      .x = screen_coord(x),
                      .y = screen_coord(y),
                      .text = line,
                      .spare = nullptr,
                      .color = platform_colour(color),
                      .back_color = kNoBackColor};
  draw_text_item(&item);
}

void draw_text_block(TextItem* item, int n, int lines, int step) {
  if (item == nullptr || item->text == nullptr || n < 1) return;
  n = std::min(n, kTextBlockLineMax);
  char line[kTextBlockLineMax + 1];
  const char* p = item->text;
  bool previous_full = false;
  bool escape = false;
  // Lines while more than a line's worth of text is left: each is padded to
  // n positions.
  while (lines > 0 && std::strlen(p) > static_cast<std::size_t>(n)) {
    const int room = text_cells_line_room(p, n);
    int length = text_cells_block_line(&p, room, false, &previous_full, &escape, line);
    if (room < n) line[length++] = ' ';
    line[length] = '\0';
    text_cells_draw(*item, line);
    item->y = screen_coord(item->y + step);
    if (!escape) previous_full = true;
    --lines;
  }
  // The last lines end at the end of the text.
  while (lines > 0 && *p != '\0') {
    const int length = text_cells_block_line(&p, n, true, &previous_full, &escape, line);
    line[length] = '\0';
    text_cells_draw(*item, line);
    if (!escape) previous_full = true;
    --lines;
    if (lines > 0 && *p != '\0') item->y = screen_coord(item->y + step);
  }
}

void draw_text_block_cells(TextItem* item, int n, int lines) {
  if (item == nullptr) return;
  draw_text_block(item, n, lines, cell_height(item->kind));
}

// ---- filled boxes ----

void fill_box(int x1, int y1, int x2, int y2, int color) {
  text_cells_fill_rect({screen_coord(x1), screen_coord(y1), screen_coord(x2), screen_coord(y2)},
                       color);
}

int fill_box_pair(const FillRect* r1, int color1, int flag, const FillRect* r2, int color2) {
  if (r1 != nullptr) text_cells_fill_rect(*r1, color1);
  if (flag != 1) return flag;
  return r2 != nullptr ? text_cells_fill_rect(*r2, color2) : 0;
}

void fill_box_triangle(const FillRect* rect, int box_color, const FillPoint points[3],
                       int triangle_color) {
  if (rect != nullptr) text_cells_fill_rect(*rect, box_color);
  if (points == nullptr) return;
  text_cells_paint_color(triangle_color);
  // One word, then the three corners.
  CrtCrdRow row{};
  for (int i = 0; i < 3; ++i) {
    row.words[1 + 2 * i] = points[i].x;
    row.words[2 + 2 * i] = points[i].y;
  }
  fill_triangle_cmd(&row);
}

// ---- texts of a language ----

int mlt_text_cell(char* const* const* texts, int item, int n, char* out) {
  if (out == nullptr) return -1;
  const int room = std::max(n, 0);
  std::memset(out, 0, static_cast<std::size_t>(room) + 1);
  const int lang = mlt_item_lang_index();
  const int languages = pMltLngMg != nullptr ? std::max(mlt_lang_count(), 1) : 1;
  if (texts == nullptr || item < 0 || lang < 0 || lang >= languages) return -1;
  const char* const* row = texts[lang];
  if (row == nullptr || row[item] == nullptr) return -1;
  const char* text = row[item];
  std::memcpy(out, text, strnlen(text, static_cast<std::size_t>(room)));
  return 0;
}

void mlt_file_name_lang(int lang, const char* name, char* out) {
  out[0] = '\0';
  if (name == nullptr) return;
  char code[kMltLangCodeMax + 1] = {};
  mlt_get_lang_code(lang, code);
  const std::size_t length = std::strlen(name);
  const std::size_t stem = std::min(length, kMltNameStem);
  const std::size_t code_length = strnlen(code, kMltLangCodeMax);
  // A name that would not fit a member name cannot be opened: it stays empty.
  if (length + code_length > static_cast<std::size_t>(kMltMemberNameSize - 1)) return;
  std::memcpy(out, name, stem);
  std::memcpy(out + stem, code, code_length);
  std::memcpy(out + stem + code_length, name + stem, length - stem);
  out[length + code_length] = '\0';
}

void mlt_file_name(const char* name, char* out) {
  mlt_file_name_lang(mlt_current_lang_index(), name, out);
}
