// cnc_data.cpp - the CNC's axis data, tool and work offsets, pitch error data, spindles,
// program memory information and calendar clock (records in tovi_sim/cnc_data.h).
//
// Checks in this order: 5 a null record, the number (3) and axis or type (4),
// injected faults, the length (2), 5 a value out of range on a write.
#include <algorithm>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncAxisData;
using tovi_sim::CncData;

// Takes an int and keeps the low 16 bits, so 70000 would be stored as 4464; negative values keep
// their two's complement form.
void put_i16(unsigned char* p, int v) { store_u16(p, static_cast<std::uint16_t>(v)); }
void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// f_cnc_absolute and the other axis data reads of the current path.
std::int16_t read_axis_data(const char* call, CncAxisData kind, std::int16_t axis,
                            std::int16_t length, void* rec) {
  // The call name must begin with the six characters f_cnc_, because call + 6 below skips them to
  // get the short name under which an answer is set.
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return cnc_finish_locked(s, kCncData);
  const CncPath& path = cnc_current_locked(s);
  // Axis -1 asks for all axes of the current path at once; 0 and other negative numbers are
  // refused.
  const bool every = axis == -1;
  if (!every && (axis < 1 || axis > path.axes)) return cnc_finish_locked(s, kCncAttrib);
  // A read of all axes is checked as the range 1 to path.axes, so a fault on a single axis also
  // fails the read of all of them.
  const std::int16_t code =
      cnc_fault_locked(s, CncData::kAxisData, every ? 1 : axis, every ? path.axes : axis, false);
  if (code != kCncOk) return code;
  // An answer set for the call by its name ("absolute", ...) holds too.
  if (const std::int16_t answer = cnc_call_fault_locked(s, call + 6)) return answer;
  // One axis needs its value; every axis needs room for each axis of the path.
  if (length < 4 + 4 * (every ? path.axes : 1)) return cnc_finish_locked(s, kCncLength);
  // The kind is used directly as the index of the value table, so the order of CncAxisData must
  // agree with axis_values.
  const auto& values = path.data.axis_values[static_cast<int>(kind)];
  auto* p = static_cast<unsigned char*>(rec);
  // The axis is echoed as asked, so a read of all axes carries -1 in its first word.
  put_i16(p, axis);
  put_i16(p + 2, 0);
  // A single axis fills 8 bytes in total, even when the caller's length is larger.
  if (!every) {
    put_i32(p + 4, values[axis - 1]);
    return kCncOk;
  }
  // The caller's length decides how many values are written. With three axes the least is 16
  // bytes; a length of 20 gives four slots, the last one 0. Rounding down leaves a partial slot at
  // the end unwritten.
  const int slots = (length - 4) / 4;
  for (int i = 0; i < slots; ++i) {
    // The index is held below kCncMaxAxes as well as the path's axis count, and slots past either
    // are filled with 0.
    put_i32(p + 4 + 4 * i, i < path.axes && i < tovi_sim::kCncMaxAxes ? values[i] : 0);
  }
  return kCncOk;
}

// Accepts years 1987 to 2037. February 29 passes in 2024 (28 + 1) and fails in 2023; 2000 is a
// leap year through the rule for 400.
bool valid_date(int year, int month, int day) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // The month has to be checked before it is used as an index into kDays.
  if (year < 1987 || year > 2037 || month < 1 || month > 12 || day < 1) return false;
  const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
  return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The ranges are inclusive, so 23:59:59 is the last valid time; 24:00:00 and a second of 60 are
// refused.
bool valid_time(int hour, int minute, int second) {
  return hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 59;
}

}  // namespace
}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;
using tovi_sim::CncAxisData;
using tovi_sim::CncData;

// This and the six reads below differ only in name and value table. The name serves both the sync
// point and the lookup of injected answers, so it must match the function.
extern "C" std::int16_t f_cnc_absolute(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_absolute", CncAxisData::kAbsolute, axis, length, rec);
}
extern "C" std::int16_t f_cnc_relative(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_relative", CncAxisData::kRelative, axis, length, rec);
}
extern "C" std::int16_t f_cnc_machine(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_machine", CncAxisData::kMachine, axis, length, rec);
}
extern "C" std::int16_t f_cnc_distance(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_distance", CncAxisData::kDistance, axis, length, rec);
}
extern "C" std::int16_t f_cnc_skip(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_skip", CncAxisData::kSkip, axis, length, rec);
}
extern "C" std::int16_t f_cnc_srvdelay(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_srvdelay", CncAxisData::kServoDelay, axis, length, rec);
}
extern "C" std::int16_t f_cnc_accdecdly(std::int16_t axis, std::int16_t length, void* rec) {
  return tovi::read_axis_data("f_cnc_accdecdly", CncAxisData::kAccDecDelay, axis, length, rec);
}

// Reads one tool offset of the current path into 8 bytes: number, type, then the 32-bit value.
// Nothing is written to the record unless all checks pass.
extern "C" std::int16_t f_cnc_rdtofs(std::int16_t number, std::int16_t type, std::int16_t length,
                                     void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdtofs", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const tovi::CncPathData& d = tovi::cnc_current_locked(s).data;
  if (number < 1 || number > d.tool_offset_count) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  if (type < 0 || type >= tovi_sim::kCncToolOffsetTypes) {
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  // Faults on tool offsets go by number alone, so one fault covers every type of that offset.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kToolOffset, number, number, false);
  if (code != tovi::kCncOk) return code;
  // The length must be exactly 8 (2 + 2 + 4); a larger buffer is refused too.
  if (length != 8) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  const auto it = d.tool_offsets.find({number, type});
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, number);
  tovi::put_i16(p + 2, type);
  // The map holds only offsets that have been set; a valid number without an entry reads as 0.
  tovi::put_i32(p + 4, it == d.tool_offsets.end() ? 0 : it->second);
  return tovi::kCncOk;
}

// The value comes as an argument, not in a record, yet the length must still be 8. Any failed
// check leaves both the offset and the write log unchanged.
extern "C" std::int16_t f_cnc_wrtofs(std::int16_t number, std::int16_t type, std::int16_t length,
                                     std::int32_t value) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_wrtofs", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::CncPathData& d = tovi::cnc_current_locked(s).data;
  if (number < 1 || number > d.tool_offset_count) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  if (type < 0 || type >= tovi_sim::kCncToolOffsetTypes) {
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  // The last argument marks this as a write for the fault lookup, where f_cnc_rdtofs passes false
  // for the same numbers.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kToolOffset, number, number, true);
  if (code != tovi::kCncOk) return code;
  if (length != 8) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  d.tool_offsets[{number, type}] = value;
  // The log entry has the offset number as its range, and the type followed by the value as its
  // values.
  tovi::cnc_log_write_locked(s, "f_cnc_wrtofs", number, number, {type, value});
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdzofs(std::int16_t number, std::int16_t axis, std::int16_t length,
                                     void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdzofs", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const tovi::CncPath& path = tovi::cnc_current_locked(s);
  // Work offsets start at 0 and include work_offset_count itself, so a count of 6 allows seven
  // numbers, 0 to 6. Tool offsets start at 1.
  if (number < 0 || number > path.data.work_offset_count) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  if (axis < 1 || axis > path.axes) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  // The fault is matched on the offset number, not the axis, so it applies to all axes of that
  // offset.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kWorkOffset, number, number, false);
  if (code != tovi::kCncOk) return code;
  if (length != 8) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  const auto it = path.data.work_offsets.find({number, axis});
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, number);
  tovi::put_i16(p + 2, axis);
  tovi::put_i32(p + 4, it == path.data.work_offsets.end() ? 0 : it->second);
  return tovi::kCncOk;
}

// Reads pitch values first to last, both included, into a 6-byte header followed by one byte per
// number.
extern "C" std::int16_t f_cnc_rdpitchr(std::int16_t first, std::int16_t last, std::int16_t length,
                                       void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdpitchr", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const tovi::CncPathData& d = tovi::cnc_current_locked(s).data;
  // Numbers run from 0 to pitch_count - 1, so a count of 0 refuses every request.
  if (first < 0 || first > last || last >= d.pitch_count) {
    return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  }
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kPitch, first, last, false);
  if (code != tovi::kCncOk) return code;
  const int count = last - first + 1;
  // Numbers 3 to 5 are three values and need at least 9 bytes; a longer buffer is accepted and its
  // rest left as it was.
  if (length < 6 + count) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, first);
  tovi::put_i16(p + 2, last);
  tovi::put_i16(p + 4, 0);
  for (int i = 0; i < count; ++i) {
    const auto it = d.pitch.find(first + i);
    // The signed value goes out as its raw byte, so -2 appears as 254 and the reader must take it
    // as signed again. Numbers never set read as 0.
    p[6 + i] = static_cast<unsigned char>(it == d.pitch.end() ? 0 : it->second);
  }
  return tovi::kCncOk;
}

// There is no length argument: the caller must provide 6 bytes. A spindle out of range is reported
// as kCncAttrib, not kCncNumber.
extern "C" std::int16_t f_cnc_rdspload(std::int16_t number, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdspload", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const tovi::CncPathData& d = tovi::cnc_current_locked(s).data;
  if (number < 1 || number > d.spindles) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kSpindle, number, number, false);
  if (code != tovi::kCncOk) return code;
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, number);
  tovi::put_i16(p + 2, 0);
  tovi::put_i16(p + 4, d.spindle_load[number - 1]);
  return tovi::kCncOk;
}

// Writes 8 bytes, two more than f_cnc_rdspload, because the speed is a 32-bit value.
extern "C" std::int16_t f_cnc_acts2(std::int16_t spindle, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_acts2", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const tovi::CncPathData& d = tovi::cnc_current_locked(s).data;
  if (spindle < 1 || spindle > d.spindles) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  // Uses the same fault family as f_cnc_rdspload, so a fault on a spindle number can meet either
  // read.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kSpindle, spindle, spindle, false);
  if (code != tovi::kCncOk) return code;
  auto* p = static_cast<unsigned char*>(rec);
  tovi::put_i16(p, spindle);
  tovi::put_i16(p + 2, 0);
  tovi::put_i32(p + 4, d.spindle_speed[spindle - 1]);
  return tovi::kCncOk;
}

// Type 0 is the only form supported, and its record holds two 16-bit counts followed by two 32-bit
// sizes.
extern "C" std::int16_t f_cnc_rdproginfo(std::int16_t type, std::int16_t length, void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdproginfo", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (type != 0) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  // This data has no numbers of its own, so a fault must cover number 0 to meet it.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kProgramInfo, 0, 0, false);
  if (code != tovi::kCncOk) return code;
  if (length < 12) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  const tovi_sim::CncProgramInfo& info = tovi::cnc_current_locked(s).data.program_info;
  auto* p = static_cast<unsigned char*>(rec);
  // Clears at most 16 bytes and never more than the caller gave. With a length of 14 the 12 bytes
  // of data are followed by two zero bytes; beyond 16 nothing is touched.
  std::fill(p, p + std::min<int>(length, 16), 0);
  tovi::put_i16(p, info.registered);
  tovi::put_i16(p + 2, info.unregistered);
  tovi::put_i32(p + 4, info.used);
  tovi::put_i32(p + 8, info.free);
  return tovi::kCncOk;
}

// Sets either half of the clock from a 10-byte record: the kind at offset 0 (0 for the date, 1 for
// the time) and three 16-bit values at offsets 4, 6 and 8. The clock is shared by all paths.
extern "C" std::int16_t f_cnc_settimer(void* rec) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_settimer", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  const auto* p = static_cast<const unsigned char*>(rec);
  const int kind = tovi::cnc_load_i16(p);
  if (kind != 0 && kind != 1) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  // The kind doubles as the number for faults, so a fault on 0 hits only setting the date and one
  // on 1 only setting the time.
  const std::int16_t code = tovi::cnc_fault_locked(s, CncData::kClock, kind, kind, true);
  if (code != tovi::kCncOk) return code;
  const int a = tovi::cnc_load_i16(p + 4);
  const int b = tovi::cnc_load_i16(p + 6);
  const int c = tovi::cnc_load_i16(p + 8);
  tovi_sim::CncClock& clock = s.cnc.clock;
  if (kind == 0) {
    // All three values are checked before the first is stored, so a refused date leaves the old
    // one whole. The time branch does the same, and neither branch touches the other half.
    if (!tovi::valid_date(a, b, c)) return tovi::cnc_finish_locked(s, tovi::kCncData);
    clock.year = a;
    clock.month = b;
    clock.day = c;
  } else {
    if (!tovi::valid_time(a, b, c)) return tovi::cnc_finish_locked(s, tovi::kCncData);
    clock.hour = a;
    clock.minute = b;
    clock.second = c;
  }
  // Reached only after a successful change; the entry also carries the path selected at the time,
  // though the clock does not depend on it.
  tovi::cnc_log_write_locked(s, "f_cnc_settimer", kind, kind, {a, b, c});
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {
namespace {

// f on the one path under the lock; `missing` for a missing path.
template <typename R, typename F>
R on_path(int path, R missing, F&& f) {
  // Path 0 is not "all paths" here: cnc_path_locked finds nothing for it and the caller gets
  // `missing`. f runs with s.mu held, so it should return a value and not a reference into the
  // path.
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return missing;
  return f(*p);
}

// The limit is the path's present axis count, not kCncMaxAxes, so lowering the count hides the
// higher axes from these functions.
bool axis_ok(const tovi::CncPath& p, int axis) { return axis >= 1 && axis <= p.axes; }

template <typename Map>
void drop_numbers_above(Map& m, int count) {
  // Works for maps whose key is a pair with the number first. The number equal to count stays;
  // erase hands back the next entry, so the loop never steps from an erased one.
  for (auto it = m.begin(); it != m.end();) {
    it = it->first.first > count ? m.erase(it) : std::next(it);
  }
}

}  // namespace

// Sets the value that the axis read of the same kind returns; axis is 1-based and -1 is not
// accepted here.
bool cnc_set_axis_value(CncAxisData kind, int path, int axis, std::int32_t value) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (!axis_ok(p, axis)) return false;
    p.data.axis_values[static_cast<int>(kind)][axis - 1] = value;
    return true;
  });
}

std::optional<std::int32_t> cnc_axis_value(CncAxisData kind, int path, int axis) {
  // The lambda needs its written return type, since its branches return nullopt and a plain number
  // and no common type could be deduced.
  return on_path(path, std::optional<std::int32_t>{},
                 [&](const tovi::CncPath& p) -> std::optional<std::int32_t> {
                   if (!axis_ok(p, axis)) return std::nullopt;
                   return p.data.axis_values[static_cast<int>(kind)][axis - 1];
                 });
}

// Lowering the count erases the offsets above it. With offset 8 set, going from 10 to 5 and back
// to 10 makes offset 8 read as 0 and not its old value.
bool cnc_set_tool_offset_count(int path, int count) {
  if (count < 0 || count > kCncMaxOffsets) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.tool_offset_count = count;
    drop_numbers_above(p.data.tool_offsets, count);
    return true;
  });
}

// Number 0 is valid at any count, so a count of 0 still keeps the entries of work offset 0.
bool cnc_set_work_offset_count(int path, int count) {
  if (count < 0 || count > kCncMaxOffsets) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.work_offset_count = count;
    drop_numbers_above(p.data.work_offsets, count);
    return true;
  });
}

// Stores under the same limits as f_cnc_wrtofs but adds nothing to the write log, which records
// only the f_ calls.
bool cnc_set_tool_offset(int path, int number, int type, std::int32_t value) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (number < 1 || number > p.data.tool_offset_count || type < 0 ||
        type >= kCncToolOffsetTypes) {
      return false;
    }
    p.data.tool_offsets[{number, type}] = value;
    return true;
  });
}

// An empty result means the path, number or type does not exist; an offset that exists but was
// never set gives 0.
std::optional<std::int32_t> cnc_tool_offset(int path, int number, int type) {
  return on_path(path, std::optional<std::int32_t>{},
                 [&](const tovi::CncPath& p) -> std::optional<std::int32_t> {
                   if (number < 1 || number > p.data.tool_offset_count || type < 0 ||
                       type >= kCncToolOffsetTypes) {
                     return std::nullopt;
                   }
                   const auto it = p.data.tool_offsets.find({number, type});
                   return it == p.data.tool_offsets.end() ? 0 : it->second;
                 });
}

// The axis is checked against each path handled, so the same axis number can be valid on one path
// and refused on another.
bool cnc_set_work_offset(int path, int number, int axis, std::int32_t value) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (number < 0 || number > p.data.work_offset_count || !axis_ok(p, axis)) return false;
    p.data.work_offsets[{number, axis}] = value;
    return true;
  });
}

// Tells a missing path, number or axis (empty) from an offset that was never set (0).
std::optional<std::int32_t> cnc_work_offset(int path, int number, int axis) {
  return on_path(path, std::optional<std::int32_t>{},
                 [&](const tovi::CncPath& p) -> std::optional<std::int32_t> {
                   if (number < 0 || number > p.data.work_offset_count || !axis_ok(p, axis)) {
                     return std::nullopt;
                   }
                   const auto it = p.data.work_offsets.find({number, axis});
                   return it == p.data.work_offsets.end() ? 0 : it->second;
                 });
}

// The count is capped at 32767 because f_cnc_rdpitchr takes its numbers as 16-bit values.
bool cnc_set_pitch_count(int path, int count) {
  if (count < 0 || count > 32767) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.pitch_count = count;
    // Numbers start at 0, so the entry equal to count goes as well: a count of 100 keeps 0 to 99.
    // lower_bound relies on the map being ordered by number.
    p.data.pitch.erase(p.data.pitch.lower_bound(count), p.data.pitch.end());
    return true;
  });
}

bool cnc_set_pitch(int path, int number, std::int8_t value) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (number < 0 || number >= p.data.pitch_count) return false;
    p.data.pitch[number] = value;
    return true;
  });
}

// Empty for a number outside 0 to pitch_count - 1, and 0 for one inside it without an entry.
std::optional<std::int8_t> cnc_pitch(int path, int number) {
  return on_path(path, std::optional<std::int8_t>{},
                 [&](const tovi::CncPath& p) -> std::optional<std::int8_t> {
                   if (number < 0 || number >= p.data.pitch_count) return std::nullopt;
                   const auto it = p.data.pitch.find(number);
                   return it == p.data.pitch.end() ? 0 : it->second;
                 });
}

// At least one spindle must remain. Loads and speeds are not cleared, so values of spindles above
// a lowered count return when it is raised.
bool cnc_set_spindles(int path, int count) {
  if (count < 1 || count > kCncMaxSpindles) return false;
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.spindles = count;
    return true;
  });
}

// The spindle must be within the present count, so raise the count with cnc_set_spindles before
// setting values for new spindles.
bool cnc_set_spindle_load(int path, int spindle, std::int16_t load) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (spindle < 1 || spindle > p.data.spindles) return false;
    p.data.spindle_load[spindle - 1] = load;
    return true;
  });
}

bool cnc_set_spindle_speed(int path, int spindle, std::int32_t speed) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    if (spindle < 1 || spindle > p.data.spindles) return false;
    p.data.spindle_speed[spindle - 1] = speed;
    return true;
  });
}

// Checks the same 1-based range as the setter, so a spindle hidden by a lowered count gives an
// empty result though its load is still stored.
std::optional<std::int16_t> cnc_spindle_load(int path, int spindle) {
  return on_path(path, std::optional<std::int16_t>{},
                 [&](const tovi::CncPath& p) -> std::optional<std::int16_t> {
                   if (spindle < 1 || spindle > p.data.spindles) return std::nullopt;
                   return p.data.spindle_load[spindle - 1];
                 });
}

std::optional<std::int32_t> cnc_spindle_speed(int path, int spindle) {
  return on_path(path, std::optional<std::int32_t>{},
                 [&](const tovi::CncPath& p) -> std::optional<std::int32_t> {
                   if (spindle < 1 || spindle > p.data.spindles) return std::nullopt;
                   return p.data.spindle_speed[spindle - 1];
                 });
}

// Stored without checks; f_cnc_rdproginfo keeps only the low 16 bits of the registered and
// unregistered counts.
bool cnc_set_program_info(int path, const CncProgramInfo& info) {
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.data.program_info = info;
    return true;
  });
}

// A missing path gives a default record and no error, so check the path number first where the
// difference matters.
CncProgramInfo cnc_program_info(int path) {
  return on_path(path, CncProgramInfo{},
                 [](const tovi::CncPath& p) { return p.data.program_info; });
}

bool cnc_clock_valid(const CncClock& c) {
  return tovi::valid_date(c.year, c.month, c.day) && tovi::valid_time(c.hour, c.minute, c.second);
}

// Replaces date and time together or not at all, unlike f_cnc_settimer, which sets one half per
// call. The change is not logged.
bool cnc_set_clock(const CncClock& clock) {
  if (!cnc_clock_valid(clock)) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.cnc.clock = clock;
  return true;
}

CncClock cnc_clock() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.cnc.clock;
}

}  // namespace tovi_sim
