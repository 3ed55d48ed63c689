// meters.cpp - meters and graphs of the operated screen, the figures they
// share with the charts, and the redraw request of a changed part.
//
// A meter or graph shows the value of its call text, clamped to its limits,
// as a bar, a pointer line, a needle or a filled sector. It is drawn again
// only when the clamped value changed, when a property change of its part
// asks for it, or on a full draw.
#include "parts/meters.h"

#include <cmath>
#include <cstring>

#include "base/chart_rows.h"
#include "base/color_members.h"
#include "base/def_tables.h"
#include "base/drawing_rows.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/touch_queue.h"
#include "datafunc/call_text.h"
#include "parts/display_list.h"
#include "parts/meters_internal.h"
#include "parts/part_id.h"
#include "parts/prop_apply.h"
#include "parts/prop_rows_internal.h"

namespace {

// Meter kinds and styles.
constexpr int kMeterVertical = 0;
constexpr int kNeedleFromEnd = 2;  // the needle starts at the end angle
constexpr int kStyleFilled = 1;
constexpr int kFullTurn = 3600;
// Length of the call text handed to the evaluator.
constexpr std::size_t kCallTextChars = 80;
// A filled needle moves only when its arc point moves this far (dots).
constexpr double kFilledMinMove = 5.0;
// The seed of a sector fill lies at four fifths of the radius.
constexpr double kSeedRadius = 0.8;
constexpr int kPaletteSize = 256;

// An angle in tenths of a degree for the arc row's 16-bit angle words: one
// past their range is brought back by whole turns to the same direction.
std::int16_t turn_angle(int a) {
  if (a > INT16_MAX) a -= (a - INT16_MAX + kFullTurn - 1) / kFullTurn * kFullTurn;
  if (a < INT16_MIN) a += (INT16_MIN - a + kFullTurn - 1) / kFullTurn * kFullTurn;
  return static_cast<std::int16_t>(a);  // within the range now
}

CrtCrdRow rect_row(int x1, int y1, int x2, int y2) {
  CrtCrdRow row{};
  row.line.count = kCrtRectPoints;
  const int xy[2 * kCrtRectPoints] = {x1, y1, x2, y1, x2, y2, x1, y2, x1, y1};
  for (int i = 0; i < 2 * kCrtRectPoints; ++i) row.line.xy[i] = screen_coord(xy[i]);
  return row;
}

CrtCrdRow arc_row(int x, int y, int radius, int a0, int a1) {
  CrtCrdRow row{};
  row.arc.x = screen_coord(x);
  row.arc.y = screen_coord(y);
  row.arc.radius = screen_coord(radius);
  row.arc.y_radius = screen_coord(radius);
  row.arc.start_angle = turn_angle(a0);
  row.arc.end_angle = turn_angle(a1);
  arc_end_points(&row.arc);
  return row;
}

void line_colour(int color) { qv_lcolr(&lcolr_map[static_cast<std::uint8_t>(color)]); }
void paint_colour(int color) { qv_pcolr(&pcolr_map[static_cast<std::uint8_t>(color)]); }

// The value of a call text: false when the evaluator reports an error.
bool source_value(const char* source, std::int32_t* value) {
  char text[kCallTextChars + 1];
  copy_text(text, sizeof text, source);
  int error = 0;
  const std::int32_t v = call_text_exec(text, &error);
  if (error != 0) return false;
  *value = v;
  return true;
}

bool limits_equal(std::int32_t lower, std::int32_t upper) { return lower == upper; }

// ---- bars ----

// A bar in a frame: the value part from the base to the value's position,
// the rest beyond it. Vertical bars grow upwards from y2.
struct BarFrame {
  int x1, y1, x2, y2;
  bool vertical;
};

// The position of the value along the bar (vertical: measured from the top).
int bar_position(const BarFrame& f, std::int32_t v, std::int32_t lower, std::int32_t upper) {
  if (!f.vertical) return chart_position(f.x1, f.x2 - f.x1, v, lower, upper);
  const double frac = (static_cast<double>(v) - lower) / (static_cast<double>(upper) - lower);
  return f.y1 + static_cast<int>((f.y2 - f.y1) * (1.0 - frac));
}

void bar_filled(const BarFrame& f, std::int32_t v, std::int32_t lower, std::int32_t upper,
                int color, int rest) {
  if (limits_equal(lower, upper) || v == lower) {
    chart_fill_rect(f.x1, f.y1, f.x2, f.y2, rest);
    return;
  }
  if (v == upper) {
    chart_fill_rect(f.x1, f.y1, f.x2, f.y2, color);
    return;
  }
  const int p = bar_position(f, v, lower, upper);
  if (f.vertical) {
    chart_fill_rect(f.x1, p, f.x2, f.y2, color);
    if (p - 1 >= f.y1) chart_fill_rect(f.x1, f.y1, f.x2, p - 1, rest);
  } else {
    chart_fill_rect(f.x1, f.y1, p, f.y2, color);
    if (p + 1 <= f.x2) chart_fill_rect(p + 1, f.y1, f.x2, f.y2, rest);
  }
}

void bar_pointer(const BarFrame& f, std::int32_t v, std::int32_t lower, std::int32_t upper,
                 int color, int rest) {
  chart_fill_rect(f.x1, f.y1, f.x2, f.y2, rest);
  if (limits_equal(lower, upper) || v == lower) return;
  const int p = bar_position(f, v, lower, upper);
  if (f.vertical) {
    chart_line(f.x1, p, f.x2, p, color, 1);
  } else {
    chart_line(p, f.y1, p, f.y2, color, 1);
  }
}

// ---- needles ----

// The lowest palette index that is neither of the two colours.
int dial_colour(int a, int b) {
  for (int c = 0; c < kPaletteSize; ++c) {
    if (c != (a & 0xFF) && c != (b & 0xFF)) return c;
  }
  return 0;
}

struct Needle {
  int x, y, radius, start, end;  // angles in tenths of a degree
  bool from_end;
};

Needle needle_of(const MeterRec& m) {
  return {m.area[0], m.area[1], m.area[2], m.area[3], m.area5, m.kind == kNeedleFromEnd};
}

int needle_span(const Needle& n) { return n.end < n.start ? n.end - n.start + kFullTurn : n.end - n.start; }

int needle_angle(const Needle& n, std::int32_t v, std::int32_t lower, std::int32_t upper) {
  const int offset = chart_position(0, needle_span(n), v, lower, upper);
  return n.from_end ? n.end - offset : n.start + offset;
}

void needle_line(const Needle& n, int angle, int color) {
  int px = 0;
  int py = 0;
  chart_arc_point(n.x, n.y, n.radius, angle, &px, &py);
  chart_line(n.x, n.y, px, py, color, 1);
}

void dial(const Needle& n, int color) { chart_pie(n.x, n.y, n.radius, n.start, n.end, color); }

// The filled sector between two angles, counter-clockwise from a to b.
void sector(const Needle& n, int a, int b, int color) {
  if (a != b) chart_fill_pie(n.x, n.y, n.radius, a, b, color);
}

void needle_full_draw(const MeterRec& m, std::int32_t v) {
  const Needle n = needle_of(m);
  const int dial_c = dial_colour(m.color, m.back_color);
  const int angle = needle_angle(n, v, m.lower, m.upper);
  if (m.style == kStyleFilled) {
    sector(n, n.start, n.end, m.back_color);
    if (v != m.lower && !limits_equal(m.lower, m.upper)) {
      if (n.from_end) {
        sector(n, angle, n.end, m.color);
      } else {
        sector(n, n.start, angle, m.color);
      }
    }
    dial(n, dial_c);
    needle_line(n, angle, dial_c);
    return;
  }
  if (m.drawn != 0) needle_line(n, needle_angle(n, m.last_value, m.lower, m.upper), m.back_color);
  dial(n, dial_c);
  if (v != m.lower && !limits_equal(m.lower, m.upper)) needle_line(n, angle, m.color);
}

// A filled needle meter that was drawn moves its needle: false when the arc
// point would move less than kFilledMinMove dots (nothing drawn).
bool needle_filled_move(const MeterRec& m, std::int32_t v) {
  const Needle n = needle_of(m);
  const int old_angle = needle_angle(n, m.last_value, m.lower, m.upper);
  const int new_angle = needle_angle(n, v, m.lower, m.upper);
  int ox = 0;
  int oy = 0;
  int nx = 0;
  int ny = 0;
  chart_arc_point(n.x, n.y, n.radius, old_angle, &ox, &oy);
  chart_arc_point(n.x, n.y, n.radius, new_angle, &nx, &ny);
  if (std::hypot(nx - ox, ny - oy) < kFilledMinMove) return false;
  chart_solid_style();
  const bool grew = v > m.last_value;
  const int dial_c = dial_colour(m.color, m.back_color);
  needle_line(n, old_angle, grew ? m.back_color : m.color);
  dial(n, dial_c);
  needle_line(n, new_angle, dial_c);
  const double mid = (old_angle + new_angle) / 2.0 * 3.14159265358979323846 / 1800.0;
  const int sx = n.x + static_cast<int>(std::lround(std::cos(mid) * n.radius * kSeedRadius));
  const int sy = n.y - static_cast<int>(std::lround(std::sin(mid) * n.radius * kSeedRadius));
  chart_paint(sx, sy, grew ? m.color : m.back_color, dial_c);
  return true;
}

// ---- one meter, one graph ----

void meter_refresh(MeterRec& m, int first) {
  std::uint8_t state = 0;
  const bool on = signal_is_on(&m.enable, &state) != 0;
  if (on) {
    m.last_enable = 1;
    return;
  }
  const bool needle = m.kind >= kNeedleFromEnd;
  const bool just_off = m.last_enable != 0;
  bool force = first != 0;
  if (!needle && m.redraw_pending != 0) {
    m.redraw_pending = 0;
    force = true;
  }
  if (just_off) {
    if (needle) {
      force = true;
    } else {
      m.redraw_pending = 1;
    }
  }
  m.last_enable = 0;
  std::int32_t raw = 0;
  if (!source_value(m.source, &raw)) return;
  const std::int32_t v = chart_clamp(raw, m.lower, m.upper);
  if (take_part_redraw(&m.id, m.prop_row) != 0) force = true;
  if (force) m.drawn = 0;
  if (m.drawn != 0 && v == m.last_value) return;
  if (needle && m.style == kStyleFilled && m.drawn != 0) {
    if (!needle_filled_move(m, v)) return;
  } else if (needle) {
    chart_solid_style();
    needle_full_draw(m, v);
  } else {
    chart_solid_style();
    const BarFrame f{m.area[0], m.area[1], m.area[2], m.area[3], m.kind == kMeterVertical};
    if (m.style == kStyleFilled) {
      bar_filled(f, v, m.lower, m.upper, m.color, m.back_color);
    } else {
      bar_pointer(f, v, m.lower, m.upper, m.color, m.back_color);
    }
  }
  m.drawn = 1;
  m.last_value = v;
}

void graph_refresh(GraphRec& g, int first) {
  if (signal_is_on(&g.enable, nullptr) != 0) {
    g.drawn = 0;
    return;
  }
  std::int32_t raw = 0;
  if (!source_value(g.source, &raw)) return;
  const std::int32_t v = chart_clamp(raw, g.lower, g.upper);
  const bool asked = take_part_redraw(&g.id, g.prop_row) != 0;
  if (g.drawn != 0 && first == 0 && !asked && v == g.last_value) return;
  chart_solid_style();
  const BarFrame f{g.x1, g.y1, g.x2, g.y2, g.direction == 0};
  bar_filled(f, v, g.lower, g.upper, g.color, g.back_color);
  g.drawn = 1;
  g.last_value = v;
}

}  // namespace

// ---- shared figures ----

void chart_solid_style() {
  qv_pstyl(&pstyl_values[kPaintSolid]);
  qv_ltype(&ltype_map[0]);
}

void chart_fill_rect(int x1, int y1, int x2, int y2, int color) {
  paint_colour(color);
  CrtCrdRow row = rect_row(x1, y1, x2, y2);
  qv_fpolygon(&row);
}

void chart_line(int x1, int y1, int x2, int y2, int color, int line_type) {
  const int type = line_type >= 1 && line_type <= static_cast<int>(ltype_map.size()) ? line_type : 1;
  qv_ltype(&ltype_map[static_cast<std::size_t>(type - 1)]);
  line_colour(color);
  CrtCrdRow row{};
  row.line.count = 2;
  row.line.xy[0] = screen_coord(x1);
  row.line.xy[1] = screen_coord(y1);
  row.line.xy[2] = screen_coord(x2);
  row.line.xy[3] = screen_coord(y2);
  qv_line(&row);
}

void chart_pie(int x, int y, int radius, int a0, int a1, int color) {
  line_colour(color);
  CrtCrdRow row = arc_row(x, y, radius, a0, a1);
  qv_pie(&row);
}

void chart_fill_pie(int x, int y, int radius, int a0, int a1, int color) {
  paint_colour(color);
  CrtCrdRow row = arc_row(x, y, radius, a0, a1);
  qv_fpie(&row);
}

void chart_arc_point(int x, int y, int radius, int angle, int* px, int* py) {
  const CrtCrdRow row = arc_row(x, y, radius, angle, angle);
  *px = row.arc.start_x;
  *py = row.arc.start_y;
}

void chart_paint(int x, int y, int color, int border) {
  paint_colour(color);
  CrtCrdRow row{};
  row.paint = {screen_coord(x), screen_coord(y), platform_colour(color), platform_colour(border)};
  qv_paint(&row);
}

std::int32_t chart_clamp(std::int32_t v, std::int32_t lower, std::int32_t upper) {
  const std::int32_t lo = lower < upper ? lower : upper;
  const std::int32_t hi = lower < upper ? upper : lower;
  return v < lo ? lo : (v > hi ? hi : v);
}

int chart_position(int s, int length, std::int32_t v, std::int32_t lower, std::int32_t upper) {
  if (lower == upper) return s;
  const double frac = (static_cast<double>(v) - lower) / (static_cast<double>(upper) - lower);
  return s + static_cast<int>(length * frac);
}

int chart_touch_waiting() { return touch_waiting(); }

// ---- redraw requests ----

int take_part_redraw(const PartId* id, std::uint16_t row) {
  const int role = part_id_role(id);
  if (role != kRoleLive && role != kRoleInputFirst) return 0;
  if (row == 0) return redraw_all_parts != 0 ? 1 : 0;
  if (prop_chg_crt == nullptr || op_scrn < 0 || op_scrn >= Max_Op_Sc) return 0;
  PropRowList& list = prop_chg_crt[op_scrn];
  if (row > list.count || list.rows == nullptr) return 0;
  PropRow& r = list.rows[row - 1];
  if (prop_row_changed(&r) == 0 && redraw_all_parts == 0) return 0;
  prop_row_clear_changed(&r);
  return 1;
}

// ---- refreshes ----

int refresh_meters(int first) {
  MeterRec* meters = cur_meter_recs;
  const int n = meters != nullptr ? cur_meter_count() : 0;
  for (int i = 0; i < n; ++i) {
    if (chart_touch_waiting() != 0) return 1;
    meter_refresh(meters[i], first);
  }
  return 0;
}

int refresh_graphs(int first) {
  GraphRec* graphs = cur_graph_recs;
  const int n = graphs != nullptr ? cur_graph_count() : 0;
  for (int i = 0; i < n; ++i) {
    if (chart_touch_waiting() != 0) return 1;
    graph_refresh(graphs[i], first);
  }
  return 0;
}
