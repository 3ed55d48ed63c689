// tovi_sim/fault.h - simulation control: what an injected failure answers and how long it lasts.
// The CNC and PMC faults (tovi_sim/cnc.h, tovi_sim/pmc.h) add which calls it meets.
#ifndef TOVI_SIM_FAULT_H
#define TOVI_SIM_FAULT_H

#include <cstdint>

namespace tovi_sim {

// A call the fault meets answers code instead, once the first `skip` calls
// it meets have passed untouched (skip n - 1, calls 1: only the n-th call
// fails). Faults are checked in the order injected; one ends after `calls`
// answered calls or `ticks` ticks from its injection, whichever comes first
// (0: no limit).
struct FaultAnswer {
  bool reads = true;
  bool writes = true;
  std::int16_t code = -1;   // -1: busy
  std::int16_t detail = 0;  // detail number the family's f_..._getdtailerr reports with it
  std::uint32_t calls = 0;
  std::uint32_t ticks = 0;
  std::uint32_t skip = 0;
};

}  // namespace tovi_sim

#endif
