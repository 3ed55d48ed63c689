// keyin_input.cpp - INPUT of the key-in line: the keyed text is turned into
// a value of the linked field's format, checked against the field's type and
// limits and written through the field's writer, straight into the PMC or as
// a PMC text. Every refusal shows its code in the key-in line.
#include <cerrno>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/executor_services.h"
#include "base/field_param_rows.h"
#include "base/func_link.h"
#include "base/keyin_records.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_qvfunc.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/message_box_internal.h"
#include "executor/screen_events_internal.h"
#include "parts/data_field.h"
#include "parts/pmc_texts.h"
#include "tovi.h"

namespace {

constexpr int kTypeScaledValue = 7;  // the decimal count travels with the value
constexpr int kTypeReal = 12;
constexpr int kTypeRealWide = 13;
constexpr double kRealLimit = 1e7;
constexpr double kRealWideLimit = 1e10;
constexpr std::int64_t kIntMax = 2147483647;
constexpr double kStrtodOverflow = 1.79769e+308;
// Most decimals a negated text prints (the line holds no more).
constexpr int kDecimalsShown = 40;

bool is_real(int type) { return type == kTypeReal || type == kTypeRealWide; }

}  // namespace

bool scaled_reader(const QvFuncRow* reader, int type) {
  return qvfunc_row_has(reader, kQvScaledReader) ||
         (qvfunc_row_has(reader, kQvRunsScript) && type == kTypeScaledValue);
}

bool forced_writer(const QvFuncRow* writer) { return qvfunc_row_has(writer, kQvForcedWriter); }

bool script_call(const QvFuncRow* row) { return qvfunc_row_has(row, kQvRunsScript); }

bool fs_field_reader(const QvFuncRow* row) {
  return qvfunc_row_has(row, kQvPmcTextField) && row->arg_kind == QvArgKind::kPart;
}

KeyedValue keyed_of(Decimal d) { return KeyedValue{decimal_to_double(d), d, true}; }

bool real_as_integer(const QvFuncRow* writer, const KeyedValue& v, std::int16_t field_decimals,
                     std::int32_t* value, std::int16_t* decimals) {
  if (qvfunc_row_has(writer, kQvPairWriter)) {
    if (v.has_exact) {
      decimal_to_pair(v.exact, value, decimals);
    } else {
      macro_double_to_pair(v.real, value, decimals);
    }
    return true;
  }
  // Only a decimal holds a value that fits 32 bits at the field's decimals.
  const std::int16_t d = field_decimals < 0 ? std::int16_t{0} : field_decimals;
  std::int64_t units = 0;
  if (!v.has_exact || d > kDecimalsKept ||
      !decimal_units_at(v.exact, d, DecimalRounding::kCut, kIntMax, &units)) {
    return false;
  }
  *value = static_cast<std::int32_t>(units);
  *decimals = d;
  return true;
}

namespace {

// A script call of a field whose type does not carry decimals.
bool plain_script(const QvFuncRow* row, int type) {
  return script_call(row) && type != kTypeScaledValue;
}

bool always_write() { return Qvprmcntl[kQvprmAlwaysWrite] != 0; }
bool vacant_input() { return (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0; }

int link_format() {
  return is_real(keyin_link->data_type) ? kKeyInFloat : keyin_link->format;
}

const QvFuncArgs* link_args() { return static_cast<const QvFuncArgs*>(keyin_link->parameters); }

void show_parse_code(int code) {
  if (code == kKeyInIndic) keyin_show_text("E-INDIC");
  if (code == kKeyInRange) keyin_show_text("E-RANGE");
  if (code == kKeyInUnnum) keyin_show_text("E-UNNUM");
}

// Moves the digits after the point over it: "12.345" becomes "12345" with 3
// digits counted. False when anything but the end follows them.
bool point_shift(char* copy, int* digits) {
  char* p = copy;
  if (*p == '-') ++p;
  while (*p >= '0' && *p <= '9') ++p;
  *digits = 0;
  if (*p != '.') return true;
  char* q = p + 1;
  while (*q >= '0' && *q <= '9') {
    *p++ = *q++;
    ++*digits;
  }
  if (*q != '\0') return false;
  *p = '\0';
  return true;
}

// strtoul of a 32-bit controller: a value beyond 32 bits is a range error;
// a leading "-" negates modulo 2^32.
int parse_unsigned(const char* text, int base, double* value, const char** end) {
  const char* p = text;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  if (*p == '+' || *p == '-') {
    *end = text;
    *value = 0;
    return kKeyInOk;
  }
  errno = 0;
  char* stop = nullptr;
  const unsigned long long v = std::strtoull(p, &stop, base);
  *end = stop == p ? text : stop;
  if (errno == ERANGE || v > 0xFFFFFFFFull) {
    *value = 4294967295.0;
    return kKeyInRange;
  }
  const auto u = static_cast<std::uint32_t>(v);
  *value = negative ? static_cast<double>(static_cast<std::uint32_t>(0u - u)) : u;
  return kKeyInOk;
}

// A decimal number as the key-in line takes it for a real: an optional sign,
// digits with at most one point (at least one digit), then with the exponent
// form "e" or "E", an optional sign and digits. The C library's reader takes
// more ("nan", "inf", hexadecimal forms, leading blanks), none of which is a
// number the operator keys.
bool decimal_text(const char* text, bool exponent) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = text;
  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  for (; digit(*p); ++p) ++digits;
  if (*p == '.') {
    for (++p; digit(*p); ++p) ++digits;
  }
  if (digits == 0) return false;
  if (exponent && (*p == 'e' || *p == 'E')) {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!digit(*p)) return false;
    while (digit(*p)) ++p;
  }
  return *p == '\0';
}

// The exact decimal of a text the real reader took, times 10^shift: none
// when the decimal type cannot hold it.
void exact_of_text(const char* text, bool exponent, int shift, KeyedValue* out) {
  Decimal d;
  out->has_exact = decimal_parse(text, exponent, &d) == DecimalParse::kOk &&
                   decimal_shift(d, shift, &out->exact);
}

int parse_number(const char* text, KeyedValue* keyed, std::int16_t* decimals) {
  const int format = link_format();
  const int type = keyin_link->data_type;
  if (keyin_syntax_bad(text, format, type) != 0) return kKeyInUnnum;
  errno = 0;
  char* end = nullptr;
  *keyed = KeyedValue{};
  double* value = &keyed->real;
  if (decimals != nullptr) *decimals = 0;
  switch (format) {
    case kKeyInDecimal:
    case kKeyInBcd: {
      const std::size_t n = std::strlen(text);
      char* copy = static_cast<char*>(checked_malloc(n + 1));
      std::memcpy(copy, text, n + 1);
      int digits = 0;
      const bool scaled = keyin_link->decimals != -1;
      if (scaled && !point_shift(copy, &digits)) {
        f_free(copy);
        return kKeyInUnnum;
      }
      *value = std::strtod(copy, &end);
      const bool rest = *end != '\0' || end == copy;
      const bool range = errno == ERANGE;
      f_free(copy);
      if (rest && !(n == 0)) return kKeyInUnnum;
      if (decimals != nullptr) *decimals = static_cast<std::int16_t>(digits);
      if (scaled) {
        const int shift = digits - keyin_link->decimals;
        if (shift > 0) *value /= pow_of_ten(shift);
        if (shift < 0) *value *= pow_of_ten(-shift);
      }
      if (range || std::isinf(*value) || std::fabs(*value) >= kStrtodOverflow) return kKeyInRange;
      // The number in units of the field's last decimal, from its digits:
      // the real above may lie a unit below it (2.299999999999999999 reads
      // as 2.3).
      if (n == 0) {
        keyed->has_exact = true;
      } else {
        exact_of_text(text, false, scaled ? keyin_link->decimals : 0, keyed);
      }
      return kKeyInOk;
    }
    case kKeyInFloat:
      if (text[0] != '\0' && !decimal_text(text, true)) return kKeyInUnnum;
      *value = std::strtod(text, &end);
      if (errno == ERANGE || std::isinf(*value)) return kKeyInRange;
      if (text[0] == '\0') {
        keyed->has_exact = true;
      } else {
        exact_of_text(text, true, 0, keyed);
      }
      return kKeyInOk;
    case kKeyInBinary:
    case kKeyInHex: {
      const char* stop = nullptr;
      const int rc = parse_unsigned(text, format == kKeyInBinary ? 2 : 16, value, &stop);
      if (rc != kKeyInOk) return rc;
      keyed->exact = Decimal{static_cast<std::int64_t>(*value), 0};
      keyed->has_exact = true;
      return *stop != '\0' ? kKeyInUnnum : kKeyInOk;
    }
    default:
      return kKeyInIndic;
  }
}

// The bits of a data type's width: 16, 32, 8, or 0 for another type.
int type_width(int type) {
  if (type == 1 || type == 2) return 16;
  if (type == 5 || type == 6) return 32;
  if (type == 9 || type == 10) return 8;
  return 0;
}

// The value compared for a bit-pattern field of a narrow type: the low bits
// read as the type's signedness when the value fits them.
double narrow_compared(double x, int type) {
  const std::int64_t t = std::isnan(x) ? 0 : static_cast<std::int64_t>(std::fmax(std::fmin(x, 9.2e18), -9.2e18));
  const auto low = static_cast<std::uint32_t>(t);
  if ((type == 1 || type == 2) && low <= 0xFFFF) {
    return type == 1 ? static_cast<std::int16_t>(low) : static_cast<std::uint16_t>(low);
  }
  if ((type == 9 || type == 10) && low <= 0xFF) {
    return type == 9 ? static_cast<std::int8_t>(low) : static_cast<std::uint8_t>(low);
  }
  return x;
}

// Whether a number lies outside lo..hi: its decimal compared exactly (a
// sum of 100 units and a thousandth lies above 100), else its real.
bool outside(const KeyedValue& v, double lo, double hi) {
  if (!v.has_exact) return v.real < lo || v.real > hi;
  return decimal_compare_double(v.exact, lo) == -1 || decimal_compare_double(v.exact, hi) == 1;
}

int limit_code(const KeyedValue& v) {
  const double x = v.real;
  const double lo = keyin_link->lower_limit;
  const double hi = keyin_link->upper_limit;
  const int type = keyin_link->data_type;
  switch (link_format()) {
    case kKeyInDecimal:
    case kKeyInBcd:
    case kKeyInFloat:
      // A sum with a present value that is no number is never in the limits.
      if (!v.has_exact && std::isnan(x)) return 1;
      if (is_real(type)) {
        const double limit = type == kTypeReal ? kRealLimit : kRealWideLimit;
        if (lo == -limit || hi == limit) return 0;
      }
      return outside(v, lo, hi) ? 1 : 0;
    case kKeyInBinary:
    case kKeyInHex:
      if (type_width(type) == 0) return 2;
      if (type == 5 || type == 6) return x < lo || x > hi ? 1 : 0;
      return narrow_compared(x, type) < lo || narrow_compared(x, type) > hi ? 1 : 0;
    default:
      return 3;
  }
}

// The present value of a direct PMC field as its data type gives it.
bool pmc_present(double* value) {
  qvfunc_err_flag = 0;
  const QvFuncArgs* a = link_args();
  const std::int32_t raw = a != nullptr ? rdpmc(a->arg[0], a->arg[1], a->arg[2], a->arg[3]) : 0;
  switch (keyin_link->data_type) {
    case 1:
      *value = static_cast<std::int16_t>(raw);
      break;
    case 2:
      *value = static_cast<std::uint16_t>(raw);
      break;
    case 5:
      *value = raw;
      break;
    case 6:
      *value = static_cast<std::uint32_t>(raw);
      break;
    case 9:
      *value = static_cast<std::int8_t>(raw);
      break;
    case 10:
      *value = static_cast<std::uint8_t>(raw);
      break;
    default:
      keyin_show_text("E-TYPE");
      *value = 0;
      return false;
  }
  if (keyin_link->format == kKeyInBcd) {
    *value = bcd_to_bin(static_cast<std::uint32_t>(static_cast<std::int64_t>(*value)),
                        keyin_link->data_type);
  }
  return true;
}

bool text_empty() { return crsp == nullptr || kidx == 0 || crsp[0] == '\0'; }

// A number cut toward zero to a whole one, as a real for the clamps to the
// field's 32 bits: from its decimal (0.7 + 0.1 tenths are 8), else its real.
double whole_of(const KeyedValue& v) {
  if (!v.has_exact) return std::trunc(v.real);
  Decimal w;
  if (!decimal_rescale(v.exact, 0, DecimalRounding::kCut, &w)) return std::trunc(v.real);
  return decimal_to_double(w);
}

// The completion of an INPUT.
void input_complete(bool done) {
  if (done) input_done = 1;
  if (keyin_buf != nullptr) keyin_buf->value_written = 1;
  if ((keyin_link->attr2 & kKeyInShown) != 0) exec_keyin_reset();
}

// INPUT of a direct PMC number.
bool input_pmc_number(std::int16_t mode) {
  if (text_empty()) return false;
  KeyedValue base = keyed_of(Decimal{});
  if (mode == 1) {
    double present = 0;
    if (!pmc_present(&present)) return false;
    // A PMC number of at most 32 bits: a whole decimal.
    base = keyed_of(Decimal{static_cast<std::int64_t>(present), 0});
    if (qvfunc_err_flag != 0) {
      qvfunc_err_flag = 0;
      keyin_show_text("E-READ");
      return false;
    }
  }
  if (keyin_link->format == kKeyInBcd && keyin_sign_digits(crsp) == -1) {
    keyin_show_text("E-UNNUM");
    return false;
  }
  KeyedValue sum;
  if (keyin_value_checked(crsp, base, &sum) != 0) return false;
  const double value = whole_of(sum);
  const double present = keyin_read_pmc_value();
  const bool differs = sum.has_exact ? decimal_compare_double(sum.exact, present) != 0
                                     : sum.real != present;
  if (differs) {
    std::uint32_t out = keyin_link->data_type == 6 ? clamp_to_u32(value)
                                                   : static_cast<std::uint32_t>(clamp_to_i32(value));
    if (keyin_link->format == kKeyInBcd) out = bin_to_bcd(out);
    if (qv_wrpmc_keyin(link_args(), static_cast<std::int32_t>(out)) != 0) {
      keyin_show_text("E-WRITE");
      return false;
    }
    focus_word_done();
  }
  return true;
}

// INPUT of a PMC text: false when it ends without completion (an empty
// text, a refused write). The keyed text is compared with the area's
// present text as both fill the area's length; a text that differs is
// written.
bool input_pmc_text(bool fs_field) {
  if (text_empty() && !always_write()) return false;
  PmcStringDesc desc{};
  if (fs_field) {
    const auto* fs = static_cast<const FsParamRow*>(keyin_link->parameters);
    if (fs == nullptr) return false;
    desc = {fs->readers[2], fs->readers[4], fs->readers[5], kPmcStringPart, fs->readers[6]};
  } else {
    const QvFuncArgs* a = link_args();
    if (a == nullptr) return false;
    // The path's thousands and the area make the type code; a path too
    // large for it is refused like a write the PMC refuses.
    std::int32_t thousands = 0;
    std::int32_t type = 0;
    if (!checked_mul(a->arg[3], 1000, &thousands) || !checked_add(thousands, a->arg[0], &type)) {
      keyin_show_text("E-WRITE");
      return false;
    }
    desc = {a->arg[2], type, a->arg[1], kPmcStringField, -1};
  }
  char* present = pmc_string_read(&desc);
  char* keyed = pmc_string_blank(&desc);
  bool ok = true;
  if (present != nullptr && keyed != nullptr) {
    std::strncpy(keyed, crsp != nullptr ? crsp : "", static_cast<std::size_t>(desc.length));
    if (std::strcmp(present, keyed) != 0) {
      const int r = pmc_write_string(&desc, crsp != nullptr ? crsp : "", kidx);
      if (r == 1) keyin_show_text("E-LEN");
      if (r == 2) keyin_show_text("E-WRITE");
      if (r == 0) focus_word_done();
      ok = r == 0;
    }
    if (ok) input_done = 1;
  }
  if (present != nullptr) f_free(present);
  if (keyed != nullptr) f_free(keyed);
  return ok;
}

// The present value that the write-back compares with.
struct Present {
  std::int32_t value = 0;
  double real = 0;
  KeyedValue exact_real;  // the real as a decimal: the pair read, or the real's digits
  bool scaled = false;
  bool empty = false;
  bool forced = false;
  bool real_call = false;  // read as a real by "rdpmcreal"
};

// Reads the present value through the reader: false when the INPUT ends
// (its code shown).
bool read_present(std::int16_t mode, Present* p) {
  const int type = keyin_link->data_type;
  const char* reader = keyin_link->reader != nullptr ? keyin_link->reader : "";
  const std::size_t n = std::strlen(reader);
  char* text = static_cast<char*>(checked_malloc(n + 1));
  std::memcpy(text, reader, n + 1);
  bool failed = false;
  bool done = false;
  if (is_real(type)) {
    int rc = 0;
    call_text_read_real(text, &p->real, &rc);
    if (rc != kCallTextOtherFunction) {
      failed = rc != 0;
      p->scaled = !failed;
      p->real_call = !failed;
      // The real's shortest digits are the decimal it holds (0.7 is 7 tenths).
      p->exact_real.real = p->real;
      p->exact_real.has_exact = decimal_from_double(p->real, &p->exact_real.exact);
      done = true;
    }
  }
  if (!done) {
    const QvFuncRow* row = keyin_link->reader_row;
    std::int16_t d = plain_script(row, type) ? 0 : keyin_link->decimals;
    int rc = 0;
    field_read_call(text, &p->value, &d, &rc);
    failed = rc != 0;
    if (!failed) {
      if (type == 10) p->value &= 0xFF;
      if (type == 2) p->value &= 0xFFFF;
      if (scaled_reader(row, type)) {
        p->scaled = true;
        Decimal pair;
        if (macro_pair_is_vacant(p->value, d)) {
          p->empty = true;
          p->real = 0;
          p->exact_real = keyed_of(Decimal{});
        } else if (!decimal_from_pair(p->value, d, &pair)) {
          failed = true;
        } else {
          p->exact_real = keyed_of(pair);
          p->real = p->exact_real.real;
          const int e = keyin_link->decimals == -1 ? 0 : keyin_link->decimals;
          std::int64_t g = 0;
          if (e > kDecimalsKept || !decimal_units_at(pair, e, DecimalRounding::kCut, kIntMax, &g)) {
            failed = true;
          } else {
            p->value = static_cast<std::int32_t>(g);
          }
        }
      } else {
        p->real = p->value;
        p->exact_real = keyed_of(Decimal{p->value, 0});
      }
      if (!failed && qvfunc_row_has(row, kQvBcdReader) && keyin_link->format == kKeyInBcd) {
        p->real = bcd_to_bin(static_cast<std::uint32_t>(clamp_to_i32(p->real)), type);
        p->exact_real = keyed_of(Decimal{static_cast<std::int64_t>(p->real), 0});
        if (keyin_sign_digits(crsp) == -1) {
          keyin_show_text("E-UNNUM");
          f_free(text);
          return false;
        }
      }
    }
  }
  f_free(text);
  if (failed) {
    if (mode == 1) {
      keyin_show_text("E-LIMIT");
      return false;
    }
    p->forced = true;
  }
  return true;
}

}  // namespace

int keyin_syntax_bad(const char* text, int format, int data_type) {
  if (is_real(data_type)) format = kKeyInFloat;
  const std::size_t n = std::strlen(text);
  switch (format) {
    case kKeyInDecimal:
    case kKeyInBcd: {
      std::size_t i = 0;
      if (n > 0 && (text[0] == '+' || text[0] == '-' || text[0] == '.')) {
        if (n == 1) return 1;
        i = 1;
      }
      for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') continue;
        if (c == '.' && format == kKeyInDecimal) continue;
        return 1;
      }
      return 0;
    }
    case kKeyInBinary:
    case kKeyInHex:
      return n == 1 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    case kKeyInFloat:
      return n == 1 && std::strchr("dDeE+-.", text[0]) != nullptr ? 1 : 0;
    default:
      return 0;
  }
}

int keyin_sign_digits(const char* text) {
  int sign = 0;
  if (*text == '-' || *text == '+') {
    sign = *text == '-' ? 1 : 2;
    ++text;
  }
  for (; *text != '\0'; ++text) {
    if (*text < '0' || *text > '9') return -1;
  }
  return sign;
}

namespace {

int parse_shown(const char* text, KeyedValue* value, std::int16_t* decimals) {
  const int code = parse_number(text != nullptr ? text : "", value, decimals);
  show_parse_code(code);
  return code;
}

int limit_shown(const KeyedValue& value) {
  const int code = limit_code(value);
  if (code == 1) keyin_show_text("E-LIMIT");
  if (code == 2) keyin_show_text("E-TYPE");
  if (code == 3) keyin_show_text("E-INDIC");
  return code;
}

}  // namespace

int keyin_parse_value(const char* text, double* value, std::int16_t* decimals) {
  KeyedValue v;
  const int code = parse_shown(text, &v, decimals);
  *value = v.real;
  return code;
}

int keyin_limit_check(double value) {
  KeyedValue v;
  v.real = value;
  v.has_exact = decimal_from_double(value, &v.exact);
  return limit_shown(v);
}

int keyin_value_checked(const char* text, const KeyedValue& base, KeyedValue* value) {
  KeyedValue v;
  const int code = parse_shown(text, &v, nullptr);
  if (code != 0) return code;
  // The sum of the decimals, exact; a number only a real holds adds as reals.
  Decimal sum;
  if (base.has_exact && v.has_exact && decimal_add(base.exact, v.exact, &sum)) {
    *value = keyed_of(sum);
  } else {
    *value = KeyedValue{base.real + v.real, {}, false};
  }
  return limit_shown(*value);
}

double keyin_read_pmc_value() {
  double v = 0;
  if (!pmc_present(&v)) return 0;
  return v;
}

void keyin_negate() {
  if (keyin_link == nullptr || crsp == nullptr) return;
  KeyedValue keyed;
  if (parse_shown(crsp, &keyed, nullptr) != 0) return;
  keyed.real = -keyed.real;
  keyed.exact.units = -keyed.exact.units;
  const double v = keyed.real;
  // The negated number cut to whole units from its digits (2.299999999999999999
  // with 2 decimals is 229 hundredths, never the 230 of its real).
  const double whole = whole_of(keyed);
  const int type = keyin_link->data_type;
  char text[96] = {};
  switch (keyin_link->format) {
    case kKeyInDecimal:
    case kKeyInBcd: {
      if (type == 6 && v <= 0) return;
      std::snprintf(text, sizeof text, "%" PRId32, clamp_to_i32(whole));
      if (keyin_link->decimals != -1) {
        // The integer text's length is the field width; every decimal of the
        // field is printed, whatever that width.
        const int width = static_cast<int>(std::strlen(text));
        const int d = keyin_link->decimals < kDecimalsShown ? keyin_link->decimals : kDecimalsShown;
        std::snprintf(text, sizeof text, "%*.*f", width, d,
                      static_cast<double>(clamp_to_i32(whole)) / pow_of_ten(keyin_link->decimals));
      }
      break;
    }
    case kKeyInBinary: {
      const int bits = type_width(type);
      if (bits == 0) {
        keyin_show_text("E-TYPE");
        return;
      }
      const auto t = static_cast<std::uint64_t>(static_cast<std::int64_t>(clamp_to_i32(v)));
      const std::uint32_t u = static_cast<std::uint32_t>(bits == 32 ? t : t & ((1u << bits) - 1));
      int k = 0;
      for (int s = bits - 1; s >= 0; --s) {
        const char c = ((u >> s) & 1u) != 0 ? '1' : '0';
        if (k == 0 && c == '0' && s > 0) continue;
        text[k++] = c;
      }
      text[k] = '\0';
      break;
    }
    case kKeyInHex: {
      const int bits = type_width(type);
      if (bits == 0) {
        keyin_show_text("E-TYPE");
        return;
      }
      const auto t = static_cast<std::uint32_t>(clamp_to_i32(v));
      std::snprintf(text, sizeof text, "%x",
                    bits == 32 ? t : t & ((1u << bits) - 1));
      break;
    }
    default:
      return;
  }
  exec_keyin_reset();
  for (int i = 0; text[i] != '\0' && kidx < crss; ++i) {
    char c = text[i];
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
    crsp[kidx++] = c;
  }
  crsp[kidx] = '\0';
}

void keyin_input(std::int16_t mode) {
  if (keyin_link == nullptr || keyin_link->active == 0) return;
  if (keyin_link->input_kind == 1) {
    if (text_empty() && !(vacant_input() && keyin_link->data_type == kTypeScaledValue)) return;
    if (keyin_write_back(mode) != 0) return;
    input_complete(true);
    return;
  }
  if (keyin_link->input_kind != 0) return;
  const QvFuncRow* record = keyin_link->field_row;
  if (qvfunc_row_has(record, kQvPmcNumberField)) {
    if (!input_pmc_number(mode)) return;
    input_complete(true);
    return;
  }
  const bool fs_field = fs_field_reader(record);
  if (qvfunc_row_has(record, kQvPmcTextField)) {
    if (!input_pmc_text(fs_field)) return;
    input_complete(false);
    return;
  }
  keyin_show_text("E-FUNC");
}

std::int16_t keyin_write_back(std::int16_t mode) {
  if (screen_ready_check(keyin_link->reader_row) == 1) return -1;
  const int type = keyin_link->data_type;
  Present p;
  const bool read = !(mode == 0 && always_write());
  if (read && !read_present(mode, &p)) return 1;
  KeyedValue base = keyed_of(Decimal{});
  if (mode == 1) {
    base = type == 6    ? keyed_of(Decimal{static_cast<std::uint32_t>(p.value), 0})
           : is_real(type) ? p.exact_real
                           : keyed_of(Decimal{p.value, 0});
  }
  const char* text = crsp != nullptr ? crsp : "";
  KeyedValue sum;
  if (keyin_value_checked(text, base, &sum) != 0) return 1;
  const std::int16_t d = keyin_link->decimals;
  const bool real = is_real(type);
  std::int32_t s = 0;
  double out_real = sum.real;
  if (!real) {
    const double value = whole_of(sum);
    s = type == 6 ? static_cast<std::int32_t>(clamp_to_u32(value)) : clamp_to_i32(value);
    out_real = type == 6 ? static_cast<double>(static_cast<std::uint32_t>(s)) : s;
    if (d > 0) out_real /= pow_of_ten(d);
  }
  const char* writer_text = keyin_link->writer != nullptr ? keyin_link->writer : "";
  const std::size_t n = std::strlen(writer_text);
  char* writer = static_cast<char*>(checked_malloc(n + 1));
  std::memcpy(writer, writer_text, n + 1);
  const QvFuncRow* writer_row = keyin_link->writer_row;
  if (forced_writer(writer_row)) p.forced = true;
  const bool empty = text_empty();
  if (empty) s = 0;
  int rc = 0;
  // A real compares as the real read; an integer as the value scaled to the
  // field's decimals, and as a real when its reader gave one.
  const bool differs = real ? out_real != p.real || empty
                            : s != p.value || (s == 0 && empty) || (p.scaled && out_real != p.real);
  if (differs || p.forced || always_write()) {
    if (keyin_link->format == kKeyInBcd && qvfunc_row_has(writer_row, kQvBcdWriter)) {
      s = static_cast<std::int32_t>(bin_to_bcd(static_cast<std::uint32_t>(s)));
    }
    bool written = false;
    if (real && !empty) {
      call_text_write_real(writer, out_real, &rc);
      if (rc == kCallTextOtherFunction) {
        rc = 0;
        std::int16_t pair_decimals = 0;
        if (!real_as_integer(writer_row, sum, d, &s, &pair_decimals)) {
          keyin_show_text("E-LIMIT");
          f_free(writer);
          return 1;
        }
        field_write_row(writer_row, writer, s, pair_decimals, &rc);
      }
      written = true;
    }
    if (!written) {
      if (d == -1 || plain_script(writer_row, type)) {
        field_write_row(writer_row, writer, s, 0, &rc);
      } else if (!empty) {
        field_write_row(writer_row, writer, s, d, &rc);
      } else {
        field_write_row(writer_row, writer, 0, -1, &rc);
      }
    }
    // Fields read through functions keep their shown value while the
    // written one settles.
    keyin_hold = {1, f_clock()};
    focus_word_done();
  }
  f_free(writer);
  return static_cast<std::int16_t>(rc);
}
