// Date, time and duration texts of the message histories: field codes and
// separators to exact texts, the system's date order, stars for time 0,
// durations with their borrows and overflow, and the output bound.
#include "base/date_texts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "base/sram.h"
#include "tovi_sim.h"

namespace {

// 2026-12-13 08:05:09 on the controller's clock.
constexpr std::int32_t kSunday = 1797149109;
constexpr std::int32_t kHour = 3600;
constexpr std::int32_t kDay = 86400;

using Codes = std::array<std::uint8_t, 6>;
using Order = std::array<std::uint8_t, 3>;

class DateTextsTest : public ::testing::Test {
 protected:
  void SetUp() override { tovi_sim::reset(); }
  void TearDown() override {
    std::memset(QV_dateformat, 0, kQvDateFormatSize);
    elapsed_time(0, 0);
  }

  static std::string date(const Codes& codes, const char* seps, ClockTime time, int size = 63) {
    char out[64] = {};
    date_time_text(out, codes.data(), seps, size, time);
    return out;
  }
  static std::string elapsed(const std::array<std::uint8_t, 3>& codes, const char* seps) {
    char out[64] = {};
    elapsed_time_text(out, codes.data(), seps, 63);
    return out;
  }
};

TEST_F(DateTextsTest, DateTextsFollowTheirCodesAndTheSystemDateOrder) {
  const char kSeps[] = "// ::x";
  const struct {
    Order order;
    Codes codes;
    const char* seps;
    std::int32_t time;
    const char* text;
  } cases[] = {
      {{0, 0, 0}, {1, 3, 4, 5, 7, 8}, kSeps, kSunday, "2026/12/13 08:05:09"},
      {{4, 3, 1}, {1, 3, 4, 5, 7, 8}, kSeps, kSunday, "13/12/2026 08:05:09"},
      {{3, 4, 1}, {1, 3, 4, 5, 7, 8}, kSeps, kSunday, "12/13/2026 08:05:09"},
      // A two-digit year stays two-digit in the new order.
      {{4, 3, 1}, {2, 3, 4, 0, 7, 8}, kSeps, kSunday, "13/12/26"},
      {{0, 0, 0}, {2, 3, 4, 0, 7, 8}, kSeps, kSunday, "26/12/13"},
      // The order is put over the first date code and the two after it only.
      {{4, 3, 1}, {5, 1, 3, 4, 7, 0}, "-/- :x", kSunday, "08-13/12-2026 05"},
      {{4, 3, 1}, {1, 5, 3, 4, 0, 0}, "-/- :x", kSunday, "2026-08/12-13"},
      // Time only, and a code that names no field: no text, no separator.
      {{4, 3, 1}, {5, 7, 8, 0, 0, 0}, "::x", kSunday, "08:05:09"},
      {{0, 0, 0}, {5, 6, 7, 9, 8, 0}, "abcde", kSunday, "08a05c09"},
      // A separator of 0 adds nothing.
      {{0, 0, 0}, {5, 7, 0, 0, 0, 0}, "\0\0\0\0\0", kSunday, "0805"},
      // The sixth field has no separator after it.
      {{0, 0, 0}, {8, 8, 8, 8, 8, 8}, "abcdef", kSunday, "09a09b09c09d09e09"},
      // Time 0 stars every field.
      {{0, 0, 0}, {1, 3, 4, 5, 7, 8}, kSeps, 0, "****/**/** **:**:**"},
      {{4, 3, 1}, {2, 3, 4, 5, 7, 8}, kSeps, 0, "**/**/** **:**:**"},
      {{0, 0, 0}, {0, 1, 3, 4, 5, 7}, kSeps, kSunday, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::memcpy(QV_dateformat, c.order.data(), 3);
    EXPECT_EQ(date(c.codes, c.seps, c.time), c.text);
  }
}

// Times past 2038-01-19 03:14:07 (the largest signed 32-bit count) up to the
// last second an unsigned 32-bit field holds, and past it: each is its own
// date, never one of 1901 to 1903, and a duration across the signed limit is
// its length.
TEST_F(DateTextsTest, DatesAndDurationsStayRightPast2038) {
  const Codes codes = {1, 3, 4, 5, 7, 8};
  const struct {
    ClockTime time;
    const char* text;
  } cases[] = {
      {2147483647, "2038/01/19 03:14:07"},
      {2147483648, "2038/01/19 03:14:08"},
      {2199916816, "2039/09/18 00:00:16"},
      {4294857600, "2106/02/06 00:00:00"},
      {4294967295, "2106/02/07 06:28:15"},
      {4294967296, "2106/02/07 06:28:16"},
      {time_of_field(0xFFFFFFFFu), "2106/02/07 06:28:15"},
      {time_of_field(0x80000000u), "2038/01/19 03:14:08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(date(codes, "// ::", c.time), c.text);
  }
  const std::array<std::uint8_t, 3> hms = {6, 7, 8};
  const struct {
    ClockTime later, earlier;
    std::int64_t seconds;
    const char* text;
  } spans[] = {
      {2147483648 + 5, 2147483647 - 4, 10, "  0:00:10"},
      {2199916816 + 2 * kHour, 2199916816, 2 * kHour, "  2:00:00"},
      {4294967295, 4294967295 - 999 * kHour, 999 * kHour, "999:00:00"},
      {4294967295, 4294857600, 109695, " 30:28:15"},
  };
  for (const auto& c : spans) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(elapsed_time(c.later, c.earlier), c.seconds);
    EXPECT_EQ(elapsed(hms, "::"), c.text);
  }
}

TEST_F(DateTextsTest, DateTextsKeepToTheOutputSize) {
  char out[8];
  std::memset(out, '#', sizeof out);
  const Codes codes = {1, 3, 4, 0, 0, 0};
  date_time_text(out, codes.data(), "//", 5, kSunday);
  // Five bytes, not terminated; the rest untouched.
  EXPECT_EQ(std::string(out, 8), "2026/###");
  date_time_text(out, codes.data(), "//", 0, kSunday);
  EXPECT_EQ(out[0], '2');
}

TEST_F(DateTextsTest, DurationsBorrowFieldByFieldAndOverflowAtAThousandHours) {
  const std::array<std::uint8_t, 3> hms = {6, 7, 8};
  const struct {
    std::int32_t later, earlier;
    std::int32_t seconds;
    const char* text;
  } cases[] = {
      {kSunday + 5 * kHour + 61, kSunday, 5 * kHour + 61, "  5:01:01"},
      {kSunday + 999 * kHour + 3599, kSunday, 999 * kHour + 3599, "999:59:59"},
      {kSunday + 12 * kHour, kSunday, 12 * kHour, " 12:00:00"},
      {kSunday, kSunday, 0, "  0:00:00"},
      // Over New Year: the day of the year borrows the earlier year's days.
      {1798765200, 1798758000, 2 * kHour, "  2:00:00"},
      {1735693200, 1735686000, 2 * kHour, "  2:00:00"},
      // 1000 hours, 42 days, or a later time before the earlier one.
      {kSunday + 1000 * kHour, kSunday, 3600000, "***:**:**"},
      {kSunday + 42 * kDay, kSunday, 3600000, "***:**:**"},
      {kSunday, kSunday + 1, 3600000, "***:**:**"},
      {kSunday + 400 * kDay, kSunday, 3600000, "***:**:**"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(elapsed_time(c.later, c.earlier), c.seconds);
    EXPECT_EQ(elapsed(hms, "::"), c.text);
  }
}

TEST_F(DateTextsTest, DurationTextsShowOnlyTheirFieldsWithTheirSeparators) {
  elapsed_time(kSunday + 7 * kHour + 8 * 60 + 9, kSunday);
  const struct {
    std::array<std::uint8_t, 3> codes;
    const char* seps;
    const char* text;
  } cases[] = {
      {{6, 7, 8}, "hms", "  7h08m09s"},
      {{7, 8, 0}, "::", "08:09:"},
      {{8, 6, 0}, "s\0", "09s  7"},
      // Date codes give nothing in a duration.
      {{1, 6, 5}, "abc", "  7b"},
      {{0, 6, 7}, "::", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(elapsed(c.codes, c.seps), c.text);
  }
}

TEST_F(DateTextsTest, TheLogDateLayoutStartsEmpty) {
  EXPECT_EQ(date(Codes{LogDateFormat.codes[0], LogDateFormat.codes[1], LogDateFormat.codes[2],
                       LogDateFormat.codes[3], LogDateFormat.codes[4], LogDateFormat.codes[5]},
                 LogDateFormat.separators, kSunday),
            "");
}

}  // namespace
