// array_data.cpp - data references, the array header and index blocks, the
// typed readers and writers over PMC and macro memory, and the array codes.
#include "datafunc/array_data.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include "base/byte_order.h"
#include "base/call_layer.h"
#include "base/decimal.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/numbers.h"
#include "base/signals.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/pmc_image.h"
#include "datafunc/pmc_signo.h"

namespace {

// The limit holds for the last byte of a transfer as well as its first. A transfer's block header
// carries both as 16-bit numbers, so a higher address would be cut to a wrong one.
constexpr std::int64_t kPmcAddressMax = 0xFFFF;
constexpr std::int64_t kMacroNumberMax = 0x7FFFFFFF;
// 32 bits that begin at bit 7 of a byte end at bit 38, which lies in the fifth byte.
constexpr int kMaxBitBytes = 5;
constexpr int kMaxBits = 32;
// Indexed by a decimal count, so callers must keep that count within 0 to 9. 10^9 is the last
// power of ten a 32-bit integer holds.
constexpr std::int32_t kPow10[10] = {1,      10,      100,      1000,      10000,
                                     100000, 1000000, 10000000, 100000000, 1000000000};
// A split value stays below 10^9 while it has decimals.
constexpr std::int64_t kSplitWhole = 1000000000;
// The CNC's code for a data value it does not take.
constexpr int kCncDataCode = 5;
constexpr int kAreaR = 5;
constexpr int kAreaD = 9;
constexpr int kAreaE = 12;
constexpr std::int32_t kNoResultArea = 99;

// The family sits above the low byte and the call's return code in it, so a return code of -1
// shows as 255. array_error_text takes the two apart again.
int platform_code(int family, int rc) { return family | (rc & 0xFF); }

// Words and longs move as one item; other counts byte by byte.
int data_type_of(int count) {
  // A bit field can need 3 or 5 bytes, which fit neither item size and so go as bytes.
  if (count == 2) return kPmcDataWord;
  if (count == 4) return kPmcDataLong;
  return kPmcDataByte;
}

// ---- PMC transfers ----

int pmc_read(const DataRef& ref, std::int64_t first, int count, std::uint8_t* out) {
  const std::int64_t last = first + count - 1;
  // Checked in 64 bits before the casts below: a long at 65533 would end at 65536, so it is
  // refused whole rather than read in part.
  if (first < 0 || last > kPmcAddressMax) return kArrAddress;
  // The 8 data bytes leave room for the largest count asked for here, the 5 bytes of a bit field.
  struct {
    PmcBlockHeader head;
    std::uint8_t data[8];
  } b{};
  const int rc = call_pmc_rdpmcrng(ref.area, data_type_of(count), static_cast<int>(first),
                                   static_cast<int>(last), kPmcBlockHeaderSize + count, &b);
  if (rc != 0) return platform_code(kArrPmcRead, rc);
  std::memcpy(out, b.data, static_cast<std::size_t>(count));
  return kArrOk;
}

int pmc_write(const DataRef& ref, std::int64_t first, int count, const std::uint8_t* data) {
  const std::int64_t last = first + count - 1;
  if (first < 0 || last > kPmcAddressMax) return kArrAddress;
  struct {
    PmcBlockHeader head;
    std::uint8_t data[8];
  } b{};
  b.head.type = ref.area;
  b.head.data_type = static_cast<std::int16_t>(data_type_of(count));
  b.head.first = static_cast<std::uint16_t>(first);
  b.head.last = static_cast<std::uint16_t>(last);
  std::memcpy(b.data, data, static_cast<std::size_t>(count));
  const int rc = call_pmc_wrpmcrng(kPmcBlockHeaderSize + count, &b);
  if (rc != 0) return platform_code(kArrPmcWrite, rc);
  // The image follows a write only once the PMC has taken it, and only while unit 1 is current.
  // The initial 0 means that a call leaving the unit unset skips the copy.
  std::int32_t unit = 0;
  call_pmc_get_current_pmc_unit(&unit);
  if (unit == 1) {
    std::uint8_t* p = nullptr;
    const std::int32_t left = pmc_image_ptr(ref.area, static_cast<std::uint16_t>(first), &p);
    // The copy stops at the count pmc_image_ptr returned, so a write near the end of the image
    // does not run past it.
    if (left > 0) std::memcpy(p, data, static_cast<std::size_t>(count < left ? count : left));
  }
  return kArrOk;
}

// The reference moves only on success, so successive calls walk through consecutive items, and
// after a failure it still points at the item that failed.
int pmc_read_n(DataRef* ref, int n, std::uint8_t* out) {
  const int rc = pmc_read(*ref, ref->address, n, out);
  if (rc == 0) ref->address += n;
  return rc;
}

int pmc_write_n(DataRef* ref, int n, const std::uint8_t* data) {
  const int rc = pmc_write(*ref, ref->address, n, data);
  if (rc == 0) ref->address += n;
  return rc;
}

// ---- macro kinds ----

int macro_read(const DataRef& ref, MacroValue* out) {
  if (ref.address < 0) return kArrAddress;
  const CncPathScope scope(ref.path);
  if (ref.kind == kRefMacro) {
    // A nonzero code from the scope ends the read before the variable is touched. It is reported
    // in the same family as a failed read, so the two look alike to the caller.
    if (scope.code() != 0) return platform_code(kArrMacroRead, scope.code());
    MacroRecord rec{};
    const int rc = call_cnc_rdmacror2(ref.address, 10, &rec);
    if (rc != 0) return platform_code(kArrMacroRead, rc);
    out->value = rec.value;
    out->decimals = rec.decimals;
    return kArrOk;
  }
  std::int32_t value = 0;
  std::int32_t decimals = 0;
  // The scope's code takes precedence, and pcode_read is called only when that code is 0.
  const int rc = scope.code() != 0 ? scope.code() : pcode_read(ref.address, &value, &decimals);
  if (rc != 0) return platform_code(kArrPcodeRead, rc);
  out->value = value;
  out->decimals = static_cast<std::int16_t>(decimals);
  return kArrOk;
}

int macro_write(const DataRef& ref, MacroValue v) {
  if (ref.address < 0) return kArrAddress;
  const CncPathScope scope(ref.path);
  if (ref.kind == kRefMacro) {
    // As in macro_read, a scope failure prevents the call and is reported under this kind's own
    // write family.
    if (scope.code() != 0) return platform_code(kArrMacroWrite, scope.code());
    const int rc = cnc_write_retry(
        [&] { return call_cnc_wrmacror2(ref.address, 10, v.value, v.decimals); });
    return rc != 0 ? platform_code(kArrMacroWrite, rc) : kArrOk;
  }
  const int rc =
      scope.code() != 0
          ? scope.code()
          : cnc_write_retry([&] { return call_cnc_wrpmacro(ref.address, v.value, v.decimals); });
  return rc != 0 ? platform_code(kArrPcodeWrite, rc) : kArrOk;
}

// value / 10^decimals cut toward zero; vacant reads as 0, decimals above the
// table as 0, a negative decimal count scales the value up (a value of 1e9 or
// more), held to what 64 bits carry.
std::int64_t macro_integer(MacroValue v) {
  if (macro_pair_is_vacant(v.value, v.decimals)) return 0;
  // A 32-bit value divided by 10^10 or more is below 1, so the cut result is 0. This test also
  // keeps the index inside kPow10.
  if (v.decimals > 9) return 0;
  if (v.decimals >= 0) return v.value / kPow10[v.decimals];
  std::int64_t r = v.value;
  // 5 with -3 decimals becomes 5000. Stopping at 0 spares a zero value thousands of useless turns,
  // as a nonzero value soon reaches the limits below.
  for (int i = 0; i < -v.decimals && r != 0; ++i) {
    // Tested before the multiplication, because signed overflow is undefined in C++.
    if (r > INT64_MAX / 10) return INT64_MAX;
    if (r < INT64_MIN / 10) return INT64_MIN;
    r *= 10;
  }
  return r;
}

int macro_read_integer(DataRef* ref, std::int64_t* out) {
  MacroValue v;
  const int rc = macro_read(*ref, &v);
  if (rc != 0) return rc;
  *out = macro_integer(v);
  // A macro variable counts as one address whatever width the caller wants, whereas a PMC
  // reference moves by the bytes read.
  ++ref->address;
  return kArrOk;
}

int macro_write_integer(DataRef* ref, std::int32_t v) {
  const int rc = macro_write(*ref, MacroValue{v, 0});
  if (rc == 0) ++ref->address;
  return rc;
}

int read_word_signed(DataRef* ref, std::int16_t* out) {
  std::uint16_t w = 0;
  const int rc = ref_read_word(ref, &w);
  // Words from 32768 up turn negative here (65535 is -1), so the header's tests for values of 0 or
  // less also catch them.
  if (rc == 0) *out = static_cast<std::int16_t>(w);
  return rc;
}

}  // namespace

// ---- references ----

int dataref_from_code(std::int32_t code, std::int32_t address, DataRef* out) {
  // The code is kind times 100 plus a sub-number: 212 is kind 2, sub-number 12. For the PMC the
  // sub-number is the area, for the macro kinds the path.
  const std::int32_t kind = code / 100;
  const std::int32_t sub = code % 100;
  // A negative code gives a negative sub-number or kind, and the area test below checks only the
  // upper bound.
  if (code < 0) return kArrKind;
  if (kind == kRefPmc) {
    if (sub >= kPmcAreaCount) return kArrKind;
    *out = DataRef{kRefPmc, 0, static_cast<std::int16_t>(sub), address};
    return kArrOk;
  }
  if (kind == kRefMacro || kind == kRefPcode) {
    *out = DataRef{static_cast<std::int16_t>(kind), static_cast<std::int16_t>(sub), 0, address};
    return kArrOk;
  }
  return kArrKind;
}

// n counts bytes in PMC memory and variables in the macro kinds. The sum is made in 64 bits, and a
// refused move leaves the reference as it was.
int dataref_advance(DataRef* ref, std::int64_t n) {
  const std::int64_t a = ref->address + n;
  const std::int64_t max = ref->kind == kRefPmc ? kPmcAddressMax : kMacroNumberMax;
  if (a < 0 || a > max) return kArrAddress;
  ref->address = static_cast<std::int32_t>(a);
  return kArrOk;
}

// The header is read in a fixed order: kind code (word), address (long), record size, number of
// dimensions, then one maximum per dimension. With 2 dimensions that is 14 bytes of PMC memory or
// 6 macro variables. The reference is a copy, so the caller's does not move, and *out is filled
// only when every check has passed.
int array_read_header(DataRef ref, ArrayInfo* out) {
  ArrayInfo info;
  std::int16_t code = 0;
  std::int32_t address = 0;
  int rc = read_word_signed(&ref, &code);
  if (rc == 0) rc = ref_read_long(&ref, &address);
  if (rc != 0) return rc;
  std::int32_t c = code;
  // In this model the header's PMC code and address are converted in place, so this has to come
  // before dataref_from_code splits the code. Codes of the macro kinds skip it.
  if (pmc_model_code == 1 && c / 100 == kRefPmc && kind_code_from_signo(&c, &address) != 0) {
    return kArrKind;
  }
  rc = dataref_from_code(c, address, &info.data);
  if (rc == 0) rc = read_word_signed(&ref, &info.record_size);
  if (rc != 0) return rc;
  if (info.record_size <= 0) return kArrRecordSize;
  rc = read_word_signed(&ref, &info.dims);
  if (rc != 0) return rc;
  // Must precede the loop, which uses dims as its bound for max_index.
  if (info.dims < 1 || info.dims > 3) return kArrDimensions;
  for (int d = 0; d < info.dims; ++d) {
    rc = read_word_signed(&ref, &info.max_index[d]);
    if (rc != 0) return rc;
    // The carry in array_read_index subtracts this maximum repeatedly, and with 0 it would make no
    // progress.
    if (info.max_index[d] <= 0) return kArrMaxIndex;
  }
  *out = info;
  return kArrOk;
}

int array_read_index(DataRef ref, const ArrayInfo& info, SelIndex* out, bool with_move_words) {
  SelIndex sel;
  int rc = 0;
  // The two move words stand before the indexes. The flag must match the block's layout, or they
  // would be taken for the first two indexes.
  if (with_move_words) {
    rc = read_word_signed(&ref, &sel.data_offset);
    if (rc == 0) rc = read_word_signed(&ref, &sel.data_length);
    if (rc != 0) return rc;
  }
  if (info.dims < 1 || info.dims > 3) return kArrDimensions;
  for (int d = 0; d < info.dims; ++d) {
    rc = read_word_signed(&ref, &sel.index[d]);
    if (rc != 0) return rc;
  }
  *out = sel;
  for (int d = 0; d < info.dims; ++d) {
    // Indexes count from 1. *out already holds them as read, so a caller given kArrSelIndex can
    // still see the values that were refused.
    if (sel.index[d] < 1 || sel.index[d] > info.max_index[d]) return kArrSelIndex;
  }
  if (info.offset != 0) {
    // Held in 32 bits because an index plus the offset can exceed a 16-bit number.
    std::int32_t idx[3] = {sel.index[0], sel.index[1], sel.index[2]};
    idx[0] += info.offset;
    for (int d = 0; d < info.dims; ++d) {
      // What exceeds one dimension carries into the next. With maxima 10 and 4, index (9, 2) and
      // offset 3 give 12, which becomes (2, 3).
      while (idx[d] > info.max_index[d]) {
        // The last dimension has nowhere to carry to. *out then keeps the indexes from before the
        // offset.
        if (d + 1 >= info.dims) return kArrSelIndex;
        idx[d] -= info.max_index[d];
        ++idx[d + 1];
      }
    }
    for (int d = 0; d < info.dims; ++d) sel.index[d] = static_cast<std::int16_t>(idx[d]);
  }
  *out = sel;
  return kArrOk;
}

int array_record_ref(const ArrayInfo& info, const SelIndex& sel, DataRef* out) {
  if (info.dims < 1 || info.dims > 3) return kArrDimensions;
  const std::int64_t i = sel.index[0] - 1;
  const std::int64_t j = info.dims >= 2 ? sel.index[1] - 1 : 0;
  const std::int64_t k = info.dims >= 3 ? sel.index[2] - 1 : 0;
  // The first index runs fastest. With maxima 10 and 4, index (3, 2) is record 2 + 10 * 1 = 12,
  // and a record size of 8 puts it 96 addresses after the data's start. Maxima and record size are
  // 16-bit values, so for checked indexes the product fits in 64 bits.
  const std::int64_t n = i + info.max_index[0] * (j + info.max_index[1] * k);
  DataRef r = info.data;
  const int rc = dataref_advance(&r, n * info.record_size);
  if (rc != 0) return rc;
  *out = r;
  return kArrOk;
}

// Each step runs only if the one before returned 0, and the first failing code is returned. The
// header must come first, since its dimensions and maxima decide how the index block is read.
// After a failure, info and sel may already be filled while record is untouched.
int array_resolve(std::int32_t header_code, std::int32_t header_address,
                  std::int32_t index_code, std::int32_t index_address, ArrayInfo* info,
                  SelIndex* sel, DataRef* record, bool with_move_words) {
  DataRef h;
  DataRef x;
  int rc = dataref_from_code(header_code, header_address, &h);
  // Replaces *info as a whole, so an offset the caller put there beforehand is lost.
  if (rc == 0) rc = array_read_header(h, info);
  if (rc == 0) rc = dataref_from_code(index_code, index_address, &x);
  if (rc == 0) rc = array_read_index(x, *info, sel, with_move_words);
  if (rc == 0) rc = array_record_ref(*info, *sel, record);
  return rc;
}

// ---- typed access ----

double macro_value_number(MacroValue v) {
  if (macro_pair_is_vacant(v.value, v.decimals)) return 0.0;
  // The fraction is kept, unlike in macro_integer. A negative count scales up: 5 with -3 decimals
  // is 5 / 0.001, or 5000.
  return static_cast<double>(v.value) / std::pow(10.0, v.decimals);
}

int ref_read_byte(DataRef* ref, std::uint8_t* out) {
  if (ref->kind == kRefPmc) return pmc_read_n(ref, 1, out);
  std::int64_t v = 0;
  const int rc = macro_read_integer(ref, &v);
  // A macro value keeps its low 8 bits: 300 is read as 44.
  if (rc == 0) *out = static_cast<std::uint8_t>(v);
  return rc;
}

// A word or long of PMC memory (little-endian), or a macro variable cut to
// an integer of that width.
template <typename T>
int ref_read_int(DataRef* ref, T* out) {
  if (ref->kind == kRefPmc) {
    std::uint8_t b[sizeof(T)];
    const int rc = pmc_read_n(ref, static_cast<int>(sizeof(T)), b);
    if (rc == 0) *out = static_cast<T>(le_bytes(b, static_cast<int>(sizeof(T))));
    return rc;
  }
  std::int64_t v = 0;
  const int rc = macro_read_integer(ref, &v);
  if (rc != 0) return rc;
  // With 300000000 and -1 decimals the variable holds 3000000000, which a long returns as
  // 2147483647. A word turns 65537 into 1 and -1 into 65535, and read_word_signed makes the latter
  // -1 again.
  if constexpr (std::is_signed_v<T> && sizeof(T) == 4) {
    // A value beyond the long is held to its range, never wrapped.
    *out = static_cast<T>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
  } else {
    *out = static_cast<T>(v);  // the word keeps its low 16 bits
  }
  return rc;
}

int ref_read_word(DataRef* ref, std::uint16_t* out) { return ref_read_int(ref, out); }
int ref_read_long(DataRef* ref, std::int32_t* out) { return ref_read_int(ref, out); }

int ref_read_macro(DataRef* ref, MacroValue* out) {
  // PMC memory has no decimal count to fill the pair with.
  if (ref->kind == kRefPmc) return kArrKind;
  const int rc = macro_read(*ref, out);
  if (rc == 0) ++ref->address;
  return rc;
}

int ref_write_byte(DataRef* ref, std::uint8_t v) {
  if (ref->kind == kRefPmc) return pmc_write_n(ref, 1, &v);
  return macro_write_integer(ref, v);
}

int ref_write_word(DataRef* ref, std::uint16_t v) {
  if (ref->kind == kRefPmc) {
    std::uint8_t b[2];
    le_put_u16(b, v);
    return pmc_write_n(ref, 2, b);
  }
  // The word is unsigned here, so 0xFFFF goes into a macro variable as 65535, not -1.
  return macro_write_integer(ref, v);
}

int ref_write_long(DataRef* ref, std::int32_t v) {
  if (ref->kind == kRefPmc) {
    std::uint8_t b[4];
    le_put_u32(b, static_cast<std::uint32_t>(v));
    return pmc_write_n(ref, 4, b);
  }
  return macro_write_integer(ref, v);
}

int ref_write_macro(DataRef* ref, MacroValue v) {
  if (ref->kind == kRefPmc) return kArrKind;
  const int rc = macro_write(*ref, v);
  if (rc == 0) ++ref->address;
  return rc;
}

// ---- bits ----

namespace {

// Finds the bytes that hold the bits. Offset 13 with count 6 starts one byte on at bit 5 and ends
// at bit 10, so it needs 2 bytes. A count of 0 still yields a byte count of 1, so callers must
// handle it before any transfer.
int bit_range(const DataRef& ref, std::int32_t offset, std::int32_t count, std::int64_t* first,
              int* bytes) {
  if (ref.kind != kRefPmc) return kArrKind;
  if (offset < 0 || count < 0 || count > kMaxBits) return kArrBitType;
  *first = static_cast<std::int64_t>(ref.address) + offset / 8;
  *bytes = static_cast<int>((offset % 8 + count - 1) / 8 + 1);
  return kArrOk;
}

std::uint32_t mask_of(std::int32_t count) {
  // Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
  return count >= kMaxBits ? 0xFFFFFFFFu : ((1u << count) - 1u);
}

}  // namespace

// The reference is not moved, so several fields can be read from one base with different offsets.
int ref_read_bits(const DataRef& ref, std::int32_t offset, std::int32_t count,
                  std::uint32_t* out) {
  std::int64_t first = 0;
  int bytes = 0;
  int rc = bit_range(ref, offset, count, &first, &bytes);
  if (rc != 0) return rc;
  if (count == 0) {
    *out = 0;
    return kArrOk;
  }
  std::uint8_t b[kMaxBitBytes] = {};
  rc = pmc_read(ref, first, bytes, b);
  if (rc != 0) return rc;
  // 64 bits are needed because a field can be spread over 5 bytes.
  std::uint64_t v = le_bytes(b, bytes);
  *out = static_cast<std::uint32_t>(v >> (offset % 8)) & mask_of(count);
  return kArrOk;
}

int ref_write_bits(const DataRef& ref, std::int32_t offset, std::int32_t count,
                   std::uint32_t value) {
  std::int64_t first = 0;
  int bytes = 0;
  int rc = bit_range(ref, offset, count, &first, &bytes);
  if (rc != 0 || count == 0) return rc;
  const std::uint64_t mask = static_cast<std::uint64_t>(mask_of(count)) << (offset % 8);
  std::uint8_t b[kMaxBitBytes] = {};
  // Unless the field starts and ends on byte edges, the bits around it must be read first so that
  // they are written back unchanged. A field of whole bytes replaces everything, and the zeros in
  // b serve.
  if (offset % 8 != 0 || count % 8 != 0) {
    rc = pmc_read(ref, first, bytes, b);
    if (rc != 0) return rc;
  }
  std::uint64_t v = le_bytes(b, bytes);
  // Bits of value above count are dropped, so they cannot spill into the neighbouring bits.
  v = (v & ~mask) | ((static_cast<std::uint64_t>(value & mask_of(count)) << (offset % 8)) & mask);
  le_put_bytes(b, v, bytes);
  return pmc_write(ref, first, bytes, b);
}

// ---- write with operation ----

namespace {

// The pair a macro variable is written with: the fewest decimals that hold
// the value, cut toward zero to as many as keep it below 10^9 (12.5 is 125
// with 1 decimal place, 1000.123456789 is 100012345 with 5); a whole value
// of 10^9 or more as a long, or with decimals below 0 when its last digits
// are zeros. False when no pair holds its whole part.
bool split_form(Decimal v, MacroValue* out) {
  // Removing trailing zeros changes no value: 1250 with 2 decimals becomes 125 with 1.
  while (v.decimals > 0 && v.units % 10 == 0) {
    v.units /= 10;
    --v.decimals;
  }
  while (v.decimals > 0 && (v.units >= kSplitWhole || v.units <= -kSplitWhole)) {
    v.units /= 10;
    --v.decimals;
  }
  constexpr std::int64_t kLong = 2147483647;
  // Only whole values get here, as any with decimals left are below 10^9. 3000000000 becomes
  // 300000000 with -1 decimals, while 2147483648 ends in 8 and is refused.
  while (v.units > kLong || v.units < -kLong) {
    if (v.units % 10 != 0) return false;
    v.units /= 10;
    --v.decimals;
  }
  out->value = static_cast<std::int32_t>(v.units);
  out->decimals = static_cast<std::int16_t>(v.decimals);
  return true;
}

// A sum the variable cannot hold is refused as the CNC refuses such a value.
int refused_value(const DataRef& ref) {
  // Built like a platform_code result, so it reads as a failed write with code 5 although no write
  // was made.
  return (ref.kind == kRefPcode ? kArrPcodeWrite : kArrMacroWrite) | kCncDataCode;
}

}  // namespace


// On the PMC, an op of 0 or more is a bit number and the operand says what to do with that bit.
// Otherwise the op's size is read in digits: the last gives the data type, and a tens digit of 2
// adds to the present value instead of replacing it. So -2 stores a word and -22 adds to one.
// Macro kinds ignore the sign: 7 stores, 27 adds.
int ref_write_op(DataRef ref, std::int32_t op, std::int32_t operand) {
  // Only the low 16 bits count, as a signed word: 65514 is -22.
  const auto c = static_cast<std::int16_t>(op);
  if (ref.kind == kRefPmc && c >= 0) {
    DataRef at = ref;
    // Bit 13 is bit 5 of the next byte.
    int rc = dataref_advance(&at, c / 8);
    std::uint8_t byte = 0;
    if (rc == 0) rc = pmc_read(at, at.address, 1, &byte);
    if (rc != 0) return rc;
    const auto bit = static_cast<std::uint8_t>(1u << (c % 8));
    switch (operand) {
      case 0: byte = static_cast<std::uint8_t>(byte & ~bit); break;
      case 1: byte = static_cast<std::uint8_t>(byte | bit); break;
      case 2: byte = static_cast<std::uint8_t>(byte ^ bit); break;
      // Returned before the write, so an unknown operand leaves the byte unchanged.
      default: return kArrBitType;
    }
    return pmc_write(at, at.address, 1, &byte);
  }
  const int n = c < 0 ? -c : c;
  const int type = n % 10;
  const bool add = n / 10 == 2;
  if (ref.kind == kRefPmc) {
    int width = 0;
    // Both types of a pair share one width. Signedness does not matter, because storing and adding
    // give the same low bytes either way.
    if (type == 0 || type == 1) width = 1;
    if (type == 2 || type == 3) width = 2;
    if (type == 4 || type == 5) width = 4;
    if (width == 0) return kArrDataType;
    std::uint32_t v = static_cast<std::uint32_t>(operand);
    std::uint8_t b[4] = {};
    if (add) {
      const int rc = pmc_read(ref, ref.address, width, b);
      if (rc != 0) return rc;
      // The sum wraps at the item's width: 250 plus 10 in a byte leaves 4.
      v += static_cast<std::uint32_t>(le_bytes(b, width));
    }
    le_put_bytes(b, v, width);
    return pmc_write(ref, ref.address, width, b);
  }
  if (type != 7) return kArrDataType;
  // The operand and the present value added as decimals, exactly: 0.56 and
  // -8 give -7.44, never -7.43999999 from binary reals.
  Decimal v{operand, 0};
  if (add) {
    MacroValue cur;
    const int rc = macro_read(ref, &cur);
    if (rc != 0) return rc;
    Decimal present;
    // A vacant variable counts as 0, so the result is the operand alone.
    if (!macro_pair_is_vacant(cur.value, cur.decimals) &&
        (!decimal_from_pair(cur.value, cur.decimals, &present) || !decimal_add(v, present, &v))) {
      return refused_value(ref);
    }
  }
  MacroValue out;
  // 2147483647 plus 1 has no pair that holds it, so it is refused and the variable keeps its
  // value.
  if (!split_form(v, &out)) return refused_value(ref);
  return macro_write(ref, out);
}

void value_split(double v, std::int32_t* value, std::int16_t* decimals) {
  *value = 0;
  *decimals = 0;
  // Every early return leaves 0 with 0 decimals. A larger number loses its digits from 10^9 up:
  // 1234567890.5 becomes 234567890.5, then 234567890 with 0 decimals.
  if (!std::isfinite(v)) return;
  // The magnitude below 10^9 (the floating remainder is exact), then its
  // decimal digits: 1.005 is 1005 with 3 decimals.
  const double m = std::fabs(v) < static_cast<double>(kSplitWhole)
                       ? v
                       : std::fmod(v, static_cast<double>(kSplitWhole));
  Decimal d;
  if (!decimal_from_double(m, &d)) return;
  MacroValue out;
  if (!split_form(d, &out)) return;
  *value = out.value;
  *decimals = out.decimals;
}

// ---- result and error texts ----

int array_result_to_pmc(std::int32_t area, std::int32_t address, std::int32_t code) {
  // 1 means that nothing was written, here as in the refusals below; 0 means that the word was
  // written.
  if (area == kNoResultArea) return 1;
  if (area != kAreaR && area != kAreaD && area != kAreaE) return 1;
  // The word's address is a signed 16-bit number: one beyond is not
  // written (never wrapped onto another word).
  std::int16_t at = 0;
  if (!checked_narrow(address, &at)) return 1;
  DataRef r{kRefPmc, 0, static_cast<std::int16_t>(area), at};
  // Only the low byte is reported, so a platform code loses its family. A negative address passes
  // the narrowing, but pmc_write refuses it and the result is 1.
  return ref_write_word(&r, static_cast<std::uint16_t>(code & 0xFF)) == 0 ? 0 : 1;
}

void array_error_text(int code, char* out, int size) {
  // Indexed by the distance from kArrKind, so the order must follow the codes, and a new text also
  // needs the upper bound below raised.
  static const char* const kTexts[] = {
      "Data Kind Error",      "Data Address Error",   "Record Length Error",
      "Dimension Number Error", "Max Index Number Error", "Sel Index Number Error",
      "Data Type Error",      "Bit Type Error",       "Copy Mode Error",
      "Copy Rejected",        "Index Write Mode Error", "Sel PMC Data Error"};
  // Indexed by the code's high byte less 1: family 2 with return code 5 gives "PMC_WRPMCRNG
  // Error(5)".
  static const char* const kPlatform[] = {
      "PMC_RDPMCRNG Error(%d)", "PMC_WRPMCRNG Error(%d)",  "CNC_RDMACRO Error(%d)",
      "CNC_WRMACRO Error(%d)",  "CNC_RDPMACROR Error(%d)", "CNC_WRPMACRO Error(%d)"};
  const auto n = static_cast<std::size_t>(size);
  if (code == 0) {
    std::snprintf(out, n, "No Error");
  } else if (code >= kArrKind && code <= kArrKind + 11) {
    std::snprintf(out, n, "%s", kTexts[code - kArrKind]);
  } else if (code >= kArrPmcRead && code < kArrPcodeWrite + 0x100) {
    std::snprintf(out, n, kPlatform[(code >> 8) - 1], code & 0xFF);
  } else {
    std::snprintf(out, n, "Unknown Error(%d)", code);
  }
}

namespace {

// The three lines of an array error box; line3 as given.
void array_box(const char* name, int code, const char* line3) {
  char l1[64];
  char l2[64];
  std::snprintf(l1, sizeof l1, "%s[]", name);
  // Shows the low byte alone; for a platform failure that is the call's own return code.
  std::snprintf(l2, sizeof l2, "  Return Value = %d", code & 0xFF);
  show_error_lines(l1, l2, line3);
}

}  // namespace

void array_error_box(const char* name, int code) {
  if (code == 0) return;
  char text[48];
  array_error_text(code, text, sizeof text);
  array_error_box_text(name, code, text);
}

// Given no text, a platform code gets its standard text, while the array checks' own codes leave
// the third line empty. Code 0 shows no box.
void array_error_box_text(const char* name, int code, const char* text) {
  if (code == 0) return;
  char own[48] = "";
  if (text == nullptr && code >= kArrPmcRead) array_error_text(code, own, sizeof own);
  if (text != nullptr) std::snprintf(own, sizeof own, "%s", text);
  char l3[64] = "";
  if (own[0] != '\0') std::snprintf(l3, sizeof l3, "  %s", own);
  array_box(name, code, l3);
}

// Returns 0 with the whole part of the number and 0 decimals, or 1 with the outputs untouched.
// "-12.75" gives -12. Empty text, "-" and ".5" are accepted as 0.
int keyin_number_parse(const char* text, std::int32_t* value, std::int16_t* decimals, int type) {
  constexpr std::size_t kParseMax = 135;
  constexpr double kLongMax = 2147483647.0;
  if (text == nullptr || type != 4) return 1;
  const std::size_t n = std::strlen(text);
  if (n > kParseMax) return 1;  // longer than the parse copy: refused, never cut
  char copy[kParseMax + 1];
  std::memcpy(copy, text, n + 1);
  std::size_t i = copy[0] == '-' ? 1 : 0;
  while (copy[i] >= '0' && copy[i] <= '9') ++i;
  // Only a leading minus is skipped, so "+5", " 5" and "12a" stop here.
  if (copy[i] != '\0' && copy[i] != '.') return 1;
  // Cutting at the point leaves strtod only a sign and digits, so the locale's decimal separator
  // has no effect.
  copy[i] = '\0';
  // strtod does not clear errno on success, so an older ERANGE would otherwise be taken for its
  // own.
  errno = 0;
  const double v = std::strtod(copy, nullptr);
  if (errno == ERANGE && (v == 0.0 || v == HUGE_VAL || v == -HUGE_VAL)) return 1;
  // Keeps the cast below within the long. The range is symmetric, so -2147483648 is refused too.
  if (!(v >= -kLongMax && v <= kLongMax)) return 1;
  *value = static_cast<std::int32_t>(v);
  *decimals = 0;
  return 0;
}
