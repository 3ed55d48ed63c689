// meters_internal.h - the figures and value positions that meters, graphs and
// charts share.
//
// Every figure goes through the graphic commands of the display lists
// (qv_pstyl, qv_pcolr, qv_fpolygon, qv_ltype, qv_lcolr, qv_line, qv_pie,
// qv_fpie, qv_paint), so that the drawing origin and the colour maps apply as
// they do to the screen's own drawing.
#ifndef QV_PARTS_METERS_INTERNAL_H
#define QV_PARTS_METERS_INTERNAL_H

#include <cstdint>

// Paint style 1 (solid) and line type 1.
void chart_solid_style();
// A filled rectangle between two corners in the colour (a closed polygon of
// five points).
void chart_fill_rect(int x1, int y1, int x2, int y2, int color);
// A line in the colour with the line type (1 solid, 2 to 5 dashed).
void chart_line(int x1, int y1, int x2, int y2, int color, int line_type);
// An outlined pie of the circle from angle a0 to a1 (tenths of a degree,
// counter-clockwise) in the line colour.
void chart_pie(int x, int y, int radius, int a0, int a1, int color);
// A filled pie from a0 to a1 (counter-clockwise; equal angles fill the disc).
void chart_fill_pie(int x, int y, int radius, int a0, int a1, int color);
// The point of the circle at the angle, as the arc records compute it.
void chart_arc_point(int x, int y, int radius, int angle, int* px, int* py);
// Flood fill from (x, y) in the colour up to the border colour.
void chart_paint(int x, int y, int color, int border);

// The value clamped between the two limits (either order).
std::int32_t chart_clamp(std::int32_t v, std::int32_t lower, std::int32_t upper);
// s + length x (v - lower) / (upper - lower), truncated toward zero; s when
// the limits are equal.
int chart_position(int s, int length, std::int32_t v, std::int32_t lower, std::int32_t upper);

// 1 when a touch waits: the refreshes stop at the next part.
int chart_touch_waiting();

#endif
