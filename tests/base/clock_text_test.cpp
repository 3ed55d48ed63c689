// Tests of the date order and the clock text: set_date_format's results and
// what it stores, the clock text of the simulated wall clock in every date
// order, and the screen clock that the refresh draws, seen in the text log.
#include "base/clock_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>

#include "base/def_tables.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Order = std::array<std::uint8_t, 3>;

Order stored() { return {QV_dateformat[0], QV_dateformat[1], QV_dateformat[2]}; }

class ClockTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    std::memset(QV_dateformat, 0, kQvDateFormatSize);
    // 2021-02-08 09:05:00 on the controller's clock.
    tovi_sim::set_epoch(1612775100);
    tovi_sim::set_clock(0);
  }
  void TearDown() override { std::memset(QV_dateformat, 0, kQvDateFormatSize); }

  static std::string now(int kind) {
    char text[kClockTextSize];
    clock_text_now(text, sizeof text, kind);
    return text;
  }
};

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

// ---- the screen clock -------------------------------------------------------------

// The operated screen 0 has a clock of the kind in sw_time at (440, 4),
// colour 7 on 0, whose condition is the byte cond_ (flags 0: no condition).
class ScreenClockTest : public ClockTextTest {
 protected:
  void SetUp() override {
    ClockTextTest::SetUp();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    sw_time = kinds_;
    Max_Op_Sc = 1;
    op_scrn = 0;
    row_.clock_x = 440;
    row_.clock_y = 4;
    row_.clock_color = 7;
    row_.clock_back_color = 0;
    drmTplQue = TplQueue{};
  }
  void TearDown() override {
    sw_time = nullptr;
    Max_Op_Sc = 0;
    drmTplQue = TplQueue{};
    ClockTextTest::TearDown();
  }

  // One refresh; the texts it drew, as "text@x,y colour/back" lines.
  std::string refresh(int force, int* result = nullptr) {
    tovi_sim::clear_text_log();
    touch_poll = TouchPoll{};
    const int r = clock_part_refresh(force, &row_);
    if (result != nullptr) *result = r;
    std::string drawn;
    for (const tovi_sim::TextDraw& d : tovi_sim::text_log()) {
      drawn += d.bytes + "@" + std::to_string(d.x) + "," + std::to_string(d.y) + " " +
               std::to_string(d.color) + "/" + std::to_string(d.back) + "\n";
    }
    return drawn;
  }
  // The condition: the byte cond_, bit 0.
  void set_condition() {
    row_.clock_condition.location = SignalLocation::memory(&cond_, 1);
    row_.clock_condition.flags = 1;
    row_.clock_condition.mask = 0x01;
  }

  std::uint8_t kinds_[1] = {kClockDateTime};
  std::uint8_t cond_ = 0;
  ScreenTblRow row_{};
};

TEST_F(ScreenClockTest, DrawsTheOperatedScreensClockInItsDateOrderAtEachTime) {
  ASSERT_EQ(set_date_format(0, 0, 3, 2, 1), 0);
  int result = -1;
  EXPECT_EQ(refresh(0, &result), "08/02/2021 09:05@440,4 7/0\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(row_.redraw_request, 0);
  EXPECT_EQ(row_.last_state, 0);
  // A refresh with nothing changed draws nothing; a forced one draws.
  EXPECT_EQ(refresh(0), "");
  EXPECT_EQ(refresh(1), "08/02/2021 09:05@440,4 7/0\n");
  // A minute later, in the default order; the time-only and date-only kinds.
  std::memset(QV_dateformat, 0, kQvDateFormatSize);
  tovi_sim::set_clock(125 * 60);
  EXPECT_EQ(refresh(0), "2021/02/08 09:06@440,4 7/0\n");
  kinds_[0] = kClockTime;
  EXPECT_EQ(refresh(0), "09:06@440,4 7/0\n");
  kinds_[0] = kClockDate;
  EXPECT_EQ(refresh(0), "2021/02/08@440,4 7/0\n");
}

TEST_F(ScreenClockTest, AClockWhoseConditionReadsOnIsNotDrawnAndKeepsItsState) {
  set_condition();
  cond_ = 1;
  row_.last_state = 1;
  row_.redraw_request = 0;
  int result = -1;
  EXPECT_EQ(refresh(1, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(row_.last_state, 1);
  EXPECT_EQ(row_.redraw_request, 0);
  // Off again: drawn without being forced, as it was hidden, then no more.
  cond_ = 0;
  EXPECT_EQ(refresh(0, &result), "2021/02/08 09:05@440,4 7/0\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(row_.last_state, 0);
  EXPECT_EQ(row_.redraw_request, 0);
  EXPECT_EQ(refresh(0), "");
}

TEST_F(ScreenClockTest, ARedrawRequestDrawsTheUnchangedClockOnce) {
  EXPECT_EQ(refresh(1), "2021/02/08 09:05@440,4 7/0\n");
  EXPECT_EQ(refresh(0), "");
  // What a redraw of the screen asks for.
  row_.redraw_request = 1;
  EXPECT_EQ(refresh(0), "2021/02/08 09:05@440,4 7/0\n");
  EXPECT_EQ(row_.redraw_request, 0);
  EXPECT_EQ(refresh(0), "");
}

TEST_F(ScreenClockTest, AClockAtXOrYZeroIsNeverDrawnButItsConditionIsRead) {
  set_condition();
  for (const auto& [x, y] : {std::pair{0, 4}, std::pair{440, 0}}) {
    row_.clock_x = static_cast<std::int16_t>(x);
    row_.clock_y = static_cast<std::int16_t>(y);
    int result = -1;
    cond_ = 0;
    EXPECT_EQ(refresh(1, &result), "");
    EXPECT_EQ(result, 0);
    cond_ = 1;
    EXPECT_EQ(refresh(1, &result), "");
    EXPECT_EQ(result, 1);
  }
}

TEST_F(ScreenClockTest, NothingIsDoneWhileATouchWaitsOrWithoutARow) {
  drmTplQue.write = 1;  // an unread touch
  row_.redraw_request = 0;
  int result = -1;
  EXPECT_EQ(refresh(1, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(row_.redraw_request, 0);
  drmTplQue = TplQueue{};
  touch_poll = TouchPoll{};
  EXPECT_EQ(clock_part_refresh(1, nullptr), 0);
}

}  // namespace
