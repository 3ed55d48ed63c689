// cnc.h - internals shared by the CNC family's sources (cnc_core.cpp,
// cnc_param.cpp, cnc_macro.cpp).
//
// Every function here but cnc_on_paths expects the caller to hold s.mu.
#ifndef QV_PLATFORM_CNC_H
#define QV_PLATFORM_CNC_H

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "sim.h"

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr std::int16_t kCncOk = 0;
constexpr std::int16_t kCncLength = 2;
constexpr std::int16_t kCncNumber = 3;
constexpr std::int16_t kCncAttrib = 4;
constexpr std::int16_t kCncData = 5;
constexpr std::int16_t kCncPath = 11;

// Path n (1..count), or null.
CncPath* cnc_path_locked(Sim& s, int path);
// The current path (always exists).
CncPath& cnc_current_locked(Sim& s);

// The code of the first live fault on data of the current path whose
// numbers meet [first, last]; 0 when none. Faults that ran out are dropped.
std::int16_t cnc_injected_locked(Sim& s, tovi_sim::CncData data, std::int64_t first,
                                 std::int64_t last, bool write, std::int16_t* detail);
// The code of the first live call fault on the named function (without
// "f_cnc_") of the current path, kept for f_cnc_getdtailerr; 0 when none
// (cnc_state_readers.cpp).
std::int16_t cnc_call_fault_locked(Sim& s, const char* call);
// Keeps a failure for f_cnc_getdtailerr and passes the code on.
std::int16_t cnc_finish_locked(Sim& s, std::int16_t code, std::int16_t detail = 0);

// The injected code of data of the current path in [first, last], kept for
// f_cnc_getdtailerr; 0 when none.
std::int16_t cnc_fault_locked(Sim& s, tovi_sim::CncData data, std::int64_t first, std::int64_t last,
                              bool write);

// Notes a change made by the f_cnc_ function on the current path in the
// write log: the numbers first..last it changed, or the name, and the
// values written.
void cnc_log_write_locked(Sim& s, const char* function, std::int64_t first, std::int64_t last,
                          std::string_view name = {}, std::vector<std::int64_t> values = {});
inline void cnc_log_write_locked(Sim& s, const char* function, std::int64_t first, std::int64_t last,
                                 std::vector<std::int64_t> values) {
  cnc_log_write_locked(s, function, first, last, {}, std::move(values));
}
// The bytes of a record, one value each (the values of a record write).
std::vector<std::int64_t> cnc_record_bytes(const void* record, std::size_t size);
inline void cnc_log_write_locked(Sim& s, const char* function, std::string_view name) {
  cnc_log_write_locked(s, function, 0, 0, name);
}

// Applies fn to path (or to every path for 0), taking s.mu itself; false
// when there is no such path or fn fails on one.
template <typename Fn>
bool cnc_on_paths(int path, Fn&& fn) {
  Sim& s = sim();
  std::lock_guard lk(s.mu);
  if (path == 0) {
    bool all = true;
    for (CncPath& p : s.cnc.paths) all = fn(p) && all;
    return all;
  }
  CncPath* p = cnc_path_locked(s, path);
  return p != nullptr && fn(*p);
}

// Starts a call of the script modules' CNC families (the caller holds
// s.mu): a null pointer gives 5, then an injected call fault by name; 0 to
// go on. Failures are kept for f_cnc_getdtailerr.
std::int16_t cnc_enter_locked(Sim& s, const char* name, std::initializer_list<const void*> pointers);

// The start of an f_ function of those families: the sync point, the lock,
// then cnc_enter_locked on the pointers (returning its code); leaves `s`,
// and for QV_CNC_PATH_CALL also the current path `p`.
#define QV_CNC_CALL(name, kind, ...)                       \
  tovi::Sim& s = tovi::sim();                              \
  s.sync_point(name, kind);                                \
  std::lock_guard lk(s.mu);                                \
  if (const std::int16_t entry_code = tovi::cnc_enter_locked(s, name, {__VA_ARGS__})) return entry_code
#define QV_CNC_PATH_CALL(name, kind, ...) \
  QV_CNC_CALL(name, kind, __VA_ARGS__);   \
  tovi::CncPath& p = tovi::cnc_current_locked(s)

// Gives the path every factory item it does not hold yet.
void cnc_add_factory_items_locked(CncPath& path);

// True when every number of [first, last] lies in one of the ranges.
bool cnc_numbers_exist(const std::vector<tovi_sim::CncRange>& ranges, std::int64_t first,
                       std::int64_t last);

// Little-endian fields of the records.
std::int32_t cnc_load_i32(const unsigned char* p);
std::int16_t cnc_load_i16(const unsigned char* p);

}  // namespace tovi

#pragma GCC visibility pop

#endif
