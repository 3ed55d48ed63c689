// state_pmc.h - the simulated controller's state of one family: PMC units, areas, transfers, write
// log, failure injection, ladder.
#ifndef QV_PLATFORM_STATE_PMC_H
#define QV_PLATFORM_STATE_PMC_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "fault.h"
#include "tovi_sim/pmc.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr std::size_t kPmcWriteLogLimit = 100000;  // oldest entries go first beyond this

struct PmcUnit {
  std::int32_t type = 0;
  std::array<std::vector<std::uint8_t>, tovi_sim::kPmcAreas> areas;  // empty: area absent
  std::array<std::uint8_t, tovi_sim::kPmcAreas> attributes{};
  // PMC message texts by the number of their request bit (A-area byte x 8 + bit).
  std::map<std::uint32_t, std::string> messages;
};

struct PmcState {
  PmcState();

  std::map<int, PmcUnit> units;
  int current = 1;
  ErrorDetail detail{};  // {code, detail} of the last PMC call
  std::deque<tovi_sim::PmcWrite> write_log;
  FaultList<tovi_sim::PmcFault> faults;
  std::uint64_t reads = 0;  // f_pmc_rdpmcrng calls so far
  std::vector<std::pair<int, std::function<void()>>> ladders;
  int next_ladder = 1;
  bool ladder_hooked = false;  // the tick hook that runs the ladders is installed
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
