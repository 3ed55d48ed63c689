// cnc_alarm.cpp - CNC alarm messages, and the CNC data reads whose families
// the simulation does not serve.
//
// The simulated controller has no alarms: the reads answer 0 records. The
// reads of tools, offsets, positions, servo and spindle data answer 1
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

// ---- alarms ----

extern "C" std::int16_t f_cnc_rdalmmsg2(std::int16_t, std::int16_t* count, void*) {
  tovi::sim().sync_point("f_cnc_rdalmmsg2", CallKind::kPolling);
  if (count != nullptr) *count = 0;
  return 0;
}

// ---- families the simulation does not serve ----

extern "C" std::int16_t f_cnc_rdspload(std::int16_t, void*) {
  return not_simulated("f_cnc_rdspload", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_acts2(std::int16_t, void*) {
  return not_simulated("f_cnc_acts2", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_toolnum(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_toolnum", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_t2info(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_t2info", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_t1info(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_t1info", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rd2radius(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rd2radius", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rd1radius(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rd1radius", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rd2length(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rd2length", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rd1length(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rd1length", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdcount(std::int16_t, void*) {
  return not_simulated("f_cnc_rdcount", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdlife(std::int16_t, void*) {
  return not_simulated("f_cnc_rdlife", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdntool(std::int16_t, void*) {
  return not_simulated("f_cnc_rdntool", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdgrpid(std::int16_t, void*) {
  return not_simulated("f_cnc_rdgrpid", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdngrp(void*) {
  return not_simulated("f_cnc_rdngrp", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_wrtofs(std::int16_t, std::int16_t, std::int16_t, std::int32_t) {
  return not_simulated("f_cnc_wrtofs", CallKind::kPlain);
}
extern "C" std::int16_t f_cnc_loadtorq(std::int16_t, std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_loadtorq", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdpitchr(std::int16_t, std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rdpitchr", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdzofs(std::int16_t, std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rdzofs", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_rdtofs(std::int16_t, std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_rdtofs", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_adcnv(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_adcnv", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_accdecdly(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_accdecdly", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_srvdelay(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_srvdelay", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_skip(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_skip", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_distance(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_distance", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_relative(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_relative", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_machine(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_machine", CallKind::kPolling);
}
extern "C" std::int16_t f_cnc_absolute(std::int16_t, std::int16_t, void*) {
  return not_simulated("f_cnc_absolute", CallKind::kPolling);
}
