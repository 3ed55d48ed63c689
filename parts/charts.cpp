// charts.cpp - bar charts and pie charts of the operated screen.
//
// A producer lays one value per item (bar charts several) into PMC memory or
// P-code variables and toggles the chart's request bit; a chart whose request
// bit differs from its acknowledge bit samples its items, redraws when a
// value changed and toggles the acknowledge bit.
#include "parts/charts.h"

#include <cstdint>

#include "base/chart_rows.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/screen_lists.h"
#include "parts/charts_internal.h"
#include "parts/meters.h"
#include "parts/meters_internal.h"

namespace {

constexpr int kLayoutStacked = 1;
constexpr int kFullTurn = 3600;
constexpr int kPieTop = 900;
constexpr int kMinSlice = 10;  // one degree
constexpr int kStyleRingFirst = 1;
constexpr int kStyleRingLast = 2;

// ---- bar charts ----

// The bar chart's record values by meaning.
struct BarView {
  int layout, vertical, source, items, per;
  std::int32_t max, min;
  int x1, y1, x2, y2, back, width, gap;
  ChartBitRef request, ack;
};

BarView bar_view(const BarChartRec& c) {
  const std::int16_t* v = c.values9_16;
  return {c.values[0], c.values[1] == 0, c.values[2], c.item_count, c.value_count,
          c.value6,    c.value7,         v[1],        v[2],         v[3],
          v[4],        v[5],             v[6],        v[7],         {c.value19, c.value17, c.value18},
          {c.value19, c.value20, c.value21}};
}

ChartDataRef item_ref(const ChartItem& item, int source, int j) {
  const int step = chart_address_step(source, item.value3);
  return {item.value1, chart_value_address(item.value2, j, step), item.value3};
}

// Reads every value of every item: true when one changed.
bool bar_sample(BarChartRec& c, const BarView& b, bool script) {
  bool changed = false;
  for (int i = 0; i < b.items; ++i) {
    ChartItem& item = c.items[i];
    if (item.values == nullptr) continue;
    for (int j = 0; j < b.per; ++j) {
      std::int32_t v = 0;
      if (!chart_read_value(b.source, item_ref(item, b.source, j), &v)) continue;
      if (script && !chart_script_value(c.source, &v)) continue;
      if (item.values[j] != v) {
        item.values[j] = v;
        changed = true;
      }
    }
  }
  return changed;
}

// A bar across [a0, a0 + span] from the base to the fraction f of the
// frame's length (vertical bars grow upwards from y2, horizontal ones
// rightwards from x1); nothing for f <= 0 or a bar past the 32-bit range.
void bar_segment(const BarView& b, std::int32_t a0, int span, double f0, double f1, int color) {
  if (f1 <= f0) return;
  std::int32_t from = 0;
  std::int32_t to = 0;
  const int base = b.vertical != 0 ? b.x1 : b.y1;
  if (!checked_add(base, a0, &from) || !checked_add(from, span, &to)) return;
  if (b.vertical != 0) {
    const int len = b.y2 - b.y1;
    const int top = f1 >= 1.0 ? b.y1 : b.y2 - static_cast<int>(len * f1);
    const int bottom = b.y2 - static_cast<int>(len * f0);
    chart_fill_rect(from, top, to, bottom, color);
  } else {
    const int len = b.x2 - b.x1;
    const int left = b.x1 + static_cast<int>(len * f0);
    const int right = f1 >= 1.0 ? b.x2 : b.x1 + static_cast<int>(len * f1);
    chart_fill_rect(left, from, right, to, color);
  }
}

int bar_extent(const BarView& b) { return b.vertical != 0 ? b.x2 - b.x1 : b.y2 - b.y1; }

// The frame's room left beside bars bars of the record's width and gaps
// gaps: false when the record's sizes lead past the 32-bit range (the bars
// are not drawn).
bool bar_room(const BarView& b, std::int32_t bars, std::int32_t gaps, std::int32_t* room) {
  std::int32_t wide = 0;
  std::int32_t apart = 0;
  return checked_mul(bars, b.width, &wide) && checked_mul(gaps, b.gap, &apart) &&
         checked_sub(bar_extent(b), wide, room) && checked_sub(*room, apart, room);
}

void bar_side_by_side(const BarChartRec& c, const BarView& b) {
  if (b.max == b.min) return;
  std::int32_t bars = 0;
  std::int32_t free = 0;
  if (!checked_mul(b.per, b.items, &bars) || !bar_room(b, bars, b.per - 1, &free)) return;
  for (int i = 0; i < b.items; ++i) {
    const ChartItem& item = c.items[i];
    if (item.values == nullptr) continue;
    for (int j = 0; j < b.per; ++j) {
      const std::int32_t v = item.values[j];
      if (v <= b.min) continue;
      // The bar's offset: free / 2 + j x gap + width x (i + j x items) + 1.
      std::int32_t before = 0;
      std::int32_t start = 0;
      if (!checked_mul(b.width, i + j * b.items, &before) ||
          !checked_add(free / 2 + j * b.gap + 1, before, &start)) {
        continue;
      }
      const double f = v >= b.max ? 1.0
                                  : (static_cast<double>(v) - b.min) /
                                        (static_cast<double>(b.max) - b.min);
      bar_segment(b, start, b.width - 1, 0.0, f, item.value4);
    }
  }
}

void bar_stacked(const BarChartRec& c, const BarView& b) {
  if (b.max <= 0) return;
  std::int32_t free = 0;
  if (!bar_room(b, b.per, b.per - 1, &free)) return;
  for (int j = 0; j < b.per; ++j) {
    std::int32_t start = 0;
    if (!checked_mul(j, b.width + b.gap, &start) || !checked_add(free / 2, start, &start)) {
      continue;
    }
    std::int64_t sum = 0;
    for (int i = 0; i < b.items; ++i) {
      const ChartItem& item = c.items[i];
      if (item.values == nullptr || item.values[j] < 0) continue;
      const double f0 = static_cast<double>(sum) / b.max;
      sum += item.values[j];
      const bool full = sum >= b.max;
      bar_segment(b, start, b.width, f0, full ? 1.0 : static_cast<double>(sum) / b.max,
                  item.value4);
      if (full) break;
    }
  }
}

void bar_draw(const BarChartRec& c, const BarView& b) {
  chart_solid_style();
  chart_fill_rect(b.x1, b.y1, b.x2, b.y2, b.back);
  if (b.layout == kLayoutStacked) {
    bar_stacked(c, b);
  } else {
    bar_side_by_side(c, b);
  }
}

void bar_refresh(BarChartRec& c, int first) {
  const BarView b = bar_view(c);
  if (first != 0 || take_part_redraw(&c.id, c.prop_row) != 0) {
    if (popup_closed_get() != 0) {
      chart_solid_style();
      chart_fill_rect(b.x1, b.y1, b.x2, b.y2, b.back);
    }
    c.values9_16[0] = chart_script_flag(c.source);
    bar_sample(c, b, c.values9_16[0] != 0);
    bar_draw(c, b);
    take_part_redraw(&c.id, c.prop_row);
    return;
  }
  if (!chart_bits_differ(b.source, b.request, b.ack)) return;
  if (bar_sample(c, b, c.values9_16[0] != 0)) {
    bar_draw(c, b);
    take_part_redraw(&c.id, c.prop_row);
  }
  chart_toggle_bit(b.source, b.ack);
}

// ---- pie charts ----

struct PieView {
  int source, x, y, radius, style, color, border;
  ChartBitRef request, ack;
};

PieView pie_view(const PieChartRec& c) {
  return {c.value1,    c.values[2], c.values[3], c.values[4],
          c.values[5], c.values[6], c.values[7], {c.value13, c.value11, c.value12},
          {c.value13, c.value14, c.value15}};
}

bool ringed(const PieView& p) { return p.style >= kStyleRingFirst && p.style <= kStyleRingLast; }

void pie_disc(const PieView& p, int radius, int color) {
  chart_fill_pie(p.x, p.y, radius, 0, 0, color);
}

void pie_empty(const PieView& p) {
  if (ringed(p)) {
    pie_disc(p, p.radius, p.border);
    pie_disc(p, p.radius - 1, p.color);
  } else {
    pie_disc(p, p.radius, p.color);
  }
}

bool pie_sample(PieChartRec& c, const PieView& p, bool script) {
  bool changed = false;
  for (int i = 0; i < c.item_count; ++i) {
    ChartItem& item = c.items[i];
    std::int32_t v = 0;
    if (!chart_read_value(p.source, {item.value1, item.value2, item.value3}, &v)) continue;
    if (script && !chart_script_value(c.source, &v)) continue;
    if (v < 0) v = 0;
    if (item.value != v) {
      item.value = v;
      changed = true;
    }
  }
  return changed;
}

// Slices go clockwise from the top; a filled pie runs counter-clockwise from
// its first angle to its second, so each slice is filled from its end angle
// to its start angle.
void pie_draw(const PieChartRec& c, const PieView& p) {
  chart_solid_style();
  std::int64_t total = 0;
  for (int i = 0; i < c.item_count; ++i) total += c.items[i].value;
  if (total <= 0) {
    pie_empty(p);
    return;
  }
  pie_disc(p, p.radius, ringed(p) ? p.border : p.color);
  int start = kPieTop;
  int last_start = -1;
  int last_color = 0;
  for (int i = 0; i < c.item_count; ++i) {
    const ChartItem& item = c.items[i];
    if (item.value <= 0) continue;
    const int share = static_cast<int>(static_cast<std::int64_t>(item.value) * kFullTurn / total);
    if (share < kMinSlice) continue;
    int end = start - share;
    int from = start;
    if (end < 0) {
      end += kFullTurn;
      if (end >= start && end - start < kMinSlice) from = end;
    }
    chart_fill_pie(p.x, p.y, p.radius - 1, end, from, item.value4);
    last_start = from;
    last_color = item.value4;
    start = end;
  }
  if (last_start >= 0) chart_fill_pie(p.x, p.y, p.radius - 1, kPieTop, last_start, last_color);
}

void pie_refresh(PieChartRec& c, int first) {
  const PieView p = pie_view(c);
  if (p.radius <= 0) return;
  if (first != 0) {
    if (popup_closed_get() != 0) {
      chart_solid_style();
      pie_empty(p);
    }
    // From values of 0, so a pie is drawn when a sampled value is not 0.
    for (int i = 0; i < c.item_count; ++i) c.items[i].value = 0;
    c.values[0] = chart_script_flag(c.source);
    if (pie_sample(c, p, c.values[0] != 0)) pie_draw(c, p);
    return;
  }
  if (!chart_bits_differ(p.source, p.request, p.ack)) return;
  if (pie_sample(c, p, c.values[0] != 0)) pie_draw(c, p);
  chart_toggle_bit(p.source, p.ack);
}

}  // namespace

int refresh_bar_charts(int first) {
  BarChartRec* charts = cur_bar_charts();
  const int n = charts != nullptr ? cur_bar_chart_count() : 0;
  for (int i = 0; i < n; ++i) {
    if (chart_touch_waiting() != 0) return 1;
    bar_refresh(charts[i], first);
  }
  return 0;
}

int refresh_pie_charts(int first) {
  PieChartRec* charts = cur_pie_charts();
  const int n = charts != nullptr ? cur_pie_chart_count() : 0;
  int drawn = 0;
  for (int i = 0; i < n; ++i) {
    if (chart_touch_waiting() != 0) return drawn;
    pie_refresh(charts[i], first);
    ++drawn;
  }
  return drawn;
}
