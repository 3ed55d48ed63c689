// Checked integer arithmetic: each helper gives the exact result when it
// fits the target type, and leaves the target alone when it does not.
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

TEST(CheckedArithmetic, ResultsThatFitAndThatDoNot) {
  std::int32_t out = 7;
  EXPECT_TRUE(checked_add(INT32_MAX - 1, 1, &out));
  EXPECT_EQ(out, INT32_MAX);
  EXPECT_FALSE(checked_add(INT32_MAX, 1, &out));
  EXPECT_FALSE(checked_add(INT32_MIN, -1, &out));
  EXPECT_EQ(out, INT32_MAX);  // untouched by the failures
  EXPECT_TRUE(checked_sub(-1, INT32_MAX, &out));
  EXPECT_EQ(out, INT32_MIN);
  EXPECT_FALSE(checked_sub(0, INT32_MIN, &out));
  EXPECT_FALSE(checked_sub(2147483647, -65537, &out));
  EXPECT_TRUE(checked_mul(-65536, 32768, &out));
  EXPECT_EQ(out, INT32_MIN);
  EXPECT_FALSE(checked_mul(65536, 32768, &out));
  EXPECT_FALSE(checked_mul(INT32_MIN, -1, &out));
  // Mixed and narrower types: the result's type decides.
  std::int16_t small = 0;
  EXPECT_TRUE(checked_add(std::int16_t{32000}, 767, &small));
  EXPECT_EQ(small, 32767);
  EXPECT_FALSE(checked_add(std::int16_t{32000}, 768, &small));
  std::uint16_t address = 0;
  EXPECT_TRUE(checked_narrow(65535, &address));
  EXPECT_EQ(address, 65535);
  EXPECT_FALSE(checked_narrow(65536, &address));
  EXPECT_FALSE(checked_narrow(-1, &address));
  EXPECT_EQ(address, 65535);
  std::int64_t wide = 0;
  EXPECT_TRUE(checked_mul(INT32_MAX, INT32_MAX, &wide));
  EXPECT_EQ(wide, std::int64_t{INT32_MAX} * INT32_MAX);
}

// A real read from decimal text counts its 10^-decimals units from the
// digits read, cut toward zero: exactly the integer of the typed text.
TEST(DecimalUnits, CountsTheTypedDigits) {
  struct Case {
    const char* text;
    int decimals;
    std::int64_t units;
  };
  const Case cases[] = {
      {"2.3", 2, 230},        {"0.29", 2, 29},       {"1.15", 2, 115},
      {"4.35", 2, 435},       {"-2.3", 2, -230},     {"-0.29", 2, -29},
      {"8.2", 2, 820},        {"0.07", 2, 7},        {"1.001", 3, 1001},
      {"12.345", 2, 1234},    {"-12.345", 2, -1234}, {"1.005", 2, 100},
      {"0.001", 2, 0},        {"-0.001", 2, 0},      {"2.9", 0, 2},
      {"-2.9", 0, -2},        {"1e-2", 2, 1},        {"1.5e3", 1, 15000},
      {"21474836.47", 2, 2147483647},               {"-21474836.47", 2, -2147483647},
      {"0", 5, 0},            {"99999.99", 2, 9999999}, {"0.3", 9, 300000000},
  };
  for (const Case& c : cases) {
    std::int64_t out = 77;
    EXPECT_TRUE(decimal_units(std::strtod(c.text, nullptr), c.decimals, 2147483647, &out))
        << c.text;
    EXPECT_EQ(out, c.units) << c.text << " with " << c.decimals;
  }
  std::int64_t out = 77;
  EXPECT_FALSE(decimal_units(21474836.48, 2, 2147483647, &out));
  EXPECT_FALSE(decimal_units(-1e300, 2, 2147483647, &out));
  EXPECT_FALSE(decimal_units(NAN, 2, 2147483647, &out));
  EXPECT_FALSE(decimal_units(INFINITY, 0, 2147483647, &out));
  EXPECT_EQ(out, 77);
}

}  // namespace

