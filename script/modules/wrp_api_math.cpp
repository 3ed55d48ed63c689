// wrp_api_math.cpp - the WrpApi methods over the math built-ins of the QV
// function table and their errno word. A domain or range error replaces
// the result by a fixed value a script can test for.
#include <bit>
#include <cstdint>
#include <limits>

#include "datafunc/qvfunc_table.h"
#include "script/modules/wrp_api_internal.h"

namespace {

constexpr std::int32_t kEdom = 33;
constexpr std::int32_t kErange = 34;
// Result after a domain error: 2 to the power 63.
constexpr double kDomainErrorValue = 9223372036854775808.0;
// Result after a range error: the bit pattern of positive infinity read as
// an integer, converted to a double.
constexpr double kRangeErrorValue =
    static_cast<double>(std::bit_cast<std::int64_t>(std::numeric_limits<double>::infinity()));
constexpr std::int32_t kExponentDomainError = std::numeric_limits<std::int32_t>::min();

// Which errno codes replace a method's result.
enum Checks : unsigned { kDomain = 1, kRange = 2 };

// A zeroed block of doubles, as the math rows read their arguments.
struct DoubleArgs {
  double arg[8];
};
static_assert(sizeof(DoubleArgs) >= sizeof(QvFuncArgs));

// The errno word of the built-ins, as the QV function errno reads it.
std::int32_t builtin_errno() {
  return static_cast<std::int32_t>(wrp_api_call(wrp_api_qv(kQvRow_errno), nullptr, 0).value);
}

// Parses "f" or "ff" and calls the row on interpreter index 0.
QvResult call_math(mrb_state* mrb, QvRowId row, const char* format) {
  DoubleArgs block{};
  mrb_get_args(mrb, format, &block.arg[0], &block.arg[1]);
  return wrp_api_call(wrp_api_qv(row), &block, 0);
}

mrb_value real_method(mrb_state* mrb, QvRowId row, const char* format, unsigned checks) {
  if (wrp_api_off_main(mrb)) return mrb_float_value(mrb, -1.0);
  double value = call_math(mrb, row, format).real;
  const std::int32_t code = builtin_errno();
  if ((checks & kDomain) != 0 && code == kEdom) value = kDomainErrorValue;
  if ((checks & kRange) != 0 && code == kErange) value = kRangeErrorValue;
  return mrb_float_value(mrb, value);
}

}  // namespace

#define WRP_API_MATH(method, format, checks)                       \
  mrb_value wrp_api_##method(mrb_state* mrb, mrb_value /*self*/) { \
    return real_method(mrb, kQvRow_##method, format, checks);      \
  }

WRP_API_MATH(acos, "f", kDomain)
WRP_API_MATH(asin, "f", kDomain)
WRP_API_MATH(atan, "f", kDomain)
WRP_API_MATH(atan2, "ff", kDomain)
WRP_API_MATH(ceil, "f", kDomain)
WRP_API_MATH(cos, "f", kDomain)
WRP_API_MATH(cosh, "f", kRange)
WRP_API_MATH(exp, "f", kRange)
WRP_API_MATH(fabs, "f", kDomain)
WRP_API_MATH(floor, "f", kDomain)
WRP_API_MATH(fmod, "ff", kDomain)
WRP_API_MATH(frexp_mantissa, "f", kDomain)
WRP_API_MATH(ldexp, "ff", kRange)
WRP_API_MATH(log, "f", kDomain | kRange)
WRP_API_MATH(log10, "f", kDomain | kRange)
WRP_API_MATH(modf_integer, "f", kDomain)
WRP_API_MATH(modf_decimal, "f", kDomain)
WRP_API_MATH(pow, "ff", kDomain | kRange)
WRP_API_MATH(sin, "f", kDomain)
WRP_API_MATH(sinh, "f", kRange)
WRP_API_MATH(sqrt, "f", kDomain)
WRP_API_MATH(tan, "f", kDomain)
WRP_API_MATH(tanh, "f", kDomain)

mrb_value wrp_api_frexp_exponent(mrb_state* mrb, mrb_value /*self*/) {
  if (wrp_api_off_main(mrb)) return mrb_fixnum_value(-1);
  const QvResult r = call_math(mrb, kQvRow_frexp_exponent, "f");
  if (builtin_errno() == kEdom) return mrb_fixnum_value(kExponentDomainError);
  return mrb_fixnum_value(static_cast<std::int32_t>(r.value));
}

mrb_value wrp_api_errno(mrb_state* mrb, mrb_value /*self*/) {
  if (wrp_api_off_main(mrb)) return mrb_fixnum_value(-1);
  return mrb_fixnum_value(builtin_errno());
}

mrb_value wrp_api_seterrno(mrb_state* mrb, mrb_value /*self*/) {
  if (wrp_api_off_main(mrb)) return mrb_fixnum_value(-1);
  QvFuncArgs block{};
  wrp_api_int_args(mrb, "i", &block);
  wrp_api_call(wrp_api_qv(kQvRow_seterrno), &block, 0);
  return mrb_fixnum_value(0);
}

mrb_value wrp_api_isnan(mrb_state* mrb, mrb_value /*self*/) {
  if (wrp_api_off_main(mrb)) return mrb_fixnum_value(-1);
  return mrb_fixnum_value(call_math(mrb, kQvRow_isnan, "f").value != 0 ? 1 : 0);
}
