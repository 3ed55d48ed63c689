// copyval.cpp - the QV function "copyval": one value from a source to a
// destination, PMC data to PMC data or a custom macro or P-code variable to
// another, with the decimal places adjusted on the way.
//
// Both sides are checked before anything moves; every kind of wrong argument
// has its own code, delivered into the result PMC word or, when that is not
// possible, shown as a three-line box.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/call_layer.h"
#include "base/decimal.h"
#include "base/error_box.h"
#include "datafunc/call_text.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"

namespace {

// Codes; a source side's check codes are 20 higher than the destination's.
constexpr int kSourceOffset = 20;
constexpr int kErrKindY = 10001;
constexpr int kErrKindX = 10002;
constexpr int kErrDataType = 10003;
constexpr int kErrDecimals = 10004;
constexpr int kErrLength = 10005;
constexpr int kErrCombination = 10041;
constexpr int kErrWrite = 10042;
constexpr int kErrRead = 10043;
constexpr int kErrOverflow = 10044;

constexpr int kKindPmc = 1;
constexpr int kKindCustom = 2;
constexpr int kKindPcode = 3;
constexpr int kTypeString = 6;
constexpr int kTypeVariable = 7;
constexpr int kStringMax = 80;
constexpr int kKeepDecimals = 99;
constexpr int kMaxDecimals = 9;
constexpr int kPmcAddressLast = 65535;
constexpr int kPmcRangeCode = 3;


// One side of the copy as its slots give it, completed by the checks.
struct Side {
  int kind_y;
  std::int32_t kind_x;  // PMC area, or the path folded in for variables
  std::int32_t address;
  std::int32_t data_type;
  std::int32_t decimals;  // decimals value, or the string length
  std::int32_t path;
  int size;           // PMC transfer bytes
  int transfer_type;  // PMC data type of the transfer
};

// A variable value; {0, -1} is empty.
struct Value {
  std::int32_t mantissa = 0;
  std::int32_t decimals = -1;
  bool empty() const { return macro_pair_is_vacant(mantissa, decimals); }
};

Side side_of(const QvFuncArgs& a, int first) {
  Side s{};
  const std::int32_t kind = a.arg[first];
  s.kind_y = kind / 100;
  s.kind_x = kind % 100;
  s.address = a.arg[first + 1];
  s.data_type = a.arg[first + 2];
  s.decimals = a.arg[first + 3];
  s.path = a.arg[first + 4];
  return s;
}

// The check of one side: 0, or its code (without the side offset).
int check_side(Side* s) {
  if (s->kind_y == kKindPmc) {
    if (s->data_type < 0 || s->data_type > kTypeString) return kErrDataType;
    if (s->data_type == kTypeString) {
      if (s->decimals < 1 || s->decimals > kStringMax) return kErrLength;
      s->size = s->decimals;
      s->transfer_type = kPmcDataByte;
      return 0;
    }
    if (s->decimals != 0) return kErrDecimals;
    s->transfer_type = s->data_type / 2;
    s->size = 1 << s->transfer_type;
    return 0;
  }
  if (s->kind_y == kKindCustom || s->kind_y == kKindPcode) {
    if (s->kind_x != 0) {
      if (s->path != 0) return kErrKindX;
      s->path = s->kind_x;
    }
    if (s->data_type != kTypeVariable) return kErrDataType;
    if ((s->decimals < 0 || s->decimals > kMaxDecimals) && s->decimals != kKeepDecimals) {
      return kErrDecimals;
    }
    return 0;
  }
  return kErrKindY;
}

// The box lines of a code that could not be delivered.
void show_code_lines(int code, bool pmc_side, const char* what) {
  const bool source_check = code >= kErrKindY + kSourceOffset && code <= kErrLength + kSourceOffset;
  const int base = source_check ? code - kSourceOffset : code;
  const char* line2 = "";
  const char* line3 = what;
  switch (base) {
    case kErrKindY:
      line2 = "copyval:kind-Y type err.";
      line3 = "Effective kind-Y is 1-3.";
      break;
    case kErrKindX:
      line2 = "copyval:kind-X type error.";
      line3 = "Kind-X is only 0.";
      break;
    case kErrDataType:
      line2 = "copyval:data type error.";
      line3 = pmc_side ? "Effective range is 0-6." : "Effective type is only 7.";
      break;
    case kErrDecimals:
      line2 = "copyval:decimal point err.";
      line3 = pmc_side ? "Effective number is 0." : "Effective range is 0-9,99.";
      break;
    case kErrLength:
      line2 = "copyval:string length err.";
      line3 = "Effective range is 1-80.";
      break;
    case kErrCombination:
      line2 = "copyval:data type error.";
      line3 = "Illegal combination";
      break;
    case kErrWrite:
      line2 = "copyval:Writing error of";
      break;
    case kErrRead:
      line2 = "copyval:Reading error of";
      break;
    case kErrOverflow:
      line2 = "copyval:Digit overflow";
      line3 = "(#CUSTOM,#P-CODE).";
      break;
    default:
      break;
  }
  char line1[kQvArgTextSize];
  std::snprintf(line1, sizeof line1, "Error code=%d", code);
  show_error_lines(line1, line2, line3);
}

// Delivers a copyval code; shows its lines when it was not delivered.
void report(int code, std::int32_t rtype, std::int32_t raddr, bool pmc_side,
            const char* what = "") {
  if (qvfunc_result_to_pmc(code, rtype, raddr, 0) != 0) show_code_lines(code, pmc_side, what);
}

// Delivers a platform code; shows its trace when it was not delivered.
void report_platform(int rc, std::int32_t rtype, std::int32_t raddr, const char* name,
                     const char* args) {
  if (qvfunc_result_to_pmc(rc, rtype, raddr, 0) == 0) return;
  const std::int32_t flag = qvfunc_err_flag;
  qvfunc_error_box(rc, name, args);
  qvfunc_err_flag = flag;
}

const char* side_text(int kind_y) {
  return kind_y == kKindPmc      ? "copy data(PMC)."
         : kind_y == kKindCustom ? "copy data(#CUSTOM)."
                                 : "copy data(#P-CODE).";
}

bool pmc_range_ok(const Side& s) {
  return s.address >= 0 && s.address <= kPmcAddressLast - s.size + 1;
}

void drop_trailing_zeros(Value* v) {
  while (v->mantissa != 0 && v->mantissa % 10 == 0) {
    v->mantissa /= 10;
    --v->decimals;
  }
}

int digit_count(std::int32_t m) {
  std::int64_t v = std::llabs(static_cast<std::int64_t>(m));
  int n = 0;
  for (; v != 0; v /= 10) ++n;
  return n;
}

// The value recounted at the given decimals (0..kMaxDecimals), further
// digits cut: exact in integers. A pair whose decimals are below 0 is a
// whole number.
std::int32_t recounted(const Value& v, std::int32_t decimals) {
  Decimal d;
  Decimal r;
  if (!decimal_from_pair(v.mantissa, v.decimals, &d) ||
      !decimal_rescale(d, decimals, DecimalRounding::kCut, &r)) {
    return 0;
  }
  return static_cast<std::int32_t>(r.units);
}

// Cuts the source value to at most the source's decimals value.
void source_adjust(Value* v, std::int32_t keep) {
  if (v->empty() || keep == kKeepDecimals) return;
  drop_trailing_zeros(v);
  if (v->decimals > keep) {
    v->mantissa = recounted(*v, keep);
    v->decimals = keep;
  }
}

// Brings the value to the destination's decimals: false on a digit overflow.
bool destination_adjust(Value* v, std::int32_t want) {
  if (v->empty() || want == kKeepDecimals || v->decimals == want) return true;
  drop_trailing_zeros(v);
  const int diff = v->decimals - want;
  if (digit_count(v->mantissa) - diff > kMaxDecimals || std::abs(diff) >= 10) return false;
  v->mantissa = recounted(*v, want);
  v->decimals = want;
  return true;
}

// Reads the source: true with the bytes or the value; false after its
// failure was reported.
bool read_source(const Side& s, std::int32_t rtype, std::int32_t raddr, std::uint8_t* bytes,
                 Value* v) {
  // A source path that cannot be selected fails the read with the switch's
  // code: nothing is read on another path.
  const CncPathScope scope(s.path);
  char args[kQvArgTextSize];
  int rc = scope.code();
  const char* name = "";
  if (s.kind_y == kKindPmc) {
    PmcBlock<kStringMax> block{};
    if (rc == 0) {
      rc = pmc_range_ok(s) ? call_pmc_rdpmcrng(s.kind_x, s.transfer_type, s.address,
                                               s.address + s.size - 1,
                                               s.size + kPmcBlockHeaderSize, &block)
                           : kPmcRangeCode;
    }
    if (rc == 0) std::memcpy(bytes, block.data, static_cast<std::size_t>(s.size));
    name = qvfunc_name_of(qv_rdpmc);
    std::snprintf(args, sizeof args, "[%d_%d_%d]", s.kind_x, s.address, s.transfer_type);
  } else if (s.kind_y == kKindCustom) {
    MacroRecord rec{};
    if (rc == 0 && s.address != 0) rc = call_cnc_rdmacror2(s.address, 0, &rec);
    if (rc == 0) *v = s.address != 0 ? Value{rec.value, rec.decimals} : Value{};
    name = qvfunc_name_of(qv_rdmacro);
    std::snprintf(args, sizeof args, "[%ld_%d_%ld]", static_cast<long>(s.address), rtype,
                  static_cast<long>(raddr));
  } else {
    if (rc == 0 && s.address != 0) rc = pcode_read(s.address, &v->mantissa, &v->decimals);
    if (rc == 0 && s.address == 0) *v = Value{};
    name = qvfunc_name_of(qv_rdpmacro);
    std::snprintf(args, sizeof args, "[%d_%ld]", 0, static_cast<long>(s.address));
  }
  if (rc == 0) return true;
  report_platform(rc, rtype, raddr, name, args);
  report(kErrRead, rtype, raddr, s.kind_y == kKindPmc, side_text(s.kind_y));
  return false;
}

// Writes the destination: true, or false after its failure was reported.
bool write_destination(const Side& d, std::int32_t rtype, std::int32_t raddr,
                       const std::uint8_t* bytes, const Value& v) {
  if (d.kind_y == kKindPmc) {
    const CncPathScope scope(d.path);
    PmcBlock<kStringMax> block{};
    block.head.type = static_cast<std::int16_t>(d.kind_x);
    block.head.data_type = static_cast<std::int16_t>(d.transfer_type);
    block.head.first = static_cast<std::uint16_t>(d.address);
    block.head.last = static_cast<std::uint16_t>(d.address + d.size - 1);
    std::memcpy(block.data, bytes, static_cast<std::size_t>(d.size));
    int rc = scope.code();
    if (rc == 0) {
      rc = pmc_range_ok(d) ? call_pmc_wrpmcrng(d.size + kPmcBlockHeaderSize, &block) : kPmcRangeCode;
    }
    if (rc == 0) return true;
    char args[kQvArgTextSize];
    std::snprintf(args, sizeof args, "[%d_%d_%d_DATA]", d.kind_x, d.address, d.transfer_type);
    report_platform(rc, rtype, raddr, qvfunc_name_of(qv_wrpmc), args);
    report(kErrWrite, rtype, raddr, true, side_text(d.kind_y));
    return false;
  }
  qvfunc_caller_named = 0;
  const std::int32_t r =
      d.kind_y == kKindCustom
          ? wrmacro_body(d.address, v.mantissa, v.decimals, rtype, raddr, d.path)
          : pcode_write_notified(d.address, v.mantissa, v.decimals, rtype, raddr, d.path);
  if (r == 0) return true;
  report(kErrWrite, rtype, raddr, false, side_text(d.kind_y));
  return false;
}

std::int32_t copyval_body(const QvFuncArgs& a) {
  const std::int32_t rtype = a.arg[10];
  const std::int32_t raddr = a.arg[11];
  Side dst = side_of(a, 0);
  Side src = side_of(a, 5);
  if (const int code = check_side(&dst)) {
    report(code, rtype, raddr, dst.kind_y == kKindPmc);
    return 0;
  }
  if (const int code = check_side(&src)) {
    report(code + kSourceOffset, rtype, raddr, src.kind_y == kKindPmc);
    return 0;
  }
  if (dst.data_type != src.data_type) {
    report(kErrCombination, rtype, raddr, false);
    return 0;
  }
  std::uint8_t bytes[kStringMax] = {};
  Value v;
  if (!read_source(src, rtype, raddr, bytes, &v)) return 0;
  if (src.kind_y != kKindPmc) {
    source_adjust(&v, src.decimals);
    if (!destination_adjust(&v, dst.decimals)) {
      show_code_lines(kErrOverflow, false, "");
      return 0;
    }
  }
  // A shorter source string leaves zero bytes up to the destination's length.
  if (!write_destination(dst, rtype, raddr, bytes, v)) return 0;
  qvfunc_result_to_pmc(0, rtype, raddr, 0);
  return 1;
}

}  // namespace

QvResult qv_copyval(void* args, int /*second*/) {
  QvResult r;
  r.value = copyval_body(*qvfunc_args_or_zero(args));
  return r;
}
