// cnc_alarm.cpp - CNC alarm messages.
//
// The simulated controller has no alarms: the reads answer 0 records.
#include "sim.h"

using tovi::CallKind;

// ---- alarms ----

extern "C" std::int16_t f_cnc_rdalmmsg2(std::int16_t, std::int16_t* count, void*) {
  tovi::sim().sync_point("f_cnc_rdalmmsg2", CallKind::kPolling);
  if (count != nullptr) *count = 0;
  return 0;
}
