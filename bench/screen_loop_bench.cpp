// screen_loop_bench - CPU time of the screen operation loop on the demo
// controller, run as quvane-sim runs it: the shipped runtime libraries,
// the demo's machine file and screen data, power-on, then the main loop.
// Figures, in microseconds of task 1's CPU time over a few thousand
// repetitions: one pass on an idle screen, and a change between the demo's
// two groups (a tap on a screen-call switch until the other group shows its
// display bit), each way: SETUP is not kept in memory, so each change to it
// loads its ".def", ".crt" and ".mcd" members again; MAIN is kept once
// loaded. Last, a press of MAIN's switch "script(1005)", which runs an mruby
// script writing the PMC word D106 and the bit R116.0: from the touch to
// the bit, the idle passes left out.
//
// Arguments (all optional): the container, the machine file, the folder of
// the runtime libraries; the defaults are those of the release tree. For a
// profiler, QV_BENCH_PHASE=idle (ten times the idle passes), changes or press
// in the environment runs that part alone (the idle passes always).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/ratio_report.h"
#include "bench/shipped_runtime.h"
#include "tovi_sim.h"

namespace {

using qvbench::task_cpu_us;

constexpr char kProgram[] = "screen_loop_bench";
// The demo groups show themselves on R110.0 (MAIN) and R110.1 (SETUP); each
// has a screen-call switch of the other.
constexpr int kDisplayByte = 110;
constexpr int kMainBit = 0;
constexpr int kSetupBit = 1;
constexpr int kMainTapX = 360;  // MAIN's switch that calls SETUP
constexpr int kSetupTapX = 80;  // SETUP's switch that calls MAIN
constexpr int kTapY = 430;
constexpr std::uint32_t kPowerOnBudget = 3000;
constexpr std::uint32_t kIdlePasses = 5000;
constexpr int kChanges = 1000;  // each way
constexpr std::uint32_t kChangeBudget = 200;
constexpr std::uint32_t kSettleTicks = 2;
// MAIN's switch "script(1005)" and the bit its script sets.
constexpr int kRubyTapX = 80;
constexpr int kRubyTapY = 250;
constexpr int kRubyByte = 116;
constexpr int kRubyBit = 0;
constexpr int kRubyPresses = 2000;

// True when the part named runs: no QV_BENCH_PHASE, or that one.
bool phase_runs(const char* name) {
  const char* only = std::getenv("QV_BENCH_PHASE");
  return only == nullptr || std::strcmp(only, name) == 0;
}

bool group_shown(int bit) { return qvbench::bit_on(kDisplayByte, bit); }

// Microseconds an idle pass takes, over `passes` passes run in rounds that
// each start the simulation's logs over (keeping their records), so that the
// figure leaves out the logs' growth: every pass logs the clock's text. A
// first round, not timed, gives the logs the records the rounds take.
double measure_idle(std::uint32_t passes) {
  constexpr std::uint32_t kRound = 250;
  qvbench::clear_logs();
  tovi_sim::run_for(kRound);
  double spent = 0;
  for (std::uint32_t done = 0; done < passes; done += kRound) {
    qvbench::clear_logs();
    const double start = task_cpu_us();
    tovi_sim::run_for(kRound);
    spent += task_cpu_us() - start;
  }
  return spent / passes;
}

struct ChangeCost {
  double to_setup = 0;  // microseconds a change, idle passes left out
  double to_main = 0;
};

// The task's time over the taps and changes of each direction, less the
// idle passes among them.
bool measure_changes(double pass, ChangeCost* out) {
  double spent[2] = {};
  std::uint32_t ticks[2] = {};
  for (int i = 0; i < 2 * kChanges; ++i) {
    const bool to_setup = group_shown(kMainBit);
    qvbench::clear_logs();
    const double start = task_cpu_us();
    const std::uint32_t first_tick = tovi_sim::clock();
    if (!qvbench::tap_until(to_setup ? kMainTapX : kSetupTapX, kTapY, kDisplayByte,
                            to_setup ? kSetupBit : kMainBit, kChangeBudget, kSettleTicks)) {
      return false;
    }
    spent[to_setup ? 0 : 1] += task_cpu_us() - start;
    ticks[to_setup ? 0 : 1] += tovi_sim::clock() - first_tick;
  }
  out->to_setup = (spent[0] - ticks[0] * pass) / kChanges;
  out->to_main = (spent[1] - ticks[1] * pass) / kChanges;
  return true;
}

// The task's time a press of the Ruby switch takes, the idle passes left
// out; the bit is put back off between the presses.
bool measure_ruby_press(double pass, double* out) {
  double spent = 0;
  std::uint32_t ticks = 0;
  for (int i = 0; i < kRubyPresses; ++i) {
    tovi_sim::pmc_set_bit(1, qvbench::kAreaR, kRubyByte, kRubyBit, false);
    qvbench::clear_logs();
    const double start = task_cpu_us();
    const std::uint32_t first_tick = tovi_sim::clock();
    if (!qvbench::tap_until(kRubyTapX, kRubyTapY, kRubyByte, kRubyBit, kChangeBudget,
                            kSettleTicks)) {
      return false;
    }
    spent += task_cpu_us() - start;
    ticks += tovi_sim::clock() - first_tick;
  }
  *out = (spent - ticks * pass) / kRubyPresses;
  return true;
}

// The demo controller after power-on, its main loop on MAIN.
bool power_on(const char* container, const char* machine_file, const char* lib_dir) {
  std::string why;
  if (!tovi_sim::from_map_host_file(qvbench::kContainerName, container, &why)) {
    return qvbench::fail(kProgram, std::string(container) + ": cannot read the screen data " + why);
  }
  static qvbench::Prepared prepared;
  if (!qvbench::prepare(machine_file, lib_dir, &prepared, &why)) {
    return qvbench::fail(kProgram, why);
  }
  qvbench::start(prepared, kPowerOnBudget);
  if (!qvbench::wait_for_bit(kDisplayByte, kMainBit, kPowerOnBudget)) {
    return qvbench::fail(kProgram, "the start-up group MAIN never showed");
  }
  tovi_sim::run_for(100);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qvbench::report_floor(kProgram);
  const char* container = argc > 1 ? argv[1] : QV_BENCH_CONTAINER;
  const char* machine = argc > 2 ? argv[2] : QV_BENCH_MACHINE;
  const char* lib_dir = argc > 3 ? argv[3] : QV_BENCH_LIB_DIR;
  if (!power_on(container, machine, lib_dir)) _exit(1);

  const std::uint32_t passes = phase_runs("idle") && std::getenv("QV_BENCH_PHASE") != nullptr
                                   ? 10 * kIdlePasses
                                   : kIdlePasses;
  const double pass = measure_idle(passes);
  qvbench::report("operation-loop pass on an idle screen", pass, "us");

  if (phase_runs("changes")) {
    ChangeCost change;
    if (!measure_changes(pass, &change)) {
      qvbench::fail(kProgram, "the group change did not happen");
      _exit(1);
    }
    qvbench::report("screen change MAIN -> SETUP (members loaded)", change.to_setup, "us");
    qvbench::report("screen change SETUP -> MAIN (members kept)", change.to_main, "us");
  }
  if (phase_runs("press")) {
    double press = 0;
    if (!measure_ruby_press(pass, &press)) {
      qvbench::fail(kProgram, "the Ruby switch did not set its bit");
      _exit(1);
    }
    qvbench::report("press of a switch whose mruby script writes a PMC word and bit", press,
                    "us");
  }
  std::fflush(stdout);
  _exit(qvbench::exit_code());
}
