// cnc_alarm.cpp - CNC alarm and operator messages, and the CNC data reads
// whose families the simulation does not serve.
//
// The simulated controller has no alarms and no operator messages: the reads
// answer 0 records. The reads of figures and the executing program answer 1
// (function not available) and leave their records untouched.
#include "sim.h"

using tovi::CallKind;
using tovi::Sim;

namespace {

constexpr std::int16_t kNotAvailable = 1;

std::int16_t not_simulated(const char* name, CallKind kind) {
  tovi::sim().sync_point(name, kind);
  return kNotAvailable;
}

}  // namespace

// ---- alarms and operator messages ----

extern "C" std::int16_t f_cnc_rdalmmsg2(std::int16_t, std::int16_t* count, void*) {
  tovi::sim().sync_point("f_cnc_rdalmmsg2", CallKind::kPolling);
  if (count != nullptr) *count = 0;
  return 0;
}

extern "C" std::int16_t f_cnc_rdopmsg3(std::int16_t, void*, void*) {
  return not_simulated("f_cnc_rdopmsg3", CallKind::kPolling);
}

// ---- families the simulation does not serve ----

extern "C" std::int16_t f_cnc_getfigure(std::int16_t, void*, void*, void*) {
  return not_simulated("f_cnc_getfigure", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdexecprog(std::uint16_t*, std::int16_t*, char*) {
  return not_simulated("f_cnc_rdexecprog", CallKind::kPolling);
}
