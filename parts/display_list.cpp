// display_list.cpp - the graphic commands of display lists and the runners
// that call them.
#include "parts/display_list.h"

#include <algorithm>
#include <cstring>

#include "base/archive.h"
#include "base/color_members.h"
#include "base/console.h"
#include "base/data_field_record.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "parts/draw_state.h"
#include "parts/images_internal.h"
#include "parts/part_redraw.h"
#include "script/msgbox.h"

// ---- constants ----

namespace {

// Points drawn by one polyline call; a longer polyline goes on from the last
// point drawn.
constexpr int kPolylineChunk = 50;
constexpr std::int32_t kFullTurn = 3600;  // tenths of a degree
constexpr int kCharAttrCount = 4;
constexpr int kCharSetCount = 5;
// Text console state after the static drawing of a screen.
constexpr int kConsoleCharColor = 7;
constexpr int kConsoleCharSet = 0;
constexpr int kShapeDataMissing = 1;
// Size codes of multi-language text lines that name a text kind.
constexpr std::uint8_t kLineKindMax = 9;

}  // namespace

// ---- exported words ----

GrPoint draw_origin = {0, 0};

const GraphicCmd graphic_cmd_tbl[kGraphicCmdCount] = {
    {qv_ltype, ltype_map.data(), "qv_ltype"},
    {qv_lcolr, lcolr_map.data(), "qv_lcolr"},
    {qv_pstyl, pstyl_values, "qv_pstyl"},
    {qv_ptype, ptype_values, "qv_ptype"},
    {qv_pcolr, pcolr_map.data(), "qv_pcolr"},
    {qv_msize, msize_values, "qv_msize"},
    {qv_mdir, mdir_values, "qv_mdir"},
    {qv_mcolr, mcolr_map.data(), "qv_mcolr"},
    {qv_ccolr, ccolr_map.data(), "qv_ccolr"},
    {qv_cset, cset_values, "qv_cset"},
    {qv_catr, catr_map.data(), "qv_catr"},
    {qv_usrltype, user_line_styles, "qv_usrltype"},
    {ip_usrptype, ptype_values, "ip_usrptype"},
    {qv_line, nullptr, "qv_line"},
    {qv_arc, nullptr, "qv_arc"},
    {qv_pie, nullptr, "qv_pie"},
    {qv_circl, nullptr, "qv_circl"},
    {qv_arc2, nullptr, "qv_arc2"},
    {qv_pie2, nullptr, "qv_pie2"},
    {qv_circl2, nullptr, "qv_circl2"},
    {qv_paint, nullptr, "qv_paint"},
    {qv_fpie, nullptr, "qv_fpie"},
    {qv_fcircl, nullptr, "qv_fcircl"},
    {qv_fpie2, nullptr, "qv_fpie2"},
    {qv_fcircl2, nullptr, "qv_fcircl2"},
    {qv_fpolygon, nullptr, "qv_fpolygon"},
    {qv_mtext, nullptr, "qv_mtext"},
    {qv_str, nullptr, "qv_str"},
    {qv_image, nullptr, "qv_image"},
};

namespace {

// Rows of graphic_cmd_tbl by name, for the element table.
enum GraphicCmdIndex : int {
  kCmdLtype,
  kCmdLcolr,
  kCmdPstyl,
  kCmdPtype,
  kCmdPcolr,
  kCmdMsize,
  kCmdMdir,
  kCmdMcolr,
  kCmdCcolr,
  kCmdCset,
  kCmdCatr,
  kCmdUsrltype,
  kCmdUsrptype,
  kCmdLine,
  kCmdArc,
  kCmdPie,
  kCmdCircl,
  kCmdArc2,
  kCmdPie2,
  kCmdCircl2,
  kCmdPaint,
  kCmdFpie,
  kCmdFcircl,
  kCmdFpie2,
  kCmdFcircl2,
  kCmdFpolygon,
  kCmdMtext,
  kCmdStr,
  kCmdImage,
};
static_assert(kCmdImage + 1 == kGraphicCmdCount);

constexpr const GraphicCmd* cmd(GraphicCmdIndex i) { return &graphic_cmd_tbl[i]; }

constexpr ElementCmdRow line_row(GraphicCmdIndex draw) {
  return {cmd(draw), {cmd(kCmdLtype), cmd(kCmdLcolr), nullptr}};
}
constexpr ElementCmdRow fill_row(GraphicCmdIndex draw) {
  return {cmd(draw), {cmd(kCmdPstyl), cmd(kCmdPtype), cmd(kCmdPcolr)}};
}

}  // namespace

namespace {

// Element kinds 2 and 40 carry the arc command; the loaders put the pie in
// its place for the pie variant. Kinds not set have no row.
constexpr std::array<ElementCmdRow, kElementKinds> element_rows() {
  std::array<ElementCmdRow, kElementKinds> t{};
  t[0] = line_row(kCmdLine);                                                 // "L"
  t[1] = line_row(kCmdLine);                                                 // "B"
  t[2] = line_row(kCmdArc);                                                  // "A"
  t[3] = line_row(kCmdCircl);                                                // "C"
  t[4] = line_row(kCmdLine);                                                 // "R"
  t[5] = fill_row(kCmdPaint);                                                // "P"
  t[6] = fill_row(kCmdFpie);                                                 // "a"
  t[7] = fill_row(kCmdFcircl);                                               // "c"
  t[8] = fill_row(kCmdFpolygon);                                             // "r"
  t[9] = {cmd(kCmdMtext), {cmd(kCmdMsize), cmd(kCmdMdir), cmd(kCmdMcolr)}};  // "M"
  t[11] = {cmd(kCmdStr), {cmd(kCmdCcolr), cmd(kCmdCset), cmd(kCmdCatr)}};    // "S"
  t[15] = {cmd(kCmdImage), {}};                                              // "I"
  t[38] = fill_row(kCmdFpie2);                                               // "a2"
  t[39] = fill_row(kCmdFcircl2);                                             // "c2"
  t[40] = line_row(kCmdArc2);                                                // "A2"
  t[41] = line_row(kCmdCircl2);                                              // "C2"
  return t;
}

}  // namespace

const std::array<ElementCmdRow, kElementKinds> element_cmd_tbl = element_rows();

// ---- local helpers ----

namespace {

std::int16_t default_color = 0;
int cur_char_set = 0;
int cur_char_attr = 0;

std::uint8_t arg_byte(const void* argument) { return *static_cast<const std::uint8_t*>(argument); }

CrtCrdRow& row_of(void* argument) { return *static_cast<CrtCrdRow*>(argument); }

GrPoint moved(std::int16_t x, std::int16_t y) {
  return {screen_coord(x + draw_origin.x), screen_coord(y + draw_origin.y)};
}

// A colour word through a 256-entry colour map (its low 8 bits index it).
std::int16_t mapped(const std::array<std::uint8_t, 256>& map, int color) {
  return map[static_cast<std::uint8_t>(color)];
}

// The attribute commands of the character attribute.
void apply_char_attr(int attr) {
  switch (attr) {
    case 0:
      reverse_off();
      blink_off();
      break;
    case 1:
      reverse_off();
      blink_on();
      break;
    case 2:
      reverse_on();
      blink_off();
      break;
    case 3:
      blink_on();
      reverse_on();
      break;
    default:
      return;
  }
  cur_char_attr = attr;
}

// The circle point the whole-figure commands start and end at: the centre
// moved down by the (y) radius.
GrPoint circle_start(GrPoint centre, std::int16_t ry) {
  return {centre.x, screen_coord(centre.y + ry)};
}

// An arc row moved by the origin: centre, start and end point, radii (the
// circular forms use the radius for both).
struct MovedArc {
  GrPoint centre, start, end;
  std::int16_t rx, ry;
};

MovedArc moved_arc(const CrtArc& a, bool elliptic) {
  return {moved(a.x, a.y), moved(a.start_x, a.start_y), moved(a.end_x, a.end_y), a.radius,
          elliptic ? a.y_radius : a.radius};
}

int draw_arc_record(const CrtArc& a, bool elliptic) {
  const MovedArc m = moved_arc(a, elliptic);
  return draw_arc2(m.centre, m.start, m.end, m.rx, m.ry, a.start_angle, a.end_angle);
}

int fill_pie_record(const CrtArc& a, bool elliptic) {
  const MovedArc m = moved_arc(a, elliptic);
  return fill_pie2(m.centre, m.start, m.end, m.rx, m.ry, a.start_angle, a.end_angle);
}

int draw_pie_record(const CrtArc& a, bool elliptic) {
  const MovedArc m = moved_arc(a, elliptic);
  return draw_pie2(m.centre, m.start, m.end, m.rx, m.ry);
}

int circle_outline(const CrtCircle& c, std::int16_t ry) {
  const GrPoint centre = moved(c.x, c.y);
  const GrPoint p = circle_start(centre, ry);
  return draw_arc2(centre, p, p, c.radius, ry, 0, kFullTurn);
}

int circle_fill(const CrtCircle& c, std::int16_t ry) {
  const GrPoint centre = moved(c.x, c.y);
  const GrPoint p = circle_start(centre, ry);
  return fill_pie2(centre, p, p, c.radius, ry, 0, kFullTurn);
}

// Flood fill from the seed up to the row's border colour, which is a palette
// index in both paint forms.
int paint_record(const CrtPaint& p) {
  const GrPoint seed = moved(p.x, p.y);
  return paint_area(mapped(pcolr_map, p.border), 0, seed.x, seed.y);
}

// Point i of a polyline laid out as x, y pairs, moved by the origin.
GrPoint xy_point(const std::int16_t* xy, int i) { return moved(xy[2 * i], xy[2 * i + 1]); }

// Draws a text item moved by the origin, on the screen's background colour
// when its background word is set. Outside a script message box the text is
// in the screen data's own character code, never a converted CNC text.
int draw_text_at_origin(const TextItem& item) {
  TextItem t = item;
  t.x = screen_coord(t.x + draw_origin.x);
  t.y = screen_coord(t.y + draw_origin.y);
  if (gpmsgbox == nullptr || gpmsgbox->state == kMsgBoxNone) msg_conv_mode2 = 0;
  if (t.spare != nullptr && scrn_bakcol != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc) {
    t.back_color = scrn_bakcol[op_scrn];
  }
  return draw_text_item(&t);
}

// A back colour number of the colour-set form; the no-background word stays.
std::int16_t set_back_color(std::int16_t number) {
  return number == kNoBackColor ? kNoBackColor : chgcolor_color(number);
}

// Draws every line of a multi-language text at the positions of the text
// file, each in its own kind when its size code names one.
int draw_mlt_text(const CrtMltText& rec, std::int16_t color, std::int16_t back_color) {
  const int number = static_cast<std::uint16_t>(rec.number);
  const std::uint16_t offset = mlt_text_index(number);
  if (offset == 0xFFFF) return 0;
  MltTextLine lines[kMltTextLinesMax] = {};
  const int n = mlt_text_lookup(number, offset, lines);
  int result = 0;
  for (int i = 0; i < n && i < kMltTextLinesMax; ++i) {
    const MltTextLine& line = lines[i];
    const TextItem item{
        .kind = line.colour <= kLineKindMax ? static_cast<std::int16_t>(line.colour) : rec.kind,
        .x = line.x,
        .y = line.y,
        .text = line.text,
        .spare = nullptr,
        .color = color,
        .back_color = back_color};
    result = draw_text_item(&item);
  }
  return result;
}

// The fields of the current field context, up to the terminating record.
int field_count(const DataField* fields) {
  int n = 0;
  while (fields[n].value_cell != nullptr) ++n;
  return n;
}

bool uses_text_hooks(const char* text2, int color1, int color2, int mode) {
  return text2 != nullptr || color1 >= 0 || color2 >= 0 || mode == 1;
}

// One entry of run_display_list.
int run_entry(const DisplayListEntry& e, bool hooks, const char* text1, const char* text2,
              int color1, int color2) {
  if (hooks && e.handler == mlt_text_cmd) {
    return mlt_text_hook(e.argument, text1, text2, color1, color2);
  }
  if (hooks && e.handler == mlt_text_cset_cmd) {
    return mlt_text_cset_hook(e.argument, text1, text2, color1, color2);
  }
  if ((e.handler == qv_lcolr || e.handler == qv_pcolr) && e.color >= 0 &&
      e.color != arg_byte(e.argument)) {
    std::uint8_t replacement = static_cast<std::uint8_t>(e.color);
    return e.handler(&replacement);
  }
  return e.handler(e.argument);
}

}  // namespace

// ---- attribute commands ----

int qv_ltype(void* argument) { return set_line_type(arg_byte(argument)); }
int qv_lcolr(void* argument) { return set_line_color(arg_byte(argument)); }
int qv_pstyl(void* argument) { return set_paint_style(arg_byte(argument)); }
int qv_ptype(void* argument) { return set_paint_type(arg_byte(argument)); }
int qv_pcolr(void* argument) { return set_paint_color(arg_byte(argument)); }
int qv_msize(void* argument) { return set_mtext_size(arg_byte(argument)); }
int qv_mdir(void* argument) { return set_mtext_dir(arg_byte(argument)); }
int qv_mcolr(void* argument) { return set_mtext_color(arg_byte(argument)); }

int qv_ccolr(void* argument) {
  set_char_color(arg_byte(argument));
  apply_char_attr(cur_char_attr);
  return 0;
}

int qv_cset(void* argument) {
  const int set = arg_byte(argument);
  if (set < kCharSetCount) cur_char_set = set;
  return set_char_set(set);
}

int qv_catr(void* argument) {
  const int attr = arg_byte(argument);
  if (attr < kCharAttrCount) apply_char_attr(attr);
  return 0;
}

int qv_usrltype(void* argument) {
  // Two bytes as they lie in the style block; at its last byte the second
  // one is taken as 0.
  const auto* p = static_cast<const std::uint8_t*>(argument);
  const bool last = p == &user_line_styles[kUserLineStyleBytes - 1];
  return set_user_line_style(static_cast<std::uint16_t>(p[0] | (last ? 0 : p[1] << 8)));
}

int ip_usrptype(void* argument) {
  const int n = arg_byte(argument);
  if (n < kUserFillPatterns) set_paint_pattern(user_fill_patterns[n]);
  return 0;
}

int lcolr_cset_cmd(void* argument) {
  const auto* row = static_cast<const ChgColorRow*>(argument);
  return set_line_color(mapped(lcolr_map, row->color[cur_color_set()]));
}

int pcolr_cset_cmd(void* argument) {
  const auto* row = static_cast<const ChgColorRow*>(argument);
  return set_paint_color(mapped(pcolr_map, row->color[cur_color_set()]));
}

// ---- drawing commands ----

int qv_line(void* argument) {
  const auto* rec = static_cast<const std::int16_t*>(argument);
  const int n = rec[0];
  const std::int16_t* xy = rec + 1;
  GrPoint buf[kPolylineChunk];
  int used = 0;
  for (int i = 0; i < n; ++i) {
    buf[used++] = xy_point(xy, i);
    if (used == kPolylineChunk) {
      draw_polyline(used, buf);
      // The next piece starts at the last point drawn; a polyline that ends
      // on a full piece is done.
      buf[0] = buf[kPolylineChunk - 1];
      used = i == n - 1 ? 0 : 1;
    }
  }
  if (used > 0) draw_polyline(used, buf);
  return 0;
}

int qv_arc(void* argument) { return draw_arc_record(row_of(argument).arc, false); }
int qv_arc2(void* argument) { return draw_arc_record(row_of(argument).arc, true); }
int qv_pie(void* argument) { return draw_pie_record(row_of(argument).arc, false); }
int qv_pie2(void* argument) { return draw_pie_record(row_of(argument).arc, true); }
int qv_fpie(void* argument) { return fill_pie_record(row_of(argument).arc, false); }
int qv_fpie2(void* argument) { return fill_pie_record(row_of(argument).arc, true); }

int qv_circl(void* argument) {
  const CrtCircle& c = row_of(argument).circle;
  return circle_outline(c, c.radius);
}

int qv_circl2(void* argument) {
  const CrtCircle& c = row_of(argument).circle;
  return circle_outline(c, c.y_radius);
}

int qv_fcircl(void* argument) {
  const CrtCircle& c = row_of(argument).circle;
  return circle_fill(c, c.radius);
}

int qv_fcircl2(void* argument) {
  const CrtCircle& c = row_of(argument).circle;
  return circle_fill(c, c.y_radius);
}

int qv_paint(void* argument) { return paint_record(row_of(argument).paint); }
int paint_cset_cmd(void* argument) { return paint_record(row_of(argument).paint); }

int qv_fpolygon(void* argument) {
  const CrtPolyline& p = row_of(argument).line;
  if (p.count != kCrtRectPoints) return 0;
  return fill_polygon4(xy_point(p.xy, 0), xy_point(p.xy, 1), xy_point(p.xy, 2), xy_point(p.xy, 3));
}

int qv_mtext(void* argument) {
  const auto* rec = static_cast<const MtextRec*>(argument);
  const GrPoint at = moved(rec->x, rec->y);
  mtext_moveto(at.x, at.y);
  return mtext_out(rec->text);
}

int qv_str(void* argument) { return draw_text_at_origin(row_of(argument).text); }

int text_cset_cmd(void* argument) {
  TextItem item = row_of(argument).text;
  item.color = chgcolor_color(item.color);
  item.back_color = set_back_color(item.back_color);
  return draw_text_at_origin(item);
}

int mlt_text_cmd(void* argument) {
  const CrtMltText& rec = row_of(argument).mlt;
  return draw_mlt_text(rec, rec.color, rec.back_color);
}

int mlt_text_cset_cmd(void* argument) {
  const CrtMltText& rec = row_of(argument).mlt;
  return draw_mlt_text(rec, chgcolor_color(rec.color), set_back_color(rec.back_color));
}

int qv_image(void* argument) {
  const CrtImage& rec = row_of(argument).image;
  const std::int16_t opened = archive_open_member(ZelDatFile, "", 0);
  if (opened != 0) return opened;
  char name[kCrtImageNameSize + 1] = {};
  std::memcpy(name, rec.name, kCrtImageNameSize);
  draw_image(name, rec.x, rec.y, 0, 0);
  archive_close(0);
  return 0;
}

int fill_triangle_cmd(void* argument) {
  // One word, then the three corners.
  const std::int16_t* xy = row_of(argument).words + 1;
  return fill_triangle(xy_point(xy, 0), xy_point(xy, 1), xy_point(xy, 2));
}

int field_colour_cmd(void* argument) {
  const CrtFieldColor& rec = row_of(argument).field_color;
  const FieldCtx* ctx = operated_field_ctx();
  DataField* fields = ctx != nullptr ? ctx->fields : nullptr;
  if (fields == nullptr || rec.index < 0 || rec.index >= field_count(fields)) return 0;
  DataField& f = fields[rec.index];
  const bool by_set = rec.by_set != 0;
  f.color = static_cast<std::uint8_t>(by_set ? chgcolor_color(rec.color) : rec.color);
  f.back_color =
      static_cast<std::uint8_t>(by_set ? chgcolor_color(rec.back_color) : rec.back_color);
  f.redraw = 1;
  return 0;
}

int draw_none(void* /*argument*/) { return 0; }

// ---- runners and state ----

int run_display_list(DisplayList* list, const char* text1, const char* text2, int color1,
                     int color2, int mode) {
  if (list == nullptr || list->entries == nullptr) return 0;
  const bool hooks = uses_text_hooks(text2, color1, color2, mode);
  int result = 0;
  for (int i = 0; i < list->count; ++i) {
    result = run_entry(list->entries[i], hooks, text1, text2, color1, color2);
  }
  return result;
}

int run_display_list_at(std::int16_t x, std::int16_t y, DisplayList* list, const char* text1,
                        const char* text2, int color1, int color2) {
  set_draw_origin(x, y);
  if (list == nullptr || (list->entries == nullptr && list->count > 0)) {
    shape_data_error(kShapeDataMissing, x, y);
  }
  const int result = run_display_list(list, text1, text2, color1, color2, 0);
  set_draw_origin(0, 0);
  return result;
}

void draw_display_lists() {
  if (ScreenList != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc) {
    const FieldCtx* ctx = ScreenList[op_scrn].field_ctx;
    for (DisplayList** g = ctx != nullptr ? ctx->groups : nullptr; g != nullptr && *g != nullptr;
         ++g) {
      const DisplayList& list = **g;
      if (list.entries == nullptr) continue;
      for (int i = 0; i < list.count; ++i) list.entries[i].handler(list.entries[i].argument);
    }
  }
  set_char_color(kConsoleCharColor);
  set_char_set(kConsoleCharSet);
  reverse_off();
  blink_off();
}

void set_draw_origin(std::int16_t x, std::int16_t y) { draw_origin = {x, y}; }

std::int16_t dl_default_color() { return default_color; }

void set_dl_default_color(std::int16_t color) { default_color = color; }

int graphics_setup(int active_page, int visual_page) {
  // Video page numbers: 0 to 3.
  if (set_active_page(static_cast<std::int16_t>(active_page)) == -1) return -1;
  if (set_visual_page(static_cast<std::int16_t>(visual_page)) == -1) return -1;
  return font_init();
}

void display_list_reset() {
  draw_origin = {0, 0};
  default_color = 0;
  cur_char_set = 0;
  cur_char_attr = 0;
}
