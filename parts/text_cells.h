// text_cells.h - character cells of the text kinds, texts wrapped at "\n"
// escapes, the filled boxes of the executor's lists and popups, and the
// member names of a language.
//
// A text line ends at the two characters backslash and "n" of the stored
// text, at the end of the text, or when it holds n bytes (n - 1 when the n-th
// would split a double-byte character); a full line followed by "\n" gives no
// empty line.
#ifndef QV_PARTS_TEXT_CELLS_H
#define QV_PARTS_TEXT_CELLS_H

#include <cstdint>

#include "base/text_output.h"

struct FillRect {
  std::int16_t x1, y1, x2, y2;
};
struct FillPoint {
  std::int16_t x, y;
};

// Character cell width and height in dots of a text kind (0 to 4; any other
// kind as kind 0), by the display layout flag of the environment settings.
std::int16_t cell_width(int kind);
std::int16_t cell_height(int kind);

// Most characters a line of draw_text_block holds.
constexpr int kTextBlockLineMax = 139;
// Bytes of a member name: 12 characters and the terminator.
constexpr int kMltMemberNameSize = 13;

// Lines the text gives at n characters a line, at most max_lines (0: no
// limit); 0 for an empty text.
std::int16_t wrapped_line_count(const char* text, int n, int max_lines);
// Draws the first line of the text at n characters a line as a plain text
// without background.
void draw_text_line(const char* text, int n, int x, int y, int color);
// Draws up to lines lines of the item's text at n characters a line (at
// most kTextBlockLineMax), each padded with blanks so that it covers what
// stood there before (a line that ends with the text ends there), moving
// the item's y down by step between lines.
void draw_text_block(TextItem* item, int n, int lines, int step);
// draw_text_block with the cell height of the item's kind as the step.
void draw_text_block_cells(TextItem* item, int n, int lines);
void fill_box(int x1, int y1, int x2, int y2, int color);
// Fills r1, and r2 only when flag is 1; returns the flag when it is not 1.
int fill_box_pair(const FillRect* r1, int color1, int flag, const FillRect* r2, int color2);
// Fills the rectangle, then the triangle.
void fill_box_triangle(const FillRect* rect, int box_color, const FillPoint points[3],
                       int triangle_color);
// out (kMltMemberNameSize bytes) = the first six characters of name, the
// language's code text, then the rest of name; the empty name when that
// passes 12 characters.
void mlt_file_name_lang(int lang, const char* name, char* out);
// mlt_file_name_lang for the current language (the default language while
// none is chosen).
void mlt_file_name(const char* name, char* out);

#endif
