// fault.h - failure injection and the error detail the CNC and PMC families
// share: a list of injected faults, each answering the calls it meets until
// its calls or ticks run out, and the {code, detail} of a family's last
// failed call that its f_..._getdtailerr reports.
#ifndef QV_PLATFORM_FAULT_H
#define QV_PLATFORM_FAULT_H

#include <array>
#include <cstdint>
#include <vector>

#include "tovi_sim/fault.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// An injected fault (a tovi_sim::FaultAnswer) and what is left of it.
template <typename Fault>
struct FaultState {
  Fault fault;
  std::uint32_t calls_left = 0;  // with fault.calls != 0
  std::uint32_t skip_left = 0;   // calls it still lets pass
  std::uint64_t until = 0;       // elapsed tick it ends at, with fault.ticks != 0
};

template <typename Fault>
using FaultList = std::vector<FaultState<Fault>>;

template <typename Fault>
void add_fault(FaultList<Fault>& faults, const Fault& fault, std::uint64_t elapsed) {
  faults.push_back({fault, fault.calls, fault.skip, elapsed + fault.ticks});
}

// The code of the first live fault that meets a read or write call (it
// covers that direction, meets(fault) holds and it has let its `skip` calls
// pass), with its detail in *detail; 0 when none. Faults that ran out are
// dropped on the way, and a fault goes with the answer that spends its calls.
template <typename Fault, typename Meets>
std::int16_t take_fault(FaultList<Fault>& faults, std::uint64_t elapsed, bool write, Meets&& meets,
                        std::int16_t* detail) {
  for (auto it = faults.begin(); it != faults.end();) {
    const Fault& f = it->fault;
    if (f.ticks != 0 && elapsed >= it->until) {
      it = faults.erase(it);
      continue;
    }
    if (!(write ? f.writes : f.reads) || !meets(f)) {
      ++it;
      continue;
    }
    if (it->skip_left != 0) {
      --it->skip_left;
      ++it;
      continue;
    }
    const std::int16_t code = f.code;
    *detail = f.detail;
    if (f.calls != 0 && --it->calls_left == 0) faults.erase(it);
    return code;
  }
  return 0;
}

// {code, detail} of a family's last failed call ({0, 0} before any).
using ErrorDetail = std::array<std::int16_t, 2>;

// Keeps a failure (a code other than 0) for f_..._getdtailerr and passes the code on.
inline std::int16_t keep_failure(ErrorDetail& kept, std::int16_t code, std::int16_t detail) {
  if (code != 0) kept = {code, detail};
  return code;
}

// What f_..._getdtailerr answers: 0 with the kept failure in out[0..1], or 5
// for a null out.
inline std::int16_t report_failure(const ErrorDetail& kept, std::int16_t out[2]) {
  if (out == nullptr) return 5;
  out[0] = kept[0];
  out[1] = kept[1];
  return 0;
}

}  // namespace tovi

#pragma GCC visibility pop

#endif
