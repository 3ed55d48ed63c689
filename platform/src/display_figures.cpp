// display_figures.cpp - the figure primitives: lines, rectangles, polygons,
// ellipses, arcs, pies and flood fill.
//
// All figures are drawn with integer algorithms in physical coordinates
// (view + origin), end points and corners inclusive, through the clip region.
// Borders (control 2) use the current colour; straight borders also use the
// line style, which restarts at bit 15 with every call. Fills (control 3)
// cover the interior and the border pixels in the current colour through the
// fill mask.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "display.h"
#include "display_draw.h"
#include "sim.h"

namespace tovi {

namespace {

// Row y from x1 to x2 (x1 <= x2) in colour c through the clip region, no
// mask; returns how many pixels were written.
int solid_span(Sim& s, int y, int x1, int x2, std::uint8_t c) {
  DisplayState& d = s.display;
  if (!display_in_graphics(s) || y < d.clip_y1 || y > d.clip_y2) return 0;
  x1 = std::max(x1, d.clip_x1);
  x2 = std::min(x2, d.clip_x2);
  if (x1 > x2) return 0;
  std::memset(active_row(d, y) + x1, mode_color(s, c), static_cast<std::size_t>(x2 - x1 + 1));
  return x2 - x1 + 1;
}

// Column x from y1 to y2 (y1 <= y2) through the clip region, in colour c or,
// when masked, in the current colour through the fill mask; returns how many
// pixels were written.
int straight_column(Sim& s, int x, int y1, int y2, std::uint8_t c, bool masked) {
  DisplayState& d = s.display;
  if (!display_in_graphics(s) || x < d.clip_x1 || x > d.clip_x2) return 0;
  y1 = std::max(y1, d.clip_y1);
  y2 = std::min(y2, d.clip_y2);
  const std::uint8_t color = mode_color(s, masked ? d.color : c);
  std::uint8_t* pixel = y1 <= y2 ? active_row(d, y1) + x : nullptr;
  const int stride = d.width;  // read once: the pixel stores could alias it
  int written = 0;
  for (int y = y1; y <= y2; ++y, pixel += stride) {
    if (masked && !fill_mask_allows(s, x, y)) continue;
    *pixel = color;
    ++written;
  }
  return written;
}

// A horizontal or vertical line whose pixels need no pattern walk of their
// own (masked, or a solid line style): pixels `first` to `last` of it, counted
// from (x0, y0). The pen's style bit moves on as the pixel loop would move it.
int draw_straight(Sim& s, int x0, int y0, int x1, int y1, LinePen* pen, int first, int last) {
  const int sx = x0 < x1 ? 1 : x0 > x1 ? -1 : 0;
  const int sy = y0 < y1 ? 1 : y0 > y1 ? -1 : 0;
  const int ax = x0 + sx * first;
  const int ay = y0 + sy * first;
  const int bx = x0 + sx * last;
  const int by = y0 + sy * last;
  if (!pen->masked) pen->bit = ((pen->bit - (last - first + 1)) % 16 + 16) % 16;
  if (ay != by)
    return straight_column(s, ax, std::min(ay, by), std::max(ay, by), pen->color, pen->masked);
  return pen->masked ? fill_span(s, ay, std::min(ax, bx), std::max(ax, bx))
                     : solid_span(s, ay, std::min(ax, bx), std::max(ax, bx), pen->color);
}

}  // namespace

int draw_line(Sim& s, int x0, int y0, int x1, int y1, LinePen* pen, bool skip_first,
              bool skip_last) {
  if ((x0 == x1 || y0 == y1) && (pen->masked || pen->style == 0xFFFF)) {
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) + 1;
    const int first = skip_first ? 1 : 0;
    const int last = skip_last && n > 1 ? n - 2 : n - 1;
    return first <= last ? draw_straight(s, x0, y0, x1, y1, pen, first, last) : 0;
  }
  const int dx = std::abs(x1 - x0);
  const int dy = -std::abs(y1 - y0);
  const int sx = x0 < x1 ? 1 : -1;
  const int sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  int written = 0;
  bool first = true;
  for (;;) {
    const bool last = x0 == x1 && y0 == y1;
    if (!(first && skip_first) && !(last && skip_last && !first)) {
      if (pen->masked) {
        if (plot_filled(s, x0, y0)) ++written;
      } else {
        const bool on = (pen->style >> pen->bit & 1) != 0;
        pen->bit = (pen->bit + 15) % 16;
        if (on && plot_physical(s, x0, y0, pen->color)) ++written;
      }
    }
    if (last) break;
    first = false;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  return written;
}

namespace {

struct Point {
  int x;
  int y;
};

// Vector from the centre of a figure, in doubled coordinates with y up (so
// that counter-clockwise on screen is the positive sense).
struct Vec {
  std::int64_t x;
  std::int64_t y;
};

std::int64_t cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
std::int64_t dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

// The box of a figure, corners sorted, in physical coordinates.
struct Box {
  int x1, y1, x2, y2;
  // Doubled centre, so that boxes of even size keep their half-pixel centre.
  int cx2() const { return x1 + x2; }
  int cy2() const { return y1 + y2; }
  Vec vec_to(int x, int y) const {
    return Vec{2 * static_cast<std::int64_t>(x) - cx2(), cy2() - 2 * static_cast<std::int64_t>(y)};
  }
};

Box physical_box(const Sim& s, int x1, int y1, int x2, int y2) {
  view_to_physical(s, &x1, &y1);
  view_to_physical(s, &x2, &y2);
  return Box{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Outline pixels of the ellipse inscribed in the box (inclusive bounds),
// from the midpoint algorithm for a rectangle; points may repeat.
std::vector<Point> ellipse_outline(const Box& box) {
  std::vector<Point> out;
  std::int64_t x0 = box.x1;
  std::int64_t x1 = box.x2;
  std::int64_t a = x1 - x0;
  const std::int64_t b = static_cast<std::int64_t>(box.y2) - box.y1;
  std::int64_t b1 = b & 1;
  std::int64_t dx = 4 * (1 - a) * b * b;
  std::int64_t dy = 4 * (b1 + 1) * a * a;
  std::int64_t err = dx + dy + b1 * a * a;
  std::int64_t y0 = box.y1 + (b + 1) / 2;
  std::int64_t y1 = y0 - b1;
  // Four points a step, a step for each column and row of a quadrant.
  out.reserve(static_cast<std::size_t>(4 * (std::max<std::int64_t>(a, 0) + b + 4)));
  a *= 8 * a;
  b1 = 8 * b * b;
  auto put = [&out](std::int64_t x, std::int64_t y) {
    out.push_back(Point{static_cast<int>(x), static_cast<int>(y)});
  };
  do {
    put(x1, y0);
    put(x0, y0);
    put(x0, y1);
    put(x1, y1);
    const std::int64_t e2 = 2 * err;
    if (e2 <= dy) {
      ++y0;
      --y1;
      err += dy += a;
    }
    if (e2 >= dx || 2 * err > dy) {
      ++x0;
      --x1;
      err += dx += b1;
    }
  } while (x0 <= x1);
  // Flat ellipses stop early: finish the tips.
  while (y0 - y1 <= b) {
    put(x0 - 1, y0);
    put(x1 + 1, y0++);
    put(x0 - 1, y1);
    put(x1 + 1, y1--);
  }
  std::sort(out.begin(), out.end(),
            [](Point p, Point q) { return p.y != q.y ? p.y < q.y : p.x < q.x; });
  out.erase(std::unique(out.begin(), out.end(),
                        [](Point p, Point q) { return p.x == q.x && p.y == q.y; }),
            out.end());
  return out;
}

// Leftmost and rightmost outline pixel of every row, top row first: the
// first and last point of each row of the outline, which comes sorted.
struct RowSpan {
  int y;
  int first;
  int last;
};
std::vector<RowSpan> row_spans(const std::vector<Point>& outline) {
  std::vector<RowSpan> spans;
  for (const Point& p : outline) {
    if (spans.empty() || spans.back().y != p.y) {
      spans.push_back(RowSpan{p.y, p.x, p.x});
    } else {
      spans.back().last = p.x;
    }
  }
  return spans;
}

// The counter-clockwise sweep of an arc from the ray to its start point to
// the ray to its end point.
class Sweep {
 public:
  Sweep(Vec start, Vec end) : s_(nonzero(start)), e_(nonzero(end)) {
    whole_ = cross(s_, e_) == 0 && dot(s_, e_) > 0;
  }
  bool whole() const { return whole_; }
  bool contains(Vec v) const {
    if (whole_ || (v.x == 0 && v.y == 0)) return true;
    return not_after(v, e_);
  }
  // True when a lies no further counter-clockwise from the start than b.
  bool not_after(Vec a, Vec b) const {
    const int ha = half(a);
    const int hb = half(b);
    if (ha != hb) return ha < hb;
    return cross(a, b) >= 0;
  }

 private:
  static Vec nonzero(Vec v) { return v.x == 0 && v.y == 0 ? Vec{1, 0} : v; }
  // 0: from the start ray up to (not incl.) the opposite ray; 1: the rest.
  int half(Vec v) const {
    const std::int64_t c = cross(s_, v);
    if (c != 0) return c > 0 ? 0 : 1;
    return dot(s_, v) > 0 ? 0 : 1;
  }

  Vec s_;
  Vec e_;
  bool whole_ = false;
};

// Outline pixels of the arc, and its first and last pixel along the sweep.
struct ArcPixels {
  std::vector<Point> points;
  bool any = false;
  Point first{};
  Point last{};
};

ArcPixels arc_pixels(const Box& box, const std::vector<Point>& outline, const Sweep& sweep) {
  ArcPixels arc;
  Vec first{};
  Vec last{};
  for (const Point& p : outline) {
    const Vec v = box.vec_to(p.x, p.y);
    if (!sweep.contains(v)) continue;
    arc.points.push_back(p);
    if (!arc.any || !sweep.not_after(first, v)) {
      first = v;
      arc.first = p;
    }
    if (!arc.any || sweep.not_after(last, v)) {
      last = v;
      arc.last = p;
    }
    arc.any = true;
  }
  return arc;
}

Point centre_pixel(const Box& box) { return Point{box.cx2() >> 1, box.cy2() >> 1}; }

// Start of a figure call that draws: false (and the status) outside graphics.
bool figure_call(Sim& s, const char* call, DrawArgs args) {
  begin_call_locked(s, call, args);
  if (display_in_graphics(s)) return true;
  fail_call_locked(s);
  return false;
}

bool valid_control(Sim& s, int control) {
  if (control == TOVI_GBORDER || control == TOVI_GFILLINTERIOR) return true;
  fail_call_locked(s);
  return false;
}

int fill_box(Sim& s, const Box& b) {
  const DisplayState& d = s.display;
  int written = 0;
  for (int y = std::max(b.y1, d.clip_y1); y <= std::min(b.y2, d.clip_y2); ++y) {
    written += fill_span(s, y, b.x1, b.x2);
  }
  return written;
}

int plot_points(Sim& s, const std::vector<Point>& points, bool masked) {
  int written = 0;
  for (const Point& p : points) {
    if (masked ? plot_filled(s, p.x, p.y) : plot_physical(s, p.x, p.y, s.display.color)) ++written;
  }
  return written;
}

// Fills the rows of the ellipse in the box, only where the sweep holds (a
// whole sweep fills each row as one span).
int fill_ellipse(Sim& s, const Box& box, const std::vector<Point>& outline, const Sweep& sweep) {
  const DisplayState& d = s.display;
  int written = 0;
  for (const RowSpan& span : row_spans(outline)) {
    const int y = span.y;
    if (y < d.clip_y1 || y > d.clip_y2) continue;
    if (sweep.whole()) {
      written += fill_span(s, y, span.first, span.last);
      continue;
    }
    for (int x = std::max(span.first, d.clip_x1); x <= std::min(span.last, d.clip_x2); ++x) {
      if (sweep.contains(box.vec_to(x, y)) && plot_filled(s, x, y)) ++written;
    }
  }
  return written;
}

LinePen style_pen(const Sim& s) {
  return LinePen{s.display.color, s.display.line_style, 15, false};
}
LinePen fill_pen(const Sim& s) { return LinePen{s.display.color, 0xFFFF, 15, true}; }

int draw_pie(Sim& s, int control, const Box& box, Vec start, Vec end) {
  const Sweep sweep(start, end);
  const std::vector<Point> outline = ellipse_outline(box);
  const ArcPixels arc = arc_pixels(box, outline, sweep);
  const Point c = centre_pixel(box);
  const bool fill = control == TOVI_GFILLINTERIOR;
  LinePen pen = fill ? fill_pen(s) : LinePen{s.display.color, 0xFFFF, 15, false};
  int written = 0;
  if (fill) written += fill_ellipse(s, box, outline, sweep);
  written += plot_points(s, arc.points, fill);
  if (arc.any) {
    written += draw_line(s, c.x, c.y, arc.first.x, arc.first.y, &pen);
    written += draw_line(s, c.x, c.y, arc.last.x, arc.last.y, &pen);
  }
  return written;
}

// Polygon interior by scan lines (crossings at pixel rows, half-open edges,
// even-odd), then its edges so that thin parts are covered too.
int fill_polygon(Sim& s, const std::vector<Point>& pts) {
  const DisplayState& d = s.display;
  int min_y = pts[0].y;
  int max_y = pts[0].y;
  for (const Point& p : pts) {
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  int written = 0;
  std::vector<int> xs;
  const std::size_t n = pts.size();
  for (int y = std::max(min_y, d.clip_y1); y <= std::min(max_y, d.clip_y2); ++y) {
    xs.clear();
    for (std::size_t i = 0; i < n; ++i) {
      const Point a = pts[i];
      const Point b = pts[(i + 1) % n];
      if (a.y == b.y) continue;
      if (y < std::min(a.y, b.y) || y >= std::max(a.y, b.y)) continue;
      // x = a.x + (y - a.y) * (b.x - a.x) / (b.y - a.y), rounded to nearest.
      std::int64_t num = static_cast<std::int64_t>(y - a.y) * (b.x - a.x);
      std::int64_t den = b.y - a.y;
      if (den < 0) {
        num = -num;
        den = -den;
      }
      const std::int64_t twice = 2 * num + den;
      const std::int64_t q = twice >= 0 ? twice / (2 * den) : -((-twice + 2 * den - 1) / (2 * den));
      xs.push_back(a.x + static_cast<int>(q));
    }
    std::sort(xs.begin(), xs.end());
    for (std::size_t k = 0; k + 1 < xs.size(); k += 2) written += fill_span(s, y, xs[k], xs[k + 1]);
  }
  LinePen pen = fill_pen(s);
  for (std::size_t i = 0; i < n; ++i) {
    const Point a = pts[i];
    const Point b = pts[(i + 1) % n];
    written += draw_line(s, a.x, a.y, b.x, b.y, &pen);
  }
  return written;
}

}  // namespace

}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

extern "C" int16_t f__lineto(int16_t x, int16_t y) {
  Sim& s = tovi::sim();
  s.sync_point("f__lineto", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::DisplayState& d = s.display;
  int x0 = d.pos_x;
  int y0 = d.pos_y;
  int x1 = x;
  int y1 = y;
  d.pos_x = x;
  d.pos_y = y;
  if (!tovi::figure_call(s, "_lineto", {x, y})) return 0;
  tovi::view_to_physical(s, &x0, &y0);
  tovi::view_to_physical(s, &x1, &y1);
  tovi::LinePen pen = tovi::style_pen(s);
  return tovi::draw_line(s, x0, y0, x1, y1, &pen) > 0 ? 1 : 0;
}

extern "C" int16_t f__rectangle(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Sim& s = tovi::sim();
  s.sync_point("f__rectangle", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::figure_call(s, "_rectangle", {control, x1, y1, x2, y2})) return 0;
  if (!tovi::valid_control(s, control)) return 0;
  const tovi::Box b = tovi::physical_box(s, x1, y1, x2, y2);
  if (control == TOVI_GFILLINTERIOR) return tovi::fill_box(s, b) > 0 ? 1 : 0;
  // The border once around, clockwise from the top-left corner, so that the
  // line style runs on along it and no corner is drawn twice.
  tovi::LinePen pen = tovi::style_pen(s);
  int written = tovi::draw_line(s, b.x1, b.y1, b.x2, b.y1, &pen);
  if (b.y2 > b.y1) {
    written += tovi::draw_line(s, b.x2, b.y1, b.x2, b.y2, &pen, true);
    if (b.x2 > b.x1) {
      written += tovi::draw_line(s, b.x2, b.y2, b.x1, b.y2, &pen, true);
      if (b.y2 - b.y1 >= 2) written += tovi::draw_line(s, b.x1, b.y2, b.x1, b.y1 + 1, &pen, true);
    }
  }
  return written > 0 ? 1 : 0;
}

extern "C" int16_t f__polygon(int16_t control, const tovi_xycoord* points, int16_t count) {
  Sim& s = tovi::sim();
  s.sync_point("f__polygon", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  std::vector<std::int32_t> args{control, count};
  std::vector<tovi::Point> pts;
  if (points != nullptr && count > 0) {
    for (int i = 0; i < count; ++i) {
      args.push_back(points[i].xcoord);
      args.push_back(points[i].ycoord);
      int x = points[i].xcoord;
      int y = points[i].ycoord;
      tovi::view_to_physical(s, &x, &y);
      pts.push_back(tovi::Point{x, y});
    }
  }
  if (!tovi::figure_call(s, "_polygon", args)) return 0;
  if (!tovi::valid_control(s, control)) return 0;
  if (pts.empty()) {
    tovi::fail_call_locked(s);
    return 0;
  }
  if (control == TOVI_GFILLINTERIOR) return tovi::fill_polygon(s, pts) > 0 ? 1 : 0;
  tovi::LinePen pen = tovi::style_pen(s);
  int written = 0;
  const std::size_t n = pts.size();
  for (std::size_t i = 0; i < n; ++i) {
    const tovi::Point a = pts[i];
    const tovi::Point b = pts[(i + 1) % n];
    // Every vertex once: each edge leaves out its first point, the closing
    // edge also its last (the first vertex).
    written += tovi::draw_line(s, a.x, a.y, b.x, b.y, &pen, i > 0, n > 1 && i + 1 == n);
  }
  return written > 0 ? 1 : 0;
}

extern "C" int16_t f__ellipse(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
  Sim& s = tovi::sim();
  s.sync_point("f__ellipse", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::figure_call(s, "_ellipse", {control, x1, y1, x2, y2})) return 0;
  if (!tovi::valid_control(s, control)) return 0;
  const tovi::Box box = tovi::physical_box(s, x1, y1, x2, y2);
  const std::vector<tovi::Point> outline = tovi::ellipse_outline(box);
  int written;
  if (control == TOVI_GFILLINTERIOR) {
    written = tovi::fill_ellipse(s, box, outline, tovi::Sweep({1, 0}, {1, 0}));
  } else {
    written = tovi::plot_points(s, outline, false);
  }
  return written > 0 ? 1 : 0;
}

extern "C" int16_t f__arc(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t x3, int16_t y3,
                          int16_t x4, int16_t y4) {
  Sim& s = tovi::sim();
  s.sync_point("f__arc", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::figure_call(s, "_arc", {x1, y1, x2, y2, x3, y3, x4, y4})) return 0;
  const tovi::Box box = tovi::physical_box(s, x1, y1, x2, y2);
  int px3 = x3, py3 = y3, px4 = x4, py4 = y4;
  tovi::view_to_physical(s, &px3, &py3);
  tovi::view_to_physical(s, &px4, &py4);
  const tovi::Sweep sweep(box.vec_to(px3, py3), box.vec_to(px4, py4));
  const tovi::ArcPixels arc = tovi::arc_pixels(box, tovi::ellipse_outline(box), sweep);
  return tovi::plot_points(s, arc.points, false) > 0 ? 1 : 0;
}

extern "C" int16_t f__pie(int16_t control, int16_t x1, int16_t y1, int16_t x2, int16_t y2,
                          int16_t x3, int16_t y3, int16_t x4, int16_t y4) {
  Sim& s = tovi::sim();
  s.sync_point("f__pie", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::figure_call(s, "_pie", {control, x1, y1, x2, y2, x3, y3, x4, y4})) return 0;
  if (!tovi::valid_control(s, control)) return 0;
  const tovi::Box box = tovi::physical_box(s, x1, y1, x2, y2);
  int px3 = x3, py3 = y3, px4 = x4, py4 = y4;
  tovi::view_to_physical(s, &px3, &py3);
  tovi::view_to_physical(s, &px4, &py4);
  return tovi::draw_pie(s, control, box, box.vec_to(px3, py3), box.vec_to(px4, py4)) > 0 ? 1 : 0;
}

extern "C" int16_t f__floodfill(int16_t x, int16_t y, int16_t boundary) {
  Sim& s = tovi::sim();
  s.sync_point("f__floodfill", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (!tovi::figure_call(s, "_floodfill", {x, y, boundary})) return 0;
  const tovi::DisplayState& d = s.display;
  int px = x;
  int py = y;
  tovi::view_to_physical(s, &px, &py);
  const std::uint8_t edge = tovi::mode_color(s, static_cast<std::uint8_t>(boundary));
  const std::uint8_t* page = tovi::page_pixels(s, d.active);
  auto inside = [&d](int cx, int cy) {
    return cx >= d.clip_x1 && cx <= d.clip_x2 && cy >= d.clip_y1 && cy <= d.clip_y2;
  };
  auto at = [&d](int cx, int cy) { return static_cast<std::size_t>(cy) * d.width + cx; };
  if (!inside(px, py) || page[at(px, py)] == edge) return 0;
  // Visited map: a fill whose mask leaves pixels untouched still ends.
  std::vector<bool> seen(static_cast<std::size_t>(d.width) * d.height, false);
  std::vector<tovi::Point> todo{{px, py}};
  seen[at(px, py)] = true;
  while (!todo.empty()) {
    const tovi::Point p = todo.back();
    todo.pop_back();
    tovi::plot_filled(s, p.x, p.y);
    const tovi::Point next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
    for (const tovi::Point& q : next) {
      if (!inside(q.x, q.y) || seen[at(q.x, q.y)] || page[at(q.x, q.y)] == edge) continue;
      seen[at(q.x, q.y)] = true;
      todo.push_back(q);
    }
  }
  return 1;
}
