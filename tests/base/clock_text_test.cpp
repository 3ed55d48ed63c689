// Tests of the date order and the clock text: set_date_format's results and
// what it stores, and the clock text of the simulated wall clock in every
// date order.
#include "base/clock_text.h"

#include <gtest/gtest.h>

#include <array>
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

}  // namespace
