// pmc_kpm.cpp - the keep relays of the PMC: the K area of the current unit,
// read and written as a run of bytes, with its size.
#include <cstring>

#include "sim.h"

namespace tovi {
namespace {

constexpr int kKeepArea = 7;  // K
constexpr std::int16_t kNoPmc = 1;
constexpr std::int16_t kRange = 3;
constexpr std::int16_t kData = 5;

// The keep-relay bytes of the current unit, null without a unit or area.
std::vector<std::uint8_t>* keep_relays(Sim& s) {
  auto unit = s.pmc.units.find(s.pmc.current);
  if (unit == s.pmc.units.end() || unit->second.areas[kKeepArea].empty()) return nullptr;
  return &unit->second.areas[kKeepArea];
}

// Checks a transfer of length bytes from start; 0 and the area, or a code
// (an injected fault of the K area or of the call included).
std::int16_t check(Sim& s, const char* call, std::uint32_t start, std::uint16_t length,
                   bool buffer, bool write, std::vector<std::uint8_t>** area) {
  *area = keep_relays(s);
  std::int16_t code = 0;
  if (*area == nullptr) {
    code = kNoPmc;
  } else if (length > 0 && !buffer) {
    code = kData;
  } else if (static_cast<std::uint64_t>(start) + length > (*area)->size()) {
    code = kRange;
  }
  std::int16_t detail = 0;
  if (code == 0) code = call_fault(s.services, s.elapsed, call);
  if (code == 0 && length > 0) {
    const std::uint32_t last = start + length - 1;
    const auto meets = [&](const tovi_sim::PmcFault& f) {
      return (f.unit == 0 || f.unit == s.pmc.current) &&
             (f.area == tovi_sim::kPmcAnyArea || f.area == kKeepArea) && start <= f.last &&
             last >= f.first;
    };
    code = take_fault(s.pmc.faults, s.elapsed, write, meets, &detail);
  }
  return keep_failure(s.pmc.detail, code, detail);
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

extern "C" int16_t f_pmc_rdkpm(uint32_t start, char* buffer, uint16_t length) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_rdkpm", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  std::vector<std::uint8_t>* area = nullptr;
  const std::int16_t code =
      tovi::check(s, "f_pmc_rdkpm", start, length, buffer != nullptr, false, &area);
  if (code != 0) return code;
  if (length > 0) std::memcpy(buffer, area->data() + start, length);
  return 0;
}

extern "C" int16_t f_pmc_wrkpm(uint32_t start, const char* data, uint16_t length) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_wrkpm", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  std::vector<std::uint8_t>* area = nullptr;
  const std::int16_t code =
      tovi::check(s, "f_pmc_wrkpm", start, length, data != nullptr, true, &area);
  if (code != 0) return code;
  if (length > 0) std::memcpy(area->data() + start, data, length);
  return 0;
}

extern "C" int16_t f_pmc_kpmsiz(uint32_t* size) {
  Sim& s = tovi::sim();
  s.sync_point("f_pmc_kpmsiz", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  std::vector<std::uint8_t>* area = tovi::keep_relays(s);
  std::int16_t code = area == nullptr ? tovi::kNoPmc : size == nullptr ? tovi::kData : 0;
  if (code == 0) code = tovi::call_fault(s.services, s.elapsed, "f_pmc_kpmsiz");
  if (code != 0) return tovi::keep_failure(s.pmc.detail, code, 0);
  *size = static_cast<std::uint32_t>(area->size());
  return 0;
}
