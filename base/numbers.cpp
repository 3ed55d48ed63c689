// numbers.cpp - powers of ten, BCD conversion and clamped conversions.
#include "base/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "base/decimal.h"
#include "tovi.h"

namespace {

// Converts numbers between binary, BCD and decimal forms and clamps doubles to 32-bit integers.
// Both BCD readers pass their input through one mask helper, so they see the same groups for a
// data type. The decimal conversions build a Decimal first and leave the cut or rounding and the
// limit test to decimal_units_at.
constexpr double kPowTen[] = {1.0,   10.0,   100.0,   1000.0,   10000.0,
                              1e5,   1e6,    1e7,     1e8,      1e9};

// The low bits a data type keeps: 16 for 1 and 2, 8 for 9 and 10, else 32.
std::uint32_t bcd_mask(std::uint32_t a, int data_type) {
  if (data_type == 1 || data_type == 2) return a & 0xFFFFu;
  if (data_type == 9 || data_type == 10) return a & 0xFFu;
  return a;
}

}  // namespace

double call_fmod(double a, double b) { return f_fmod(a, b); }
double call_pow(double a, double b) { return f_pow(a, b); }

double pow_of_ten(int n) {
  if (n >= 0 && n <= 9) return kPowTen[n];
  if (n >= -9 && n < 0) return 1.0 / kPowTen[-n];
  return call_pow(10.0, n);
}

std::uint32_t bin_to_bcd(std::uint32_t a) {
  std::uint32_t out = 0;
  // Eight groups fill the word, so higher digits are dropped: 123456789 gives 0x23456789.
  for (int shift = 0; a != 0 && shift < 32; shift += 4) {
    out |= (a % 10) << shift;
    a /= 10;
  }
  return out;
}

std::uint32_t bcd_to_bin(std::uint32_t a, int data_type) {
  a = bcd_mask(a, data_type);
  std::uint32_t out = 0;
  std::uint32_t scale = 1;
  for (int shift = 0; shift < 32; shift += 4) {
    // Eight groups of 15 sum to 166666665, so 32 bits always suffice; 0x1F gives 15 + 10 = 25.
    out += ((a >> shift) & 0xF) * scale;
    scale *= 10;
  }
  return out;
}

int bcd_digits(std::uint32_t a, char* buffer, int end, int data_type) {
  a = bcd_mask(a, data_type);
  int pos = end;
  do {
    // A full buffer drops the leading digits: 0x1234 with end 2 writes "34" and returns 0. No
    // terminator is written.
    if (pos <= 0) break;
    buffer[--pos] = static_cast<char>('0' + (a & 0xF));
    a >>= 4;
  } while (a != 0);
  return pos;
}

std::int32_t clamp_to_i32(double v) {
  if (std::isnan(v)) return 0;
  // The limits are tested before the cast because converting an out-of-range double to an integer
  // is undefined.
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

std::uint32_t clamp_to_u32(double v) {
  if (std::isnan(v) || v <= 0.0) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}

namespace {

// The shortest decimal text that reads back as a finite, nonzero v: its
// significant digits and the power of ten of the first ("-2.3e+00" gives
// "23" and 0).
struct ShortestDigits {
  bool negative = false;
  char digits[24] = {};
  int count = 0;
  long exponent = 0;
  explicit ShortestDigits(double v) {
    char text[40];
    // to_chars writes no terminator; the byte held back makes room for the one strtol needs.
    const std::to_chars_result r =
        std::to_chars(text, text + sizeof text - 1, v, std::chars_format::scientific);
    *r.ptr = '\0';
    const char* p = text;
    negative = *p == '-';
    if (negative) ++p;
    for (; *p != 'e'; ++p) {
      if (*p != '.') digits[count++] = *p;
    }
    exponent = std::strtol(p + 1, nullptr, 10);
  }
};

}  // namespace

bool decimal_units(double v, int decimals, std::int64_t limit, std::int64_t* out, bool round) {
  if (v == 0) {
    *out = 0;
    return true;
  }
  // The decimal of the real's shortest text, cut or rounded at the decimals.
  Decimal d;
  if (decimals < 0 || decimals > kDecimalsKept || !decimal_from_double(v, &d)) return false;
  return decimal_units_at(d, decimals, round ? DecimalRounding::kHalfAway : DecimalRounding::kCut,
                          limit, out);
}

int decimal_places(double v) {
  // Infinities and NaN must leave here: their text has no 'e' to end the digit loop.
  if (!std::isfinite(v) || v == 0) return 0;
  const ShortestDigits s(v);
  // 0.05 is "5e-02": 1 - 1 + 2 = 2 places; 1200 is "1.2e+03": 2 - 1 - 3 = -2, so 0.
  const long places = s.count - 1 - s.exponent;
  return places > 0 ? static_cast<int>(places) : 0;
}

bool rescale_decimals(std::int64_t value, int from, int to, std::int64_t limit,
                      std::int64_t* out) {
  if (value == 0) {
    *out = 0;
    return true;
  }
  Decimal d;
  // The lower bound on from is tested before it is negated, so the negation cannot overflow.
  if (to < 0 || to > kDecimalsKept || from < -kDecimalsKept ||
      !decimal_shift(Decimal{value, 0}, -from, &d)) {
    return false;
  }
  return decimal_units_at(d, to, DecimalRounding::kCut, limit, out);
}
