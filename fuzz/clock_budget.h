// clock_budget.h - the clock budget of the fuzz targets that run scripts
// (linked with --wrap=f_clock). The bytecode run loop reads the clock at
// every taken jump and the mruby interpreters every 1024 instructions: a
// looping script ends at the budget's last read (through the runtime's stop
// screen, which ends the input), as a scenario's tick budget ends it on the
// controller. A read also ends the run once it has used more CPU time than
// its limit, as the spin limit ends a script on the controller: an
// instruction's cost is not bounded by the budget of reads (an mruby block
// may declare thousands of registers, each cleared at every call).
// Include it in one source of a target.
#ifndef QV_FUZZ_CLOCK_BUDGET_H
#define QV_FUZZ_CLOCK_BUDGET_H

#include <time.h>

#include <cstdint>

#include "base/console.h"

namespace qvfuzz {

// Clock reads an input may make; a target may set fewer.
inline int clock_reads_max = 100000;
// Clock reads of the current run.
inline int clock_reads = 0;
// CPU time a run may use, in nanoseconds: an input (two runs for some
// targets, run twice when libFuzzer looks for a leak) stays well inside the
// hang limit of the fuzz runs (10 s) on a loaded machine too.
inline constexpr std::int64_t kClockBudgetCpuNs = 250'000'000;
// The process's CPU time at the start of the current run.
inline std::int64_t clock_budget_cpu_start = 0;

inline std::int64_t clock_budget_cpu_now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Starts the budget of a run: no reads made, no CPU time used.
inline void clock_budget_start() {
  clock_reads = 0;
  clock_budget_cpu_start = clock_budget_cpu_now();
}

}  // namespace qvfuzz

extern "C" std::uint32_t __real_f_clock();
extern "C" std::uint32_t __wrap_f_clock() {
  if (++qvfuzz::clock_reads > qvfuzz::clock_reads_max ||
      qvfuzz::clock_budget_cpu_now() - qvfuzz::clock_budget_cpu_start > qvfuzz::kClockBudgetCpuNs) {
    fatal_error_screen();
  }
  return __real_f_clock();
}

#endif
