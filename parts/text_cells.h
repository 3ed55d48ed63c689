// text_cells.h - character cells of the text kinds, one-line texts and the
// filled boxes of the executor's lists and popups.
#ifndef QV_PARTS_TEXT_CELLS_H
#define QV_PARTS_TEXT_CELLS_H

#include <cstdint>

#include "base/parts_services.h"

struct FillRect {
  std::int16_t x1, y1, x2, y2;
};
struct FillPoint {
  std::int16_t x, y;
};

// cell_width and cell_height, the character cells of the text kinds, are
// declared in base/parts_services.h.

// Draws the text up to its first "\n" escape as one line of at most n
// characters (one less when the last would be a lead byte).
void draw_text_line(const char* text, int n, int x, int y, int color);
void fill_box(int x1, int y1, int x2, int y2, int color);
// Fills r1, and r2 only when flag is 1; returns the flag when it is not 1.
int fill_box_pair(const FillRect* r1, int color1, int flag, const FillRect* r2, int color2);
// Fills the rectangle, then the triangle.
void fill_box_triangle(const FillRect* rect, int box_color, const FillPoint points[3],
                       int triangle_color);
// out = the first six characters of name, the language's code text, then the
// rest of name.
void mlt_file_name_lang(int lang, const char* name, char* out);

#endif
