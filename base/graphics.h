// graphics.h - the graphics output layer: the drawing attributes that the
// graphic commands of screen data set, the figures they draw through the
// platform, the attribute maps of the commands and the field operations of the
// field-switching tables.
//
// Task 1 only. Coordinates are the platform's view coordinates; figure calls
// of the platform take TOVI_GBORDER (2) for the outline and
// TOVI_GFILLINTERIOR (3) for the filled figure.
#ifndef QV_BASE_GRAPHICS_H
#define QV_BASE_GRAPHICS_H

#include <array>
#include <cstdint>

#include "base/export.h"

// ---- display unit and screen geometry ----

// Bits of the display unit type (f_crt_gettype).
constexpr std::uint16_t kUnitTypeLarge = 0x10;      // a 1024 x 768 unit
constexpr std::uint16_t kUnitTypeNormal = 0x01;     // a 640 x 480 unit with 80 x 30 text
constexpr std::uint16_t kUnitTypeTallText = 0x100;  // other units: 40 x 19 text, else 40 x 16

// A screen size in dots and its text grid.
struct ScreenGeometry {
  int width;
  int height;
  int cols;
  int rows;
};
constexpr ScreenGeometry kGeometryLarge = {1024, 768, 128, 48};
constexpr ScreenGeometry kGeometryNormal = {640, 480, 80, 30};
// Units that are neither large nor normal: 40 columns, 16 rows or, with the
// tall-text bit, 19.
constexpr ScreenGeometry kGeometrySmall = {640, 480, 40, 16};
constexpr int kGeometrySmallTallRows = 19;

// Screen size in dots and in character columns and rows; the power-on
// sequence sets them from the display unit type (the low 16 bits of each).
extern "C" QV_EXPORT std::int32_t ScreenWidth;
extern "C" QV_EXPORT std::int32_t ScreenHeight;
extern "C" QV_EXPORT std::int32_t ScreenCol;
extern "C" QV_EXPORT std::int32_t ScreenRow;

// A point of a figure, laid out as in the coordinate rows of screen data.
struct GrPoint {
  std::int16_t x;
  std::int16_t y;
};

// A coordinate or extent computed in int (a position plus an offset, a radius
// or a size from screen data) for the platform's 16-bit drawing and touch
// arguments. Past the 16-bit range it lies far beyond any screen, where
// drawing clips; it is held at the range's end there instead of wrapping
// round onto the screen.
constexpr std::int16_t screen_coord(std::int32_t v) {
  return static_cast<std::int16_t>(v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : v);
}

// A colour for the platform's 16-bit colour arguments. The platform keeps
// the colour's low 8 bits and tests the back colour for the no-background
// word 0x8000: the 16-bit cut keeps both.
constexpr std::int16_t platform_colour(std::int32_t colour) {
  return static_cast<std::int16_t>(colour);
}

// ---- drawing state ----

// Fill styles of set_paint_style.
enum PaintStyle : std::int32_t {
  kPaintDefault = 0,  // 0 and 2: the default mask (nothing set)
  kPaintSolid = 1,
  kPaintDefault2 = 2,
  kPaintPattern = 3,  // the current pattern
};

struct DrawState {
  std::int16_t line_color;              // outlines, arcs, outlined pies, polylines
  std::int16_t paint_color;             // paint and filled figures
  std::int16_t mtext_color;             // vector texts
  std::int32_t paint_style;             // PaintStyle; values above 3 are only stored
  std::array<std::uint8_t, 8> pattern;  // current fill pattern
  std::int16_t mtext_dir;               // 0 right, 1 down, 2 left, 3 up
  // 1 when the display type has both bits 0x04 and 0x20 (the arc records
  // compute their end points), else 2.
  std::int16_t arc_mode;
  std::uint16_t line_style;  // the line style mask last given to the platform
};
extern DrawState draw_state;

// Fill masks by index (set_paint_type takes index + 2).
constexpr int kFillMaskCount = 17;
extern const std::uint8_t fill_mask_table[kFillMaskCount][8];
// Line style mask of a line type: 1 solid, 2 to 5 dashed, any other 0.
std::uint16_t line_type_mask(int type);

// Attribute maps of the graphic commands: four colour maps and the maps of
// the character attributes and of the line types.
extern std::array<std::uint8_t, 256> ccolr_map;
extern std::array<std::uint8_t, 256> pcolr_map;
extern std::array<std::uint8_t, 256> lcolr_map;
extern std::array<std::uint8_t, 256> mcolr_map;
extern std::array<std::uint8_t, 4> catr_map;
extern std::array<std::uint8_t, 5> ltype_map;
// Value tables of the other attribute commands of the display lists (an
// entry for value v points at element v); the colour commands use the colour
// maps above, the line type and character attribute commands ltype_map and
// catr_map, the user line styles the block of the pattern member.
extern std::uint8_t pstyl_values[4];   // {0, 1, 2, 3}
extern std::uint8_t ptype_values[16];  // {0 .. 15}, also of ip_usrptype
extern std::uint8_t msize_values[4];   // {0, 1, 2, 3}
extern std::uint8_t mdir_values[4];    // {0, 1, 2, 3}
extern std::uint8_t cset_values[5];    // {0 .. 4}
// The byte that attribute entries built for the colour -32767 point at: the
// colour 0, which only a replacement colour of the entry changes.
extern std::uint8_t part_cur_color;

// ---- attribute setters (each returns its argument unless said) ----

int set_line_color(std::int16_t color);
int set_paint_color(std::int16_t color);
int set_mtext_color(std::int16_t color);
// Sets the line style of the type; returns the mask.
int set_line_type(std::int16_t type);
int set_user_line_style(std::uint16_t mask);
// Stores the style and gives the platform its fill mask: 1 solid, 3 the
// current pattern, 0 and 2 the default mask; other values are only stored.
int set_paint_style(std::int32_t style);
// Current pattern = fill mask index + 2 for index 0 to 14, applied at once
// under style 3; any other index leaves the pattern as it is.
int set_paint_type(std::int16_t index);
// Current pattern = the 8 bytes at mask (null: unchanged); applied at once
// under style 3; 0.
int set_paint_pattern(const std::uint8_t* mask);
int set_mtext_dir(std::int16_t dir);
int set_mtext_size(std::int16_t size);   // no effect
int set_visual_page(std::int16_t page);  // 0
int set_active_page(std::int16_t page);  // 0
// Clip region = the whole screen (ScreenWidth x ScreenHeight); 0.
int set_full_cliprgn();
// Sets the arc mode from the display type; returns it.
int init_arc_mode();
// Every entry i of the four colour maps becomes i; 0.
int reset_color_maps();
// Character-attribute map 0 to 3, line-type map 1 to 5; 0.
int reset_style_maps();
// The default conversion hook of the graphic commands: returns value.
int identity_hook(int ignored, int value);

// ---- figures (all return 0) ----

// Moves to the text origin shifted 16 dots against the text direction.
int mtext_moveto(std::int16_t x, std::int16_t y);
// Draws text along the text direction in the text colour.
int mtext_out(const char* text);
// Line colour: from the first point through all n points (the first one
// again included); nothing for n < 1.
int draw_polyline(int n, const GrPoint* points);
// Flood fill in the fill colour from (x, y) up to the border colour.
int paint_area(std::int16_t border, std::int16_t ignored, std::int16_t x, std::int16_t y);
// Filled triangle in the fill colour (solid outline, then flood fill).
int fill_triangle(GrPoint p1, GrPoint p2, GrPoint p3);
// Filled four-corner polygon in the fill colour; an axis-parallel rectangle
// is drawn as a rectangle.
int fill_polygon4(GrPoint p1, GrPoint p2, GrPoint p3, GrPoint p4);
// Filled pie of the circle (ellipse) around centre from the start point to
// the end point; the whole figure when the angles (tenths of a degree) are
// equal or 3600 or more apart.
int fill_pie(GrPoint centre, GrPoint start, GrPoint end, std::int16_t r, std::int32_t angle0,
             std::int32_t angle1);
int fill_pie2(GrPoint centre, GrPoint start, GrPoint end, std::int16_t rx, std::int16_t ry,
              std::int32_t angle0, std::int32_t angle1);
// Pie outline in the line colour.
int draw_pie(GrPoint centre, GrPoint start, GrPoint end, std::int16_t r);
int draw_pie2(GrPoint centre, GrPoint start, GrPoint end, std::int16_t rx, std::int16_t ry);
// Arc in the line colour; the whole outline under the angle rule of fill_pie.
int draw_arc(GrPoint centre, GrPoint start, GrPoint end, std::int16_t r, std::int32_t angle0,
             std::int32_t angle1);
int draw_arc2(GrPoint centre, GrPoint start, GrPoint end, std::int16_t rx, std::int16_t ry,
              std::int32_t angle0, std::int32_t angle1);

// ---- data fields of the operated screen ----
// The fields are searched in order up to the first with a null value cell;
// the n-th (from 0) whose value cell is cell is taken; -2 when there is none.

struct DataField;
// The n-th field (from 0) whose value cell is cell, or null.
DataField* data_field_find(const void* cell, int n);
// show != 0 clears, show == 0 sets the hidden bit; 0.
int data_field_show(const void* cell, int n, int show);
// Sets one attribute and returns its old value, or -2 for a value out of
// range or another attribute: 0 colour (0-255), 1 back colour (0-255, or
// 0x8000 stored as 0), 2 cursor position (-1 .. size - 1), 3 alignment (0-2),
// 4 x, 5 y, 7 character kind (16-bit values), 6 byte size (0-255).
int data_field_set_attr(const void* cell, int n, int attribute, std::int32_t value);

// The screen geometry of a normal display, the drawing state and the value
// maps back at power-on.
void graphics_reset();

#endif
