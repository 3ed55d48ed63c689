// The decimal type against digit-string arithmetic: sums, differences,
// comparisons, cuts and roundings of random operands near the writers'
// limits, and typed texts read from their digits at any length.
#include "base/decimal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/decimal_reference.h"

namespace {

namespace ref = decimal_reference;

std::string text_of(Decimal d) {
  char out[64];
  decimal_text(d, out, sizeof out);
  return out;
}

Decimal parsed(const std::string& text) {
  Decimal d;
  EXPECT_EQ(decimal_parse(text.c_str(), false, &d), DecimalParse::kOk) << text;
  return d;
}

// 100,000 operand pairs from a fixed seed: every result is the reference's,
// digit for digit.
TEST(DecimalProperty, MatchesDigitStringArithmetic) {
  ref::Operands ops(20261217);
  for (int i = 0; i < 100000; ++i) {
    const std::string ta = ops.text();
    const std::string tb = ops.text();
    SCOPED_TRACE(ta + " and " + tb);
    const ref::Number ra = ref::from_text(ta);
    const ref::Number rb = ref::from_text(tb);
    const Decimal a = parsed(ta);
    const Decimal b = parsed(tb);
    ASSERT_EQ(text_of(a), ref::text(ra));
    Decimal sum;
    Decimal diff;
    ASSERT_TRUE(decimal_add(a, b, &sum));
    ASSERT_TRUE(decimal_sub(a, b, &diff));
    const ref::Number rsum = ref::add(ra, rb);
    ASSERT_EQ(text_of(sum), ref::text(rsum));
    ASSERT_EQ(text_of(diff), ref::text(ref::add(ra, ref::negate(rb))));
    ASSERT_EQ(decimal_compare(a, b), ref::compare(ra, rb));
    const int to = ops.decimals();
    Decimal cut;
    Decimal round;
    ASSERT_TRUE(decimal_rescale(sum, to, DecimalRounding::kCut, &cut));
    ASSERT_TRUE(decimal_rescale(sum, to, DecimalRounding::kHalfAway, &round));
    ASSERT_EQ(text_of(cut), ref::text(ref::rescale(rsum, to, false)));
    ASSERT_EQ(text_of(round), ref::text(ref::rescale(rsum, to, true)));
    // Turned back into a real by dividing: the double nearest the decimal.
    ASSERT_EQ(decimal_to_double(sum), std::strtod(ref::text(rsum).c_str(), nullptr));
  }
}

// Texts of up to 40 digits: cut and rounded at 0 to 8 decimals from their
// digits, alone and added to a value of fewer decimals, never from a double.
TEST(DecimalProperty, LongTextsAreReadFromTheirDigits) {
  ref::Operands ops(77);
  for (int i = 0; i < 50000; ++i) {
    const std::string t = ops.long_text();
    const std::string tb = ops.text();
    SCOPED_TRACE(t + " and " + tb);
    const ref::Number r = ref::from_text(t);
    Decimal d;
    const DecimalParse rc = decimal_parse(t.c_str(), false, &d);
    // A whole part of more than 38 digits is too large; one of up to 13
    // leaves room for the 24 decimals kept and a digit for the rest.
    if (!ref::below_power(r, 38)) {
      ASSERT_EQ(rc, DecimalParse::kTooLarge);
      continue;
    }
    if (!ref::below_power(r, 13)) continue;
    ASSERT_EQ(rc, DecimalParse::kOk);
    const int to = ops.decimals();
    for (const bool half : {false, true}) {
      const DecimalRounding rounding = half ? DecimalRounding::kHalfAway : DecimalRounding::kCut;
      Decimal x;
      ASSERT_TRUE(decimal_rescale(d, to, rounding, &x));
      ASSERT_EQ(text_of(x), ref::text(ref::rescale(r, to, half)));
      Decimal sum;
      if (!decimal_add(d, parsed(tb), &sum)) continue;
      ASSERT_TRUE(decimal_rescale(sum, to, rounding, &x));
      ASSERT_EQ(text_of(x), ref::text(ref::rescale(ref::add(r, ref::from_text(tb)), to, half)));
    }
  }
}

// 2.299999999999999999 is 229 hundredths; its nearest double, 2.3, is 230.
TEST(Decimal, EighteenDigitsCutAtTheirOwnDigits) {
  Decimal d;
  ASSERT_EQ(decimal_parse("2.299999999999999999", false, &d), DecimalParse::kOk);
  std::int64_t units = 0;
  ASSERT_TRUE(decimal_units_at(d, 2, DecimalRounding::kCut, 2147483647, &units));
  EXPECT_EQ(units, 229);
  ASSERT_TRUE(decimal_units_at(d, 2, DecimalRounding::kHalfAway, 2147483647, &units));
  EXPECT_EQ(units, 230);
  // Past the decimals kept, a digit that is not 0 still counts.
  ASSERT_EQ(decimal_parse("-0.0000000000000000000000000000001", false, &d), DecimalParse::kOk);
  Decimal sum;
  ASSERT_TRUE(decimal_add(Decimal{10, 0}, d, &sum));
  ASSERT_TRUE(decimal_units_at(sum, 0, DecimalRounding::kCut, 2147483647, &units));
  EXPECT_EQ(units, 9);
}

TEST(Decimal, ExponentsPairsAndReals) {
  struct Case {
    const char* text;
    const char* value;  // at its decimals
  };
  const Case cases[] = {{"1.5e3", "1500"},    {"-25E-1", "-2.5"}, {"+.5", "0.5"},
                        {"7.", "7"},          {"0e99999", "0"},   {"1e-2", "0.01"},
                        {"000123.4500", "123.4500"}};
  for (const Case& c : cases) {
    Decimal d;
    ASSERT_EQ(decimal_parse(c.text, true, &d), DecimalParse::kOk) << c.text;
    EXPECT_EQ(text_of(d), c.value) << c.text;
  }
  Decimal d;
  EXPECT_EQ(decimal_parse("1e99", true, &d), DecimalParse::kTooLarge);
  EXPECT_EQ(decimal_parse("1e", true, &d), DecimalParse::kSyntax);
  EXPECT_EQ(decimal_parse("1e5", false, &d), DecimalParse::kSyntax);
  EXPECT_EQ(decimal_parse(".", false, &d), DecimalParse::kSyntax);
  EXPECT_EQ(decimal_parse("1.2.3", false, &d), DecimalParse::kSyntax);
  // A real is the decimal of its shortest text: 0.7 is 7 tenths.
  ASSERT_TRUE(decimal_from_double(0.7, &d));
  Decimal sum;
  ASSERT_TRUE(decimal_add(d, parsed("0.1"), &sum));
  EXPECT_EQ(text_of(sum), "0.8");
  EXPECT_FALSE(decimal_from_double(NAN, &d));
  // Pairs: decimals below 0 multiply; the CNC's pair keeps 9 digits.
  ASSERT_TRUE(decimal_from_pair(5, -2, &d));
  EXPECT_EQ(text_of(d), "500");
  std::int32_t value = 0;
  std::int16_t decimals = 0;
  decimal_to_pair(parsed("1.5"), &value, &decimals);
  EXPECT_EQ(value, 150000000);
  EXPECT_EQ(decimals, 8);
  decimal_to_pair(parsed("-7.44"), &value, &decimals);
  EXPECT_EQ(value, -744000000);
  EXPECT_EQ(decimals, 8);
  decimal_to_pair(parsed("30000000005"), &value, &decimals);
  EXPECT_EQ(value, 300000000);
  EXPECT_EQ(decimals, -2);
  decimal_to_pair(parsed("999999999.5"), &value, &decimals);
  EXPECT_EQ(value, 1000000000);
  EXPECT_EQ(decimals, 0);
  EXPECT_EQ(decimal_compare_double(parsed("100.001"), 100.0), 1);
  EXPECT_EQ(decimal_compare_double(parsed("-1"), -1e300), 1);
  EXPECT_EQ(decimal_compare_double(parsed("1"), NAN), 2);
}

}  // namespace
