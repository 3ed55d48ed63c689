// builtins.cpp - the built-in QV functions: putc, sleep, clock, errno,
// seterrno, isnan and the math functions. A math function keeps the error
// number that its call left in the task's errno word, so that a script can
// test it; the word is not cleared before the call.
#include "script/builtins.h"

#include <bit>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/semaphores.h"
#include "base/task_env.h"
#include "datafunc/qvfunc_rows.h"
#include "script/handlers.h"
#include "script/script_qvfuncs.h"
#include "tovi.h"

std::int32_t script_errno = 0;

namespace {

constexpr std::uint64_t kSignBit = 0x8000000000000000ull;
constexpr std::uint64_t kExponentBits = 0x7FF0000000000000ull;
constexpr std::uint64_t kMantissaBits = 0x000FFFFFFFFFFFFFull;
// The NaN "fmod" gives for a domain error.
constexpr std::uint64_t kFmodNanBits = 0x7FFFFFFFFFFFFFFFull;
constexpr double kMostLdexpExponent = 2147483647.0;

std::uint16_t errno_word() { return static_cast<std::uint16_t>(get_errno()); }

void errno_word_set(std::uint16_t v) { set_errno(v); }

// The result of a call of the platform's math library, which stores a
// domain or range error in the task's errno word: that word becomes the
// built-ins' error number.
double math_result(double r) {
  script_errno = errno_word();
  return r;
}

// The double argument n of a row (two words, low word first).
double arg_double(const void* args, int n) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  std::uint64_t bits = static_cast<std::uint32_t>(a->arg[2 * n]);
  bits |= static_cast<std::uint64_t>(static_cast<std::uint32_t>(a->arg[2 * n + 1])) << 32;
  return std::bit_cast<double>(bits);
}

std::int32_t arg_word(const void* args, int n) { return qvfunc_args_or_zero(args)->arg[n]; }

QvResult real_result(double x) {
  QvResult r;
  r.real = x;
  return r;
}

QvResult int_result(std::int64_t v) {
  QvResult r;
  r.value = v;
  return r;
}

template <double (*F)(double)>
QvResult math1(void* args) {
  return real_result(math_result(F(arg_double(args, 0))));
}

}  // namespace

int double_class(double x) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  if ((bits & kExponentBits) != kExponentBits) return kDoubleFinite;
  if ((bits & kMantissaBits) == 0) return kDoubleInfinity;
  return (bits & kSignBit) != 0 ? kDoubleNegativeNan : kDoubleNan;
}

std::uint32_t script_clock_ms() { return f_clock() * 8u; }

int script_sleep(std::uint32_t ms, int task_index) {
  const bool pool_held = sem255_count(task_index) > 0;
  // The pool stays free for the other tasks during the wait; the nesting
  // count is kept.
  if (pool_held) f_os_sign_sem(kHandlerSemaphore);
  const int waited = f_os_wait_tim(static_cast<std::int32_t>((ms + 7u) / 8u));
  if (pool_held) return f_os_wait_sem(kHandlerSemaphore, 0);
  return waited;
}

void script_errno_set(std::int32_t value) {
  script_errno = value;
  errno_word_set(static_cast<std::uint16_t>(value));
}

double script_fmod(double x, double y, int task_index) {
  // Task index 0 keeps its own remainder routine; the others call the
  // platform.
  return task_index == 0 ? std::fmod(x, y) : call_fmod(x, y);
}

// ---- rows of the QV function table ----

QvResult qv_putc(void* args, int /*second*/) {
  return int_result(f_aux_mdi_putc(static_cast<std::int16_t>(arg_word(args, 0))));
}

QvResult qv_sleep(void* args, int second) {
  return int_result(script_sleep(static_cast<std::uint32_t>(arg_word(args, 0)), second));
}

QvResult qv_clock(void* /*args*/, int /*second*/) { return int_result(script_clock_ms()); }

QvResult qv_errno(void* /*args*/, int /*second*/) { return int_result(script_errno); }

QvResult qv_seterrno(void* args, int /*second*/) {
  script_errno_set(arg_word(args, 0));
  return {};
}

QvResult qv_isnan(void* args, int /*second*/) {
  const int c = double_class(arg_double(args, 0));
  return int_result(c == kDoubleNan || c == kDoubleNegativeNan ? 1 : 0);
}

QvResult qv_acos(void* args, int /*second*/) { return math1<f_acos>(args); }
QvResult qv_asin(void* args, int /*second*/) { return math1<f_asin>(args); }
QvResult qv_atan(void* args, int /*second*/) { return math1<f_atan>(args); }
QvResult qv_ceil(void* args, int /*second*/) { return math1<f_ceil>(args); }
QvResult qv_cos(void* args, int /*second*/) { return math1<f_cos>(args); }
QvResult qv_cosh(void* args, int /*second*/) { return math1<f_cosh>(args); }
QvResult qv_exp(void* args, int /*second*/) { return math1<f_exp>(args); }
QvResult qv_fabs(void* args, int /*second*/) { return math1<f_fabs>(args); }
QvResult qv_floor(void* args, int /*second*/) { return math1<f_floor>(args); }
QvResult qv_log(void* args, int /*second*/) { return math1<f_log>(args); }
QvResult qv_log10(void* args, int /*second*/) { return math1<f_log10>(args); }
QvResult qv_sin(void* args, int /*second*/) { return math1<f_sin>(args); }
QvResult qv_sinh(void* args, int /*second*/) { return math1<f_sinh>(args); }
QvResult qv_sqrt(void* args, int /*second*/) { return math1<f_sqrt>(args); }
QvResult qv_tan(void* args, int /*second*/) { return math1<f_tan>(args); }
QvResult qv_tanh(void* args, int /*second*/) { return math1<f_tanh>(args); }

QvResult qv_atan2(void* args, int /*second*/) {
  return real_result(math_result(f_atan2(arg_double(args, 0), arg_double(args, 1))));
}

QvResult qv_pow(void* args, int /*second*/) {
  return real_result(math_result(call_pow(arg_double(args, 0), arg_double(args, 1))));
}

QvResult qv_fmod(void* args, int /*second*/) {
  const double r = math_result(call_fmod(arg_double(args, 0), arg_double(args, 1)));
  return real_result(script_errno == kMathDomainError ? std::bit_cast<double>(kFmodNanBits) : r);
}

QvResult qv_ldexp(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  const double e = arg_double(args, 1);
  if (!(e >= -kMostLdexpExponent && e <= kMostLdexpExponent)) {
    script_errno = kMathRangeError;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    return real_result(x >= 0 ? kInf : -kInf);
  }
  return real_result(math_result(f_ldexp(x, static_cast<int>(e))));
}

QvResult qv_frexp_mantissa(void* args, int /*second*/) {
  int exponent = 0;
  return real_result(math_result(f_frexp(arg_double(args, 0), &exponent)));
}

QvResult qv_frexp_exponent(void* args, int /*second*/) {
  int exponent = 0;
  math_result(f_frexp(arg_double(args, 0), &exponent));
  return int_result(exponent);
}

QvResult qv_modf_integer(void* args, int /*second*/) {
  double whole = 0;
  math_result(f_modf(arg_double(args, 0), &whole));
  return real_result(whole);
}

QvResult qv_modf_decimal(void* args, int /*second*/) {
  double whole = 0;
  return real_result(math_result(f_modf(arg_double(args, 0), &whole)));
}

void builtins_reset() { script_errno = 0; }
