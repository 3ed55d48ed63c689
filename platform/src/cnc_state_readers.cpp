// cnc_state_readers.cpp - the running state of the CNC paths: positions,
// spindle speed and feed, load, A/D converter data, modal G codes and
// commanded values, sequence and program numbers; and the failure injection
// by call that these reads and the status, system information and alarm
// reads share.
//
// Reads are polling calls. Every read checks its own arguments first, then
// the injected faults of its call.
#include <algorithm>
#include <cstring>

#include "cnc.h"
#include "tovi_sim/cnc_data.h"

namespace tovi {
namespace {

using tovi_sim::CncPosition;
using tovi_sim::CncRunValue;

// Three i16 fields: axis, kind and load. f_cnc_loadtorq refuses a smaller length before it writes
// any of them.
constexpr int kLoadLength = 6;
// Both modal records fill these 12 bytes. The G code record is i16 type, i16 flag and 8 bytes of
// text; the command record has its letter at 0, flag at 2, value at 4 and decimals at 8.
constexpr int kModalRecordLength = 12;
constexpr std::size_t kGcodeText = 8;  // with the terminator

// Each entry is a function name without its "f_cnc_" prefix, the form in which the reads hand
// their name to cnc_call_fault_locked. A new read that meets call faults needs its entry here, or
// cnc_fault_call_known answers false for it.
constexpr const char* kFaultCalls[] = {
    "absolute", "machine", "relative", "distance", "acts",    "actf",     "rdseqnum",
    "rdprgnum", "loadtorq", "adcnv",   "rdgcode",  "rdcommand", "statinfo", "sysinfo", "alarm2"};

void put_i16(unsigned char* p, std::int16_t v) { store_u16(p, static_cast<std::uint16_t>(v)); }
void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

bool block_ok(int block) { return block >= 0 && block < tovi_sim::kCncBlocks; }

// Applies fn to path (0: every path) under the lock; false for no such path.
template <typename Fn>
bool for_paths(int path, Fn&& fn) {
  Sim& s = sim();
  std::lock_guard lk(s.mu);
  if (path == 0) {
    // fn runs with s.mu held and gets only the reader state. Setters that need the rest of a path,
    // such as cnc_set_run_value, cannot go through here.
    for (CncPath& p : s.cnc.paths) fn(p.readers);
    return true;
  }
  CncPath* p = cnc_path_locked(s, path);
  if (p == nullptr) return false;
  fn(p->readers);
  return true;
}

// fn's answer for path, or none for no such path.
template <typename T, typename Fn>
std::optional<T> of_path(int path, Fn&& fn) {
  Sim& s = sim();
  std::lock_guard lk(s.mu);
  const CncPath* p = cnc_path_locked(s, path);
  if (p == nullptr) return std::nullopt;
  // The value is copied into the optional before lk is released, so the caller keeps no reference
  // into the shared state.
  return fn(p->readers);
}

// True for the values kept by the program store: the sequence number and the
// running and main program numbers, which a program search changes.
bool of_program_store(CncRunValue w) {
  return w == CncRunValue::kSequence || w == CncRunValue::kProgram ||
         w == CncRunValue::kMainProgram;
}

// Where a path keeps a run value.
std::int32_t& run_slot(CncPath& p, CncRunValue w) {
  // The result is a reference into the path, for reads and writes alike, so it may be used only
  // while s.mu is held.
  switch (w) {
    case CncRunValue::kSequence: return p.store.programs.sequence;
    case CncRunValue::kProgram: return p.store.programs.running;
    case CncRunValue::kMainProgram: return p.store.programs.main;
    // The other values are indexed by their enumerator's own number, so run_values must have a
    // slot for each enumerator that has no case above.
    default: return p.readers.run_values[static_cast<std::size_t>(w)];
  }
}

// A record {i16 0, i16 0, i32 values...} of the current path's run values.
// The program store's values also meet the faults injected on program data.
std::int16_t run_read(const char* name, std::initializer_list<CncRunValue> which, void* rec) {
  Sim& s = sim();
  // The sync point comes before the lock is taken, so other threads can still use the simulator
  // state while a call is held there.
  s.sync_point(name, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return cnc_finish_locked(s, kCncData);
  // name + 6 skips "f_cnc_", so "f_cnc_acts" is looked up as "acts". Each name passed to this
  // function must begin with those six characters. The code comes back already finished and is
  // returned as it is.
  if (const std::int16_t code = cnc_call_fault_locked(s, name + 6)) return code;
  // Only the first value decides, so a list must not be empty nor mix program store values with
  // others. f_cnc_rdprgnum passes two values, both from the store.
  if (of_program_store(*which.begin())) {
    std::int16_t detail = 0;
    // The read names no single program, so the range is given as 0 to 0, as f_cnc_rdexecprog does
    // too.
    const std::int16_t code =
        cnc_injected_locked(s, tovi_sim::CncData::kProgram, 0, 0, false, &detail);
    // A fault leaves before the first write, so rec keeps its old content.
    if (code != kCncOk) return cnc_finish_locked(s, code, detail);
  }
  auto* p = static_cast<unsigned char*>(rec);
  put_i16(p, 0);
  put_i16(p + 2, 0);
  // Values start after the two i16 zeros and take 4 bytes each. There is no length argument, so
  // the caller's record must hold 4 bytes plus 4 for each value.
  int at = 4;
  for (CncRunValue w : which) {
    put_i32(p + at, run_slot(cnc_current_locked(s), w));
    at += 4;
  }
  return kCncOk;
}

// The checks of f_cnc_rdgcode and f_cnc_rdcommand: 0 or the code.
std::int16_t modal_checks(Sim& s, int type, int types, int block, const std::int16_t* num,
                          const void* rec) {
  // The pointers come first because *num is read below. The caller's injected faults are looked at
  // only once all of these checks pass.
  if (num == nullptr || rec == nullptr) return cnc_finish_locked(s, kCncData);
  if (type < 0 || type >= types || !block_ok(block)) return cnc_finish_locked(s, kCncAttrib);
  // num is the room the caller has, in records. One record is written, so anything below 1 is too
  // little.
  if (*num < 1) return cnc_finish_locked(s, kCncLength);
  return kCncOk;
}

}  // namespace

// Looks for an injected fault that meets this call on the current path, and finishes the call with
// its code and detail. The caller must hold s.mu and pass the short name, such as "adcnv". A fault
// for path 0 meets the call whichever path is current; one for path 2 is passed over while path 1
// is current.
std::int16_t cnc_call_fault_locked(Sim& s, const char* call) {
  const auto meets = [&](const tovi_sim::CncCallFault& f) {
    return f.call == call && (f.path == 0 || f.path == s.cnc.current);
  };
  std::int16_t detail = 0;
  const std::int16_t code = take_fault(s.cnc.call_faults, s.elapsed, false, meets, &detail);
  return code != 0 ? cnc_finish_locked(s, code, detail) : kCncOk;
}

}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncPosition;
using tovi_sim::CncRunValue;
using tovi_sim::CncAxisData;


extern "C" std::int16_t f_cnc_acts(void* rec) {
  return tovi::run_read("f_cnc_acts", {CncRunValue::kSpindleSpeed}, rec);
}
extern "C" std::int16_t f_cnc_actf(void* rec) {
  return tovi::run_read("f_cnc_actf", {CncRunValue::kFeed}, rec);
}
extern "C" std::int16_t f_cnc_rdseqnum(void* rec) {
  return tovi::run_read("f_cnc_rdseqnum", {CncRunValue::kSequence}, rec);
}
// The running program's number lands at byte 4 and the main program's at byte 8, in the order of
// the list, so the record takes 12 bytes.
extern "C" std::int16_t f_cnc_rdprgnum(void* rec) {
  return tovi::run_read("f_cnc_rdprgnum", {CncRunValue::kProgram, CncRunValue::kMainProgram}, rec);
}

// Gives the record {i16 axis, i16 kind, i16 load} for one axis of the current path. The axis must
// be one the path has, while cnc_set_load accepts up to kCncMaxAxes, so a load may be kept for an
// axis that this read refuses.
extern "C" std::int16_t f_cnc_loadtorq(std::int16_t kind, std::int16_t axis, std::int16_t length,
                                       void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_loadtorq", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const tovi::CncPath& path = tovi::cnc_current_locked(s);
  if (kind < 0 || kind >= tovi_sim::kCncLoadKinds || axis < 1 || axis > path.axes) {
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  if (length < tovi::kLoadLength) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "loadtorq")) return code;
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, axis);
  tovi::put_i16(p + 2, kind);
  // Axes count from 1 and the array from 0: axis 1 reads index 0.
  tovi::put_i16(p + 4, path.readers.loads[static_cast<std::size_t>(kind)][axis - 1]);
  return tovi::kCncOk;
}

// Gives the record {i16 number, i16 type, i16 value}. A type out of range answers kCncAttrib and a
// number out of range kCncNumber, so a caller can tell which argument was refused.
extern "C" std::int16_t f_cnc_adcnv(std::int16_t type, std::int16_t number, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_adcnv", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (type < 0 || type >= tovi_sim::kCncAdcnvTypes) {
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  if (number < 0 || number >= tovi_sim::kCncAdcnvNumbers) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "adcnv")) return code;
  const auto& values = tovi::cnc_current_locked(s).readers.adcnv;
  // find leaves the map as it is; a pair that was not set reads as 0 and gains no entry.
  const auto it = values.find({type, number});
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, number);
  tovi::put_i16(p + 2, type);
  tovi::put_i16(p + 4, it != values.end() ? it->second : 0);
  return tovi::kCncOk;
}

// Gives one G code record and sets *num to 1, however many were asked for: a *num of 5 comes back
// as 1. When a check or a fault ends the call, *num and rec stay untouched.
extern "C" std::int16_t f_cnc_rdgcode(std::int16_t type, std::int16_t block, std::int16_t* num,
                                      void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdgcode", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code =
          tovi::modal_checks(s, type, tovi_sim::kCncGcodeTypes, block, num, rec)) {
    return code;
  }
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "rdgcode")) return code;
  const auto& values = tovi::cnc_current_locked(s).readers.gcodes;
  const auto it = values.find({type, block});
  // A type and block without an entry reads as a default CncGcode, the same answer cnc_gcode
  // gives.
  const tovi_sim::CncGcode g = it != values.end() ? it->second : tovi_sim::CncGcode{};
  auto* p = static_cast<unsigned char*>(rec);
  // Clearing the whole record first also terminates the text: at most 7 characters go to bytes 4
  // to 10, so byte 11 stays 0.
  std::memset(p, 0, tovi::kModalRecordLength);
  tovi::put_i16(p, type);
  tovi::put_i16(p + 2, g.flag);
  std::memcpy(p + 4, g.code.data(), std::min(g.code.size(), tovi::kGcodeText - 1));
  *num = 1;
  return tovi::kCncOk;
}

// Gives one commanded value and sets *num to 1, with the same checks as f_cnc_rdgcode but its own
// range of types. Byte 1 of the record is left 0.
extern "C" std::int16_t f_cnc_rdcommand(std::int16_t type, std::int16_t block, std::int16_t* num,
                                        void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdcommand", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code =
          tovi::modal_checks(s, type, tovi_sim::kCncCommandTypes, block, num, rec)) {
    return code;
  }
  if (const std::int16_t code = tovi::cnc_call_fault_locked(s, "rdcommand")) return code;
  const auto& values = tovi::cnc_current_locked(s).readers.commands;
  const auto it = values.find({type, block});
  const tovi_sim::CncCommand c = it != values.end() ? it->second : tovi_sim::CncCommand{};
  auto* p = static_cast<unsigned char*>(rec);
  std::memset(p, 0, tovi::kModalRecordLength);
  // An address of 0 means that the letter follows from the type: type 12 gives 'M'. A nonzero
  // address is given as it was set.
  p[0] = static_cast<unsigned char>(c.address != 0 ? c.address : tovi_sim::cnc_command_letter(type));
  tovi::put_i16(p + 2, c.flag);
  tovi::put_i32(p + 4, c.value);
  tovi::put_i32(p + 8, c.decimals);
  *num = 1;
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

namespace {
// The limit is the most axes a path can have, not the count of a given path, because the control
// functions check the axis before they look up the path.
bool axis_ok(int axis) { return axis >= 1 && axis <= kCncMaxAxes; }
}  // namespace

// The positions are the axis data the offsets and tool functions read too.
namespace {
CncAxisData axis_data_of(CncPosition kind) {
  switch (kind) {
    case CncPosition::kAbsolute:
      return CncAxisData::kAbsolute;
    case CncPosition::kMachine:
      return CncAxisData::kMachine;
    case CncPosition::kRelative:
      return CncAxisData::kRelative;
    case CncPosition::kDistance:
      return CncAxisData::kDistance;
  }
  // Reached only by a value outside the four enumerators, which is then taken as the absolute
  // position.
  return CncAxisData::kAbsolute;
}
}  // namespace

bool cnc_set_position(int path, CncPosition kind, int axis, std::int32_t value) {
  return cnc_set_axis_value(axis_data_of(kind), path, axis, value);
}

std::optional<std::int32_t> cnc_position(int path, CncPosition kind, int axis) {
  return cnc_axis_value(axis_data_of(kind), path, axis);
}

// Sets one run value on a path, or on every path for 0. Sequence and program numbers go to the
// program store through run_slot, so a later f_cnc_search replaces them.
bool cnc_set_run_value(int path, CncRunValue which, std::int32_t value) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (path == 0) {
    for (tovi::CncPath& p : s.cnc.paths) tovi::run_slot(p, which) = value;
    return true;
  }
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return false;
  tovi::run_slot(*p, which) = value;
  return true;
}

std::optional<std::int32_t> cnc_run_value(int path, CncRunValue which) {
  tovi::Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return std::nullopt;
  return tovi::run_slot(*p, which);
}

bool cnc_set_load(int path, int kind, int axis, std::int16_t value) {
  // Both indexes are checked here, before the lock, because the lambda uses them unchecked.
  if (kind < 0 || kind >= kCncLoadKinds || !axis_ok(axis)) return false;
  return tovi::for_paths(path, [&](tovi::CncReaderState& r) {
    r.loads[static_cast<std::size_t>(kind)][static_cast<std::size_t>(axis - 1)] = value;
  });
}

std::optional<std::int16_t> cnc_load(int path, int kind, int axis) {
  if (kind < 0 || kind >= kCncLoadKinds || !axis_ok(axis)) return std::nullopt;
  return tovi::of_path<std::int16_t>(path, [&](const tovi::CncReaderState& r) {
    return r.loads[static_cast<std::size_t>(kind)][static_cast<std::size_t>(axis - 1)];
  });
}

namespace {
bool adcnv_ok(int type, int number) {
  return type >= 0 && type < kCncAdcnvTypes && number >= 0 && number < kCncAdcnvNumbers;
}
}  // namespace

bool cnc_set_adcnv(int path, int type, int number, std::int16_t value) {
  if (!adcnv_ok(type, number)) return false;
  return tovi::for_paths(path, [&](tovi::CncReaderState& r) { r.adcnv[{type, number}] = value; });
}

// None means a type, number or path that does not exist; a valid pair that was not set gives 0, as
// f_cnc_adcnv does.
std::optional<std::int16_t> cnc_adcnv(int path, int type, int number) {
  if (!adcnv_ok(type, number)) return std::nullopt;
  return tovi::of_path<std::int16_t>(path, [&](const tovi::CncReaderState& r) {
    const auto it = r.adcnv.find({type, number});
    return it != r.adcnv.end() ? it->second : std::int16_t{0};
  });
}

bool cnc_set_gcode(int path, int type, int block, const CncGcode& g) {
  if (type < 0 || type >= kCncGcodeTypes || !tovi::block_ok(block)) return false;
  // Text of 7 characters is the longest accepted. One more would leave no room for the terminator,
  // and f_cnc_rdgcode would have to cut it.
  if (g.code.size() >= tovi::kGcodeText) return false;
  return tovi::for_paths(path, [&](tovi::CncReaderState& r) { r.gcodes[{type, block}] = g; });
}

std::optional<CncGcode> cnc_gcode(int path, int type, int block) {
  if (type < 0 || type >= kCncGcodeTypes || !tovi::block_ok(block)) return std::nullopt;
  return tovi::of_path<CncGcode>(path, [&](const tovi::CncReaderState& r) {
    const auto it = r.gcodes.find({type, block});
    return it != r.gcodes.end() ? it->second : CncGcode{};
  });
}

char cnc_command_letter(int type) {
  // Type 0 gives 'A' and type 25 gives 'Z'; 26 and above, or a negative type, gives '#'.
  return type >= 0 && type < 26 ? static_cast<char>('A' + type) : '#';
}

bool cnc_set_command(int path, int type, int block, const CncCommand& c) {
  if (type < 0 || type >= kCncCommandTypes || !tovi::block_ok(block)) return false;
  return tovi::for_paths(path, [&](tovi::CncReaderState& r) { r.commands[{type, block}] = c; });
}

// The command comes back as it was set, so an address of 0 stays 0 here; only f_cnc_rdcommand puts
// the type's letter in its place.
std::optional<CncCommand> cnc_command(int path, int type, int block) {
  if (type < 0 || type >= kCncCommandTypes || !tovi::block_ok(block)) return std::nullopt;
  return tovi::of_path<CncCommand>(path, [&](const tovi::CncReaderState& r) {
    const auto it = r.commands.find({type, block});
    return it != r.commands.end() ? it->second : CncCommand{};
  });
}

// The match is exact and on the short name: "acts" is known, "f_cnc_acts" is not.
bool cnc_fault_call_known(const std::string& call) {
  return std::find(std::begin(tovi::kFaultCalls), std::end(tovi::kFaultCalls), call) !=
         std::end(tovi::kFaultCalls);
}

void cnc_inject_call(const CncCallFault& fault) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  // The fault is stored with the current s.elapsed, the same clock that cnc_call_fault_locked
  // passes when it looks for one. The name is not checked here; cnc_fault_call_known answers that.
  tovi::add_fault(s.cnc.call_faults, fault, s.elapsed);
}

}  // namespace tovi_sim
