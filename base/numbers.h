// numbers.h - number helpers shared by the value inputs and the QV
// functions: powers of ten, BCD conversion, the platform's pow and fmod,
// clamped conversions of doubles, checked integer arithmetic and the
// test whether a number fits a narrower field.
#ifndef QV_BASE_NUMBERS_H
#define QV_BASE_NUMBERS_H

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <type_traits>
#include <utility>

// The platform's fmod(a, b) and pow(a, b); an error becomes the task's
// error number.
double call_fmod(double a, double b);
double call_pow(double a, double b);
// 10^n: exact from the table for -9..9, else call_pow(10, n).
double pow_of_ten(int n);
// The decimal digits of a into 4-bit groups, the lowest digit lowest
// (1234 gives 0x1234).
std::uint32_t bin_to_bcd(std::uint32_t a);
// The plain value of the BCD groups of a, after keeping the low 16 bits for
// data types 1 and 2 and the low 8 bits for 9 and 10; groups above 9 count
// with their value.
std::uint32_t bcd_to_bin(std::uint32_t a, int data_type);
// The BCD groups of a (masked as bcd_to_bin masks) as digits, written
// backwards into buffer from end - 1 while the rest is 16 or more (at least
// one digit): the position of the first digit.
int bcd_digits(std::uint32_t a, char* buffer, int end, int data_type);
// A double as a 32-bit integer cut toward zero, clamped to the range (NaN 0).
std::int32_t clamp_to_i32(double v);
// The same for an unsigned 32-bit target.
std::uint32_t clamp_to_u32(double v);
// A real that came from decimal text as a count of 10^-decimals units, cut
// toward zero from the real's shortest decimal text (the digits typed), never
// from the binary product v x 10^decimals, which may lie just below the
// typed value (2.3 x 100 is 229.99999999999997). False when the count
// falls outside +-limit, or for a NaN or an infinity. With round, the count
// is rounded half away from zero at the cut instead (2.345 to 2 decimals
// gives 235).
bool decimal_units(double v, int decimals, std::int64_t limit, std::int64_t* out,
                   bool round = false);
// The decimals of the real's shortest decimal text (1.005 has 3, 12 none).
int decimal_places(double v);
// A value counted in 10^-from units recounted in 10^-to units, exactly in
// integers: multiplied by ten or divided by ten cut toward zero, never
// through a binary power of ten (12345 from 4 to 2 decimals gives 123; 230
// from 2 to 3 gives 2300). False when the result falls outside +-limit.
bool rescale_decimals(std::int64_t value, int from, int to, std::int64_t limit,
                      std::int64_t* out);

// Checked integer arithmetic for numbers from outside (call texts, scripts,
// screen-data records, the PMC) before they become an address, a count, a
// size or an index: each stores the exact result in *out and returns true
// when it fits the type of *out; false leaves *out as it was.
template <std::integral T, std::integral A, std::integral B>
[[nodiscard]] constexpr bool checked_add(A a, B b, T* out) {
  T r{};
  if (__builtin_add_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
template <std::integral T, std::integral A, std::integral B>
[[nodiscard]] constexpr bool checked_sub(A a, B b, T* out) {
  T r{};
  if (__builtin_sub_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
template <std::integral T, std::integral A, std::integral B>
[[nodiscard]] constexpr bool checked_mul(A a, B b, T* out) {
  T r{};
  if (__builtin_mul_overflow(a, b, &r)) return false;
  *out = r;
  return true;
}
// Whether every one of the values fits the integer type T unchanged: the
// test a number from outside passes before it goes into a narrower field (a
// platform argument, a record field), so that a number too wide for the
// field is refused instead of being cut onto another item.
template <std::integral T, std::integral... A>
[[nodiscard]] constexpr bool fits(A... a) {
  return (std::in_range<T>(a) && ...);
}
// A value that a test before it (fits, or a comparison with the field's
// limits) has found to fit T, converted for the narrower field. Never for a
// number that no test has seen. The sanitizer build (QV_CHECKED_NARROWING)
// holds it to that: a value that does not fit stops the process with the
// call's file and line, so a site without its test is found by the test run;
// the release build keeps the plain cast.
#ifdef QV_CHECKED_NARROWING
// The call's place comes from the compilers' builtins (GCC and clang alike),
// given as default arguments so that they name the caller.
[[noreturn]] inline void fitted_failed(long long value, bool negative, int bits, bool is_signed,
                                       const char* file, unsigned line, const char* function) {
  char number[24];
  if (negative) {
    std::snprintf(number, sizeof number, "%lld", value);
  } else {
    std::snprintf(number, sizeof number, "%llu", static_cast<unsigned long long>(value));
  }
  std::fprintf(stderr, "%s:%u: fitted: %s does not fit a %d-bit %s field (in %s)\n", file, line,
               number, bits, is_signed ? "signed" : "unsigned", function);
  std::abort();
}
template <std::integral T, std::integral A>
[[nodiscard]] constexpr T fitted(A a, const char* file = __builtin_FILE(),
                                 unsigned line = __builtin_LINE(),
                                 const char* function = __builtin_FUNCTION()) {
  if (!std::in_range<T>(a)) {
    fitted_failed(static_cast<long long>(a), std::cmp_less(a, 0),
                  static_cast<int>(sizeof(T) * 8), std::is_signed_v<T>, file, line, function);
  }
  return static_cast<T>(a);
}
#else
template <std::integral T, std::integral A>
[[nodiscard]] constexpr T fitted(A a) {
  return static_cast<T>(a);
}
#endif
template <std::integral T, std::integral A>
[[nodiscard]] constexpr bool checked_narrow(A a, T* out) {
  if (!fits<T>(a)) return false;
  *out = static_cast<T>(a);
  return true;
}

#endif
