// decimal_text_fuzz.cpp - fuzz target of the decimal reader, which takes the
// numbers the operator keys (the key-in line, the input pads): the input is
// the text. A text read reads back the same from its own digits, and every
// cut, rounding, sum, comparison and conversion of it stays within the
// units' range (the sanitizers report any overflow).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/decimal.h"
#include "fuzz_support.h"

namespace {

using qvfuzz::check;

void exercise(const Decimal& d) {
  char text[64];
  decimal_text(d, text, sizeof text);
  Decimal again;
  check(decimal_parse(text, false, &again) == DecimalParse::kOk, "its text reads back");
  check(decimal_compare(d, again) == 0, "its text is the same decimal");
  for (int to = 0; to <= kDecimalsKept; ++to) {
    Decimal cut;
    Decimal round;
    if (decimal_rescale(d, to, DecimalRounding::kCut, &cut) &&
        decimal_rescale(d, to, DecimalRounding::kHalfAway, &round)) {
      // A cut lies toward zero of the value, a rounding no further than one
      // unit from the cut.
      check(d.units < 0 ? decimal_compare(cut, d) >= 0 : decimal_compare(cut, d) <= 0,
            "a cut moves toward zero");
      Decimal step;
      check(decimal_sub(round, cut, &step), "a rounding differs from the cut");
      check(step.units >= -1 && step.units <= 1, "a rounding moves at most one unit");
    }
  }
  Decimal sum;
  if (decimal_add(d, d, &sum)) {
    Decimal back;
    check(decimal_sub(sum, d, &back) && decimal_compare(back, d) == 0, "a sum takes back");
  }
  const double real = decimal_to_double(d);
  check(!std::isnan(real), "a decimal is a number");
  std::int32_t value = 0;
  std::int16_t decimals = 0;
  decimal_to_pair(d, &value, &decimals);
  check(value > -1000000001 && value < 1000000001, "the pair keeps 9 digits");
  static_cast<void>(decimal_compare_double(d, real));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (const bool exponent : {false, true}) {
    Decimal d;
    if (decimal_parse(text.c_str(), exponent, &d) == DecimalParse::kOk) exercise(d);
  }
  return 0;
}
