// array_qvfunc.cpp - the array rows: read and write fields of the selected
// record of a table described in controller memory, move the selection, copy
// records under a condition and apply bit-field operations; and the rows that
// report or request the cursor focus, request screen switches and store a
// keyed-in number.
//
// Every row hands its code to the result PMC word; the writing rows show the
// array error box when the code could not be handed over and is not 0.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <span>

#include "base/call_layer.h"
#include "base/decimal.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/focus_records.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/numbers.h"
#include "base/screen_change_signals.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "datafunc/array_data.h"
#include "datafunc/pmc_signo.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"

namespace {

constexpr int kSeqWordArea = 9;
constexpr int kBitRangePosition = 130;
constexpr int kBitRangeCount = 131;
constexpr int kBitRangeOperation = 132;
constexpr int kBitRangeOperand = 133;
constexpr int kBitRangeRead = 134;
constexpr int kBitRangeSource = 135;
constexpr int kMaxBits = 32;
constexpr int kMaxShift = 31;
// Data type of a PMC text element, and the longest text it reads.
constexpr std::int32_t kArrTypeText = 6;
constexpr int kArrayTextMax = 255;

const QvFuncArgs& args_of(void* args) { return *qvfunc_args_or_zero(args); }

QvResult value_result(std::int64_t v) {
  QvResult r;
  r.value = v;
  return r;
}

// The arguments each row takes as signed 16-bit values (reference codes,
// offsets, types, modes, bit numbers and counts; addresses, values and
// operands are 32-bit). A row whose 16-bit argument does not fit is refused
// with kArrKind before anything is read or written, so that no number is
// cut onto another area, field or mode; the bodies then read those slots as
// the 32-bit words they are, with nothing left to cut.
constexpr int kFieldReadSlots[] = {0, 2, 4, 5, 7};
constexpr int kFieldTextSlots[] = {0, 2, 4, 5, 6, 7};
constexpr int kBitReadSlots[] = {0, 2, 4, 5, 6};
constexpr int kWriteSlots[] = {0, 2, 4, 5, 7, 9, 12, 13};
constexpr int kBitWriteSlots[] = {0, 2, 4, 5, 6, 8, 10, 11};
constexpr int kMoveSlots[] = {0, 2, 4, 6, 8, 10};
constexpr int kIndexWriteSlots[] = {0, 2, 4, 5, 6, 7, 8};
constexpr int kBitRangeSlots[] = {0, 2, 4, 5, 6, 7, 9, 10, 11, 12};
constexpr int kReadCursorSlots[] = {0, 2, 4, 6};
constexpr int kWriteCursorSlots[] = {0, 2, 4, 6, 8};
constexpr int kSwscreenSlots[] = {0, 1, 4};
constexpr int kKeyInSlots[] = {0, 2, 4, 5};

int slots_fit(const QvFuncArgs& a, std::span<const int> slots) {
  for (const int s : slots) {
    if (!fits<std::int16_t>(a.arg[s])) return kArrKind;
  }
  return kArrOk;
}

// The body's code, or kArrKind without calling it when a slot does not fit.
int checked_row(const QvFuncArgs& a, std::span<const int> slots, int (*body)(const QvFuncArgs&)) {
  const int rc = slots_fit(a, slots);
  return rc != 0 ? rc : body(a);
}

// Hands code to the result word; the box when it did not get there.
int finish(const char* name, int code, std::int32_t area, std::int32_t address, bool box) {
  const int kept = array_result_to_pmc(area, address, code & 0xFF);
  if (box && kept != 0 && code != 0) array_error_box(name, code);
  return code;
}

// PMC data that sequential numbering counts in words is refused by the bit rows.
int bit_data_check(const DataRef& r) {
  if (r.kind != kRefPmc) return kArrKind;
  if (pmc_model_code == 1 && signo_area_of(r.area, r.address) == kSeqWordArea) return kArrKind;
  return kArrOk;
}

// The field of the selected record: header (a[0], a[1]), index (a[2], a[3]),
// data offset a[4].
int resolve_field(const QvFuncArgs& a, DataRef* field, DataRef* record = nullptr) {
  ArrayInfo info;
  SelIndex sel;
  DataRef rec;
  int rc = array_resolve(a.arg[0], a.arg[1], a.arg[2], a.arg[3], &info, &sel, &rec);
  if (rc != 0) return rc;
  if (record != nullptr) *record = rec;
  *field = rec;
  return dataref_advance(field, a.arg[4]);
}

// The reference of the follow-up write: its own when code is not 0, else
// an offset in the record.
int follow_up(const QvFuncArgs& a, std::int32_t code, std::int32_t address, std::int32_t op,
              std::int32_t operand) {
  DataRef r;
  int rc = 0;
  if (code != 0) {
    rc = dataref_from_code(code, address, &r);
  } else {
    DataRef field;
    rc = resolve_field(a, &field, &r);
    if (rc == 0) rc = dataref_advance(&r, address);
  }
  return rc != 0 ? rc : ref_write_op(r, op, operand);
}

// ---- reads ----

int read_field(const QvFuncArgs& a, std::int32_t type, std::int32_t* value,
               std::int16_t* decimals) {
  DataRef f;
  int rc = resolve_field(a, &f);
  if (rc != 0) return rc;
  if (f.kind != kRefPmc) {
    if (type != 7) return kArrDataType;
    MacroValue v;
    rc = ref_read_macro(&f, &v);
    if (rc == 0) {
      *value = v.value;
      *decimals = v.decimals;
    }
    return rc;
  }
  std::uint8_t b = 0;
  std::uint16_t w = 0;
  switch (type) {
    case 0:
    case 1:
      rc = ref_read_byte(&f, &b);
      *value = type == 0 ? static_cast<std::int8_t>(b) : b;
      return rc;
    case 2:
    case 3:
      rc = ref_read_word(&f, &w);
      *value = type == 2 ? static_cast<std::int16_t>(w) : w;
      return rc;
    case 4:
    case 5:
      return ref_read_long(&f, value);
    default:
      return kArrDataType;
  }
}

// ---- bit ranges ----

std::uint32_t mask_of(std::int32_t count) {
  return count >= kMaxBits ? 0xFFFFFFFFu : ((1u << count) - 1u);
}

int bits_for(std::int32_t n) {
  int b = 0;
  while (n > 0) {
    ++b;
    n >>= 1;
  }
  return b;
}

// count is 1 to 32: the body returns before any operation on 0 bits.
std::uint32_t rotate(std::uint32_t t, std::uint32_t o, std::int32_t count, bool left) {
  const std::uint32_t m = mask_of(count);
  const auto bits = static_cast<std::uint32_t>(count);
  const std::uint32_t s = o % bits;
  t &= m;
  if (s == 0) return t;
  const std::uint32_t r = left ? (t << s) | (t >> (bits - s)) : (t >> s) | (t << (bits - s));
  return r & m;
}

// One operation on t with operand o; false when the call ends with 0 and
// nothing written (division by 0).
bool bit_operation(int op, std::uint32_t* t, std::uint32_t o, std::int32_t count, bool write) {
  switch (op) {
    case 0: if (write) *t = o; break;
    case 1: *t += o; break;
    case 2: *t -= o; break;
    case 3: *t *= o; break;
    case 4:
    case 5:
      if (o == 0) return false;
      *t = op == 4 ? *t / o : *t % o;
      break;
    case 6: *t &= o; break;
    case 7: *t |= o; break;
    case 8: *t ^= o; break;
    case 9: *t = ~o; break;
    case 10: *t = ~*t; break;
    case 11: *t = rotate(*t, o, count, true); break;
    case 12: *t = rotate(*t, o, count, false); break;
    case 13: *t <<= o; break;
    case 14: *t >>= o; break;
    case 15: *t = *t == o; break;
    case 16: *t = *t != o; break;
    case 17: *t = *t < o; break;
    case 18: *t = *t >= o; break;
    case 19: *t = *t > o; break;
    default: *t = *t <= o; break;
  }
  return true;
}

constexpr int kFirstCompare = 15;
constexpr int kLastOperation = 20;

// The body of idxrdvalbr2 / idxwrvalbr2: the code, the result in *out.
int bit_range_body(const QvFuncArgs& a, bool write, std::uint32_t* out) {
  const std::int32_t array_offset = a.arg[4];
  const std::int32_t data_offset = a.arg[5];
  const std::int32_t position = a.arg[6];
  const std::int32_t count = a.arg[7];
  const std::int32_t direct = a.arg[8];
  const std::int32_t code = a.arg[9];
  const std::int32_t source_offset = a.arg[10];
  const std::int32_t source_position = a.arg[11];
  *out = 0;
  if (position < 0) return kBitRangePosition;
  if (count < 0 || count > kMaxBits) return kBitRangeCount;
  DataRef h;
  DataRef x;
  ArrayInfo info;
  SelIndex sel;
  DataRef rec;
  int rc = dataref_from_code(a.arg[0], a.arg[1], &h);
  if (rc == 0) rc = array_read_header(h, &info);
  if (rc != 0) return rc;
  if (array_offset > 0) info.offset = static_cast<std::int16_t>(array_offset - 1);
  rc = dataref_from_code(a.arg[2], a.arg[3], &x);
  if (rc == 0) rc = array_read_index(x, info, &sel, false);
  if (rc == 0) rc = array_record_ref(info, sel, &rec);
  if (rc != 0) return rc;
  DataRef dest = rec;
  DataRef src = rec;
  rc = dataref_advance(&dest, data_offset);
  if (rc == 0) rc = dataref_advance(&src, source_offset);
  if (rc != 0) return rc;
  const int source_kind = code / 100;
  const int op = code % 100;
  if ((source_kind != 0 && source_kind != 1) || op < 0 || op > kLastOperation) {
    return kBitRangeOperation;
  }
  const bool shift = op >= 11 && op <= 14;
  std::uint32_t operand = 0;
  if (source_kind == 0) {
    operand = static_cast<std::uint32_t>(direct) & mask_of(count);
  } else if (op != 10) {
    if (src.kind == kRefPmc) {
      const std::int32_t n = shift ? bits_for(count - 1) : count;
      if (n > 0 && ref_read_bits(src, source_position, n, &operand) != 0) return kBitRangeSource;
    } else {
      std::int32_t v = 0;
      rc = ref_read_long(&src, &v);
      if (rc != 0) return rc;
      operand = static_cast<std::uint32_t>(v);
    }
  }
  if (shift) {
    if (operand == 0) return kArrOk;
    if (static_cast<std::int32_t>(operand) < 0 || operand > kMaxShift) return kBitRangeOperand;
  }
  if (dest.kind != kRefPmc || bit_data_check(dest) != 0) return kArrKind;
  if (count == 0) return kArrOk;
  std::uint32_t t = 0;
  if (!(write && op == 0) && ref_read_bits(dest, position, count, &t) != 0) return kBitRangeRead;
  if (!bit_operation(op, &t, operand, count, write)) return kArrOk;
  if (!write || op >= kFirstCompare) {
    *out = t;
    return kArrOk;
  }
  return ref_write_bits(dest, position, count, t);
}

QvResult bit_range_row(void* args, bool write) {
  const QvFuncArgs& a = args_of(args);
  std::uint32_t value = 0;
  int code = slots_fit(a, kBitRangeSlots);
  if (code == 0) code = bit_range_body(a, write, &value);
  const char* name = write ? "idxwrvalbr2" : "idxrdvalbr2";
  finish(name, code, a.arg[12], a.arg[13], true);
  if (code != 0) return value_result(write ? 0 : 1);
  return value_result(static_cast<std::int32_t>(value));
}

// ---- idxmvval ----

// A location of the condition record: w0 0 the destination record + l0, 1
// the source record + l0, else the reference (w0, l0).
int condition_location(DataRef* cond, const DataRef& dst, const DataRef& src, DataRef* out) {
  std::uint16_t w0 = 0;
  std::int32_t l0 = 0;
  int rc = ref_read_word(cond, &w0);
  if (rc == 0) rc = ref_read_long(cond, &l0);
  if (rc != 0) return rc;
  const auto w = static_cast<std::int16_t>(w0);
  if (w == 0 || w == 1) {
    *out = w == 0 ? dst : src;
    return dataref_advance(out, l0);
  }
  return dataref_from_code(w, l0, out);
}

// Reads the value of type at r into *v (macro values as doubles x 1): 0 or
// the code.
int typed_value(DataRef* r, int type, double* v) {
  std::uint8_t b = 0;
  std::uint16_t w = 0;
  std::int32_t l = 0;
  int rc = 0;
  switch (type) {
    case 0:
    case 1:
      rc = ref_read_byte(r, &b);
      *v = type == 0 ? static_cast<std::int8_t>(b) : b;
      return rc;
    case 2:
    case 3:
      rc = ref_read_word(r, &w);
      *v = type == 2 ? static_cast<std::int16_t>(w) : w;
      return rc;
    case 4:
    case 5:
      rc = ref_read_long(r, &l);
      // Each arm is widened on its own: a common type of the two would be
      // unsigned and turn a negative long into a large value.
      *v = type == 4 ? static_cast<double>(l) : static_cast<double>(static_cast<std::uint32_t>(l));
      return rc;
    default: {
      MacroValue m;
      rc = ref_read_macro(r, &m);
      *v = macro_value_number(m);
      return rc;
    }
  }
}

// Compares the strings: the operand's first byte is the length.
int compare_strings(DataRef loc, DataRef operand, int* cmp) {
  std::uint8_t n = 0;
  int rc = ref_read_byte(&operand, &n);
  *cmp = 0;
  for (int i = 0; rc == 0 && i < n && *cmp == 0; ++i) {
    std::uint8_t x = 0;
    std::uint8_t y = 0;
    rc = ref_read_byte(&loc, &x);
    if (rc == 0) rc = ref_read_byte(&operand, &y);
    *cmp = (x > y) - (x < y);
  }
  return rc;
}

bool compare_passes(int mode, int cmp) {
  switch (mode) {
    case -3: return cmp == 0;
    case -4: return cmp != 0;
    case -5: return cmp > 0;
    case -6: return cmp < 0;
    case -7: return cmp >= 0;
    default: return cmp <= 0;
  }
}

// Compares two macro values with decimals as decimals (vacant is 0), exactly
// at any decimals; a pair no decimal holds compares as its real.
int compare_macro_values(DataRef loc, DataRef operand, int* cmp) {
  MacroValue a;
  MacroValue b;
  int rc = ref_read_macro(&loc, &a);
  if (rc == 0) rc = ref_read_macro(&operand, &b);
  if (rc != 0) return rc;
  const auto exact = [](MacroValue m, Decimal* out) {
    if (macro_pair_is_vacant(m.value, m.decimals)) {
      *out = Decimal{};
      return true;
    }
    return decimal_from_pair(m.value, m.decimals, out);
  };
  Decimal x;
  Decimal y;
  if (exact(a, &x) && exact(b, &y)) {
    *cmp = decimal_compare(x, y);
  } else {
    const double p = macro_value_number(a);
    const double q = macro_value_number(b);
    *cmp = (p > q) - (p < q);
  }
  return kArrOk;
}

// The copy condition: 0 to copy, 109 not, or another code.
int copy_condition(const QvFuncArgs& a, const DataRef& dst, const DataRef& src) {
  DataRef cond;
  int rc = dataref_from_code(a.arg[0], a.arg[1], &cond);
  // Where the record itself lies, before reading it advances cond.
  const DataRef record = cond;
  DataRef loc;
  if (rc == 0) rc = condition_location(&cond, dst, src, &loc);
  std::uint16_t w1u = 0;
  if (rc == 0) rc = ref_read_word(&cond, &w1u);
  if (rc != 0) return rc;
  const auto w1 = static_cast<std::int16_t>(w1u);
  const int mode = w1 / 100;
  const int low = (w1 < 0 ? -w1 : w1) % 100;
  const int type = low % 10;
  const bool indirect = low / 10 == 1;
  if (mode == -1) return kArrOk;
  if (mode == -2) return kArrCopyRejected;
  if (mode == 0) {
    std::uint8_t b = 0;
    rc = ref_read_byte(&cond, &b);
    if (rc != 0) return rc;
    if (record.kind == kRefPmc && pmc_model_code == 1 &&
        signo_area_of(record.area, record.address) == kSeqWordArea) {
      return kArrCopyRejected;
    }
    if (type != 0 && type != 1) return kArrBitType;
    DataRef at = loc;
    rc = dataref_advance(&at, b / 8);
    std::uint8_t byte = 0;
    if (rc == 0) rc = ref_read_byte(&at, &byte);
    if (rc != 0) return rc;
    const int bit = (byte >> (b % 8)) & 1;
    return bit == type ? kArrOk : kArrCopyRejected;
  }
  if (mode > -3 || mode < -8) return kArrCopyMode;
  if (type > 7) return kArrDataType;
  DataRef operand = cond;
  if (indirect) {
    rc = condition_location(&cond, dst, src, &operand);
    if (rc != 0) return rc;
  }
  int cmp = 0;
  if (type == 6) {
    rc = compare_strings(loc, operand, &cmp);
  } else if (type == 7) {
    rc = compare_macro_values(loc, operand, &cmp);
  } else {
    double x = 0;
    double y = 0;
    rc = typed_value(&loc, type, &x);
    if (rc == 0) rc = typed_value(&operand, type, &y);
    cmp = (x > y) - (x < y);
  }
  if (rc != 0) return rc;
  return compare_passes(mode, cmp) ? kArrOk : kArrCopyRejected;
}

int idxmvval_body(const QvFuncArgs& a) {
  ArrayInfo di;
  ArrayInfo si;
  SelIndex ds;
  SelIndex ss;
  DataRef dst;
  DataRef src;
  int rc = array_resolve(a.arg[2], a.arg[3], a.arg[4], a.arg[5], &di, &ds, &dst, true);
  if (rc == 0) {
    rc = array_resolve(a.arg[6], a.arg[7], a.arg[8], a.arg[9], &si, &ss, &src, true);
  }
  if (rc == 0) rc = copy_condition(a, dst, src);
  if (rc == 0) rc = dataref_advance(&dst, ds.data_offset);
  if (rc == 0) rc = dataref_advance(&src, ss.data_offset);
  if (rc != 0) return rc;
  int count = ds.data_length < ss.data_length ? ds.data_length : ss.data_length;
  if (ds.data_offset == 0 && ss.data_offset == 0 && ds.data_length == 0 && ss.data_length == 0) {
    count = di.record_size < si.record_size ? di.record_size : si.record_size;
  }
  for (int i = 0; i < count; ++i) {
    if (src.kind == kRefPmc) {
      std::uint8_t b = 0;
      rc = ref_read_byte(&src, &b);
      if (rc == 0) rc = ref_write_byte(&dst, b);
    } else {
      MacroValue v;
      rc = ref_read_macro(&src, &v);
      if (rc == 0) rc = ref_write_macro(&dst, v);
    }
    if (rc != 0) return rc;
  }
  return kArrOk;
}

// ---- idxwridx ----

int idxwridx_body(const QvFuncArgs& a) {
  DataRef h;
  DataRef x;
  ArrayInfo info;
  SelIndex sel;
  int rc = dataref_from_code(a.arg[0], a.arg[1], &h);
  if (rc == 0) rc = array_read_header(h, &info);
  if (rc == 0) rc = dataref_from_code(a.arg[2], a.arg[3], &x);
  if (rc == 0) rc = array_read_index(x, info, &sel, false);
  if (rc != 0 && rc != kArrSelIndex) return rc;
  const std::int32_t mode = a.arg[4];
  for (int d = 0; d < info.dims; ++d) {
    const std::int32_t v = a.arg[5 + d];
    if (v == 0) {
      rc = dataref_advance(&x, x.kind == kRefPmc ? 2 : 1);
      if (rc != 0) return rc;
      continue;
    }
    const std::int32_t max = info.max_index[d];
    std::int32_t n = 0;
    if (mode == 1 || mode == 2) {
      n = mode == 1 ? v : sel.index[d] + v;
      if (n < 1) n = 1;
      if (n > max) n = max;
    } else if (mode == 3) {
      n = sel.index[d] + v;
      if (n < 1) n = max;
      if (n > max) n = 1;
    } else {
      return kArrIndexMode;
    }
    rc = ref_write_word(&x, static_cast<std::uint16_t>(n));
    if (rc != 0) return rc;
  }
  return kArrOk;
}

// ---- idxwrval / idxwrvalb ----

int idxwrval_body(const QvFuncArgs& a) {
  DataRef f;
  int rc = resolve_field(a, &f);
  if (rc != 0) return rc;
  const std::int32_t type = a.arg[5];
  const std::int32_t value = a.arg[11];
  if (f.kind == kRefPmc) {
    switch (type) {
      case 0:
      case 1:
      case 6: rc = ref_write_byte(&f, static_cast<std::uint8_t>(value)); break;
      case 2:
      case 3: rc = ref_write_word(&f, static_cast<std::uint16_t>(value)); break;
      case 4:
      case 5: rc = ref_write_long(&f, value); break;
      default: break;
    }
  } else {
    if (type != 7) return kArrKind;
    // Slot 12 is one of kWriteSlots: checked to fit before the body runs.
    rc = ref_write_macro(&f, MacroValue{value, static_cast<std::int16_t>(a.arg[12])});
  }
  if (rc != 0) return rc;
  return follow_up(a, a.arg[7], a.arg[8], a.arg[9], a.arg[10]);
}

int idxwrvalb_body(const QvFuncArgs& a) {
  DataRef f;
  int rc = resolve_field(a, &f);
  if (rc == 0) rc = bit_data_check(f);
  if (rc != 0) return rc;
  const std::int32_t bit = a.arg[5];
  if (bit < 0) return kArrBitType;
  rc = dataref_advance(&f, bit / 8);
  std::uint8_t byte = 0;
  DataRef at = f;
  if (rc == 0) rc = ref_read_byte(&at, &byte);
  if (rc != 0) return rc;
  const auto mask = static_cast<std::uint8_t>(1u << (bit % 8));
  switch (a.arg[10]) {
    case 0: byte = static_cast<std::uint8_t>(byte & ~mask); break;
    case 1: byte = static_cast<std::uint8_t>(byte | mask); break;
    case 2: byte = static_cast<std::uint8_t>(byte ^ mask); break;
    default: return kArrBitType;
  }
  rc = ref_write_byte(&f, byte);
  if (rc != 0) return rc;
  return follow_up(a, a.arg[6], a.arg[7], a.arg[8], a.arg[9]);
}

// ---- screen requests ----

constexpr int kSwNotNumbered = 140;
constexpr int kSwParamIndex = 141;
constexpr int kSwNotDelivered = 142;
constexpr int kSwInhibited = 143;
constexpr std::int32_t kSwPlainOffset = 100000;
constexpr int kSwParamCount = 10;

// The CNC screen number that kind 2 keeps in its reference: the name it
// belongs to and whether the reference still has to take it.
struct SwscreenKept {
  char name[kAutoChgRowNameSize] = {};
  std::int32_t number = 0;
  bool pending = false;
};
SwscreenKept swscreen_kept;

bool autochg_numbered(std::int32_t number) {
  for (int i = 0; i < autochg_cnt && autochg_tbl != nullptr; ++i) {
    if (autochg_tbl[i].cnc_scrn_no == number) return true;
  }
  return false;
}

// The request of a screen number v: by number with the parameter words
// (the words from words, or cleared), or v - 100000 as a plain request.
std::int32_t number_request(std::int32_t v, std::int32_t bits, const std::int16_t* words) {
  if (v > kSwPlainOffset) return v - kSwPlainOffset;
  scrn_param_block[0] = static_cast<std::int16_t>(v);
  for (int i = 1; i <= kSwParamCount; ++i) scrn_param_block[i] = words != nullptr ? words[i - 1] : 0;
  return v + bits;
}

int swscreen_keep_current(DataRef ref) {
  const char* shown = scrn_name_at(op_scrn);
  if (shown == nullptr) return kArrOk;
  if (std::strncmp(shown, swscreen_kept.name, kAutoChgRowNameSize - 1) != 0) {
    for (int i = 0; i < autochg_cnt && autochg_tbl != nullptr; ++i) {
      const AutoChgRow& row = autochg_tbl[i];
      if (std::strncmp(row.name, shown, kAutoChgRowNameSize) != 0 || row.cnc_scrn_no == 0) continue;
      std::strncpy(swscreen_kept.name, row.name, kAutoChgRowNameSize - 1);
      swscreen_kept.number = row.cnc_scrn_no;
      swscreen_kept.pending = true;
      return ref_write_long(&ref, swscreen_kept.number);
    }
    return kArrOk;
  }
  if (!swscreen_kept.pending) return kArrOk;
  std::int32_t v = 0;
  DataRef read = ref;
  const int rc = ref_read_long(&read, &v);
  if (rc != 0) return rc;
  if (v == swscreen_kept.number) {
    swscreen_kept.pending = false;
    return kArrOk;
  }
  return ref_write_long(&ref, swscreen_kept.number);
}

// The body: the code, the request word in *request (0 none) and, for
// kind 5, the parameter in *param.
int swscreen_body(const QvFuncArgs& a, std::int32_t* request, std::int32_t* param) {
  const std::int32_t kind = a.arg[0];
  const std::int32_t value = a.arg[3];
  if (kind < 0 || kind > 5) return kArrDataType;
  if (kind == 5) {
    if (value < 0 || value > kSwParamCount) return kSwParamIndex;
    *param = scrn_param_block[kScrnParamCurrent + value];
    return kArrOk;
  }
  DataRef ref;
  int rc = dataref_from_code(a.arg[1], a.arg[2], &ref);
  if (rc != 0) return rc;
  std::int32_t v = 0;
  switch (kind) {
    case 0:
    case 3:
      rc = ref_read_long(&ref, &v);
      if (rc != 0) return rc;
      if (v == 0) v = value;
      *request = number_request(v, kind == 0 ? kSwscreenByNumber : kSwscreenUnderPopup, nullptr);
      return kArrOk;
    case 1:
      rc = ref_write_long(&ref, value);
      if (rc != 0) return rc;
      if (value <= kSwPlainOffset && !autochg_numbered(value)) return kSwNotNumbered;
      *request = number_request(value, kSwscreenByNumber, nullptr);
      return kArrOk;
    case 2:
      return swscreen_keep_current(ref);
    default: {
      rc = ref_read_long(&ref, &v);
      if (rc != 0) return rc;
      std::int16_t words[kSwParamCount] = {};
      if (v <= kSwPlainOffset) {
        for (std::int16_t& w : words) {
          std::uint16_t u = 0;
          rc = ref_read_word(&ref, &u);
          if (rc != 0) return rc;
          w = static_cast<std::int16_t>(u);
        }
      }
      *request = number_request(v, kSwscreenUnderPopup, words);
      return kArrOk;
    }
  }
}

// ---- cursor focus ----

constexpr int kCursorWidth = 116;
constexpr int kKeyInNoBuffer = 114;
constexpr int kKeyInRefused = 115;
constexpr std::int32_t kPositionUnit = 10000;

// The 1-based linear number of the selected record: header (a[2], a[3]),
// index (a[4], a[5]).
int selected_record_number(const QvFuncArgs& a, std::int32_t* number) {
  ArrayInfo info;
  SelIndex sel;
  DataRef rec;
  const int rc = array_resolve(a.arg[2], a.arg[3], a.arg[4], a.arg[5], &info, &sel, &rec);
  if (rc != 0) return rc;
  auto at = [&](int d) -> std::int32_t { return d < info.dims ? sel.index[d] : 1; };
  auto max = [&](int d) -> std::int32_t { return d < info.dims ? info.max_index[d] : 1; };
  *number = at(0) + max(0) * (at(1) - 1) + max(0) * max(1) * (at(2) - 1);
  return kArrOk;
}

int rdcursor_body(const QvFuncArgs& a, std::int32_t* out) {
  const std::int32_t kind = a.arg[0];
  const std::int32_t value = a.arg[1];
  if (kind < 1 || kind > 7) return kArrOk;
  std::int32_t record = 0;
  if (kind == 4 || kind == 5 || kind == 7) {
    const int rc = selected_record_number(a, &record);
    if (rc != 0) return rc;
  }
  const GroupCursor* cursor = nullptr;
  if (kind == 2 || kind >= 5) {
    cursor = group_focus(-1, nullptr);
    if (cursor == nullptr) return kArrOk;
  }
  std::int32_t r = 0;
  switch (kind) {
    case 1: r = value; break;
    case 2:
    case 6: r = cursor->part; break;
    case 3: r = focus_cursor_order; break;
    case 4:
      // The record the value counts on from the selected one: a count that
      // leads past the 32-bit range selects nothing.
      if (!checked_add(record - 1, value != 0 ? value : 1, &r)) return kArrSelIndex;
      break;
    default: r = record + (cursor->part != 0 ? cursor->part : 1) - 1; break;
  }
  if ((kind == 6 || kind == 7) && r <= 9999) r += cursor->member_pos * kPositionUnit;
  *out = r;
  return kArrOk;
}

// A cursor value from a reference: a word, or a long for width 4.
int cursor_value_read(std::int32_t code, std::int32_t address, std::int32_t width, std::int32_t* v) {
  DataRef ref;
  int rc = dataref_from_code(code, address, &ref);
  if (rc != 0) return rc;
  if (width == 4) return ref_read_long(&ref, v);
  std::uint16_t w = 0;
  rc = ref_read_word(&ref, &w);
  if (rc == 0) *v = static_cast<std::int16_t>(w);
  return rc;
}

// mode % 100: 1..3 keep the group position, 3 and 6 compare with the second
// reference; mode / 100: 1 read the value from the first reference, 10
// request once, 11 both.
int wrcursor_body(const QvFuncArgs& a) {
  const std::int32_t width = a.arg[8];
  if (width != 0 && width != 2 && width != 4) return kCursorWidth;
  const std::int32_t mode = a.arg[0];
  const std::int32_t m = mode % 100;
  const std::int32_t h = mode / 100;
  if (m < 0 || m > 6 || (h != 0 && h != 1 && h != 10 && h != 11)) return kArrOk;
  const bool once = h >= 10;
  const bool keep = m >= 1 && m <= 3;
  std::int32_t v = a.arg[1];
  if (h == 1 || h == 11) {
    const int rc = cursor_value_read(a.arg[4], a.arg[5], width, &v);
    if (rc != 0) return rc;
  }
  std::int32_t position = v / kPositionUnit;
  const std::int32_t number = v % kPositionUnit;
  std::int16_t row = 0;
  const GroupCursor* cursor = group_focus(position < screen_grp_cnt ? position : -1, &row);
  if (cursor == nullptr) return kArrOk;
  std::int32_t second = 0;
  if (m == 3 || m == 6) {
    const int rc = cursor_value_read(a.arg[2], a.arg[3], width, &second);
    if (rc != 0) return rc;
  }
  const bool enabled = (focus_flags & kFocusRequest) == 0 &&
                       (focus_flags & (kFocusFunctionRan | kFocusPassRuns)) != 0;
  if (!enabled) return kArrOk;
  const bool wanted = m == 1 || m == 4 || (m == 2 && cursor->part == 0) ||
                      (m == 5 && focus_cursor_order == 0) ||
                      (m == 3 && cursor->part == second % kPositionUnit &&
                       cursor->member_pos == second / kPositionUnit) ||
                      (m == 6 && focus_cursor_order == second % kPositionUnit);
  if (wanted) {
    if (once && (focus_flags & kFocusValueGiven) != 0 && focus_request.value == v) return kArrOk;
    std::uint16_t f = focus_flags | kFocusValueGiven | kFocusRequest;
    if (keep) {
      f |= kFocusRequestByPart;
    } else {
      f &= static_cast<std::uint16_t>(~kFocusRequestByPart);
      position = 0;
    }
    f |= (focus_flags & kFocusFunctionRan) != 0 ? kFocusAfterFunction : kFocusRedrawWanted;
    focus_flags = f;
    focus_request.position = static_cast<std::int16_t>(position);
    focus_request.group = row;
    focus_request.number = static_cast<std::int16_t>(number);
    focus_request.value = v;
  } else if (m == 2 || m == 5) {
    focus_flags |= kFocusValueGiven;
    focus_request.value = v;
  }
  return kArrOk;
}

// ---- key-in ----

// Stores the keyed-in number into a P-code variable (a[0], a[1]) of data
// type a[2]; end mode a[4]: 1 the entry is finished, 2 the key-in is reset.
int wrkeyindata_body(const QvFuncArgs& a) {
  if (crsp == nullptr) return kKeyInNoBuffer;
  if (kidx == 0) return kArrOk;
  DataRef ref;
  int rc = dataref_from_code(a.arg[0], a.arg[1], &ref);
  if (rc != 0) return rc;
  if (ref.kind != kRefPcode) return kArrKind;
  if (a.arg[2] != 4) return kArrDataType;
  std::int32_t value = 0;
  std::int16_t decimals = 0;
  if (keyin_number_parse(crsp, &value, &decimals, 4) != 0) return kKeyInRefused;
  rc = ref_write_long(&ref, value);
  if (rc != 0) return rc;
  const std::int32_t end = a.arg[4];
  if (end == 1 && keyin_buf != nullptr) keyin_buf->value_written = 1;
  if (end == 2) keyin_reset();
  return kArrOk;
}

}  // namespace

// ---- rows ----

QvResult qv_idxrdval(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  std::int32_t value = 0;
  std::int16_t decimals = 0;
  int code = slots_fit(a, kFieldReadSlots);
  if (code == 0) code = read_field(a, a.arg[5], &value, &decimals);
  finish("idxrdval", code, a.arg[7], a.arg[8], false);
  return value_result(code == 0 ? value : 0);
}

void idxrdval_field(const QvFuncArgs* args, std::int32_t* value, std::int16_t* decimals) {
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  std::int32_t v = 0;
  // A PMC value has no places of its own: it is in the field's.
  std::int16_t d = *decimals < 0 ? 0 : *decimals;
  int code = slots_fit(a, kFieldReadSlots);
  if (code == 0) code = read_field(a, a.arg[5], &v, &d);
  finish("idxrdval", code, a.arg[7], a.arg[8], false);
  *value = code == 0 ? v : 0;
  *decimals = code == 0 ? d : 0;
}

namespace {

// The text idxrdval_text returns, kept until its next call.
char idxrdval_result[kArrayTextMax + 1];

}  // namespace

const char* idxrdval_text(const QvFuncArgs* args) {
  auto& text = idxrdval_result;
  const QvFuncArgs& a = *qvfunc_args_or_zero(args);
  text[0] = '\0';
  DataRef f;
  int code = slots_fit(a, kFieldTextSlots);
  if (code == 0) code = resolve_field(a, &f);
  if (code == 0 && f.kind != kRefPmc) code = kArrKind;
  if (code == 0 && a.arg[5] != kArrTypeText) code = kArrDataType;
  const std::int32_t length = a.arg[6];
  const int count = length < 0 ? 0 : length < kArrayTextMax ? length : kArrayTextMax;
  int n = 0;
  while (code == 0 && n < count) {
    std::uint8_t b = 0;
    code = ref_read_byte(&f, &b);
    if (code == 0) text[n++] = static_cast<char>(b);
  }
  text[code == 0 ? n : 0] = '\0';
  finish("idxrdval", code, a.arg[7], a.arg[8], false);
  return text;
}

QvResult qv_idxrdvalb(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  DataRef f;
  int code = slots_fit(a, kBitReadSlots);
  if (code == 0) code = resolve_field(a, &f);
  if (code == 0) code = bit_data_check(f);
  const std::int32_t bit = a.arg[5];
  if (code == 0 && bit < 0) code = kArrBitType;
  std::uint8_t byte = 0;
  if (code == 0) code = dataref_advance(&f, bit / 8);
  if (code == 0) code = ref_read_byte(&f, &byte);
  finish("idxrdvalb", code, a.arg[6], a.arg[7], false);
  return value_result(code == 0 ? (byte >> (bit % 8)) & 1 : 0);
}

QvResult qv_idxwrval(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int code = checked_row(a, kWriteSlots, idxwrval_body);
  return value_result(finish("idxwrval", code, a.arg[13], a.arg[14], true) & 0xFF);
}

QvResult qv_idxwrvalb(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int code = checked_row(a, kBitWriteSlots, idxwrvalb_body);
  return value_result(finish("idxwrvalb", code, a.arg[11], a.arg[12], true) & 0xFF);
}

QvResult qv_idxmvval(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int code = checked_row(a, kMoveSlots, idxmvval_body);
  return value_result(finish("idxmvval", code, a.arg[10], a.arg[11], true) & 0xFF);
}

QvResult qv_idxwridx(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int code = checked_row(a, kIndexWriteSlots, idxwridx_body);
  return value_result(finish("idxwridx", code, a.arg[8], a.arg[9], true) & 0xFF);
}

QvResult qv_swscreen(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t kind = a.arg[0];
  const std::int32_t area = a.arg[4];
  const std::int32_t address = a.arg[5];
  std::int32_t request = 0;
  std::int32_t param = 0;
  int code = slots_fit(a, kSwscreenSlots);
  if (code == 0) code = swscreen_body(a, &request, &param);
  if ((area != kQvNoResultPmc || address != 0) && array_result_to_pmc(area, address, code & 0xFF) != 0) {
    code = kSwNotDelivered;
  }
  if (code == kSwNotDelivered || (area == kQvNoResultPmc && address == 0 && code != 0)) {
    char l1[64];
    char l2[64];
    char l3[64];
    std::snprintf(l1, sizeof l1, "swscreen[%d_%d_%ld", static_cast<int>(kind),
                  static_cast<int>(a.arg[1]), static_cast<long>(a.arg[2]));
    std::snprintf(l2, sizeof l2, "  _%ld_%d_%ld]", static_cast<long>(a.arg[3]), static_cast<int>(area),
                  static_cast<long>(address));
    std::snprintf(l3, sizeof l3, "  Return Value= %d", code);
    show_error_lines(l1, l2, l3);
    return value_result(1);
  }
  if (kind == 5 && code == 0) return value_result(param);
  if (code == 0 && request != 0) {
    if (request < kSwscreenByNumber && scrn_change_inhibited() != 0) return value_result(kSwInhibited);
    swscreen_value = request;
    swscreen_pending = 1;
  }
  return value_result(code & 0xFF);
}

QvResult qv_idxwrvalbr2(void* args, int /*second*/) { return bit_range_row(args, true); }
QvResult qv_idxrdvalbr2(void* args, int /*second*/) { return bit_range_row(args, false); }

QvResult qv_rdcursor(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  std::int32_t value = 0;
  int code = slots_fit(a, kReadCursorSlots);
  if (code == 0) code = rdcursor_body(a, &value);
  finish("rdcursor", code, a.arg[6], a.arg[7], false);
  return value_result(code == 0 ? value : 0);
}

QvResult qv_wrcursor(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  return value_result(finish("wrcursor", checked_row(a, kWriteCursorSlots, wrcursor_body), a.arg[6],
                             a.arg[7], false) &
                      0xFF);
}

QvResult qv_wrkeyindata(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const int code = checked_row(a, kKeyInSlots, wrkeyindata_body);
  if (array_result_to_pmc(a.arg[5], a.arg[6], code & 0xFF) != 0 && code != 0) {
    array_error_box_text("wrkeyindata", code, nullptr);
  }
  return value_result(code & 0xFF);
}

void array_qvfunc_reset() {
  swscreen_kept = {};
  idxrdval_result[0] = '\0';
}
