// graphics.cpp - the graphics output layer.
#include "base/graphics.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/data_field_record.h"
#include "base/screen_lists.h"
#include "tovi.h"

// Draws lines, areas, arcs and text through the f__ calls of the graphics library and edits the
// records of data fields on the operated screen. The setters keep the current attributes in
// draw_state; line styles, fill masks and text direction also go to the library at once, while a
// colour is only stored and is selected by each figure as it starts. Set attributes therefore hold
// for all later figures, and a text needs its position set before it is put out. The data field
// functions share one search by value cell and draw nothing themselves.
std::int32_t ScreenWidth = kGeometryNormal.width;
std::int32_t ScreenHeight = kGeometryNormal.height;
std::int32_t ScreenCol = kGeometryNormal.cols;
std::int32_t ScreenRow = kGeometryNormal.rows;

// The order of the rows matters, because set_paint_type picks them by number. It reaches rows 2 to
// 16; row 1 holds the same bytes as the power-on pattern.
const std::uint8_t fill_mask_table[kFillMaskCount][8] = {
    {0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22, 0x22},
    {0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00},
    {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88},
    {0x11, 0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22},
    {0x22, 0x22, 0xFF, 0x22, 0x22, 0x22, 0xFF, 0x22},
    {0x11, 0xAA, 0x44, 0xAA, 0x11, 0xAA, 0x44, 0xAA},
    {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA},
    {0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0x00},
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},
    {0x01, 0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02},
    {0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA, 0xFF, 0xAA},
    {0x01, 0x82, 0x44, 0x28, 0x10, 0x28, 0x44, 0x82},
    {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55},
    {0x00, 0x55, 0x00, 0x55, 0x00, 0x55, 0x00, 0x55},
    {0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33, 0x33},
    {0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
};

namespace {

constexpr std::uint16_t kSolidLine = 0xFFFF;
constexpr std::uint8_t kDefaultMask[8] = {};
// Pattern index 0 to 14 of set_paint_type selects table entry index + 2.
constexpr int kPaintTypeFirst = 0;
// The last index plus the offset, 14 + 2 = 16, is the last row of fill_mask_table, so these limits
// and the table must change together.
constexpr int kPaintTypeLast = 14;
constexpr int kPaintTypeOffset = 2;
constexpr int kFullCircle = 3600;  // tenths of a degree
constexpr int kTextShift = 16;     // dots between the text origin and the glyph frame
// Display type bits that make the arc records compute their end points.
constexpr std::uint16_t kArcPointsType = 0x04 | 0x20;

constexpr std::array<std::uint8_t, 256> identity_map() {
  std::array<std::uint8_t, 256> m{};
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = static_cast<std::uint8_t>(i);
  return m;
}

void apply_pattern() { f__setfillmask(draw_state.pattern.data()); }

// Record and library are changed together, because with_solid_line later restores the style from
// the record.
void set_style_mask(std::uint16_t mask) {
  draw_state.line_style = mask;
  f__setlinestyle(mask);
}

bool whole_figure(std::int32_t angle0, std::int32_t angle1) {
  // Equal angles count as a full turn, as does a difference of 3600 or more in either direction:
  // 900 and -2700 differ by 3600, so they are whole, while 0 and 900 are not. Widening to long
  // long before subtracting keeps extreme 32-bit angles from overflowing.
  return angle0 == angle1 || std::llabs(static_cast<long long>(angle1) - angle0) >= kFullCircle;
}

// Runs a figure with a solid line style and gives back the style it found.
template <typename Draw>
void with_solid_line(Draw draw) {
  // The style must be read before the solid one is set, since set_style_mask overwrites the
  // record. The figures that flood-fill need the unbroken outline: a dashed one would let the fill
  // run out through its gaps.
  const std::uint16_t saved = draw_state.line_style;
  set_style_mask(kSolidLine);
  draw();
  set_style_mask(saved);
}

// Also the answer for a refused attribute or value. It differs from -1 because -1 is a valid old
// cursor position.
constexpr int kNotFound = -2;

bool in_i16(std::int32_t v) { return v >= INT16_MIN && v <= INT16_MAX; }

}  // namespace

namespace {

// The drawing state and the value maps as power-on leaves them.
constexpr DrawState kDrawStatePowerOn = {
    .line_color = 0,
    .paint_color = 0,
    .mtext_color = 0,
    .paint_style = kPaintDefault,
    .pattern = {0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00},  // fill mask 1
    .mtext_dir = 0,
    .arc_mode = 2,
    .line_style = kSolidLine,
};
constexpr std::array<std::uint8_t, 4> kCatrPowerOn = {0, 1, 2, 3};
constexpr std::array<std::uint8_t, 5> kLtypePowerOn = {1, 2, 3, 4, 5};

// Each value of a table its own index.
template <std::size_t N>
void identity_values(std::uint8_t (&values)[N]) {
  for (std::size_t i = 0; i < N; ++i) values[i] = static_cast<std::uint8_t>(i);
}

}  // namespace

DrawState draw_state = kDrawStatePowerOn;

std::array<std::uint8_t, 256> ccolr_map = identity_map();
std::array<std::uint8_t, 256> pcolr_map = identity_map();
std::array<std::uint8_t, 256> lcolr_map = identity_map();
std::array<std::uint8_t, 256> mcolr_map = identity_map();
std::array<std::uint8_t, 4> catr_map = kCatrPowerOn;
std::array<std::uint8_t, 5> ltype_map = kLtypePowerOn;
std::uint8_t pstyl_values[4] = {0, 1, 2, 3};
std::uint8_t ptype_values[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
std::uint8_t msize_values[4] = {0, 1, 2, 3};
std::uint8_t mdir_values[4] = {0, 1, 2, 3};
std::uint8_t cset_values[5] = {0, 1, 2, 3, 4};
std::uint8_t part_cur_color = 0;

// Each mask covers 16 dots of a line, and a set bit is a drawn dot: type 2, 0xFF00, gives eight
// drawn and eight left out. A type outside 1 to 5 gives 0, which set_line_type stores and passes
// on like the others.
std::uint16_t line_type_mask(int type) {
  switch (type) {
    case 1:
      return 0xFFFF;
    case 2:
      return 0xFF00;
    case 3:
      return 0xF0F0;
    case 4:
      return 0xFE38;
    case 5:
      return 0xFCCC;
    default:
      return 0;
  }
}

// ---- attribute setters ----

int set_line_color(std::int16_t color) { return draw_state.line_color = color; }

// Only stored here; the fill functions hand it to the library when they start, so a figure already
// drawn is not affected.
int set_paint_color(std::int16_t color) { return draw_state.paint_color = color; }

int set_mtext_color(std::int16_t color) { return draw_state.mtext_color = color; }

int set_line_type(std::int16_t type) {
  // The result is the 16-bit mask, not the type that was passed in.
  const std::uint16_t mask = line_type_mask(type);
  set_style_mask(mask);
  return mask;
}

int set_user_line_style(std::uint16_t mask) {
  set_style_mask(mask);
  return mask;
}

int set_paint_style(std::int32_t style) {
  // The style is recorded even when it matches no case; the library then keeps the mask it had.
  draw_state.paint_style = style;
  switch (style) {
    case kPaintSolid:
      // A null mask makes the library fill solidly, without a pattern.
      f__setfillmask(nullptr);
      break;
    case kPaintPattern:
      apply_pattern();
      break;
    case kPaintDefault:
    case kPaintDefault2:
      f__setfillmask(kDefaultMask);
      break;
    default:
      break;
  }
  return style;
}

int set_paint_type(std::int16_t index) {
  // An index out of range leaves the pattern as it was and is returned like a valid one, so the
  // result does not tell the two apart. Index 0 copies table row 2, index 14 row 16.
  if (index < kPaintTypeFirst || index > kPaintTypeLast) return index;
  std::memcpy(draw_state.pattern.data(), fill_mask_table[index + kPaintTypeOffset], 8);
  // With another paint style the new pattern only waits in draw_state; set_paint_style sends it
  // when the pattern style is chosen.
  if (draw_state.paint_style == kPaintPattern) apply_pattern();
  return index;
}

int set_paint_pattern(const std::uint8_t* mask) {
  // Null keeps the present pattern. Otherwise the caller must supply 8 readable bytes, which are
  // copied, so its buffer need not outlive the call.
  if (mask == nullptr) return 0;
  std::memcpy(draw_state.pattern.data(), mask, 8);
  if (draw_state.paint_style == kPaintPattern) apply_pattern();
  return 0;
}

int set_mtext_dir(std::int16_t dir) {
  // The direction is stored before it is checked. One outside 0 to 3 leaves the library's text
  // vector alone, and mtext_moveto then applies no shift.
  draw_state.mtext_dir = dir;
  static constexpr GrPoint kVectors[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  if (dir >= 0 && dir < 4) f__setgtextvector(kVectors[dir].x, kVectors[dir].y);
  return dir;
}

int set_mtext_size(std::int16_t size) { return size; }

int set_visual_page(std::int16_t page) {
  f__setvisualpage(page);
  return 0;
}

int set_active_page(std::int16_t page) {
  f__setactivepage(page);
  return 0;
}

int set_full_cliprgn() {
  // The corners are inclusive, hence the -1: a width of 640 ends at column 639. The size is read
  // at the time of the call, so a later change of it needs another call.
  f__setcliprgn(0, 0, screen_coord(ScreenWidth - 1), screen_coord(ScreenHeight - 1));
  return 0;
}

int init_arc_mode() {
  // Both bits must be set: 0x24 gives mode 1, while 0x04 or 0x20 alone gives mode 2.
  draw_state.arc_mode = (f_crt_gettype() & kArcPointsType) == kArcPointsType ? 1 : 2;
  return draw_state.arc_mode;
}

int reset_color_maps() {
  ccolr_map = identity_map();
  pcolr_map = identity_map();
  lcolr_map = identity_map();
  mcolr_map = identity_map();
  return 0;
}

int reset_style_maps() {
  catr_map = {0, 1, 2, 3};
  ltype_map = {1, 2, 3, 4, 5};
  return 0;
}

int identity_hook(int /*ignored*/, int value) { return value; }

// ---- figures ----

int mtext_moveto(std::int16_t x, std::int16_t y) {
  // The shift moves the origin towards the top of the glyphs as the text is turned. From (100, 50)
  // direction 0 goes to (100, 34), 1 to (84, 50), 2 to (100, 66) and 3 to (116, 50). The sums are
  // made in int, so they cannot overflow 16 bits before screen_coord takes them.
  int tx = x;
  int ty = y;
  switch (draw_state.mtext_dir) {
    case 0:
      ty -= kTextShift;
      break;
    case 1:
      tx -= kTextShift;
      break;
    case 2:
      ty += kTextShift;
      break;
    case 3:
      tx += kTextShift;
      break;
    default:
      break;
  }
  f__moveto(screen_coord(tx), screen_coord(ty));
  return 0;
}

int mtext_out(const char* text) {
  // Text starts at the library's current position, so mtext_moveto has to come first; null text
  // changes nothing, not even the colour.
  if (text == nullptr) return 0;
  f__setcolor(draw_state.mtext_color);
  f__outgtext(text);
  return 0;
}

int draw_polyline(int n, const GrPoint* points) {
  if (n < 1 || points == nullptr) return 0;
  f__setcolor(draw_state.line_color);
  f__moveto(points[0].x, points[0].y);
  // Starting at point 0 again draws a line of no length there, so a single point still leaves a
  // dot. The last point is not joined to the first.
  for (int i = 0; i < n; ++i) f__lineto(points[i].x, points[i].y);
  return 0;
}

int paint_area(std::int16_t border, std::int16_t /*ignored*/, std::int16_t x, std::int16_t y) {
  f__setcolor(draw_state.paint_color);
  // The fill spreads from (x, y) until it meets the border colour, which may differ from the paint
  // colour.
  f__floodfill(x, y, border);
  return 0;
}

int fill_triangle(GrPoint p1, GrPoint p2, GrPoint p3) {
  f__setcolor(draw_state.paint_color);
  // The outline is drawn in the paint colour, and the fill then starts at the mean of the corners
  // and stops at that same colour. For (0, 0), (30, 0) and (0, 30) it starts at (10, 10).
  with_solid_line([&] {
    f__moveto(p1.x, p1.y);
    f__lineto(p2.x, p2.y);
    f__lineto(p3.x, p3.y);
    f__lineto(p1.x, p1.y);
    // The mean of three 16-bit coordinates is one itself.
    f__floodfill(static_cast<std::int16_t>((p1.x + p2.x + p3.x) / 3),
                 static_cast<std::int16_t>((p1.y + p2.y + p3.y) / 3), draw_state.paint_color);
  });
  return 0;
}

int fill_polygon4(GrPoint p1, GrPoint p2, GrPoint p3, GrPoint p4) {
  f__setcolor(draw_state.paint_color);
  // Sides 1-2, 2-3, 3-4, 4-1 alternate horizontal and vertical, in either order.
  const bool horizontal_first = p1.y == p2.y && p2.x == p3.x && p3.y == p4.y && p4.x == p1.x;
  // Corners (0, 0), (10, 0), (10, 5), (0, 5) pass the first test; the same rectangle walked as (0,
  // 0), (0, 5), (10, 5), (10, 0) passes this one.
  const bool vertical_first = p1.x == p2.x && p2.y == p3.y && p3.x == p4.x && p4.y == p1.y;
  with_solid_line([&] {
    if (horizontal_first || vertical_first) {
      // Points 1 and 3 are opposite corners, so their smaller and larger coordinates give the
      // rectangle whichever corner the caller began with.
      const std::int16_t x1 = std::min(p1.x, p3.x);
      const std::int16_t y1 = std::min(p1.y, p3.y);
      const std::int16_t x2 = std::max(p1.x, p3.x);
      const std::int16_t y2 = std::max(p1.y, p3.y);
      f__rectangle(TOVI_GFILLINTERIOR, x1, y1, x2, y2);
      f__rectangle(TOVI_GBORDER, x1, y1, x2, y2);
    } else {
      const tovi_xycoord pts[4] = {{p1.x, p1.y}, {p2.x, p2.y}, {p3.x, p3.y}, {p4.x, p4.y}};
      f__polygon(TOVI_GBORDER, pts, 4);
      // The midpoint of two 16-bit coordinates is one itself.
      f__floodfill(static_cast<std::int16_t>((p1.x + p3.x) / 2),
                   static_cast<std::int16_t>((p1.y + p3.y) / 2), draw_state.paint_color);
    }
  });
  return 0;
}

int fill_pie2(GrPoint c, GrPoint s, GrPoint e, std::int16_t rx, std::int16_t ry,
              std::int32_t angle0, std::int32_t angle1) {
  f__setcolor(draw_state.paint_color);
  const std::int16_t x1 = screen_coord(c.x - rx), y1 = screen_coord(c.y - ry);
  const std::int16_t x2 = screen_coord(c.x + rx), y2 = screen_coord(c.y + ry);
  // The angles only decide between a full ellipse and a wedge; the wedge itself is cut by the
  // points s and e. A full turn has both points in the same direction, from which the library
  // could not tell a whole figure from an empty one.
  if (whole_figure(angle0, angle1)) {
    f__ellipse(TOVI_GFILLINTERIOR, x1, y1, x2, y2);
  } else {
    f__pie(TOVI_GFILLINTERIOR, x1, y1, x2, y2, s.x, s.y, e.x, e.y);
  }
  return 0;
}

int fill_pie(GrPoint c, GrPoint s, GrPoint e, std::int16_t r, std::int32_t angle0,
             std::int32_t angle1) {
  return fill_pie2(c, s, e, r, r, angle0, angle1);
}

int draw_pie2(GrPoint c, GrPoint s, GrPoint e, std::int16_t rx, std::int16_t ry) {
  f__setcolor(draw_state.line_color);
  f__pie(TOVI_GBORDER, screen_coord(c.x - rx), screen_coord(c.y - ry), screen_coord(c.x + rx),
         screen_coord(c.y + ry), s.x, s.y, e.x, e.y);
  return 0;
}

int draw_pie(GrPoint c, GrPoint s, GrPoint e, std::int16_t r) { return draw_pie2(c, s, e, r, r); }

int draw_arc2(GrPoint c, GrPoint s, GrPoint e, std::int16_t rx, std::int16_t ry,
              std::int32_t angle0, std::int32_t angle1) {
  f__setcolor(draw_state.line_color);
  const std::int16_t x1 = screen_coord(c.x - rx), y1 = screen_coord(c.y - ry);
  const std::int16_t x2 = screen_coord(c.x + rx), y2 = screen_coord(c.y + ry);
  // As in fill_pie2, a full turn is drawn as an ellipse, and s and e are then not used.
  if (whole_figure(angle0, angle1)) {
    f__ellipse(TOVI_GBORDER, x1, y1, x2, y2);
  } else {
    f__arc(x1, y1, x2, y2, s.x, s.y, e.x, e.y);
  }
  return 0;
}

int draw_arc(GrPoint c, GrPoint s, GrPoint e, std::int16_t r, std::int32_t angle0,
             std::int32_t angle1) {
  return draw_arc2(c, s, e, r, r, angle0, angle1);
}

// ---- data fields ----

DataField* data_field_find(const void* cell, int n) {
  // The list ends at the first record with a null value cell, so a null cell is never found.
  // Several fields may show one cell, and n, counted from 0, picks among them: it goes down only
  // on a match, so with cells A, B, A the search for A with n = 1 gives the third record.
  const FieldCtx* ctx = operated_field_ctx();
  if (ctx == nullptr) return nullptr;
  DataField* f = ctx->fields;
  if (f == nullptr) return nullptr;
  for (; f->value_cell != nullptr; ++f) {
    if (f->value_cell == cell && n-- == 0) return f;
  }
  return nullptr;
}

int data_field_show(const void* cell, int n, int show) {
  DataField* f = data_field_find(cell, n);
  if (f == nullptr) return kNotFound;
  if (show != 0) {
    // Only the hidden bit changes; the other attribute bits of the field stay as they are.
    f->attr &= static_cast<std::uint8_t>(~kFieldHidden);
  } else {
    f->attr |= kFieldHidden;
  }
  return 0;
}

int data_field_set_attr(const void* cell, int n, int attribute, std::int32_t value) {
  // Each case checks the value before it writes, so a refused call leaves the field unchanged. A
  // successful one returns the value that was replaced, which lets the caller put it back later.
  DataField* f = data_field_find(cell, n);
  if (f == nullptr) return kNotFound;
  int old = kNotFound;
  switch (attribute) {
    case 0:  // colour
      if (value < 0 || value > 255) return kNotFound;
      old = f->color;
      f->color = static_cast<std::uint8_t>(value);
      break;
    case 1: {  // back colour; "no background" (0x8000, also as a signed 16-bit word) kept as 0
      const bool none = value == TOVI_NO_BACKGROUND || value == INT16_MIN;
      if (!none && (value < 0 || value > 255)) return kNotFound;
      old = f->back_color;
      f->back_color = none ? 0 : static_cast<std::uint8_t>(value);
      break;
    }
    case 2:  // cursor position
      // The upper limit follows the present byte size: size 8 accepts -1 to 7, and size 0 only -1.
      // To enlarge a field and place the cursor in the new part, set the size first.
      if (value < -1 || value > f->size - 1) return kNotFound;
      old = f->cursor_pos;
      f->cursor_pos = static_cast<std::int16_t>(value);  // -1 to a byte size: checked above
      break;
    case 3:  // alignment
      if (value < 0 || value > 2) return kNotFound;
      old = f->align;
      f->align = static_cast<std::uint8_t>(value);
      break;
    case 4:
      if (!in_i16(value)) return kNotFound;
      old = f->x;
      f->x = static_cast<std::int16_t>(value);  // in_i16 above
      break;
    case 5:
      if (!in_i16(value)) return kNotFound;
      old = f->y;
      f->y = static_cast<std::int16_t>(value);  // in_i16 above
      break;
    case 6:  // byte size
      if (value < 0 || value > 255) return kNotFound;
      old = f->size;
      f->size = static_cast<std::uint8_t>(value);
      break;
    case 7:  // character kind
      if (!in_i16(value)) return kNotFound;
      old = f->char_kind;
      f->char_kind = static_cast<std::int16_t>(value);  // in_i16 above
      break;
    default:
      return kNotFound;
  }
  return old;
}

void graphics_reset() {
  ScreenWidth = kGeometryNormal.width;
  ScreenHeight = kGeometryNormal.height;
  ScreenCol = kGeometryNormal.cols;
  ScreenRow = kGeometryNormal.rows;
  draw_state = kDrawStatePowerOn;
  // The list holds pointers so that the maps themselves are assigned; a list of the arrays would
  // hold copies.
  for (auto* map : {&ccolr_map, &pcolr_map, &lcolr_map, &mcolr_map}) *map = identity_map();
  catr_map = kCatrPowerOn;
  ltype_map = kLtypePowerOn;
  identity_values(pstyl_values);
  identity_values(ptype_values);
  identity_values(msize_values);
  identity_values(mdir_values);
  identity_values(cset_values);
  part_cur_color = 0;
}
