// The tick clock, its time rules, events and semaphores, on a test thread.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Drives the simulator's tick clock by hand and checks what moves it, what runs as it moves and
// what is recorded. Each test starts from a reset simulator, so ticks are compared with a start
// value read from the clock. Polls, waits and explicit advances move time; scheduled events run
// when the clock reaches their tick, at calls that act as sync points. Semaphore waits build on
// the same path: a blocked wait carries the clock forward to the event that releases it, or to its
// own limit.
class TimeTest : public ::testing::Test {
 protected:
  void SetUp() override { tovi_sim::reset(); }
};

TEST_F(TimeTest, ClockStartsAtTheDefault) {
  EXPECT_EQ(tovi_sim::clock(), tovi_sim::kDefaultStartTick);
  EXPECT_TRUE(tovi_sim::failure().empty());
}

TEST_F(TimeTest, SixtyFourPollsInARowMakeOneTick) {
  const std::uint32_t start = tovi_sim::clock();
  for (int i = 1; i < 64; ++i) ASSERT_EQ(f_clock(), start) << "poll " << i;
  // The 64th poll already returns the new tick, so the loop above stops at 63.
  EXPECT_EQ(f_clock(), start + 1);
  // Another kind of call starts the count again.
  for (int i = 0; i < 40; ++i) f_clock();
  // Forty polls are pending here. Had the count survived this call, the 24th poll below would tick
  // instead of the 64th.
  f_free(nullptr);
  for (int i = 1; i < 64; ++i) ASSERT_EQ(f_clock(), start + 1) << "poll " << i;
  EXPECT_EQ(f_clock(), start + 2);
}

// A busy wait that prints a trace line each pass still makes its ticks:
// output neither counts as a poll nor starts the count again.
TEST_F(TimeTest, OutputBetweenPollsKeepsThePollCount) {
  const std::uint32_t start = tovi_sim::clock();
  for (int i = 1; i < 64; ++i) {
    ASSERT_EQ(f_clock(), start) << "poll " << i;
    f_printf("WAIT\n");
  }
  EXPECT_EQ(f_clock(), start + 1);
}

TEST_F(TimeTest, WaitsPassTheirTicks) {
  struct Case {
    std::int32_t ticks;
    std::uint32_t passed;
  };
  // A zero-tick wait and a wait for ever (on a thread that is no task) pass one tick.
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{7, 7}, Case{-1, 1}}) {
    const std::uint32_t start = tovi_sim::clock();
    EXPECT_EQ(f_os_wait_tim(c.ticks), 0);
    // Unsigned subtraction gives the ticks passed even if the clock wraps in between.
    EXPECT_EQ(tovi_sim::clock() - start, c.passed) << "wait " << c.ticks;
  }
  const std::uint32_t start = tovi_sim::clock();
  f_rettask();
  EXPECT_EQ(tovi_sim::clock(), start + 1);
}

TEST_F(TimeTest, ClockWrapsAndKeepsEventsInOrderAcrossTheWrap) {
  // Sixteen ticks before zero, so advancing by 0x20 ends at 0x10. Plain numeric order would put 0
  // and 5 ahead of 0xFFFFFFFF.
  tovi_sim::set_clock(0xFFFFFFF0u);
  std::vector<std::uint32_t> fired;
  auto at = [&](std::uint32_t tick) {
    tovi_sim::schedule(tick, [&fired] { fired.push_back(tovi_sim::clock()); });
  };
  at(5);
  at(0xFFFFFFFFu);
  at(0);
  tovi_sim::advance(0x20);
  EXPECT_EQ(tovi_sim::clock(), 0x10u);
  EXPECT_EQ(fired, (std::vector<std::uint32_t>{0xFFFFFFFFu, 0, 5}));

  // A run's budget counts across the wrap too.
  tovi_sim::set_clock(0xFFFFFFFEu);
  EXPECT_EQ(tovi_sim::run_for(4), tovi_sim::RunStatus::kConditionHeld);
  EXPECT_EQ(tovi_sim::clock(), 2u);
  // The condition never holds, so the run spends all 3 ticks, from 2 to 5, and reports the budget.
  // The plain run above reports success once its ticks are used up.
  EXPECT_EQ(tovi_sim::run_until([] { return false; }, 3), tovi_sim::RunStatus::kBudgetExceeded);
  EXPECT_EQ(tovi_sim::clock(), 5u);
}

TEST_F(TimeTest, EventsRunAtSyncPointsInTickThenScheduleOrder) {
  const std::uint32_t t = tovi_sim::clock();
  std::string order;
  auto at = [&](std::uint32_t tick, char c) {
    tovi_sim::schedule(tick, [&order, c] { order += c; });
  };
  at(t + 2, 'c');
  at(t + 1, 'a');
  at(t + 1, 'b');
  at(t - 3, 'p');  // passed: runs at the next sync point
  at(t, 'n');
  EXPECT_EQ(order, "");
  // Freeing null serves as a sync point that leaves the clock alone: the overdue event and the one
  // due now run, those at later ticks stay queued.
  f_free(nullptr);
  EXPECT_EQ(order, "pn");
  f_os_wait_tim(1);
  EXPECT_EQ(order, "pnab");
  EXPECT_TRUE(tovi_sim::has_pending_events());
  tovi_sim::advance(1);
  EXPECT_EQ(order, "pnabc");
  EXPECT_FALSE(tovi_sim::has_pending_events());
}

TEST_F(TimeTest, AnEventThatCallsThePlatformDoesNotRecurse) {
  const std::uint32_t t = tovi_sim::clock();
  std::string order;
  tovi_sim::schedule(t + 1, [&] {
    order += 'a';
    tovi_sim::schedule(t + 1, [&] { order += 'c'; });  // same tick: runs in this pass
    tovi_sim::schedule(t + 2, [&] { order += 'd'; });
    f_os_wait_tim(0);  // recorded only: time does not pass inside an event
    order += 'b';
  });
  tovi_sim::advance(1);
  // 'b' before 'c' shows that the wait inside the event starts no nested pass; the new event waits
  // until the running one returns.
  EXPECT_EQ(order, "abc");
  EXPECT_EQ(tovi_sim::clock(), t + 1);
  EXPECT_EQ(tovi_sim::last_calls().back(), std::to_string(t + 1) + " f_os_wait_tim");
  tovi_sim::advance(1);
  EXPECT_EQ(order, "abcd");
}

TEST_F(TimeTest, LastCallsKeepTheNewestThirtyTwo) {
  tovi_sim::set_clock(500);
  // Each entry carries the tick at which the call began. The waits log 500 to 539 and the poll
  // 540, 41 entries in all, so the oldest nine go and 509 comes first.
  for (int i = 0; i < 40; ++i) f_os_wait_tim(1);
  f_clock();
  const std::vector<std::string> calls = tovi_sim::last_calls();
  ASSERT_EQ(calls.size(), 32u);
  EXPECT_EQ(calls.front(), "509 f_os_wait_tim");
  EXPECT_EQ(calls[30], "539 f_os_wait_tim");
  EXPECT_EQ(calls.back(), "540 f_clock");
}

TEST_F(TimeTest, WallClockIsTheEpochPlusWholeSecondsOfTicks) {
  tovi_sim::set_epoch(1612775100);  // 2021-02-08 09:05:00
  // A second is 125 ticks, so 124 still shows the epoch itself. Below, 125 * 61 + 3 gives 61 whole
  // seconds and the 3 left over are dropped.
  tovi_sim::set_clock(124);
  EXPECT_EQ(f_time(nullptr), 1612775100);
  tovi_sim::set_clock(125 * 61 + 3);
  tovi_time_t now = 0;
  EXPECT_EQ(f_time(&now), 1612775161);
  EXPECT_EQ(now, 1612775161);
  const tovi_tm* tm = f_localtime(&now);
  ASSERT_NE(tm, nullptr);
  // Years count from 1900 and months from 0, so 121 and 1 mean February 2021; weekday 1 is Monday.
  EXPECT_EQ(tm->tm_year, 121);
  EXPECT_EQ(tm->tm_mon, 1);
  EXPECT_EQ(tm->tm_mday, 8);
  EXPECT_EQ(tm->tm_hour, 9);
  EXPECT_EQ(tm->tm_min, 6);
  EXPECT_EQ(tm->tm_sec, 1);
  EXPECT_EQ(tm->tm_wday, 1);
  EXPECT_EQ(f_localtime(nullptr), nullptr);
  const tovi_time_t far = INT64_MAX;
  EXPECT_EQ(f_localtime(&far), nullptr);
}

class SemaphoreTest : public TimeTest {};

TEST_F(SemaphoreTest, TakeSignRemakeAndUnknown) {
  // -1 marks a semaphore that does not exist, as distinct from one whose count is 0.
  EXPECT_EQ(tovi_sim::semaphore_count(3), -1);
  EXPECT_EQ(f_os_make_sem(3, 1), 0);
  EXPECT_EQ(f_os_wait_sem(3, 0), 0);
  EXPECT_EQ(tovi_sim::semaphore_count(3), 0);
  EXPECT_EQ(f_os_sign_sem(3), 0);
  EXPECT_EQ(f_os_sign_sem(3), 0);
  EXPECT_EQ(tovi_sim::semaphore_count(3), 2);
  EXPECT_EQ(f_os_make_sem(3, 1), 0);  // made again: the count starts anew
  EXPECT_EQ(tovi_sim::semaphore_count(3), 1);
  EXPECT_EQ(f_os_make_sem(4, -1), -1);
  EXPECT_EQ(f_os_sign_sem(99), -1);
  EXPECT_EQ(f_os_wait_sem(99, 0), -1);
  // Bad arguments are reported by the return value alone and do not mark the simulation as failed.
  EXPECT_TRUE(tovi_sim::failure().empty());
}

TEST_F(SemaphoreTest, TimedWaitExpiresAfterItsTicks) {
  f_os_make_sem(3, 0);
  const std::uint32_t start = tovi_sim::clock();
  // Nothing is scheduled that could release it, yet the limit keeps this from being a deadlock:
  // the full 10 ticks pass and no failure is recorded.
  EXPECT_EQ(f_os_wait_sem(3, 10), -1);
  EXPECT_EQ(tovi_sim::clock(), start + 10);
  EXPECT_TRUE(tovi_sim::failure().empty());
}

TEST_F(SemaphoreTest, WaitPassesTimeToTheEventThatReleasesIt) {
  f_os_make_sem(3, 0);
  const std::uint32_t start = tovi_sim::clock();
  bool unrelated = false;
  tovi_sim::schedule(start + 3, [&] { unrelated = true; });
  // Making the semaphore again with count 1 is what releases the waiter, which then takes that
  // count back to 0.
  tovi_sim::schedule(start + 7, [] { tovi_sim::make_semaphore(3, 1); });
  // A time limit shorter than the release expires first.
  EXPECT_EQ(f_os_wait_sem(3, 5), -1);
  EXPECT_EQ(tovi_sim::clock(), start + 5);
  EXPECT_TRUE(unrelated);
  // A limit of 0 means no limit, so this wait passes the remaining two ticks to the release at
  // start + 7.
  EXPECT_EQ(f_os_wait_sem(3, 0), 0);
  EXPECT_EQ(tovi_sim::clock(), start + 7);
  EXPECT_EQ(tovi_sim::semaphore_count(3), 0);
}

TEST_F(SemaphoreTest, DeadlockOnATestThreadFailsTheWait) {
  f_os_make_sem(8, 0);
  const std::uint32_t start = tovi_sim::clock();
  // With no limit and no event pending, nothing can end the wait, so it fails at once without
  // passing a tick.
  EXPECT_EQ(f_os_wait_sem(8, 0), -1);
  EXPECT_EQ(tovi_sim::failure(), "deadlock: task 1 waits on semaphore 8");
  EXPECT_EQ(tovi_sim::clock(), start);
}

}  // namespace
