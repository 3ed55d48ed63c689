// Tests of the date order and the clock text: set_date_format's results and
// what it stores, and the clock text of the simulated wall clock in every
// date order.
#include "base/clock_text.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>

#include "base/def_tables.h"
#include "base/sram.h"
#include "clock_text_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Order = std::array<std::uint8_t, 3>;

Order stored() { return {QV_dateformat[0], QV_dateformat[1], QV_dateformat[2]}; }


TEST_F(ClockTextTest, SetDateFormatStoresValidOrdersAndClearsOnAnyFault) {
  const struct {
    std::int32_t first, second, third;
    int result;
    Order order;
  } cases[] = {
      {3, 2, 1, 0, {4, 3, 1}},    {1, 2, 3, 0, {1, 3, 4}},   {2, 4, 1, 0, {3, 4, 1}},
      {1, 1, 2, 100, {0, 0, 0}},  {3, 4, 1, 100, {0, 0, 0}}, {1, 2, 1, 100, {0, 0, 0}},
      {0, 2, 3, 100, {0, 0, 0}},  {5, 2, 3, 100, {0, 0, 0}}, {1, 2, 2, 101, {0, 0, 0}},
      {1, -1, 3, 101, {0, 0, 0}}, {1, 2, 5, 102, {0, 0, 0}}, {1, 2, 0, 102, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " " + std::to_string(c.second) + " " +
                 std::to_string(c.third));
    // A valid order is in place before each call.
    QV_dateformat[0] = 4;
    QV_dateformat[1] = 1;
    QV_dateformat[2] = 3;
    EXPECT_EQ(set_date_format(7, 7, c.first, c.second, c.third), c.result);
    EXPECT_EQ(stored(), c.order);
  }
}

TEST_F(ClockTextTest, TheClockShowsTheSimulatedTimeInEachDateOrder) {
  const struct {
    std::int32_t first, second, third;  // set_date_format codes
    const char* date;
  } orders[] = {
      {1, 2, 3, "2021/02/08"}, {1, 3, 2, "2021/08/02"}, {2, 1, 3, "02/2021/08"},
      {2, 3, 1, "02/08/2021"}, {3, 1, 2, "08/2021/02"}, {3, 2, 1, "08/02/2021"},
  };
  for (const auto& o : orders) {
    SCOPED_TRACE(o.date);
    ASSERT_EQ(set_date_format(0, 0, o.first, o.second, o.third), 0);
    EXPECT_EQ(now(kClockDate), o.date);
    EXPECT_EQ(now(kClockDateTime), std::string(o.date) + " 09:05");
    EXPECT_EQ(now(kClockTime), "09:05");
  }
  // The default order, and a later time of the clock.
  std::memset(QV_dateformat, 0, kQvDateFormatSize);
  tovi_sim::set_clock(125 * (3600 * 15 + 60 * 54 + 59));
  EXPECT_EQ(now(kClockDateTime), "2021/02/09 00:59");
  EXPECT_EQ(now(0), "");
  EXPECT_EQ(now(4), "");
}

TEST_F(ClockTextTest, AnOrderThatIsNoPermutationGivesTheDefaultOrder) {
  // The section may hold anything after a power failure or another release.
  const Order faulty[] = {{1, 1, 1}, {4, 4, 3}, {1, 3, 0}, {7, 3, 4}, {2, 3, 4}, {255, 255, 255}};
  for (const Order& o : faulty) {
    std::memcpy(QV_dateformat, o.data(), kQvDateFormatSize);
    EXPECT_EQ(now(kClockDateTime), "2021/02/08 09:05");
  }
}

TEST_F(ClockTextTest, TextsAreCutToTheirBuffer) {
  ASSERT_EQ(set_date_format(0, 0, 3, 2, 1), 0);
  char text[7] = "......";
  tovi_tm t = {};
  t.tm_year = 121;
  t.tm_mon = 11;
  t.tm_mday = 31;
  clock_text(text, sizeof text, kClockDateTime, t);
  EXPECT_STREQ(text, "31/12/");
  char date[11];
  date_text(date, sizeof date, 12345, 1, 2);
  EXPECT_STREQ(date, "02/01/1234");
}

// The texts are those printf's "%04d" and "%02d" give, for any field value
// (a clock can be set to anything), in any order, cut to any buffer.
TEST_F(ClockTextTest, TextsAreThoseOfPrintfForAnyFieldValue) {
  const struct {
    int year, month, day, hour, minute;
  } times[] = {
      {2021, 2, 8, 9, 5},
      {1900, 1, 1, 0, 0},
      {10000, 12, 31, 23, 59},
      {999, 10, 10, 10, 10},
      {5, 0, 100, 7, 123},
      {-5, -1, -12, -7, -10},
      {-2025, 13, 32, 24, 60},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN + 1900, INT_MIN + 1, INT_MIN, INT_MIN, INT_MIN},
  };
  const Order orders[] = {{0, 0, 0}, {4, 3, 1}, {3, 1, 4}};
  for (const Order& order : orders) {
    std::memcpy(QV_dateformat, order.data(), kQvDateFormatSize);
    for (const auto& t : times) {
      SCOPED_TRACE(std::to_string(t.year) + " " + std::to_string(order[0]));
      // What the fields give in this order.
      const Order fields = order[0] == 0 ? Order{1, 3, 4} : order;
      std::string date;
      for (std::uint8_t f : fields) {
        char field[16];
        std::snprintf(field, sizeof field, f == 1 ? "%04d" : "%02d",
                      f == 1   ? t.year
                      : f == 3 ? t.month
                               : t.day);
        date += (date.empty() ? "" : "/") + std::string(field);
      }
      char time[32];
      std::snprintf(time, sizeof time, "%02d:%02d", t.hour, t.minute);
      tovi_tm tm = {};
      tm.tm_year = t.year - 1900;
      tm.tm_mon = t.month - 1;
      tm.tm_mday = t.day;
      tm.tm_hour = t.hour;
      tm.tm_min = t.minute;
      // The clock's date is cut to 33 characters first.
      const std::string clock_date = date.substr(0, 33);
      const std::string texts[] = {"", time, clock_date, clock_date + " " + time};
      for (std::size_t size = 0; size < 48; ++size) {
        SCOPED_TRACE(size);
        char out[48];
        std::memset(out, '#', sizeof out);
        date_text(out, size, t.year, t.month, t.day);
        const auto check = [&out, size](const std::string& text) {
          if (size == 0) {
            EXPECT_EQ(out[0], '#');  // nothing written
            return;
          }
          const std::string want = text.substr(0, size - 1);
          EXPECT_STREQ(out, want.c_str());
          if (want.size() + 1 < sizeof out) {
            EXPECT_EQ(out[want.size() + 1], '#');  // nothing written past the NUL
          }
        };
        check(date);
        for (int kind = 0; kind <= 3; ++kind) {
          SCOPED_TRACE(kind);
          std::memset(out, '#', sizeof out);
          clock_text(out, size, kind, tm);
          check(texts[kind]);
        }
      }
    }
  }
}

}  // namespace
