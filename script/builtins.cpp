// builtins.cpp - the built-in QV functions: putc, sleep, clock, errno,
// seterrno, isnan and the math functions. A math function keeps the error
// number that its call left in the task's errno word, so that a script can
// test it; the word is not cleared before the call.
#include "script/builtins.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <limits>

#include "base/semaphores.h"
#include "base/task_errno.h"
#include "datafunc/qvfunc_rows.h"
#include "script/handlers.h"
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

// A call of the math library as the platform makes it: an error of the call
// is stored in the task's errno word; a call without error leaves the word.
template <typename Call>
double math_call(Call call) {
  const int saved = errno;
  errno = 0;
  const double r = call();
  if (errno != 0) errno_word_set(static_cast<std::uint16_t>(errno));
  errno = saved;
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
  const double x = arg_double(args, 0);
  return real_result(math_call([x] { return F(x); }));
}

double lib_acos(double x) { return std::acos(x); }
double lib_asin(double x) { return std::asin(x); }
double lib_atan(double x) { return std::atan(x); }
double lib_ceil(double x) { return std::ceil(x); }
double lib_cos(double x) { return std::cos(x); }
double lib_cosh(double x) { return std::cosh(x); }
double lib_exp(double x) { return std::exp(x); }
double lib_fabs(double x) { return std::fabs(x); }
double lib_floor(double x) { return std::floor(x); }
double lib_log(double x) { return std::log(x); }
double lib_log10(double x) { return std::log10(x); }
double lib_sin(double x) { return std::sin(x); }
double lib_sinh(double x) { return std::sinh(x); }
double lib_sqrt(double x) { return std::sqrt(x); }
double lib_tan(double x) { return std::tan(x); }
double lib_tanh(double x) { return std::tanh(x); }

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

double script_fmod(double x, double y, int /*task_index*/) {
  const double r = math_call([x, y] { return std::fmod(x, y); });
  return errno_word() == kMathDomainError ? std::bit_cast<double>(kFmodNanBits) : r;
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

QvResult qv_acos(void* args, int /*second*/) { return math1<lib_acos>(args); }
QvResult qv_asin(void* args, int /*second*/) { return math1<lib_asin>(args); }
QvResult qv_atan(void* args, int /*second*/) { return math1<lib_atan>(args); }
QvResult qv_ceil(void* args, int /*second*/) { return math1<lib_ceil>(args); }
QvResult qv_cos(void* args, int /*second*/) { return math1<lib_cos>(args); }
QvResult qv_cosh(void* args, int /*second*/) { return math1<lib_cosh>(args); }
QvResult qv_exp(void* args, int /*second*/) { return math1<lib_exp>(args); }
QvResult qv_fabs(void* args, int /*second*/) { return math1<lib_fabs>(args); }
QvResult qv_floor(void* args, int /*second*/) { return math1<lib_floor>(args); }
QvResult qv_log(void* args, int /*second*/) { return math1<lib_log>(args); }
QvResult qv_log10(void* args, int /*second*/) { return math1<lib_log10>(args); }
QvResult qv_sin(void* args, int /*second*/) { return math1<lib_sin>(args); }
QvResult qv_sinh(void* args, int /*second*/) { return math1<lib_sinh>(args); }
QvResult qv_sqrt(void* args, int /*second*/) { return math1<lib_sqrt>(args); }
QvResult qv_tan(void* args, int /*second*/) { return math1<lib_tan>(args); }
QvResult qv_tanh(void* args, int /*second*/) { return math1<lib_tanh>(args); }

QvResult qv_atan2(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  const double y = arg_double(args, 1);
  return real_result(math_call([x, y] { return std::atan2(x, y); }));
}

QvResult qv_pow(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  const double y = arg_double(args, 1);
  return real_result(math_call([x, y] { return std::pow(x, y); }));
}

QvResult qv_fmod(void* args, int second) {
  return real_result(script_fmod(arg_double(args, 0), arg_double(args, 1), second));
}

QvResult qv_ldexp(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  const double e = arg_double(args, 1);
  if (!(e >= -kMostLdexpExponent && e <= kMostLdexpExponent)) {
    script_errno = kMathRangeError;
    constexpr double kInf = std::numeric_limits<double>::infinity();
    return real_result(x >= 0 ? kInf : -kInf);
  }
  const int exponent = static_cast<int>(e);
  return real_result(math_call([x, exponent] { return std::ldexp(x, exponent); }));
}

QvResult qv_frexp_mantissa(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  int exponent = 0;
  return real_result(math_call([x, &exponent] { return std::frexp(x, &exponent); }));
}

QvResult qv_frexp_exponent(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  int exponent = 0;
  math_call([x, &exponent] { return std::frexp(x, &exponent); });
  return int_result(exponent);
}

QvResult qv_modf_integer(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  double whole = 0;
  math_call([x, &whole] { return std::modf(x, &whole); });
  return real_result(whole);
}

QvResult qv_modf_decimal(void* args, int /*second*/) {
  const double x = arg_double(args, 0);
  double whole = 0;
  return real_result(math_call([x, &whole] { return std::modf(x, &whole); }));
}
