// clib_math.cpp - the C library's math functions on the host's library, with
// the controller's error reporting: a domain or range error becomes the
// calling task's error number, a call without an error leaves it.
#include <cerrno>
#include <cmath>

#include "sim.h"

namespace tovi {
namespace {

// Runs the host function named name and stores its error, if any, as the
// calling task's error number.
template <typename Call>
double math_call(const char* name, Call call) {
  Sim& s = sim();
  s.sync_point(name, CallKind::kPlain);
  const int saved = errno;
  errno = 0;
  const double r = call();
  const int error = errno;
  errno = saved;
  if (error == EDOM) s.set_errno(tovi_sim::kErrDomain);
  if (error == ERANGE) s.set_errno(tovi_sim::kErrRange);
  return r;
}

}  // namespace
}  // namespace tovi

#define TOVI_MATH1(name)                                                        \
  extern "C" double f_##name(double x) {                                        \
    return tovi::math_call("f_" #name, [x] { return std::name(x); });          \
  }

TOVI_MATH1(acos)
TOVI_MATH1(asin)
TOVI_MATH1(atan)
TOVI_MATH1(ceil)
TOVI_MATH1(cos)
TOVI_MATH1(cosh)
TOVI_MATH1(exp)
TOVI_MATH1(fabs)
TOVI_MATH1(floor)
TOVI_MATH1(log)
TOVI_MATH1(log10)
TOVI_MATH1(sin)
TOVI_MATH1(sinh)
TOVI_MATH1(sqrt)
TOVI_MATH1(tan)
TOVI_MATH1(tanh)

#undef TOVI_MATH1

extern "C" double f_atan2(double y, double x) {
  return tovi::math_call("f_atan2", [y, x] { return std::atan2(y, x); });
}

extern "C" double f_fmod(double x, double y) {
  return tovi::math_call("f_fmod", [x, y] { return std::fmod(x, y); });
}

extern "C" double f_pow(double x, double y) {
  return tovi::math_call("f_pow", [x, y] { return std::pow(x, y); });
}

extern "C" double f_ldexp(double x, int exponent) {
  return tovi::math_call("f_ldexp", [x, exponent] { return std::ldexp(x, exponent); });
}

// A null exponent or integral part is not written.
extern "C" double f_frexp(double x, int* exponent) {
  int e = 0;
  const double r = tovi::math_call("f_frexp", [x, &e] { return std::frexp(x, &e); });
  if (exponent != nullptr) *exponent = e;
  return r;
}

extern "C" double f_modf(double x, double* integral) {
  double whole = 0;
  const double r = tovi::math_call("f_modf", [x, &whole] { return std::modf(x, &whole); });
  if (integral != nullptr) *integral = whole;
  return r;
}
