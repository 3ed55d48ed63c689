// mruby_bench - CPU time of the mruby interpreter on the runtime's state,
// through the protected run as a script switch runs it: a loop of 100,000
// additions, each with a compare and a jump (mruby_loop.rb), in ns per
// iteration; and one run of a script that inverts a PMC bit
// (mruby_press.rb), in us. Both are compiled by our mrbc.
#include <cstdio>

#include "base/script_status.h"
#include "bench/process_cpu.h"
#include "bench/ratio_report.h"
#include "script/runners.h"
#include "tovi_sim.h"

extern "C" const std::uint8_t qv_bench_mruby_loop[];
extern "C" const std::uint8_t qv_bench_mruby_press[];

namespace {

constexpr int kIterations = 100000;
constexpr int kBenchScript = 1000;
constexpr int kPressRuns = 20000;

// The length of an image: its own size field (big-endian at offset 8).
std::size_t image_length(const std::uint8_t* image) {
  return static_cast<std::size_t>(image[8]) << 24 | static_cast<std::size_t>(image[9]) << 16 |
         static_cast<std::size_t>(image[10]) << 8 | image[11];
}

}  // namespace

int main() {
  qvbench::report_floor("mruby_bench");
  tovi_sim::reset();
  char message[kMrubyExceptionMsgSize] = {};
  mrubyExceptionMsg = message;
  if (script_state_open(0) != 0) {
    std::fprintf(stderr, "mruby_bench: the interpreter does not open\n");
    return 1;
  }
  const std::uint8_t* image = qv_bench_mruby_loop;
  const std::size_t length = image_length(image);
  double best = 0.0;
  for (int round = 0; round < 5; ++round) {
    const double start = qvbench::process_cpu_ns();
    const int rc = run_mruby_image(script_mrb_state(0), kBenchScript, image, length, 0);
    const double ns = (qvbench::process_cpu_ns() - start) / kIterations;
    if (rc != 0 || message[0] != '\0') {
      std::fprintf(stderr, "mruby_bench: the loop failed: %s\n", message);
      return 1;
    }
    if (round == 0 || ns < best) best = ns;
  }
  qvbench::report("mruby loop, one addition with compare and jump", best, "ns", 1);

  const std::size_t press_length = image_length(qv_bench_mruby_press);
  const double start = qvbench::process_cpu_ns();
  for (int i = 0; i < kPressRuns; ++i) {
    run_mruby_image(script_mrb_state(0), kBenchScript, qv_bench_mruby_press, press_length, 0);
  }
  const double us = (qvbench::process_cpu_ns() - start) / 1e3 / kPressRuns;
  if (message[0] != '\0') {
    std::fprintf(stderr, "mruby_bench: the PMC script failed: %s\n", message);
    return 1;
  }
  qvbench::report("mruby script inverting one PMC bit, protected run", us, "us");
  script_state_close(0);
  return qvbench::exit_code();
}
