// ratio_report.h - how the bench programs print a figure: its value, and its
// ratio to a floor measured in the same process (the CPU time of filling a
// 640 x 480 page of 8-bit pixels), checked against the committed table of
// ratio limits (ratio_limits.txt). The load of a shared machine moves the
// figures; their ratios to the floor move much less, so a figure that grows
// past its limit shows in any run.
#ifndef QV_BENCH_RATIO_REPORT_H
#define QV_BENCH_RATIO_REPORT_H

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/process_cpu.h"

namespace qvbench {

// Microseconds of the calling thread's CPU time one fill of a 640 x 480 page
// of 8-bit pixels takes: the median of a few hundred fills, each with its own
// colour, so that none can be left out.
inline double measure_floor_us() {
  constexpr int kFills = 301;
  static std::vector<std::uint8_t> page(640 * 480);
  std::vector<double> times;
  times.reserve(kFills);
  volatile std::uint8_t sink = 0;
  for (int i = 0; i < kFills; ++i) {
    const double start = thread_cpu_ns();
    const auto colour = static_cast<std::uint8_t>(i);
    for (std::uint8_t& pixel : page) pixel = colour;
    sink = page[static_cast<std::size_t>(i) * 1021 % page.size()];
    times.push_back((thread_cpu_ns() - start) / 1e3);
  }
  (void)sink;
  std::nth_element(times.begin(), times.begin() + kFills / 2, times.end());
  return times[kFills / 2];
}

// The floor of this process, measured on first use.
inline double floor_us() {
  static const double floor = measure_floor_us();
  return floor;
}

// The ratio limit of a figure in the table (a line "<limit> <figure>"; lines
// starting with '#' are comments): negative when the table has none.
inline double ratio_limit(const std::string& figure) {
  std::ifstream in(QV_BENCH_RATIO_LIMITS);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t gap = line.find_first_of(" \t");
    if (gap == std::string::npos) continue;
    const std::size_t name = line.find_first_not_of(" \t", gap);
    if (name != std::string::npos && line.compare(name, std::string::npos, figure) == 0) {
      return std::strtod(line.c_str(), nullptr);
    }
  }
  return -1.0;
}

// True once a figure of this process went past its limit.
inline bool& past_limit() {
  static bool past = false;
  return past;
}

// Prints "<figure>: <value> <unit> (<ratio> x floor)"; value is in
// microseconds, or nanoseconds when unit is "ns". A figure past its limit is
// flagged on its line and in exit_code().
inline void report(const char* figure, double value, const char* unit, int decimals = 2) {
  const double floor = floor_us();
  const double us = std::string(unit) == "ns" ? value / 1e3 : value;
  const double ratio = us / floor;
  const double limit = ratio_limit(figure);
  std::printf("%s: %.*f %s (%.4g x floor)", figure, decimals, value, unit, ratio);
  if (limit < 0) {
    std::printf("  [no limit in ratio_limits.txt]");
  } else if (ratio > limit) {
    std::printf("  ** PAST ITS LIMIT %.4g **", limit);
    past_limit() = true;
  }
  std::printf("\n");
}

// Prints the floor itself, once per program.
inline void report_floor(const char* program) {
  std::printf("%s floor, fill of a 640 x 480 page of 8-bit pixels: %.2f us\n", program,
              floor_us());
}

// The program's exit code: 2 when a figure went past its limit.
inline int exit_code() { return past_limit() ? 2 : 0; }

}  // namespace qvbench

#endif
