// state_cnc_readers.h - the running state one CNC path reports (positions,
// speeds, load, A/D data, modal data, sequence and program numbers).
#ifndef QV_PLATFORM_STATE_CNC_READERS_H
#define QV_PLATFORM_STATE_CNC_READERS_H

#include <array>
#include <cstdint>
#include <map>
#include <utility>

#include "tovi_sim/cnc.h"
#include "tovi_sim/cnc_state.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr int kCncRunValues = 5;

struct CncReaderState {
  std::array<std::int32_t, kCncRunValues> run_values{};
  std::array<std::array<std::int16_t, tovi_sim::kCncMaxAxes>, tovi_sim::kCncLoadKinds> loads{};
  std::map<std::pair<int, int>, std::int16_t> adcnv;               // (type, number)
  std::map<std::pair<int, int>, tovi_sim::CncGcode> gcodes;        // (type, block)
  std::map<std::pair<int, int>, tovi_sim::CncCommand> commands;    // (type, block)
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
