// chart_bench - CPU time to redraw a line chart of 200 samples: a triggered
// chart whose producer asks for a new sweep of one series (PMC bytes in a
// ring of 256), 200 points across a plot area of 400 x 200 dots; each redraw
// clears the area, plots the sweep and acknowledges it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "base/crt_charts_internal.h"
#include "base/graphics.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "parts/charts.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kAreaR = 5;
constexpr int kRepetitions = 2000;
constexpr int kSamples = 200;

// Ring of 256 bytes at R1000, write index R200 and read index R202 (words),
// request R204.0, acknowledge R205.0.
const char* const kChart[] = {
    "GT 256 5 200 202 1 1 5 204 0 5 205 0 0 0 0 0 1 NULL -1",
    "GD 5 1000 0 0 252 NULL -1",
    "GC 0 0 200 0 255 0 NULL 100 100 499 299 7 NULL -1",
};

void set_up_controller(LineChartRec* chart) {
  tovi_sim::reset();
  f__setvideomode(TOVI_VIDEO_GRAPHICS);
  ScreenWidth = 640;
  ScreenHeight = 480;
  Max_Op_Sc = 1;
  op_scrn = 0;
  init_arc_mode();
  reset_color_maps();
  ScreenList = static_cast<ScreenListRow*>(f_calloc(1, sizeof(ScreenListRow)));
  crt_read_gt(kChart[0], chart);
  crt_read_gd(kChart[1], chart);
  crt_read_gc(kChart[2], chart);
  ScreenList[0].line_charts = chart;
  ScreenList[0].line_chart_count = 1;
  cur_line_chart_recs = chart;
  for (int i = 0; i < 256; ++i) {
    tovi_sim::pmc_set_byte(1, kAreaR, 1000 + i, static_cast<std::uint8_t>((i * 37) % 256));
  }
}

// One sweep: the producer sets the indexes and toggles the request bit.
void request_sweep(int r) {
  tovi_sim::pmc_set_word(1, kAreaR, 202, 0);
  tovi_sim::pmc_set_word(1, kAreaR, 200, kSamples);
  tovi_sim::pmc_set_byte(1, kAreaR, 204, static_cast<std::uint8_t>((r + 1) & 1));
}

}  // namespace

int main() {
  qvbench::report_floor("chart_bench");
  LineChartRec chart{};
  set_up_controller(&chart);
  refresh_line_charts(1);
  // The warm-up fills the simulation's draw log to its limit, so that the
  // figure shows its steady state.
  tovi_sim::clear_draw_log();
  request_sweep(0);
  refresh_line_charts(0);
  const std::size_t calls = std::max<std::size_t>(tovi_sim::draw_log().size(), 1);
  int r = 1;
  for (std::size_t n = 0; n < tovi_sim::kDrawLogLimit / calls + 1; ++n, ++r) {
    request_sweep(r);
    refresh_line_charts(0);
  }
  const double start = qvbench::process_cpu_us();
  for (int k = 0; k < kRepetitions; ++k, ++r) {
    request_sweep(r);
    refresh_line_charts(0);
  }
  const double one = (qvbench::process_cpu_us() - start) / kRepetitions;
  if (tovi_sim::pmc_get_word(1, kAreaR, 202) != kSamples || chart.run.enabled == 0) {
    std::fprintf(stderr, "chart_bench: the chart did not plot its sweep\n");
    return 1;
  }
  qvbench::report("redraw of a line chart of 200 samples", one, "us", 1);
  crt_charts_free(&chart, 1, nullptr, 0, nullptr, 0);
  return qvbench::exit_code();
}
