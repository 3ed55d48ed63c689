// cnc_param.cpp - CNC parameters, settings and diagnosis data of each path,
// read and written through the record {i16 number, i16 axis, data}.
//
// The record's length picks the width of a single value: 5 one byte, 6 a
// 16-bit word, 8 a 32-bit long, 12 {i32 value, i32 decimals}; a real item
// takes only 12. Axis -1 moves every axis of the path at once, one element
// of the item type's own width per axis. Checks in this order: 5 a null
// record, 3 no such number, injected faults, 4 axis, 2 length, 5 a value
// out of range (writes move nothing then).
#include <algorithm>
#include <climits>

#include "cnc.h"

namespace tovi {
namespace {

using tovi_sim::CncData;
using tovi_sim::CncItem;
using tovi_sim::CncType;

// Integers, unlike a table of doubles, so that rescale works without rounding errors of its own.
constexpr std::int64_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};

// The default covers long and real items alike, since a real item stores its mantissa in 32 bits.
std::int64_t type_min(CncType t) {
  switch (t) {
    case CncType::kBit:
      return 0;
    case CncType::kByte:
      return INT8_MIN;
    case CncType::kWord:
      return INT16_MIN;
    default:
      return INT32_MIN;
  }
}

// A bit item is a whole unsigned byte of 0..255, while a byte item is signed and ends at 127.
std::int64_t type_max(CncType t) {
  switch (t) {
    case CncType::kBit:
      return UINT8_MAX;
    case CncType::kByte:
      return INT8_MAX;
    case CncType::kWord:
      return INT16_MAX;
    default:
      return INT32_MAX;
  }
}

// The item's own min and max can only narrow the range of its type. The value comes in as 64 bits
// so that one too large for the type is seen before it is narrowed.
bool fits(const CncItem& item, std::int64_t v) {
  return v >= type_min(item.type) && v <= type_max(item.type) && (!item.min || v >= *item.min) &&
         (!item.max || v <= *item.max);
}

// Width of one element of the item's own type (records of every axis).
std::uint32_t natural_size(CncType t) {
  // A real element takes 8 bytes, the mantissa followed by its decimals.
  switch (t) {
    case CncType::kBit:
    case CncType::kByte:
      return 1;
    case CncType::kWord:
      return 2;
    case CncType::kLong:
      return 4;
    default:
      return 8;
  }
}

// Width of the value of a single-axis record of this length; 0 when the
// length does not suit the item.
std::uint32_t single_size(const CncItem& item, int length) {
  // A real item has no narrower form, because its value means nothing without the decimals.
  if (item.type == CncType::kReal) return length == 12 ? 8 : 0;
  switch (length) {
    case 5:
      return 1;
    case 6:
      return 2;
    case 8:
      return 4;
    case 12:
      return 8;
    default:
      return 0;
  }
}

// A value with `from` decimals in `to` decimals, rounded half away from zero.
std::int64_t rescale(std::int64_t v, int from, int to) {
  // 15 with 1 decimal becomes 1500 with 3. A 32-bit v times at most 10^9 stays within 64 bits;
  // both counts of decimals must lie in 0..9 to keep the index in the table.
  if (from <= to) return v * kPow10[to - from];
  const std::int64_t f = kPow10[from - to];
  std::int64_t q = v / f;
  const std::int64_t r = v % f;
  // Division cuts toward zero, so the remainder has the sign of v. -125 from 2 decimals to 1 gives
  // q = -12 and r = -5; twice 5 reaches 10, so the result is -13.
  if (2 * (r < 0 ? -r : r) >= f) q += v < 0 ? -1 : 1;
  return q;
}

// One element of a written record in the item's terms (a mantissa for a
// real item); false when it is out of range. {value, decimals}: decimals
// -1 takes the value as it is (in the item's own decimals).
bool decode(const CncItem& item, const unsigned char* p, std::uint32_t size, std::int32_t* out) {
  std::int64_t v;
  switch (size) {
    case 1:
      // The byte 0xFF is 255 for a bit item but -1 for the signed types.
      v = item.type == CncType::kBit ? p[0] : static_cast<std::int8_t>(p[0]);
      break;
    case 2:
      v = cnc_load_i16(p);
      break;
    case 4:
      v = cnc_load_i32(p);
      break;
    default: {
      const std::int32_t d = cnc_load_i32(p + 4);
      if (d < -1 || d > 9) return false;
      v = cnc_load_i32(p);
      // {125, 1} is 12.5: a real item with 3 decimals stores 12500, an item of another type has no
      // decimals and stores 13.
      if (d >= 0) v = rescale(v, d, item.type == CncType::kReal ? item.decimals : 0);
      break;
    }
  }
  // Tested after rescaling, which can push a value past 32 bits, and before the cast that would
  // hide it.
  if (!fits(item, v)) return false;
  *out = static_cast<std::int32_t>(v);
  return true;
}

// The counterpart of decode. The stored value goes out as it is, and the 8-byte form adds the
// item's decimals, or 0 for a type without any.
void encode(const CncItem& item, std::int32_t v, unsigned char* p, std::uint32_t size) {
  switch (size) {
    case 1:
      p[0] = static_cast<unsigned char>(v);
      break;
    case 2:
      store_u16(p, static_cast<std::uint16_t>(v));
      break;
    case 4:
      store_u32(p, static_cast<std::uint32_t>(v));
      break;
    default:
      store_u32(p, static_cast<std::uint32_t>(v));
      store_u32(p + 4, item.type == CncType::kReal ? static_cast<std::uint32_t>(item.decimals) : 0);
      break;
  }
}

// Where the data of a record go: one element of `size` bytes for axis
// index `index`, or `slots` elements from axis 1.
struct Shape {
  // With all_axes set, index is not used and slots comes from the record's length; otherwise there
  // is one slot, at index.
  bool all_axes = false;
  std::uint32_t size = 0;
  std::uint32_t slots = 1;
  int index = 0;
};

// Fills *out only on success. The axis is judged before the length of a single-axis record, so a
// wrong axis gives 4 even when the length is wrong too.
std::int16_t shape_of(const CncPath& path, const CncItem& item, int axis, int length, Shape* out) {
  Shape sh;
  if (item.per_axis) {
    if (axis == -1) {
      sh.all_axes = true;
      sh.size = natural_size(item.type);
      // The test for 4 has to come first, as length - 4 is then turned into an unsigned number. A
      // record without room for even one element is refused.
      if (length < 4 || static_cast<std::uint32_t>(length - 4) < sh.size) return kCncLength;
      // A word item with length 20 has 16 data bytes and so 8 slots, however many axes the path
      // has. Callers must deal with slots beyond the last axis.
      sh.slots = static_cast<std::uint32_t>(length - 4) / sh.size;
    } else if (axis < 1 || axis > path.axes) {
      return kCncAttrib;
    } else {
      sh.index = axis - 1;
    }
  } else if (axis != 0) {
    // An item that is not per axis answers to axis 0 alone, not even to -1.
    return kCncAttrib;
  }
  if (!sh.all_axes) {
    sh.size = single_size(item, length);
    if (sh.size == 0) return kCncLength;
  }
  *out = sh;
  return kCncOk;
}

// values may be shorter than the path has axes; an axis that was never written reads as 0.
std::int32_t value_of(const CncItem& item, int index) {
  return index < static_cast<int>(item.values.size()) ? item.values[index] : 0;
}

// The item `number` of the table on the current path and the shape of a
// record for it, after the checks in their order: no such number, injected
// faults, axis, length. A failure is kept for f_cnc_getdtailerr.
std::int16_t locate_locked(Sim& s, CncPath& path, CncData table, std::int16_t number,
                           std::int16_t axis, std::int16_t length, bool write, CncItem** item,
                           Shape* sh) {
  auto& items = path.tables[static_cast<int>(table)];
  const auto it = items.find(number);
  // Failures are finished here, so callers return the code as it is and do not finish it a second
  // time. *item points into the path's table and may be used only while s.mu is held.
  if (it == items.end()) return cnc_finish_locked(s, kCncNumber);
  std::int16_t detail = 0;
  std::int16_t code = cnc_injected_locked(s, table, number, number, write, &detail);
  if (code != kCncOk) return cnc_finish_locked(s, code, detail);
  code = shape_of(path, it->second, axis, length, sh);
  if (code != kCncOk) return cnc_finish_locked(s, code);
  *item = &it->second;
  return kCncOk;
}

// f_cnc_rdparam, f_cnc_rdset and f_cnc_diagnoss.
std::int16_t read_record(const char* call, CncData table, std::int16_t number, std::int16_t axis,
                         std::int16_t length, void* rec) {
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (rec == nullptr) return cnc_finish_locked(s, kCncData);
  CncPath& path = cnc_current_locked(s);
  CncItem* item = nullptr;
  Shape sh;
  const std::int16_t code = locate_locked(s, path, table, number, axis, length, false, &item, &sh);
  // Nothing has been stored in rec up to this point, so a failed read leaves it unchanged.
  if (code != kCncOk) return code;
  auto* p = static_cast<unsigned char*>(rec);
  store_u16(p, static_cast<std::uint16_t>(number));
  store_u16(p + 2, static_cast<std::uint16_t>(axis));
  for (std::uint32_t i = 0; i < sh.slots; ++i) {
    const int index = sh.all_axes ? static_cast<int>(i) : sh.index;
    // Slots beyond the last axis are filled with 0: 8 slots on a path of 3 axes carry 3 values and
    // 5 zeros.
    const std::int32_t v = index < path.axes ? value_of(*item, index) : 0;
    encode(*item, v, p + 4 + i * sh.size, sh.size);
  }
  return kCncOk;
}

// f_cnc_wrparam and f_cnc_wrset.
std::int16_t write_record(const char* call, CncData table, std::int16_t length, const void* rec) {
  Sim& s = sim();
  s.sync_point(call, CallKind::kPlain);
  std::lock_guard lk(s.mu);
  // Number and axis are read from the first 4 bytes, so the record must be at least that long.
  if (length < 4) return cnc_finish_locked(s, kCncLength);
  if (rec == nullptr) return cnc_finish_locked(s, kCncData);
  const auto* p = static_cast<const unsigned char*>(rec);
  const std::int16_t number = cnc_load_i16(p);
  const std::int16_t axis = cnc_load_i16(p + 2);
  CncPath& path = cnc_current_locked(s);
  CncItem* item = nullptr;
  Shape sh;
  const std::int16_t code = locate_locked(s, path, table, number, axis, length, true, &item, &sh);
  if (code != kCncOk) return code;
  // Slots beyond the last axis are ignored, and with fewer slots than axes the remaining axes keep
  // their values.
  const std::uint32_t count =
      sh.all_axes ? std::min<std::uint32_t>(sh.slots, static_cast<std::uint32_t>(path.axes)) : 1;
  // Values are decoded into this vector first, so a bad one in the middle leaves the item as it
  // was.
  std::vector<std::int32_t> values(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    if (!decode(*item, p + 4 + i * sh.size, sh.size, &values[i])) {
      return cnc_finish_locked(s, kCncData);
    }
  }
  const std::size_t first = sh.all_axes ? 0 : static_cast<std::size_t>(sh.index);
  // Writing axis 3 of an item without values makes it {0, 0, v}; the gap is what value_of already
  // reported as 0.
  if (item->values.size() < first + count) item->values.resize(first + count, 0);
  std::copy(values.begin(), values.end(),
            item->values.begin() + static_cast<std::ptrdiff_t>(first));
  // The log entry starts with the axis as given, -1 for every axis, followed by the values in the
  // item's terms.
  std::vector<std::int64_t> logged{axis};
  logged.insert(logged.end(), values.begin(), values.end());
  cnc_log_write_locked(s, call, number, number, std::move(logged));
  return kCncOk;
}

// ---- packed parameter records (f_cnc_rdparar, f_cnc_wrparas) ----

constexpr int kPackedHead = 4;
// A record for every axis has this many elements whatever the path's number of axes, so its size
// depends on the type alone: 36 bytes for a byte item.
constexpr int kPackedAxes = 32;
// Stands for axis -1 in the single byte that a packed record has for the axis.
constexpr unsigned char kPackedAllAxes = 255;

// Bytes of a packed record of the type holding `values` elements.
int packed_length(CncType t, int values) {
  const int d = static_cast<int>(natural_size(t)) * values;
  return kPackedHead + d + d % 4;
}

// f_cnc_rdparar: the items first..last that exist, packed while whole
// records fit the length.
std::int16_t read_packed(std::int16_t first, std::int16_t axis, std::int16_t last,
                         std::int16_t length, void* buffer) {
  Sim& s = sim();
  s.sync_point("f_cnc_rdparar", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (buffer == nullptr) return cnc_finish_locked(s, kCncData);
  // A fault found here is returned directly, without going through cnc_finish_locked.
  if (const std::int16_t code = call_fault(s.services, s.elapsed, "f_cnc_rdparar")) return code;
  CncPath& path = cnc_current_locked(s);
  if (axis < -1 || axis > path.axes) return cnc_finish_locked(s, kCncAttrib);
  const auto& items = path.tables[static_cast<int>(CncData::kParameter)];
  const auto begin = items.lower_bound(first);
  const auto end = items.upper_bound(last);
  // A reversed range must be refused before the loop, because begin could then lie behind end and
  // the loop would never meet it.
  if (first > last || begin == end) return cnc_finish_locked(s, kCncNumber);
  std::int16_t detail = 0;
  const std::int16_t code = cnc_injected_locked(s, CncData::kParameter, first, last, false, &detail);
  if (code != kCncOk) return cnc_finish_locked(s, code, detail);
  auto* out = static_cast<unsigned char*>(buffer);
  int at = 0;
  for (auto it = begin; it != end; ++it) {
    const CncItem& item = it->second;
    // Axis 0 and -1 both give every axis of a per-axis item. An item that is not per axis is
    // packed as a single value for whatever axis was asked.
    const bool all = item.per_axis && axis <= 0;
    const int values = all ? kPackedAxes : 1;
    const int size = packed_length(item.type, values);
    // The packing stops at the first record that does not fit; a shorter one further on is not
    // tried, so the buffer holds an unbroken run from the start of the range.
    if (size > length - at) break;
    unsigned char* rec = out + at;
    store_u16(rec, static_cast<std::uint16_t>(item.number));
    rec[2] = all ? kPackedAllAxes : static_cast<unsigned char>(item.per_axis ? axis : 0);
    rec[3] = static_cast<unsigned char>(item.type);
    const std::uint32_t width = natural_size(item.type);
    for (int v = 0; v < values; ++v) {
      // The elements for axes the path does not have are written as 0, so the record keeps its
      // full 32 elements.
      const int index = all ? v : item.per_axis ? axis - 1 : 0;
      const std::int32_t value = index < path.axes ? value_of(item, index) : 0;
      encode(item, value, rec + kPackedHead + v * width, width);
    }
    at += size;
  }
  // At least one item is in the range by now, so 0 means that the very first record did not fit.
  if (at == 0) return cnc_finish_locked(s, kCncLength);
  return kCncOk;
}

// One packed record to write: the item, where its values go and what they are.
struct PackedWrite {
  // Points into the path's table, so a PackedWrite must not outlive the lock it was made under.
  CncItem* item = nullptr;
  // Index counted from 0; it stays 0 for a record of every axis.
  std::size_t first = 0;
  std::vector<std::int32_t> values;
};

// Checks one packed record at rec (`room` bytes left); its length in *size.
std::int16_t check_packed(Sim& s, CncPath& path, const unsigned char* rec, int room, int* size,
                          PackedWrite* w) {
  const std::int16_t number = cnc_load_i16(rec);
  const unsigned char axis = rec[2];
  const int type = static_cast<std::int8_t>(rec[3]);
  // The byte is read as signed, so 0xFF counts as -1. The range has to be checked before the cast,
  // since the record's size is worked out from the type.
  if (type < 0 || type > static_cast<int>(CncType::kReal)) return kCncAttrib;
  const CncType t = static_cast<CncType>(type);
  const bool all = axis == kPackedAllAxes;
  *size = packed_length(t, all ? kPackedAxes : 1);
  // The size follows from the record's own type and axis, before the item is known. The caller
  // guarantees only the 4 bytes of the head, so this must come before any value is read.
  if (*size > room) return kCncLength;
  auto& items = path.tables[static_cast<int>(CncData::kParameter)];
  const auto it = items.find(number);
  if (it == items.end()) return kCncNumber;
  std::int16_t detail = 0;
  const std::int16_t code = cnc_injected_locked(s, CncData::kParameter, number, number, true, &detail);
  if (code != kCncOk) return code;
  CncItem& item = it->second;
  // A packed record has to name the item's exact type; the choice of widths that a single record's
  // length offers does not exist here.
  if (item.type != t) return kCncAttrib;
  int count = 1;
  if (all) {
    if (!item.per_axis) return kCncAttrib;
    // Of the 32 elements only those of the path's axes are decoded; what the rest contain is
    // neither checked nor used.
    count = path.axes;
  } else if (item.per_axis ? axis < 1 || axis > path.axes : axis != 0) {
    return kCncAttrib;
  } else {
    w->first = item.per_axis ? axis - 1u : 0u;
  }
  const std::uint32_t width = natural_size(t);
  w->item = &item;
  w->values.resize(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (!decode(item, rec + kPackedHead + i * width, width, &w->values[static_cast<std::size_t>(i)])) {
      return kCncData;
    }
  }
  return kCncOk;
}

// f_cnc_wrparas: every record is checked before any value moves.
std::int16_t write_packed(std::int16_t length, const void* buffer) {
  Sim& s = sim();
  s.sync_point("f_cnc_wrparas", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (buffer == nullptr) return cnc_finish_locked(s, kCncData);
  if (const std::int16_t code = call_fault(s.services, s.elapsed, "f_cnc_wrparas")) return code;
  if (length < kPackedHead) return cnc_finish_locked(s, kCncLength);
  CncPath& path = cnc_current_locked(s);
  const auto* in = static_cast<const unsigned char*>(buffer);
  std::vector<PackedWrite> writes;
  int at = 0;
  // Fewer than 4 bytes left over at the end are ignored.
  while (length - at >= kPackedHead) {
    // After the first record a number of 0 ends the list, so zero padding may follow the data.
    // Parameter 0 can therefore be written only as the first record.
    if (!writes.empty() && cnc_load_i16(in + at) == 0) break;
    int size = 0;
    PackedWrite w;
    const std::int16_t code = check_packed(s, path, in + at, length - at, &size, &w);
    if (code != kCncOk) return cnc_finish_locked(s, code);
    writes.push_back(std::move(w));
    at += size;
  }
  // Records are applied in buffer order, so when one item occurs twice the later value stays.
  // Resizing an item's values does not move the item, which keeps the collected pointers valid.
  for (PackedWrite& w : writes) {
    std::vector<std::int32_t>& values = w.item->values;
    if (values.size() < w.first + w.values.size()) values.resize(w.first + w.values.size(), 0);
    std::copy(w.values.begin(), w.values.end(), values.begin() + static_cast<std::ptrdiff_t>(w.first));
    // Starts with the index counted from 0, where write_record logs the axis itself: axis 2 is 1
    // here.
    std::vector<std::int64_t> logged{static_cast<std::int64_t>(w.first)};
    logged.insert(logged.end(), w.values.begin(), w.values.end());
    cnc_log_write_locked(s, "f_cnc_wrparas", w.item->number, w.item->number, std::move(logged));
  }
  return kCncOk;
}

// Lowest and highest number and the count of a table's items.
std::int16_t table_numbers(const char* call, CncData table, std::uint16_t info[3]) {
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (info == nullptr) return cnc_finish_locked(s, kCncData);
  if (const std::int16_t code = call_fault(s.services, s.elapsed, call)) return code;
  const auto& items = cnc_current_locked(s).tables[static_cast<int>(table)];
  // The table is ordered by number, so its ends are the lowest and highest. An empty table gives
  // three zeros and no error; the count tells it from a table that holds only item 0.
  info[0] = items.empty() ? 0 : static_cast<std::uint16_t>(items.begin()->first);
  info[1] = items.empty() ? 0 : static_cast<std::uint16_t>(items.rbegin()->first);
  info[2] = static_cast<std::uint16_t>(std::min<std::size_t>(items.size(), 0xFFFF));
  return kCncOk;
}

}  // namespace

// try_emplace leaves a number that is already there alone, so items defined earlier keep their
// type and values and repeated calls change nothing. The caller holds s.mu.
void cnc_add_factory_items_locked(CncPath& path) {
  for (const tovi_sim::CncFactoryItem& f : tovi_sim::cnc_factory_items()) {
    path.tables[static_cast<int>(f.table)].try_emplace(f.item.number, f.item);
  }
}

}  // namespace tovi

// ---- f_ functions ----------------------------------------------------------------

using tovi::Sim;
using tovi_sim::CncData;

extern "C" std::int16_t f_cnc_rdparam(std::int16_t number, std::int16_t axis, std::int16_t length,
                                      void* rec) {
  return tovi::read_record("f_cnc_rdparam", CncData::kParameter, number, axis, length, rec);
}

extern "C" std::int16_t f_cnc_wrparam(std::int16_t length, const void* rec) {
  return tovi::write_record("f_cnc_wrparam", CncData::kParameter, length, rec);
}

extern "C" std::int16_t f_cnc_rdset(std::int16_t number, std::int16_t axis, std::int16_t length,
                                    void* rec) {
  return tovi::read_record("f_cnc_rdset", CncData::kSetting, number, axis, length, rec);
}

extern "C" std::int16_t f_cnc_wrset(std::int16_t length, const void* rec) {
  return tovi::write_record("f_cnc_wrset", CncData::kSetting, length, rec);
}

extern "C" std::int16_t f_cnc_diagnoss(std::int16_t number, std::int16_t axis, std::int16_t length,
                                       void* rec) {
  return tovi::read_record("f_cnc_diagnoss", CncData::kDiagnosis, number, axis, length, rec);
}

extern "C" std::int16_t f_cnc_rdparar(std::int16_t first, std::int16_t axis, std::int16_t last,
                                      std::int16_t length, void* buffer) {
  return tovi::read_packed(first, axis, last, length, buffer);
}

extern "C" std::int16_t f_cnc_wrparas(std::int16_t length, const void* buffer) {
  return tovi::write_packed(length, buffer);
}

extern "C" std::int16_t f_cnc_rdparanum(std::uint16_t info[3]) {
  return tovi::table_numbers("f_cnc_rdparanum", CncData::kParameter, info);
}

extern "C" std::int16_t f_cnc_rdsetnum(std::uint16_t info[3]) {
  return tovi::table_numbers("f_cnc_rdsetnum", CncData::kSetting, info);
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

namespace {

// CncData also names the variables, and its value is used as the index into a path's tables, so
// the control functions that take a table ask this before they index.
bool is_table(CncData t) {
  return t == CncData::kParameter || t == CncData::kSetting || t == CncData::kDiagnosis;
}

// Returns false so that a check can report its reason and leave in one statement; error may be
// null.
bool fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// The item `number` of a table on path 1..n (and the path in *where), or
// null when either is missing. The caller holds s.mu.
CncItem* find_item_locked(Sim& s, CncData table, int path, int number,
                          tovi::CncPath** where = nullptr) {
  // The returned pointer is good only while the lock is held; *where is set only when the item is
  // found.
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return nullptr;
  auto& items = p->tables[static_cast<int>(table)];
  const auto it = items.find(number);
  if (it == items.end()) return nullptr;
  if (where != nullptr) *where = p;
  return &it->second;
}

// The item's axis index for a driver access, or -1.
int axis_index(const tovi::CncPath& path, const CncItem& item, int axis) {
  // There is no -1 for every axis here: a driver access is about one value, and -1 as a result
  // means a wrong axis.
  if (!item.per_axis) return axis == 0 ? 0 : -1;
  return axis >= 1 && axis <= path.axes ? axis - 1 : -1;
}

}  // namespace

bool cnc_check_item(const CncItem& item, std::string* error) {
  // The f_ functions carry the number in 16 signed bits, so a higher one could never be addressed.
  if (item.number < 0 || item.number > 32767) {
    return fail(error, "number " + std::to_string(item.number) + " outside 0..32767");
  }
  if (item.type == CncType::kReal && (item.decimals < 0 || item.decimals > 9)) {
    return fail(error, "decimals: 0 to 9");
  }
  const std::size_t most = item.per_axis ? static_cast<std::size_t>(kCncMaxAxes) : 1;
  if (item.values.size() > most) {
    return fail(error, item.per_axis ? "more values than " + std::to_string(kCncMaxAxes) + " axes"
                                     : "more than one value for an item that is not per axis");
  }
  // Tested before the values, since with min above max no value would fit and the message would
  // blame the value.
  if (item.min && item.max && *item.min > *item.max) return fail(error, "min above max");
  for (std::int32_t v : item.values) {
    if (!tovi::fits(item, v)) {
      return fail(error, "value " + std::to_string(v) + " outside the range of the item");
    }
  }
  return true;
}

bool cnc_define(CncData table, int path, const CncItem& item, std::string* error) {
  if (!is_table(table)) return fail(error, "not a table of parameters, settings or diagnosis");
  if (!cnc_check_item(item, error)) return false;
  // Works on a copy, because decimals given for an item that is not real are cleared rather than
  // refused.
  CncItem it = item;
  if (it.type != CncType::kReal) it.decimals = 0;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto t = static_cast<int>(table);
  // Path 0 defines the item on every path. An item that already has this number is replaced as a
  // whole, its values included.
  if (path == 0) {
    for (auto& p : s.cnc.paths) p.tables[t][it.number] = it;
    return true;
  }
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  if (p == nullptr) return fail(error, "no path " + std::to_string(path));
  p->tables[t][it.number] = std::move(it);
  return true;
}

bool cnc_remove(CncData table, int path, int number) {
  if (!is_table(table)) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const auto t = static_cast<int>(table);
  if (path == 0) {
    bool removed = false;
    // erase() stands to the left of ||, so it runs on every path; the other way round the removals
    // would stop after the first success.
    for (auto& p : s.cnc.paths) removed = p.tables[t].erase(number) != 0 || removed;
    return removed;
  }
  tovi::CncPath* p = tovi::cnc_path_locked(s, path);
  return p != nullptr && p->tables[t].erase(number) != 0;
}

const std::vector<CncFactoryItem>& cnc_factory_items() {
  // Built once, on the first call, and shared by later callers through the reference.
  static const std::vector<CncFactoryItem> items = [] {
    const auto item = [](CncData table, int number, CncType type, std::vector<std::int32_t> values,
                         bool per_axis = false) {
      CncItem it;
      it.number = number;
      it.type = type;
      it.per_axis = per_axis;
      it.values = std::move(values);
      return CncFactoryItem{table, std::move(it)};
    };
    std::vector<CncFactoryItem> list = {
        item(CncData::kParameter, 0, CncType::kByte, {0}),  // answers on every path there is
        item(CncData::kParameter, 1020, CncType::kByte, {'X', 'Y', 'Z'}, true),  // axis names
        item(CncData::kParameter, 3111, CncType::kBit, {0}),    // bit 7: no alarm screen
        item(CncData::kParameter, 3281, CncType::kByte, {0}),   // language: English
        item(CncData::kParameter, 6301, CncType::kBit, {0}),    // operator messages: numbers
        item(CncData::kParameter, 6310, CncType::kWord, {0}),   // operator message count
        item(CncData::kParameter, 8650, CncType::kBit, {0}),    // screen flags
        item(CncData::kParameter, 9920, CncType::kByte, {0}),   // page number
        item(CncData::kParameter, 11304, CncType::kBit, {0}),   // 8-digit program numbers
        item(CncData::kParameter, 11317, CncType::kByte, {0}),  // program number width
        item(CncData::kDiagnosis, 43, CncType::kByte, {0}),     // language shown: English
    };
    // The path name, one character a parameter; none: "PATHnn".
    for (int number = 3141; number <= 3147; ++number) {
      list.push_back(item(CncData::kParameter, number, CncType::kByte, {0}));
    }
    return list;
  }();
  // The reference stays valid for the rest of the program; each path receives its own copies in
  // cnc_add_factory_items_locked.
  return items;
}

std::optional<CncItem> cnc_item(CncData table, int path, int number) {
  if (!is_table(table)) return std::nullopt;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const CncItem* item = find_item_locked(s, table, path, number);
  if (item == nullptr) return std::nullopt;
  // Returned as a copy, so the caller can use it after the lock is released and later writes do
  // not show in it.
  return *item;
}

bool cnc_set_value(CncData table, int path, int number, int axis, std::int32_t value) {
  if (!is_table(table)) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::CncPath* p = nullptr;
  CncItem* item = find_item_locked(s, table, path, number, &p);
  if (item == nullptr) return false;
  const int index = axis_index(*p, *item, axis);
  // The value is in the item's own terms and is not rescaled: for a real item with 3 decimals, 1.5
  // is passed as 1500. Unlike write_record, this consults no injected faults and logs nothing.
  if (index < 0 || !tovi::fits(*item, value)) return false;
  // Missing axes before this one are filled with 0, as in write_record.
  if (item->values.size() <= static_cast<std::size_t>(index)) item->values.resize(index + 1, 0);
  item->values[index] = value;
  return true;
}

std::optional<std::int32_t> cnc_value(CncData table, int path, int number, int axis) {
  if (!is_table(table)) return std::nullopt;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::CncPath* p = nullptr;
  const CncItem* item = find_item_locked(s, table, path, number, &p);
  if (item == nullptr) return std::nullopt;
  const int index = axis_index(*p, *item, axis);
  if (index < 0) return std::nullopt;
  // An axis that exists but was never written gives 0; an empty optional is left for a missing
  // table, path, item or axis.
  return tovi::value_of(*item, index);
}

}  // namespace tovi_sim
