// clock_text_upper_test.cpp - the screen clock part, drawn in the date order
// of the settings and left alone while a touch waits in the executor's ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "base/clock_text.h"
#include "base/clock_text_fixture.h"
#include "base/def_tables.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "parts/clock_part.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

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
  EXPECT_EQ(row_.redraw_request, 1);
  EXPECT_EQ(row_.last_state, 0);
  // While the condition reads off every refresh draws it, with its text
  // unchanged too, so that a figure drawn over it never stays.
  EXPECT_EQ(refresh(0), "08/02/2021 09:05@440,4 7/0\n");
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
  // Off again: drawn without being forced, as it was hidden, and on every
  // refresh after it.
  cond_ = 0;
  EXPECT_EQ(refresh(0, &result), "2021/02/08 09:05@440,4 7/0\n");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(row_.last_state, 0);
  EXPECT_EQ(row_.redraw_request, 1);
  EXPECT_EQ(refresh(0), "2021/02/08 09:05@440,4 7/0\n");
  // On: hidden, the row as it was (the request kept for when it reads off).
  cond_ = 1;
  EXPECT_EQ(refresh(0, &result), "");
  EXPECT_EQ(result, 1);
  EXPECT_EQ(row_.last_state, 1);
  EXPECT_EQ(row_.redraw_request, 1);
}

// The refresh leaves its request set while the condition reads off: a figure
// drawn over the clock between two refreshes is covered by the next one.
TEST_F(ScreenClockTest, EveryRefreshDrawsTheClockAgainWhileItsConditionReadsOff) {
  EXPECT_EQ(refresh(1), "2021/02/08 09:05@440,4 7/0\n");
  for (int n = 0; n < 3; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(row_.redraw_request, 1);
    f__setcolor(3);
    f__rectangle(TOVI_GFILLINTERIOR, 440, 4, 520, 20);
    EXPECT_EQ(refresh(0), "2021/02/08 09:05@440,4 7/0\n");
  }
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
