// call_layer_macro.cpp - conversions between the CNC's macro doubles and the
// runtime's {value, decimals} pairs.
//
// A pair becomes the nearest double to its decimal value. A double becomes
// the pair with the largest mantissa below 10^9: divisions by ten use a
// 32-bit divisor that grows up to 10^8 and is then applied and begun anew.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "base/call_layer.h"

namespace {

constexpr std::uint64_t kVacantBits = ~std::uint64_t{0};
// The divisor is multiplied by ten only while it stays below this bound.
constexpr std::uint32_t kDivisorBound = 0x19999999;
constexpr double kMantissaLimit = 1e9;
constexpr std::int16_t kMinDecimals = -128;
constexpr std::int16_t kMaxDecimals = 127;

// x divided by ten, again and again: one step at a time, each new quotient
// taken from the value as it came in.
class StepDivider {
 public:
  explicit StepDivider(double x) : base_(x) {}
  // x / 10^(n + 1) at the n-th call, counting from 0.
  double next() {
    if (divisor_ * 10 > kDivisorBound) {
      base_ /= divisor_;
      divisor_ = 10;
    } else {
      divisor_ *= 10;
    }
    return base_ / divisor_;
  }

 private:
  double base_;
  std::uint32_t divisor_ = 1;
};

}  // namespace

bool macro_is_vacant(double d) { return std::bit_cast<std::uint64_t>(d) == kVacantBits; }

double macro_vacant() { return std::bit_cast<double>(kVacantBits); }

double macro_pair_to_double(std::int32_t value, std::int16_t decimals) {
  if (macro_pair_is_vacant(value, decimals)) return macro_vacant();
  // The nearest double to value x 10^-decimals: the decimal number read as a
  // text, so that a value typed as 99.9 comes back as the double of 99.9.
  char text[32];
  std::snprintf(text, sizeof text, "%de%d", static_cast<int>(value), -static_cast<int>(decimals));
  return std::strtod(text, nullptr);
}

void macro_double_to_pair(double d, std::int32_t* value, std::int16_t* decimals) {
  *value = 0;
  *decimals = 0;
  if (macro_is_vacant(d)) {
    *decimals = kMacroVacantDecimals;
    return;
  }
  // Zero, and any other not-a-number (never a CNC value), give {0, 0}.
  if (d == 0 || std::isnan(d)) return;
  std::int16_t dec = 0;
  if (std::fabs(d) >= kMantissaLimit) {
    StepDivider div(d);
    const bool positive = d > 0;
    while (std::fabs(d) >= kMantissaLimit) {
      if (dec == kMinDecimals) {
        *value = positive ? std::numeric_limits<std::int32_t>::max()
                          : std::numeric_limits<std::int32_t>::min();
        *decimals = kMinDecimals;
        return;
      }
      --dec;
      d = div.next();
    }
  } else {
    while (dec < kMaxDecimals && std::fabs(d * 10) < kMantissaLimit) {
      d *= 10;
      ++dec;
    }
  }
  *value = static_cast<std::int32_t>(d > 0 ? d + 0.5 : d - 0.5);
  *decimals = dec;
}
