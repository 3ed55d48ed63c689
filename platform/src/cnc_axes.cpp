// cnc_axes.cpp - the dynamic status block, relative position preset, axis
// names and axis data of each CNC path, its work coordinate shift and
// five-axis data, and the information readers of the pitch, macro and
// offset areas.
//
// Every call checks its pointers, then the faults injected by call name,
// then its arguments.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncAxisData;

constexpr int kAxes = tovi_sim::kCncMaxAxes;
// The head's last field is the 32-bit spindle speed at offset 24, so the positions start at 28.
constexpr int kDynamicHead = 28;
constexpr int kPositionSets = 4;
constexpr int kNameSlot = 4;
constexpr int kAxisEntry = 16;
constexpr int kAxisDecimals = 3;
constexpr int kAxisNameParameter = 1020;
constexpr std::int32_t kShiftLimit = 999999999;

using AxisArray = std::array<std::int32_t, kAxes>;

// Only the low 16 bits are stored, so -1 becomes FF FF and a number outside the 16-bit range loses
// its upper part.
void put_i16(unsigned char* p, std::int32_t v) { store_u16(p, static_cast<std::uint16_t>(v)); }
void put_i32(unsigned char* p, std::int32_t v) { store_u32(p, static_cast<std::uint32_t>(v)); }

// The axis slots a block {i16 0, i16 axis, i32 values} of this length
// reaches: every axis for -1 (as many slots as fit, at most 32), else the
// axis 1..axes of the path; 0 with *code set when it cannot.
int block_slots(const CncPath& path, int axis, int length, std::int16_t* code) {
  *code = kCncOk;
  if (axis != -1 && (axis < 1 || axis > path.axes)) {
    *code = kCncAttrib;
    return 0;
  }
  // Four head bytes and one 32-bit value are the least a block can hold, for one axis as for all.
  if (length < 8) {
    *code = kCncLength;
    return 0;
  }
  // A length of 22 gives (22 - 4) / 4 = 4 slots, the two spare bytes being ignored. A single axis
  // uses one slot however long the block is.
  return axis == -1 ? std::min((length - 4) / 4, kAxes) : 1;
}

// A per-axis block {i16 0, i16 axis, i32 values} of one array of the
// path's axis data (work shift, five-axis overlap).
std::int16_t read_axis_block(const char* name, AxisArray CncAxisExtra::*values, std::int16_t axis,
                             std::int16_t length, void* block) {
  Sim& s = sim();
  s.sync_point(name, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = cnc_enter_locked(s, name, {block})) return code;
  const CncPath& p = cnc_current_locked(s);
  std::int16_t code = 0;
  const int slots = block_slots(p, axis, length, &code);
  if (code != kCncOk) return cnc_finish_locked(s, code);
  auto* b = static_cast<unsigned char*>(block);
  put_i16(b, 0);
  put_i16(b + 2, axis);
  // The member pointer selects which array of the path's axis data is read, so the work shift and
  // the overlap share all checks and the layout.
  const AxisArray& v = p.extra.*values;
  for (int i = 0; i < slots; ++i) {
    const int index = axis == -1 ? i : axis - 1;
    // Slots beyond the path's axes are filled with 0. With 3 axes and a length of 24, five slots
    // are written and the last two are zero.
    put_i32(b + 4 + 4 * i, index < p.axes ? v[static_cast<std::size_t>(index)] : 0);
  }
  return kCncOk;
}

// A write of one axis (1..) or of every axis (-1) from a block {word, axis,
// values}: every value is checked against +-limit before any is stored.
std::int16_t write_axis_block(const char* name, std::int16_t length, const void* block,
                              std::int64_t limit, AxisArray& (*values)(CncPath&)) {
  Sim& s = sim();
  s.sync_point(name, CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = cnc_enter_locked(s, name, {block})) return code;
  // The axis is read from bytes 2 and 3 of the block, so four bytes must be there before
  // block_slots can judge the axis and the rest of the length.
  if (length < 4) return cnc_finish_locked(s, kCncLength);
  CncPath& p = cnc_current_locked(s);
  const auto* b = static_cast<const unsigned char*>(block);
  const int axis = cnc_load_i16(b + 2);
  std::int16_t code = 0;
  // Writing all axes stops at the path's last axis, so surplus values are ignored. A shorter block
  // changes only the leading axes: a length of 12 holds two values, and axis 3 onwards keeps its
  // own. After a failure the slot count is 0 and code is tested next.
  const int slots = std::min(block_slots(p, axis, length, &code), axis == -1 ? p.axes : 1);
  if (code != kCncOk) return cnc_finish_locked(s, code);
  // This pass only checks. Storing in the same loop would leave the earlier axes changed when a
  // later value is out of range.
  for (int i = 0; i < slots; ++i) {
    const std::int32_t v = cnc_load_i32(b + 4 + 4 * i);
    if (v < -limit || v > limit) return cnc_finish_locked(s, kCncData);
  }
  AxisArray& target = values(p);
  for (int i = 0; i < slots; ++i) {
    target[static_cast<std::size_t>(axis == -1 ? i : axis - 1)] = cnc_load_i32(b + 4 + 4 * i);
  }
  // Writing all axes is logged as 1..slots, the axes really changed, and the logged bytes cover
  // just the values used, without the block's head.
  cnc_log_write_locked(s, name, axis == -1 ? 1 : axis, axis == -1 ? slots : axis,
                       cnc_record_bytes(b + 4, static_cast<std::size_t>(slots) * 4));
  return kCncOk;
}

std::int32_t position(const CncPath& p, CncAxisData kind, int index) {
  // Callers may ask for any of the kAxes slots; an index past the path's axes reads as 0.
  return index < p.axes ? p.data.axis_values[static_cast<std::size_t>(kind)][static_cast<std::size_t>(index)] : 0;
}

// The order is part of both record forms: it is the order of the position sets in f_cnc_rddynamic,
// and the index that a type 0..3 selects in f_cnc_rdaxisdata.
constexpr CncAxisData kSets[kPositionSets] = {CncAxisData::kAbsolute, CncAxisData::kMachine,
                                             CncAxisData::kRelative, CncAxisData::kDistance};

// The name of axis index i: the letter of parameter 1020, "A<n>" without one.
std::string axis_name(CncPath& p, int i) {
  const auto& items = p.tables[static_cast<int>(tovi_sim::CncData::kParameter)];
  const auto it = items.find(kAxisNameParameter);
  if (it != items.end() && i < static_cast<int>(it->second.values.size())) {
    const std::int32_t c = it->second.values[static_cast<std::size_t>(i)];
    // Only a printable character other than a space counts as a letter: a value of 88 names the
    // axis X, while 0 at index 1 falls through to A2.
    if (c > ' ' && c < 127) return std::string(1, static_cast<char>(c));
  }
  return "A" + std::to_string(i + 1);
}

// Variables of the ranges that lie in [first, last].
std::int32_t variables_in(const std::vector<tovi_sim::CncRange>& ranges, std::int32_t first,
                          std::int32_t last) {
  // Summed in 64 bits and capped at the end, because the callers store the result in a 16-bit
  // field. A number that lies in two ranges counts twice.
  std::int64_t n = 0;
  for (const tovi_sim::CncRange& r : ranges) {
    // The overlap of the range with [first, last]. Range 100..149 against 100..499 adds 50; range
    // 600..700 gives a = 600 and b = 499, which is empty and adds nothing.
    const std::int64_t a = std::max(r.first, first);
    const std::int64_t b = std::min(r.last, last);
    if (a <= b) n += b - a + 1;
  }
  return static_cast<std::int32_t>(std::min<std::int64_t>(n, INT16_MAX));
}

}  // namespace
}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::CallKind;
using tovi::CncPath;
using tovi::Sim;

extern "C" std::int16_t f_cnc_rdpitchinfo(std::int16_t* count) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdpitchinfo", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_rdpitchinfo", {count})) return code;
  *count = static_cast<std::int16_t>(tovi::cnc_current_locked(s).data.pitch_count);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdmacroinfo(std::int16_t info[2]) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdmacroinfo", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_rdmacroinfo", {info})) return code;
  const CncPath& p = tovi::cnc_current_locked(s);
  // The two counts split the path's variable numbers at 500: a path with 100..149 and 500..531
  // reports 50 and 32. Numbers outside 100..999 are in neither.
  info[0] = static_cast<std::int16_t>(tovi::variables_in(p.macro_numbers, 100, 499));
  info[1] = static_cast<std::int16_t>(tovi::variables_in(p.macro_numbers, 500, 999));
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdtofsinfo2(std::int16_t info[3]) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdtofsinfo2", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_rdtofsinfo2", {info})) return code;
  const CncPath& p = tovi::cnc_current_locked(s);
  info[0] = tovi_sim::kCncToolOffsetTypes;
  info[1] = static_cast<std::int16_t>(p.data.tool_offset_count);
  info[2] = static_cast<std::int16_t>(p.data.work_offset_count);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdwkcdshft(std::int16_t axis, std::int16_t length, void* block) {
  return tovi::read_axis_block("f_cnc_rdwkcdshft", &tovi::CncAxisExtra::work_shift, axis, length, block);
}

extern "C" std::int16_t f_cnc_wrwkcdshft(std::int16_t length, const void* block) {
  // The block write takes a function rather than an array, since the current path is known only
  // once the lock is held inside it.
  return tovi::write_axis_block("f_cnc_wrwkcdshft", length, block, tovi::kShiftLimit,
                                [](CncPath& p) -> tovi::AxisArray& { return p.extra.work_shift; });
}

extern "C" std::int16_t f_cnc_rddynamic(std::int16_t axis, std::int16_t length, void* block) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rddynamic", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_rddynamic", {block})) return code;
  const CncPath& p = tovi::cnc_current_locked(s);
  if (axis != -1 && (axis < 1 || axis > p.axes)) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  // Reading all axes needs room for every slot, not only for the axes the path has: 28 + 16 * 32 =
  // 540 bytes, against 44 for one axis. A shorter block is refused instead of being filled in
  // part.
  const int n = axis == -1 ? tovi::kAxes : 1;
  if (length < tovi::kDynamicHead + 4 * tovi::kPositionSets * n) {
    return tovi::cnc_finish_locked(s, tovi::kCncLength);
  }
  auto* b = static_cast<unsigned char*>(block);
  // Only the head needs clearing, for the fields that nothing below sets; the loops write every
  // position slot, with 0 past the path's axes.
  std::memset(b, 0, static_cast<std::size_t>(tovi::kDynamicHead));
  tovi::put_i16(b + 2, axis);
  tovi::put_i16(b + 4, p.status.alarm);
  tovi::put_i32(b + 8, p.store.programs.running);
  tovi::put_i32(b + 12, p.store.programs.main);
  tovi::put_i32(b + 16, p.store.programs.sequence);
  tovi::put_i32(b + 20, p.readers.run_values[1]);  // feed
  tovi::put_i32(b + 24, p.readers.run_values[0]);  // spindle speed
  for (int set = 0; set < tovi::kPositionSets; ++set) {
    for (int i = 0; i < n; ++i) {
      const int index = axis == -1 ? i : axis - 1;
      // All axes of one set come before the next set. With n = 32, axis index 2 of the machine set
      // (1) lies at 28 + 4 * (32 + 2) = 164; with a single axis that set lies at 32.
      tovi::put_i32(b + tovi::kDynamicHead + 4 * (n * set + i), tovi::position(p, tovi::kSets[set], index));
    }
  }
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_wrrelpos(std::int16_t length, const void* block) {
  // The limit of 2^32 is beyond any 32-bit value, so the shared range check never refuses a
  // relative position.
  return tovi::write_axis_block(
      "f_cnc_wrrelpos", length, block, std::int64_t{1} << 32, [](CncPath& p) -> tovi::AxisArray& {
        return p.data.axis_values[static_cast<std::size_t>(tovi_sim::CncAxisData::kRelative)];
      });
}

extern "C" std::int16_t f_cnc_exaxisname2(std::int16_t kind, std::int16_t first, std::int16_t* count,
                                          char* names) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_exaxisname2", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  // Only count is required here. A null names is accepted when the caller asks for 0 names, which
  // the next checks settle.
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_exaxisname2", {count})) return code;
  if (*count < 0) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  if (*count > 0 && names == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  CncPath& p = tovi::cnc_current_locked(s);
  if (kind != 0 && kind != 1) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  const int total = kind == 0 ? p.axes : p.data.spindles;
  // Checked even when 0 names are asked for. A path without spindles has a total of 0, so kind 1
  // then fails for every first.
  if (first < 1 || first > total) return tovi::cnc_finish_locked(s, tovi::kCncNumber);
  // Asking for 5 names from the second of 3 axes gives min(5, 3 - 2 + 1) = 2, and that is the
  // count handed back.
  const int n = std::min<int>(*count, total - first + 1);
  for (int i = 0; i < n; ++i) {
    const int index = first - 1 + i;
    const std::string name = kind == 0 ? tovi::axis_name(p, index) : "S" + std::to_string(index + 1);
    char* slot = names + tovi::kNameSlot * i;
    std::memset(slot, 0, tovi::kNameSlot);
    // At most three characters are copied, so the fourth byte of the slot stays the closing zero.
    std::memcpy(slot, name.data(), std::min<std::size_t>(name.size(), tovi::kNameSlot - 1));
  }
  *count = static_cast<std::int16_t>(n);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rdaxisdata(std::int16_t cls, const std::int16_t types[4], std::int16_t type_count,
                                         std::int16_t* axis_count, void* entries) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdaxisdata", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (types == nullptr || axis_count == nullptr) return tovi::cnc_finish_locked(s, tovi::kCncData);
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_rdaxisdata", {entries})) return code;
  if (cls != 1) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  if (type_count < 1 || type_count > 4 || *axis_count < 1) return tovi::cnc_finish_locked(s, tovi::kCncLength);
  // Every type is checked before the first entry is written, as each one becomes an index into
  // kSets below.
  for (int t = 0; t < type_count; ++t) {
    if (types[t] < 0 || types[t] >= tovi::kPositionSets) return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  CncPath& p = tovi::cnc_current_locked(s);
  const int axes = std::min<int>(*axis_count, p.axes);
  auto* out = static_cast<unsigned char*>(entries);
  for (int t = 0; t < type_count; ++t) {
    for (int a = 0; a < axes; ++a) {
      // The entries are packed by the number of axes returned, not the number asked for. With 8
      // asked and 3 present, the second type starts at entry 3, byte 48, so the caller must step
      // by the count it gets back.
      unsigned char* e = out + tovi::kAxisEntry * (t * axes + a);
      std::memset(e, 0, tovi::kAxisEntry);
      const std::string name = tovi::axis_name(p, a);
      std::memcpy(e, name.data(), std::min<std::size_t>(name.size(), tovi::kNameSlot - 1));
      tovi::put_i32(e + 4, tovi::position(p, tovi::kSets[types[t]], a));
      tovi::put_i16(e + 8, tovi::kAxisDecimals);
    }
  }
  *axis_count = static_cast<std::int16_t>(axes);
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rd5axmandt(void* block56) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rd5axmandt", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_rd5axmandt", {block56})) return code;
  const tovi_sim::CncFiveAxisManual& m = tovi::cnc_current_locked(s).extra.manual5;
  auto* b = static_cast<unsigned char*>(block56);
  std::memset(b, 0, 56);
  for (int i = 0; i < 3; ++i) tovi::put_i16(b + 2 * i, m.words[static_cast<std::size_t>(i)]);
  for (int i = 0; i < 11; ++i) {
    // The first five values fill bytes 8..27 and the other six fill 32..55. Bytes 6, 7 and 28..31
    // lie between the groups and keep the zeros set above.
    tovi::put_i32(b + (i < 5 ? 8 + 4 * i : 32 + 4 * (i - 5)), m.longs[static_cast<std::size_t>(i)]);
  }
  return tovi::kCncOk;
}

extern "C" std::int16_t f_cnc_rd5axovrlap(std::int16_t axis, std::int16_t length, void* block) {
  return tovi::read_axis_block("f_cnc_rd5axovrlap", &tovi::CncAxisExtra::overlap5, axis, length, block);
}

extern "C" std::int16_t f_cnc_clr5axpls(std::int16_t axis) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_clr5axpls", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  // The address of a parameter is never null, so this step can fail only through an injected call
  // fault; the axis itself is checked below.
  if (const std::int16_t code = tovi::cnc_enter_locked(s, "f_cnc_clr5axpls", {&axis})) return code;
  CncPath& p = tovi::cnc_current_locked(s);
  if (axis == -1) {
    p.extra.overlap5.fill(0);
  } else if (axis >= 1 && axis <= p.axes) {
    p.extra.overlap5[static_cast<std::size_t>(axis - 1)] = 0;
  } else {
    return tovi::cnc_finish_locked(s, tovi::kCncAttrib);
  }
  // Reached only after a successful clear. The entry names the axes cleared, 1..axes for -1, and
  // carries no values.
  tovi::cnc_log_write_locked(s, "f_cnc_clr5axpls", axis == -1 ? 1 : axis, axis == -1 ? p.axes : axis);
  return tovi::kCncOk;
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

namespace {

// The slot of axis 1..axes of a path's array, under the lock.
template <typename Get>
std::int32_t* axis_slot_locked(CncPath& p, int axis, Get&& get) {
  if (axis < 1 || axis > p.axes) return nullptr;
  // The pointer leads into the path's own array, so it may be used only while the caller still
  // holds the lock.
  return &get(p)[static_cast<std::size_t>(axis - 1)];
}

template <typename Get>
bool set_axis(int path, int axis, std::int32_t value, Get&& get) {
  // Path 0 sets the axis on every path that has it. A path with fewer axes makes the result false,
  // but the others keep the new value.
  return tovi::cnc_on_paths(path, [&](CncPath& p) {
    std::int32_t* slot = axis_slot_locked(p, axis, get);
    if (slot == nullptr) return false;
    *slot = value;
    return true;
  });
}

template <typename Get>
std::optional<std::int32_t> axis_value(int path, int axis, Get&& get) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  // A single path is needed for a single value, so path 0 finds none here and gives no value,
  // unlike in set_axis.
  CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return std::nullopt;
  const std::int32_t* slot = axis_slot_locked(*p, axis, get);
  if (slot == nullptr) return std::nullopt;
  return *slot;
}

// These two pick the array for both the setters and the readers below, so a value set for an axis
// is read back from the same place.
auto& shifts(CncPath& p) { return p.extra.work_shift; }
auto& overlaps(CncPath& p) { return p.extra.overlap5; }

}  // namespace

bool cnc_set_work_shift(int path, int axis, std::int32_t value) {
  return set_axis(path, axis, value, shifts);
}
std::optional<std::int32_t> cnc_work_shift(int path, int axis) { return axis_value(path, axis, shifts); }
bool cnc_set_five_axis_overlap(int path, int axis, std::int32_t value) {
  return set_axis(path, axis, value, overlaps);
}
std::optional<std::int32_t> cnc_five_axis_overlap(int path, int axis) {
  return axis_value(path, axis, overlaps);
}
bool cnc_set_five_axis_manual(int path, const CncFiveAxisManual& data) {
  return tovi::cnc_on_paths(path, [&](CncPath& p) {
    // The whole record is replaced, so a caller who wants to change one field must supply all the
    // others too.
    p.extra.manual5 = data;
    return true;
  });
}

}  // namespace tovi_sim
