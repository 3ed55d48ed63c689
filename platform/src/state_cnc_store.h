// state_cnc_store.h - the program store, operator messages, manual overlap
// amounts and figure settings of one CNC path (cnc_store.cpp).
#ifndef QV_PLATFORM_STATE_CNC_STORE_H
#define QV_PLATFORM_STATE_CNC_STORE_H

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include "tovi_sim/cnc_store.h"

#pragma GCC visibility push(hidden)

namespace tovi {

struct CncStore {
  tovi_sim::CncPrograms programs;
  std::vector<tovi_sim::CncOpMessage> messages;
  std::array<std::int32_t, 2 * tovi_sim::kCncOverlapAxes> overlap{};
  std::map<int, tovi_sim::CncFigure> figures;
  std::vector<tovi_sim::CncAlarm> alarms;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
