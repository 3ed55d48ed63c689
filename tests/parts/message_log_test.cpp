// The walk over the message logs of the battery-backed section: ends, steps,
// counts and entries of each log, the time filter, and logs whose blocks or
// indexes were damaged.
#include "parts/message_log.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/date_texts.h"
#include "base/history_rows.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "tovi_sim.h"

namespace {

constexpr int kBlock = 3628;

void put16(int at, std::int16_t v) { std::memcpy(LogBlock + at, &v, sizeof v); }
void put32(int at, std::uint32_t v) { std::memcpy(LogBlock + at, &v, sizeof v); }

class MessageLogTest : public ::testing::Test {
 protected:
  void SetUp() override { clear(); }
  void TearDown() override {
    clear();
    tovi_sim::reset();
  }

  static void clear() {
    std::memset(LogBlock, 0, kLogBlockSize);
    for (LogBlockMgRow& row : LogBlockMg) row = {};
    LogBlockData = {};
    for (ALTableRow& row : ALTable) row = {};
  }

  // Log `log` used with `blocks` blocks, oldest and newest as given.
  static void log_at(int log, int blocks, std::int16_t oldest, std::int16_t newest) {
    LogBlockMg[log].blocks = blocks;
    put16(kBlock * log + 12, oldest);
    put16(kBlock * log + 14, newest);
  }
  // Entry j of log `log`: start, end (0 active) and message number.
  static void entry(int log, int j, std::uint32_t start, std::uint32_t end, std::uint16_t msg) {
    const int at = kBlock * log + 28 + 12 * j;
    put32(at, start);
    put32(at + 4, end);
    std::memcpy(LogBlock + at + 8, &msg, sizeof msg);
  }
};

TEST_F(MessageLogTest, UnusedAndUnknownLogsAnswerNone) {
  for (const int log : {0, 3, 4, -1}) {
    SCOPED_TRACE(log);
    if (log == 0) put16(14, 5);  // indexes without a block count are not read
    EXPECT_EQ(log_newest(log), -1);
    EXPECT_EQ(log_oldest(log), 0);
    EXPECT_EQ(log_entry_count(log), 0);
    EXPECT_EQ(log_active_count(log), 0);
    EXPECT_EQ(log_numbering_kind(log), 0x80);
    EXPECT_EQ(log_prev(log, 1), -1);
    EXPECT_EQ(log_next(log, 1), -1);
    EXPECT_EQ(log_prev_active(log, 1), -1);
    EXPECT_EQ(log_header_time(log), 0);
    EXPECT_EQ(log_entry_start(log, 0), 0);
    EXPECT_EQ(log_redraw_request(log), 0);
  }
}

TEST_F(MessageLogTest, CountsAndStepsAroundTheRing) {
  const struct {
    std::int16_t oldest, newest;
    int count;
  } cases[] = {{0, 41, 42}, {120, 119, 300}, {10, 20, 11}, {299, 0, 2}, {0, -1, 0}, {5, 5, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.oldest << ".." << c.newest);
    log_at(1, 1, c.oldest, c.newest);
    EXPECT_EQ(log_entry_count(1), c.count);
    // The forward walk from the oldest reaches the newest in count - 1 steps.
    if (c.count > 0) {
      int steps = 0;
      for (int j = log_oldest(1); j != log_newest(1); j = log_next(1, j)) {
        ASSERT_NE(j, -1);
        ++steps;
      }
      EXPECT_EQ(steps, c.count - 1);
      EXPECT_EQ(log_next(1, c.newest), -1);
      EXPECT_EQ(log_prev(1, c.oldest), -1);
    }
  }
  log_at(1, 1, 120, 119);
  EXPECT_EQ(log_next(1, 299), 0);
  EXPECT_EQ(log_prev(1, 0), 299);
  // Two blocks: the ring has 600 entries.
  log_at(0, 2, 550, 10);
  EXPECT_EQ(log_entry_count(0), 61);
  EXPECT_EQ(log_next(0, 599), 0);
}

TEST_F(MessageLogTest, ActiveEntriesAndDurations) {
  tovi_sim::reset();
  tovi_sim::set_clock(0);
  tovi_sim::set_epoch(10000);
  log_at(2, 1, 298, 2);  // 298, 299, 0, 1, 2
  entry(2, 298, 100, 0, 7);
  entry(2, 299, 200, 260, 8);
  entry(2, 0, 300, 0, 9);
  entry(2, 1, 400, 500, 10);
  entry(2, 2, 9000, 0, 11);
  EXPECT_EQ(log_active_count(2), 3);
  EXPECT_EQ(log_prev_active(2, 2), 0);
  EXPECT_EQ(log_prev_active(2, 0), 298);
  EXPECT_EQ(log_prev_active(2, 298), -1);
  EXPECT_EQ(log_next_active(2, 298), 0);
  EXPECT_EQ(log_next_active(2, 0), 2);
  EXPECT_EQ(log_next_active(2, 2), -1);
  EXPECT_EQ(log_entry_message(2, 299), 8);
  EXPECT_EQ(log_entry_duration(2, 299), elapsed_time(260, 200));
  EXPECT_EQ(log_entry_duration(2, 2), elapsed_time(10000, 9000)) << "active: up to now";
  log_at(1, 1, 0, 5);
  EXPECT_EQ(log_entry_duration(1, 10), 0) << "past the newest of a ring that starts at 0";
}

// The log's times are unsigned 32-bit counts of seconds: those past
// 2038-01-19 03:14:07 read as the times they are, up to 2106, and durations
// across that second or up to a clock in 2106 are their lengths.
TEST_F(MessageLogTest, TimesPast2038ReadUnsigned) {
  tovi_sim::reset();
  tovi_sim::set_clock(0);
  tovi_sim::set_epoch(4294857600);  // 2106-02-06 00:00:00
  log_at(3, 1, 0, 2);
  put32(kBlock * 3 + 16, 0xFFFFFFFFu);
  entry(3, 0, 0x7FFFFFFEu, 0x80000003u, 1);
  entry(3, 1, 2199916816u, 2199916816u + 3600, 2);  // 2039-09-18 00:00:16
  entry(3, 2, 4294857600u - 90, 0, 3);              // active
  EXPECT_EQ(log_header_time(3), ClockTime{4294967295});
  EXPECT_EQ(log_entry_start(3, 0), ClockTime{2147483646});
  EXPECT_EQ(log_entry_end(3, 0), ClockTime{2147483651});
  EXPECT_EQ(log_entry_start(3, 1), ClockTime{2199916816});
  EXPECT_EQ(log_entry_duration(3, 0), 5);
  EXPECT_EQ(log_entry_duration(3, 1), 3600);
  EXPECT_EQ(log_entry_duration(3, 2), 90) << "active: up to the clock in 2106";
  EXPECT_TRUE(log_entry_active(3, 2));
  EXPECT_FALSE(log_entry_active(3, 0));
}

TEST_F(MessageLogTest, FilterOverridesTheBlockIndexesUntilReset) {
  log_at(0, 1, 0, 100);
  LogBlockMg[0].filtered_oldest = 10;
  LogBlockMg[0].filtered_newest = 20;
  LogBlockMg[0].time_filter = 1;
  EXPECT_EQ(log_entry_count(0), 11);
  EXPECT_EQ(log_prev(0, 10), -1);
  EXPECT_EQ(log_next(0, 20), -1);
  LogBlockMg[0].time_filter = 0;
  LogBlockMg[0].keep_filter = 1;
  EXPECT_EQ(log_newest(0), 20) << "the keep flag filters too";
  LogBlockMg[0].filtered_newest = 0xFFFF;
  EXPECT_EQ(log_entry_count(0), 0) << "a filter that kept nothing";
  LogBlockMg[0].keep_filter = 0;
  LogBlockMg[0].time_filter = 1;
  history_filter_reset(0);
  EXPECT_EQ(LogBlockMg[0].time_filter, 0);
  EXPECT_EQ(log_entry_count(0), 101);
}

TEST_F(MessageLogTest, DamagedBlocksReadNothingOutsideTheSection) {
  // Log 2 with four blocks would run its ring past the section: it ends
  // with the section, after 602 entries.
  const int last = (static_cast<int>(kLogBlockSize) - 2 * kBlock - 28) / 12 - 1;
  ASSERT_EQ(last, 601);
  log_at(2, 4, 0, static_cast<std::int16_t>(last));
  EXPECT_EQ(log_entry_count(2), 602);
  EXPECT_TRUE(log_index_valid(2, last));
  EXPECT_FALSE(log_index_valid(2, last + 1));
  EXPECT_EQ(log_entry_start(2, last + 1), 0);
  EXPECT_EQ(log_next(2, last - 1), last);
  log_at(2, 4, 5, 4);
  EXPECT_EQ(log_next(2, last), 0) << "the cut ring wraps at the section's end";
  log_at(2, 4, 0, static_cast<std::int16_t>(last + 1));
  EXPECT_EQ(log_newest(2), -1) << "a newest index outside the ring: empty";
  // Indexes outside the ring count as an empty log; walks end.
  for (const auto& [oldest, newest] : {std::pair<std::int16_t, std::int16_t>{-5, 3}, {0, 300},
                                       {301, 2}, {-2, -2}}) {
    log_at(1, 1, oldest, newest);
    EXPECT_EQ(log_entry_count(1), 0);
    EXPECT_EQ(log_active_count(1), 0);
    EXPECT_EQ(log_prev_active(1, 3), -1);
  }
  LogBlockMg[1].blocks = -3;
  EXPECT_EQ(log_numbering_kind(1), 0x80);
}

TEST_F(MessageLogTest, HistoryLinksNeedALoadedScreen) {
  const std::int16_t saved_screens = Max_Op_Sc;
  Max_Op_Sc = 2;
  std::vector<std::int32_t> flags(2, 0);
  std::int32_t* saved_flags = ScreenFlg;
  ScreenFlg = flags.data();
  HistPartRec part{};
  ALTable[4] = {0, {}, &part};
  EXPECT_EQ(history_part_of_link(5), nullptr) << "screen 0 not loaded";
  flags[0] = 1;
  EXPECT_EQ(history_part_of_link(5), &part);
  EXPECT_EQ(history_part_of_link(0), nullptr);
  EXPECT_EQ(history_part_of_link(31), nullptr);
  ALTable[4].screen = -1;
  EXPECT_EQ(history_part_of_link(5), nullptr);
  ScreenFlg = saved_flags;
  Max_Op_Sc = saved_screens;
}

}  // namespace
