// fitted<T> in the sanitizer build: a value that fits converts as a cast
// does, one that does not stops the process naming the call's file and line.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/numbers.h"

namespace {

TEST(Fitted, AValueThatFitsConverts) {
  EXPECT_EQ(fitted<std::uint8_t>(255), 255);
  EXPECT_EQ(fitted<std::int16_t>(-32768), -32768);
  EXPECT_EQ(fitted<std::uint16_t>(std::int64_t{65535}), 65535);
}

#ifdef QV_CHECKED_NARROWING
TEST(FittedDeathTest, AValueThatDoesNotFitStopsTheRunAtItsCall) {
  EXPECT_DEATH(static_cast<void>(fitted<std::uint8_t>(257)),
               "fitted_test\\.cpp:[0-9]+: fitted: 257 does not fit a 8-bit unsigned field");
  EXPECT_DEATH(static_cast<void>(fitted<std::int16_t>(-32769)),
               "fitted_test\\.cpp:[0-9]+: fitted: -32769 does not fit a 16-bit signed field");
  EXPECT_DEATH(static_cast<void>(fitted<std::uint32_t>(-1)),
               "fitted: -1 does not fit a 32-bit unsigned field");
}
#endif

}  // namespace
