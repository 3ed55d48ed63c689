// Checked integer arithmetic: each helper gives the exact result when it
// fits the target type, and leaves the target alone when it does not.
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
