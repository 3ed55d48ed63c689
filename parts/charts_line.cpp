// charts_line.cpp - line charts of the operated screen.
//
// A producer writes samples of one or more series into a ring and moves the
// ring's write index. A continuous chart plots the samples between its read
// index and the write index on every pass and scrolls across the plot area;
// a triggered chart plots a whole sweep when its request bit differs from its
// acknowledge bit, and can be scrolled back over the sweep.
#include <cstdint>

#include "base/chart_rows.h"
#include "base/error_box.h"
#include "base/loop_records.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "parts/charts.h"
#include "parts/charts_internal.h"
#include "parts/meters.h"
#include "parts/meters_internal.h"

namespace {

constexpr int kModeContinuous = 1;
constexpr int kScrollOn = 1;
constexpr int kBandWidth = 2;

// The chart's record values by meaning.
struct LineView {
  int mode, source;
  std::int32_t points, interval, max, min;
  int x1, y1, x2, y2, back;
  std::int32_t ring;
  ChartDataRef write_index, read_index;
  ChartBitRef request, ack;
  int scroll_on;
  ChartDataRef scroll;
  std::int32_t scroll_unit;
};

LineView line_view(const LineChartRec& c) {
  return {c.frame1,
          c.frame2,
          c.frame3_6[0],
          c.frame3_6[1],
          c.frame3_6[2],
          c.frame3_6[3],
          c.frame8_12[0],
          c.frame8_12[1],
          c.frame8_12[2],
          c.frame8_12[3],
          c.frame8_12[4],
          c.chart1,
          {c.chart2, c.chart3, c.chart5},
          {c.chart2, c.chart4, c.chart5},
          {c.chart7, c.chart8, c.chart9},
          {c.chart10, c.chart11, c.chart12},
          c.chart13,
          {c.chart14, c.chart15, c.chart16},
          c.chart17};
}

bool in_range(std::int32_t v, const LineView& l) {
  return l.min <= l.max ? v >= l.min && v <= l.max : v >= l.max && v <= l.min;
}

int y_of(double v, const LineView& l) {
  const double frac = (v - l.min) / (static_cast<double>(l.max) - l.min);
  return l.y1 + static_cast<int>((l.y2 - l.y1) * (1.0 - frac));
}

void clear_columns(const LineView& l, int from, int to) {
  if (from > to) return;
  chart_fill_rect(from, l.y1, to, l.y2, l.back);
}

void clear_area(const LineView& l) {
  chart_solid_style();
  clear_columns(l, l.x1, l.x2);
}

void disable(LineChartRec& c, const LineView& l) {
  c.run.enabled = 0;
  clear_area(l);
}

// Reads a ring index: false (chart disabled) on a read error or an index
// outside the ring.
bool read_index(LineChartRec& c, const LineView& l, const ChartDataRef& ref, std::int32_t* out) {
  if (!chart_read_value(l.source, ref, out)) {
    disable(c, l);
    return false;
  }
  if (l.ring < 1 || *out < 0 || *out >= l.ring) {
    show_error_lines("Line Chart buffer illegal");
    disable(c, l);
    return false;
  }
  return true;
}

bool write_value(LineChartRec& c, const LineView& l, const ChartDataRef& ref, std::int32_t v) {
  if (chart_write_value(l.source, ref, v)) return true;
  disable(c, l);
  return false;
}

std::int32_t ring_next(std::int32_t i, std::int32_t ring) { return i + 1 >= ring ? 0 : i + 1; }

// Draws one sample of every series at the current position: false when a
// read failed (the chart is disabled).
bool plot_sample(LineChartRec& c, const LineView& l, std::int32_t index) {
  LineChartRun& r = c.run;
  const bool continuous = l.mode == kModeContinuous;
  const int x = l.x1 + static_cast<int>(r.position * r.x_step);
  for (int s = 0; s < c.series_count; ++s) {
    LineSeriesRow& row = c.series[s];
    const int step = chart_address_step(l.source, row.value3);
    std::int32_t v = 0;
    const ChartDataRef ref{row.value1, chart_value_address(row.value2, index, step), row.value3};
    if (!chart_read_value(l.source, ref, &v) ||
        (r.script != 0 && !chart_script_value(c.source, &v))) {
      disable(c, l);
      return false;
    }
    const bool now_in = in_range(v, l);
    const int y = now_in ? y_of(v, l) : row.last_y;
    if (r.position == 0) {
      row.last_value = v;
      row.last_y = static_cast<std::int16_t>(y);
      row.last_x = static_cast<std::int16_t>(l.x1);
      row.wrap_x = row.last_x;
      continue;
    }
    const bool last_in = in_range(row.last_value, l);
    if (r.interpolate != 0) {
      if (s == 0) clear_columns(l, c.series[0].wrap_x + 1, l.x2);
      if (last_in && now_in && l.interval != 0) {
        const double mid = row.last_value + static_cast<double>(v - row.last_value) /
                                                l.interval * r.skipped;
        const int ym = y_of(mid, l);
        chart_line(row.wrap_x, row.last_y, l.x2, ym, row.value5, row.value4 + 1);
        row.last_y = static_cast<std::int16_t>(ym);
      }
    }
    // A triggered sweep is plotted on an area cleared just before: only a
    // continuous chart clears the columns it plots over.
    if (continuous && s == 0) {
      clear_columns(l, row.last_x == l.x1 ? row.last_x : row.last_x + 1, x);
    }
    if (last_in && now_in) chart_line(row.last_x, row.last_y, x, y, row.value5, row.value4 + 1);
    if (continuous && s == 0) {
      if (x + kBandWidth <= l.x2) {
        clear_columns(l, x + 1, x + kBandWidth);
      } else if (x < l.x2) {
        clear_columns(l, x + 1, l.x2);
      }
    }
    row.last_value = v;
    row.last_y = static_cast<std::int16_t>(y);
    row.last_x = static_cast<std::int16_t>(x);
    row.wrap_x = row.last_x;
  }
  r.counter = 0;
  r.skipped = 0;
  r.interpolate = 0;
  return true;
}

// Plots the samples from index a up to b (ring indexes): the index reached.
std::int32_t plot(LineChartRec& c, const LineView& l, std::int32_t a, std::int32_t b) {
  LineChartRun& r = c.run;
  const bool continuous = l.mode == kModeContinuous;
  chart_solid_style();
  std::int32_t index = a;
  while (index != b) {
    if (signal_is_on(&c.enable, nullptr) != 0) return index;
    if (!continuous && r.position > l.points) return index;
    if (l.interval == 0 || r.counter % l.interval == 0) {
      if (!plot_sample(c, l, index)) return index;
    } else if (r.interpolate == 0) {
      ++r.skipped;
    }
    index = ring_next(index, l.ring);
    ++r.counter;
    ++r.position;
    if (continuous && r.position > l.points) {
      r.position = 1;
      if (r.skipped > 0) r.interpolate = 1;
      for (int s = 0; s < c.series_count; ++s) c.series[s].last_x = static_cast<std::int16_t>(l.x1);
    }
  }
  return index;
}

void setup(LineChartRec& c, const LineView& l) {
  LineChartRun& r = c.run;
  if (popup_closed_get() != 0) clear_area(l);
  r.enabled = 1;
  r.script = chart_script_flag(c.source);
  r.position = 0;
  r.counter = 0;
  r.skipped = 0;
  r.interpolate = 0;
  r.x_step = l.points >= 1 ? static_cast<double>(l.x2 - l.x1) / l.points : 0.0;
  // A chart without points across its width or without a value range plots
  // nothing: its area stays empty.
  if (l.points < 1 || l.max == l.min) disable(c, l);
}

void continuous_pass(LineChartRec& c, const LineView& l, int first) {
  std::int32_t write = 0;
  if (!read_index(c, l, l.write_index, &write)) return;
  if (first != 0) {
    write_value(c, l, l.read_index, write);
    return;
  }
  std::int32_t read = 0;
  if (!read_index(c, l, l.read_index, &read) || read == write) return;
  const std::int32_t reached = plot(c, l, read, write);
  if (c.run.enabled != 0) write_value(c, l, l.read_index, reached);
}

// The current start moved by n samples, kept between the sweep start and
// point count + 1 samples before the sweep end.
std::int32_t scrolled_start(const LineChartRun& r, const LineView& l, std::int32_t n) {
  const auto dist = [&](std::int32_t from, std::int32_t to) { return (to - from + l.ring) % l.ring; };
  const std::int32_t total = dist(r.sweep_start, r.sweep_end);
  std::int64_t at = static_cast<std::int64_t>(dist(r.sweep_start, r.current_start)) + n;
  const std::int64_t last = total - (static_cast<std::int64_t>(l.points) + 1);
  if (at > last) at = last;
  if (at < 0) at = 0;
  return static_cast<std::int32_t>((r.sweep_start + at) % l.ring);
}

void triggered_pass(LineChartRec& c, const LineView& l) {
  LineChartRun& r = c.run;
  r.position = 0;
  r.counter = 0;
  if (chart_bits_differ(l.source, l.request, l.ack)) {
    std::int32_t write = 0;
    std::int32_t read = 0;
    if (!read_index(c, l, l.write_index, &write) || !read_index(c, l, l.read_index, &read)) return;
    r.sweep_start = read;
    r.current_start = read;
    r.sweep_end = write;
    clear_area(l);
    plot(c, l, read, write);
    if (c.run.enabled == 0 || !write_value(c, l, l.read_index, write)) return;
    if (!chart_toggle_bit(l.source, l.ack)) disable(c, l);
    return;
  }
  if (l.scroll_on != kScrollOn || l.ring < 1) return;
  std::int32_t amount = 0;
  if (!chart_read_value(l.source, l.scroll, &amount)) {
    disable(c, l);
    return;
  }
  if (amount == 0) return;
  // A scroll unit below 1 moves by the value itself.
  const std::int32_t unit = l.scroll_unit >= 1 ? l.scroll_unit : 1;
  r.current_start = scrolled_start(r, l, amount / unit);
  clear_area(l);
  plot(c, l, r.current_start, r.sweep_end);
  if (c.run.enabled != 0) write_value(c, l, l.scroll, 0);
}

void line_refresh(LineChartRec& c, int first) {
  const LineView l = line_view(c);
  if (first != 0) setup(c, l);
  if (signal_is_on(&c.enable, nullptr) != 0 || c.run.enabled == 0) return;
  if (l.mode == kModeContinuous) {
    continuous_pass(c, l, first);
  } else {
    triggered_pass(c, l);
  }
  take_part_redraw(&c.id, c.prop_row);
}

}  // namespace

int refresh_line_charts(int first) {
  LineChartRec* charts = cur_line_chart_recs;
  const int n = charts != nullptr ? cur_line_chart_count() : 0;
  for (int i = 0; i < n; ++i) {
    if (chart_touch_waiting() != 0) return 1;
    line_refresh(charts[i], first);
  }
  return 0;
}
