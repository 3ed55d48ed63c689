// numbers.cpp - powers of ten, BCD conversion and clamped conversions.
#include "base/numbers.h"

#include <cmath>

#include "tovi.h"

namespace {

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
    out += ((a >> shift) & 0xF) * scale;
    scale *= 10;
  }
  return out;
}

int bcd_digits(std::uint32_t a, char* buffer, int end, int data_type) {
  a = bcd_mask(a, data_type);
  int pos = end;
  do {
    if (pos <= 0) break;
    buffer[--pos] = static_cast<char>('0' + (a & 0xF));
    a >>= 4;
  } while (a != 0);
  return pos;
}

std::int32_t clamp_to_i32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return 2147483647;
  if (v <= -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(v);
}

std::uint32_t clamp_to_u32(double v) {
  if (std::isnan(v) || v <= 0.0) return 0;
  if (v >= 4294967295.0) return 4294967295u;
  return static_cast<std::uint32_t>(v);
}
