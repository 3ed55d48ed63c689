// drawing_records.cpp - drawing record lines into argument rows and
// display-list entries.
#include "base/drawing_rows.h"

#include <cstring>

#include "base/color_members.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "loaders/crt_reader.h"
#include "loaders/drawing_records.h"
#include "loaders/record_notes_internal.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"

namespace {

// Plain line types 0 to 4; user line types from 5 on read the 16-bit mask at
// byte (type - 5) of the user line styles.
constexpr int kPlainLineTypes = 5;
constexpr int kPaintStyles = 4;
// Plain paint types 0 to 15; user patterns 16 to 31.
constexpr int kPlainPaintTypes = 16;
constexpr int kUserPaintTypes = 16;
constexpr int kPaletteColors = 256;
// The colour that points an entry at the part's current colour byte.
constexpr int kPartColor = -32767;
constexpr int kDefaultColor = -1;

}  // namespace

std::int32_t dl_entry_count = 0;

namespace {

// ---- attribute values ----

// An attribute command with the element of its value table it is called with.
struct AttrValue {
  GraphicHandler command;
  void* argument;
};

AttrValue line_type_attr(int type, bool user_allowed) {
  if (type >= 0 && type < kPlainLineTypes)
    return {qv_ltype, &ltype_map[static_cast<std::size_t>(type)]};
  const int offset = type - kPlainLineTypes;
  if (user_allowed && offset >= 0 &&
      static_cast<std::size_t>(offset) + sizeof(std::uint16_t) <= sizeof user_line_styles) {
    return {qv_usrltype, &user_line_styles[offset]};
  }
  return {qv_ltype, &ltype_map[0]};
}

AttrValue paint_style_attr(int style) {
  if (style >= 0 && style < kPaintStyles) return {qv_pstyl, &pstyl_values[style]};
  return {qv_pstyl, &pstyl_values[0]};
}

AttrValue paint_type_attr(int type, bool user_allowed) {
  if (type >= 0 && type < kPlainPaintTypes) return {qv_ptype, &ptype_values[type]};
  const int user = type - kPlainPaintTypes;
  if (user_allowed && user >= 0 && user < kUserPaintTypes) {
    return {ip_usrptype, &ptype_values[user]};
  }
  return {qv_ptype, &ptype_values[0]};
}

// A palette colour of a record: -1 the builders' default colour, -32767 the
// part's current colour byte; a value outside the palette takes the default.
AttrValue color_attr(GraphicHandler command, std::array<std::uint8_t, 256>& map, int color) {
  if (color == kPartColor) return {command, &part_cur_color};
  if (color < 0 || color >= kPaletteColors) color = dl_default_color();
  if (color < 0 || color >= kPaletteColors) color = 0;
  return {command, &map[static_cast<std::size_t>(color)]};
}

// The ChgColorRow of a colour number (-1 the default colour).
void* color_row(int number) {
  if (number == kDefaultColor) number = dl_default_color();
  return const_cast<ChgColorRow*>(chgcolor_row(number));
}

// Whether a record's attribute values name elements of their tables: a
// record with a line type, paint style, paint type, colour or arc variant
// outside them is refused (its reader reports it), never drawn with the
// table's first element or the default colour in their place.
bool color_ok(int color) {
  return color == kDefaultColor || color == kPartColor || (color >= 0 && color < kPaletteColors);
}
bool line_type_ok(int type) {
  if (type >= 0 && type < kPlainLineTypes) return true;
  const int offset = type - kPlainLineTypes;
  return offset >= 0 && static_cast<std::size_t>(offset) + sizeof(std::uint16_t) <= sizeof user_line_styles;
}
bool line_attrs_ok(int type, int color) { return line_type_ok(type) && color_ok(color); }
bool fill_attrs_ok(int style, int type, int color) {
  return style >= 0 && style < kPaintStyles && type >= 0 && type < kPlainPaintTypes + kUserPaintTypes &&
         color_ok(color);
}
bool variant_ok(int variant) { return variant == 0 || variant == 1; }
// The border of a paint record is a palette index in both forms.
bool palette_index(int color) { return color >= 0 && color < kPaletteColors; }
// A text's colours go to the platform as they are, which takes their low
// byte: the colour is a palette index, the back colour one or "no
// background" (kNoBackColor). Anything else is refused, never drawn as the
// colour of its low byte.
bool text_colors_ok(int color, int back_color) {
  return palette_index(color) && (palette_index(back_color) || back_color == kNoBackColor);
}
// The colour-number records take plain line and paint types only. Their
// colour numbers are not checked: -1 names the row of the builders' default
// colour, and a number outside "CHGCOLOR.TXT" draws with the default colour
// in every set.
bool line_set_attrs_ok(int type) { return type >= 0 && type < kPlainLineTypes; }
bool fill_set_attrs_ok(int style, int type) {
  return style >= 0 && style < kPaintStyles && type >= 0 && type < kPlainPaintTypes;
}

void dl_attr_entry(AttrValue value, std::uint8_t border, DisplayListEntry* entry) {
  *entry = DisplayListEntry{};
  entry->handler = value.command;
  entry->argument = value.argument;
  entry->color = *static_cast<const std::uint8_t*>(value.argument);
  entry->border = border;
  ++dl_entry_count;
}

// An entry with colour word and border flag 0, not counted.
void dl_plain_entry(GraphicHandler command, void* argument, DisplayListEntry* entry) {
  *entry = DisplayListEntry{};
  entry->handler = command;
  entry->argument = argument;
}

void row_clear(CrtCrdRow* row) { std::memset(row, 0, sizeof *row); }

// ---- value reading ----

// The 16-bit values of a record from column start of the line into v (n at
// the most; the values the line lacks stay 0): the count read.
int read_values(const char* line, std::size_t start, std::int16_t* v, int n) {
  for (int i = 0; i < n; ++i) v[i] = 0;
  if (std::strlen(line) < start) {
    record_values_short(0, n);
    return 0;
  }
  LineScan scan(line + start);
  int read = 0;
  while (read < n && scan.number_narrowed(&v[read])) ++read;
  if (read < n) record_values_short(read, n);
  return read;
}

// Column where the values of a one-letter and of a two-letter keyword start.
constexpr std::size_t kValuesAt1 = 2;
constexpr std::size_t kValuesAt2 = 3;

void polyline_2(CrtCrdRow* row, const std::int16_t* v) {
  row_clear(row);
  row->line.count = 2;
  for (int i = 0; i < 4; ++i) row->line.xy[i] = v[i];
}

// The rectangle's corners and the first corner again.
void polyline_rect(CrtCrdRow* row, const std::int16_t* v) {
  row_clear(row);
  row->line.count = kCrtRectPoints;
  for (int i = 0; i < 8; ++i) row->line.xy[i] = v[i];
  row->line.xy[8] = v[0];
  row->line.xy[9] = v[1];
}

// 1 when an "r" record on the first record line of a load covers the drawing
// area with its eight corner values exactly.
std::uint8_t full_area_flag(const std::int16_t* v) {
  if (record_line_no != 0) return 0;
  const CrtArea& a = crt_draw_area;
  const bool left = v[0] == a.left && v[6] == a.left;
  const bool top = v[1] == a.top && v[3] == a.top;
  const bool right = v[2] == a.right && v[4] == a.right;
  const bool bottom = v[5] == a.bottom && v[7] == a.bottom;
  return left && top && right && bottom ? 1 : 0;
}

void arc_row(CrtCrdRow* row, std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry,
             std::int16_t a0, std::int16_t a1) {
  row_clear(row);
  row->arc.x = x;
  row->arc.y = y;
  row->arc.radius = rx;
  row->arc.y_radius = ry;
  row->arc.start_angle = a0;
  row->arc.end_angle = a1;
  arc_end_points(&row->arc);
}

void circle_row(CrtCrdRow* row, std::int16_t x, std::int16_t y, std::int16_t rx, std::int16_t ry) {
  row_clear(row);
  row->circle.x = x;
  row->circle.y = y;
  row->circle.radius = rx;
  row->circle.y_radius = ry;
}

// The text between the first and the last double quote goes into the slot
// (cut to its size) and is blanked in work, with both quotes, so that the
// numbers can be read from the rest; no two quotes: an empty text.
void take_quoted_text(const char* line, char* work, std::size_t work_size, char* slot) {
  copy_text(work, work_size, line);
  std::memset(slot, 0, kCrtTextSlotSize);
  char* first = std::strchr(work, '"');
  char* last = std::strrchr(work, '"');
  if (first == nullptr || last == first) return;
  const std::size_t n = static_cast<std::size_t>(last - first - 1);
  std::memcpy(slot, first + 1, n < kCrtTextSlotSize - 1 ? n : kCrtTextSlotSize - 1);
  std::memset(first, ' ', static_cast<std::size_t>(last - first + 1));
}

// by_set: the colours are colour numbers of "CHGCOLOR.TXT" rows (resolved
// when drawn), else palette colours.
int text_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row, char* slot,
             std::size_t values_at, GraphicHandler command, bool by_set) {
  char work[kCrtLineSize];
  take_quoted_text(line, work, sizeof work, slot);
  std::int16_t v[5];
  read_values(work, values_at, v, 5);
  if (!by_set && !text_colors_ok(v[3], v[4])) return -1;
  row_clear(row);
  row->text.kind = v[0];
  row->text.x = v[1];
  row->text.y = v[2];
  row->text.text = slot;
  row->text.color = v[3];
  row->text.back_color = v[4];
  dl_draw_entry(command, row, &entries[0]);
  return 0;
}

int mlt_text_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row,
                 GraphicHandler command, bool by_set) {
  std::int16_t v[10];
  read_values(line, kValuesAt2, v, 10);
  if (!by_set && !text_colors_ok(v[3], v[4])) return -1;
  row_clear(row);
  row->mlt.kind = v[0];
  row->mlt.second = v[1];
  row->mlt.number = v[2];
  row->mlt.color = v[3];
  row->mlt.back_color = v[4];
  for (int i = 0; i < 5; ++i) row->mlt.more[i] = v[5 + i];
  row->mlt.end = 0;
  dl_draw_entry(command, row, &entries[0]);
  return 0;
}

int field_color_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row,
                    std::size_t values_at, std::uint8_t by_set) {
  std::int16_t colors[2] = {0, 0};
  std::int32_t index = 0;
  row_clear(row);
  if (std::strlen(line) >= values_at) {
    LineScan scan(line + values_at);
    if (scan.number_narrowed(&colors[0]) && scan.number_narrowed(&colors[1])) {
      scan.number_narrowed(&index);
    }
  }
  // A field keeps its colours in bytes: palette colours outside them are
  // refused, never kept as their low byte.
  if (by_set == 0 && !(palette_index(colors[0]) && palette_index(colors[1]))) return -1;
  row->field_color.color = colors[0];
  row->field_color.back_color = colors[1];
  row->field_color.index = index;
  row->field_color.by_set = by_set;
  dl_draw_entry(field_colour_cmd, row, &entries[0]);
  return 0;
}

// A filled shape of colour numbers: the three set entries and the drawing
// entry (four entries).
void fill_set_entries(int style, int type, int color_number, GraphicHandler draw, void* argument,
                      DisplayListEntry* entries) {
  dl_fill_set_entries(style, type, color_number, entries);
  dl_entry_count += 3;
  dl_draw_entry(draw, argument, &entries[3]);
}

}  // namespace

// ---- builders ----

// The last "BRD1" or "BRD2" of the line decides (searched from its end).
std::uint8_t border_flag(const char* line) {
  const std::size_t n = std::strlen(line);
  if (n < 4) return 0;
  for (std::size_t i = n - 4 + 1; i-- > 0;) {
    const char* at = line + i;
    if (at[0] == 'B' && at[1] == 'R' && at[2] == 'D' && (at[3] == '1' || at[3] == '2')) {
      return static_cast<std::uint8_t>(at[3] - '0');
    }
  }
  return 0;
}

void dl_draw_entry(GraphicHandler command, void* argument, DisplayListEntry* entry) {
  dl_plain_entry(command, argument, entry);
  ++dl_entry_count;
}

void dl_line_entries(GraphicHandler draw, int line_type, int color, void* argument,
                     std::uint8_t border, DisplayListEntry* entries) {
  dl_attr_entry(line_type_attr(line_type, true), border, &entries[0]);
  dl_attr_entry(color_attr(qv_lcolr, lcolr_map, color), border, &entries[1]);
  dl_draw_entry(draw, argument, &entries[2]);
}

void dl_fill_entries(GraphicHandler draw, int style, int type, int color, void* argument,
                     std::uint8_t border, DisplayListEntry* entries) {
  dl_attr_entry(paint_style_attr(style), border, &entries[0]);
  dl_attr_entry(paint_type_attr(type, true), border, &entries[1]);
  dl_attr_entry(color_attr(qv_pcolr, pcolr_map, color), border, &entries[2]);
  dl_draw_entry(draw, argument, &entries[3]);
}

void dl_line_set_entries(int line_type, int color_number, DisplayListEntry* entries) {
  const AttrValue type = line_type_attr(line_type, false);
  dl_plain_entry(type.command, type.argument, &entries[0]);
  dl_plain_entry(lcolr_cset_cmd, color_row(color_number), &entries[1]);
}

void dl_fill_set_entries(int style, int type, int color_number, DisplayListEntry* entries) {
  const AttrValue s = paint_style_attr(style);
  const AttrValue t = paint_type_attr(type, false);
  dl_plain_entry(s.command, s.argument, &entries[0]);
  dl_plain_entry(t.command, t.argument, &entries[1]);
  dl_plain_entry(pcolr_cset_cmd, color_row(color_number), &entries[2]);
}

void dl_line_row_set_entries(GraphicHandler draw, int line_type, int color_number, void* argument,
                             std::uint8_t border, DisplayListEntry* entries) {
  dl_attr_entry(line_type_attr(line_type, true), border, &entries[0]);
  dl_draw_entry(lcolr_cset_cmd, color_row(color_number), &entries[1]);
  dl_draw_entry(draw, argument, &entries[2]);
}

// ---- parsers of screen members ----

int parse_line_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[7];
  read_values(line, kValuesAt1, v, 7);
  if (!line_attrs_ok(v[4], v[5])) return -1;
  polyline_2(row, v);
  row->line.color = v[5];
  dl_line_entries(qv_line, v[4], v[5], row, border_flag(line), entries);
  return 0;
}

int parse_attr_line_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[7];
  read_values(line, kValuesAt1, v, 7);
  if (!line_attrs_ok(v[4], v[5])) return -1;
  polyline_2(row, v);
  dl_line_entries(draw_none, v[4], v[5], row, border_flag(line), entries);
  return 0;
}

int parse_rect_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[11];
  read_values(line, kValuesAt1, v, 11);
  if (!line_attrs_ok(v[8], v[9])) return -1;
  polyline_rect(row, v);
  dl_line_entries(qv_line, v[8], v[9], row, border_flag(line), entries);
  return 0;
}

int parse_frect_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[11];
  read_values(line, kValuesAt1, v, 11);
  if (!fill_attrs_ok(v[8], v[9], v[10])) return -1;
  polyline_rect(row, v);
  row->line.full_area = full_area_flag(v);
  dl_fill_entries(qv_fpolygon, v[8], v[9], v[10], row, border_flag(line), entries);
  return 0;
}

int parse_circle_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[5];
  read_values(line, kValuesAt1, v, 5);
  if (!line_attrs_ok(v[3], v[4])) return -1;
  circle_row(row, v[0], v[1], v[2], 0);
  dl_line_entries(qv_circl, v[3], v[4], row, border_flag(line), entries);
  return 0;
}

int parse_circle2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[6];
  read_values(line, kValuesAt1, v, 6);
  if (!line_attrs_ok(v[4], v[5])) return -1;
  circle_row(row, v[0], v[1], v[2], v[3]);
  dl_line_entries(qv_circl2, v[4], v[5], row, border_flag(line), entries);
  return 0;
}

int parse_fcircle_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[6];
  read_values(line, kValuesAt1, v, 6);
  if (!fill_attrs_ok(v[3], v[4], v[5])) return -1;
  circle_row(row, v[0], v[1], v[2], 0);
  dl_fill_entries(qv_fcircl, v[3], v[4], v[5], row, border_flag(line), entries);
  return 0;
}

int parse_fcircle2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[7];
  read_values(line, kValuesAt1, v, 7);
  if (!fill_attrs_ok(v[4], v[5], v[6])) return -1;
  circle_row(row, v[0], v[1], v[2], v[3]);
  dl_fill_entries(qv_fcircl2, v[4], v[5], v[6], row, border_flag(line), entries);
  return 0;
}

int parse_arc_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[9];
  const int read = read_values(line, kValuesAt1, v, 9);
  const int color_number = read < 9 ? kDefaultColor : v[8];
  if (!line_type_ok(v[5]) || !variant_ok(v[7]) || (color_number == kDefaultColor && !color_ok(v[6]))) {
    return -1;
  }
  const GraphicHandler draw = v[7] == 1 ? qv_pie : qv_arc;
  arc_row(row, v[0], v[1], v[2], 0, v[3], v[4]);
  const std::uint8_t border = border_flag(line);
  if (color_number == kDefaultColor) {
    dl_line_entries(draw, v[5], v[6], row, border, entries);
  } else {
    dl_line_row_set_entries(draw, v[5], color_number, row, border, entries);
  }
  return 0;
}

int parse_arc2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[9];
  read_values(line, kValuesAt1, v, 9);
  if (!line_attrs_ok(v[6], v[7]) || !variant_ok(v[8])) return -1;
  const GraphicHandler draw = v[8] == 1 ? qv_pie2 : qv_arc2;
  arc_row(row, v[0], v[1], v[2], v[3], v[4], v[5]);
  dl_line_entries(draw, v[6], v[7], row, border_flag(line), entries);
  return 0;
}

int parse_fpie_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[8];
  read_values(line, kValuesAt1, v, 8);
  if (!fill_attrs_ok(v[5], v[6], v[7])) return -1;
  arc_row(row, v[0], v[1], v[2], 0, v[3], v[4]);
  dl_fill_entries(qv_fpie, v[5], v[6], v[7], row, border_flag(line), entries);
  return 0;
}

int parse_fpie2_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[9];
  read_values(line, kValuesAt1, v, 9);
  if (!fill_attrs_ok(v[6], v[7], v[8])) return -1;
  arc_row(row, v[0], v[1], v[2], v[3], v[4], v[5]);
  dl_fill_entries(qv_fpie2, v[6], v[7], v[8], row, border_flag(line), entries);
  return 0;
}

int parse_paint_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[7];
  read_values(line, kValuesAt1, v, 7);
  if (!fill_attrs_ok(v[4], v[5], v[6]) || !palette_index(v[3])) return -1;
  row_clear(row);
  row->paint = CrtPaint{v[0], v[1], v[2], v[3]};
  dl_fill_entries(qv_paint, v[4], v[5], v[6], row, border_flag(line), entries);
  return 0;
}

int parse_text_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row, char* slot) {
  return text_rec(line, entries, row, slot, kValuesAt1, qv_str, false);
}

// A place past 16 bits is refused: ending the values there would draw the
// image at 0 in its place.
int parse_image_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  row_clear(row);
  if (std::strlen(line) >= kValuesAt1) {
    LineScan scan(line + kValuesAt1);
    if (scan.word(row->image.name, sizeof row->image.name) && scan.number_narrowed(&row->image.x)) {
      scan.number_narrowed(&row->image.y);
    }
    if (scan.refused()) return -1;
  }
  dl_draw_entry(qv_image, row, &entries[0]);
  return 0;
}

int parse_mlt_text_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  return mlt_text_rec(line, entries, row, mlt_text_cmd, false);
}

// ---- parsers of symbol members ----

int parse_line_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[7];
  read_values(line, kValuesAt1, v, 7);
  if (!line_set_attrs_ok(v[4])) return -1;
  polyline_2(row, v);
  dl_line_set_entries(v[4], v[5], entries);
  dl_entry_count += 2;
  dl_draw_entry(qv_line, row, &entries[2]);
  return 0;
}

int parse_paint_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[7];
  read_values(line, kValuesAt2, v, 7);
  if (!fill_set_attrs_ok(v[4], v[5]) || !palette_index(v[3])) return -1;
  row_clear(row);
  row->paint = CrtPaint{v[0], v[1], v[2], v[3]};
  fill_set_entries(v[4], v[5], v[6], paint_cset_cmd, row, entries);
  return 0;
}

int parse_fpie_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[8];
  read_values(line, kValuesAt2, v, 8);
  if (!fill_set_attrs_ok(v[5], v[6])) return -1;
  arc_row(row, v[0], v[1], v[2], 0, v[3], v[4]);
  fill_set_entries(v[5], v[6], v[7], qv_fpie, row, entries);
  return 0;
}

int parse_fcircle_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[6];
  read_values(line, kValuesAt2, v, 6);
  if (!fill_set_attrs_ok(v[3], v[4])) return -1;
  circle_row(row, v[0], v[1], v[2], 0);
  fill_set_entries(v[3], v[4], v[5], qv_fcircl, row, entries);
  return 0;
}

int parse_frect_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  std::int16_t v[11];
  read_values(line, kValuesAt2, v, 11);
  if (!fill_set_attrs_ok(v[8], v[9])) return -1;
  polyline_rect(row, v);
  fill_set_entries(v[8], v[9], v[10], qv_fpolygon, row, entries);
  return 0;
}

int parse_text_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row, char* slot) {
  return text_rec(line, entries, row, slot, kValuesAt2, text_cset_cmd, true);
}

int parse_mlt_text_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  return mlt_text_rec(line, entries, row, mlt_text_cset_cmd, true);
}

int parse_field_color_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  return field_color_rec(line, entries, row, kValuesAt1, 0);
}

int parse_field_color_set_rec(const char* line, DisplayListEntry* entries, CrtCrdRow* row) {
  return field_color_rec(line, entries, row, kValuesAt2, 1);
}

// ---- the parser table ----

DrawingParser drawing_parser(int kind) {
  switch (kind) {
    case kCrtL:
      return parse_line_rec;
    case kCrtA:
      return parse_arc_rec;
    case kCrtC:
      return parse_circle_rec;
    case kCrtR:
      return parse_rect_rec;
    case kCrtP:
      return parse_paint_rec;
    case kCrtFa:
      return parse_fpie_rec;
    case kCrtFc:
      return parse_fcircle_rec;
    case kCrtFr:
      return parse_frect_rec;
    case kCrtI:
      return parse_image_rec;
    case kCrtA2f:
      return parse_fpie2_rec;
    case kCrtC2f:
      return parse_fcircle2_rec;
    case kCrtA2:
      return parse_arc2_rec;
    case kCrtC2:
      return parse_circle2_rec;
    default:
      return nullptr;
  }
}

bool drawing_record_takes_slot(int kind) { return kind == kCrtS || kind == kCrtSd; }

int drawing_record_parse(int kind, const char* line, DisplayListEntry* entries, CrtCrdRow* row,
                         char* slot) {
  if (drawing_record_takes_slot(kind) && slot == nullptr) return 1;
  switch (kind) {
    case kCrtS:
      return parse_text_rec(line, entries, row, slot);
    case kCrtSd:
      return parse_text_set_rec(line, entries, row, slot);
    case kCrtN:
      return parse_attr_line_rec(line, entries, row);
    case kCrtSl:
      return parse_mlt_text_rec(line, entries, row);
    case kCrtLd:
      return parse_line_set_rec(line, entries, row);
    case kCrtPd:
      return parse_paint_set_rec(line, entries, row);
    case kCrtAd:
      return parse_fpie_set_rec(line, entries, row);
    case kCrtCd:
      return parse_fcircle_set_rec(line, entries, row);
    case kCrtRd:
      return parse_frect_set_rec(line, entries, row);
    case kCrtSm:
      return parse_mlt_text_set_rec(line, entries, row);
    case kCrtZ:
      return parse_field_color_rec(line, entries, row);
    case kCrtZd:
      return parse_field_color_set_rec(line, entries, row);
    default: {
      const DrawingParser parser = drawing_parser(kind);
      return parser != nullptr ? parser(line, entries, row) : 1;
    }
  }
}

int drawing_entry_count(int kind) {
  switch (kind) {
    case kCrtL:
    case kCrtA:
    case kCrtC:
    case kCrtR:
    case kCrtN:
    case kCrtA2:
    case kCrtC2:
    case kCrtLd:
      return 3;
    case kCrtP:
    case kCrtFa:
    case kCrtFc:
    case kCrtFr:
    case kCrtA2f:
    case kCrtC2f:
    case kCrtPd:
    case kCrtAd:
    case kCrtCd:
    case kCrtRd:
      return 4;
    case kCrtS:
    case kCrtSd:
    case kCrtI:
    case kCrtSl:
    case kCrtSm:
    case kCrtZ:
    case kCrtZd:
      return 1;
    default:
      return 0;
  }
}

void drawing_records_reset() { dl_entry_count = 0; }
