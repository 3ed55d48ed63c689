// clock_budget.h - the clock budget of the fuzz targets that run scripts
// (linked with --wrap=f_clock). The bytecode run loop reads the clock at
// every taken jump: a looping script ends at the budget's last read (through
// the runtime's stop screen, which ends the input), as a scenario's tick
// budget ends it on the controller. Include it in one source of a target.
#ifndef QV_FUZZ_CLOCK_BUDGET_H
#define QV_FUZZ_CLOCK_BUDGET_H

#include <cstdint>

#include "base/console.h"

namespace qvfuzz {

// Clock reads an input may make; a target may set fewer.
inline int clock_reads_max = 100000;
// Clock reads of the current input; set to 0 at its start.
inline int clock_reads = 0;

}  // namespace qvfuzz

extern "C" std::uint32_t __real_f_clock();
extern "C" std::uint32_t __wrap_f_clock() {
  if (++qvfuzz::clock_reads > qvfuzz::clock_reads_max) fatal_error_screen();
  return __real_f_clock();
}

#endif
