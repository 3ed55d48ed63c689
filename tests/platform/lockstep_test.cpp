// Task threads and the lockstep between task 1 and the driver (this thread).
// Each test case runs in a process of its own (task threads park for good).
#include <gtest/gtest.h>

#include <atomic>
#include <ctime>
#include <memory>

#include "tovi.h"
#include "tovi_sim.h"

namespace {

using tovi_sim::RunStatus;

class LockstepTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    start_ = tovi_sim::clock();
  }
  std::uint32_t passed() const { return tovi_sim::clock() - start_; }

  std::uint32_t start_ = 0;
};

TEST_F(LockstepTest, RunForMovesExactlyItsTicks) {
  int passes = 0;  // only one of the task and this thread runs at a time
  tovi_sim::start_task(1, [&passes] {
    for (;;) {
      ++passes;
      f_os_wait_tim(1);
    }
  });
  EXPECT_EQ(passes, 0) << "task 1 starts parked";
  EXPECT_FALSE(tovi_sim::task_idle(1));

  EXPECT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 10u);
  EXPECT_EQ(passes, 10);
  EXPECT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 15u);
  EXPECT_EQ(passes, 15);
}

TEST_F(LockstepTest, RunUntilStopsAtTheSyncPointWhereTheConditionHolds) {
  int word = 0;
  tovi_sim::start_task(1, [&word] {
    for (;;) {
      f_os_wait_tim(2);
      ++word;
    }
  });
  std::string seen;
  tovi_sim::schedule(start_ + 3, [&] { seen = std::to_string(word); });
  EXPECT_EQ(tovi_sim::run_until([&word] { return word == 5; }, 100), RunStatus::kConditionHeld);
  EXPECT_EQ(word, 5);
  EXPECT_EQ(passed(), 10u);
  EXPECT_EQ(seen, "1") << "the event ran on task 1's time, in order";
  // Already true: nothing runs.
  EXPECT_EQ(tovi_sim::run_until([&word] { return word == 5; }, 100), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 10u);
}

TEST_F(LockstepTest, ABusyPollingTaskStopsWhenTheBudgetIsSpent) {
  long polls = 0;
  tovi_sim::start_task(1, [&polls] {
    for (;;) {
      ++polls;
      f_clock();
    }
  });
  EXPECT_EQ(tovi_sim::run_until([] { return false; }, 3), RunStatus::kBudgetExceeded);
  EXPECT_EQ(passed(), 3u);
  EXPECT_EQ(polls, 3 * 64);
  EXPECT_EQ(tovi_sim::last_calls().back(), std::to_string(start_ + 2) + " f_clock");
}

TEST_F(LockstepTest, AnEndedTaskLeavesTimeToTheDriver) {
  tovi_sim::start_task(1, [] { f_os_wait_tim(3); });
  EXPECT_EQ(tovi_sim::run_for(10), RunStatus::kTaskEnded);
  EXPECT_EQ(passed(), 3u);
  EXPECT_TRUE(tovi_sim::task_idle(1));

  bool ran = false;
  tovi_sim::schedule(start_ + 5, [&ran] { ran = true; });
  EXPECT_EQ(tovi_sim::run_for(4), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 7u);
  EXPECT_TRUE(ran);
  EXPECT_EQ(tovi_sim::run_until([] { return false; }, 2), RunStatus::kBudgetExceeded);
  EXPECT_EQ(passed(), 9u);
}

TEST_F(LockstepTest, ADeadlockStopsTheRunAndNamesTheSemaphore) {
  bool reached = false;
  tovi_sim::start_task(1, [&reached] {
    f_os_make_sem(9, 0);
    f_os_wait_sem(9, 0);
    reached = true;
  });
  EXPECT_EQ(tovi_sim::run_for(50), RunStatus::kDeadlock);
  EXPECT_EQ(tovi_sim::failure(), "deadlock: task 1 waits on semaphore 9");
  EXPECT_EQ(passed(), 0u);
  EXPECT_FALSE(reached);
  EXPECT_EQ(tovi_sim::last_calls().back(), std::to_string(start_) + " f_os_wait_sem");
  // The task stays stuck; time still moves.
  EXPECT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 5u);
  EXPECT_FALSE(reached);
}

// A loop that draws between its polls never reaches 64 polls in a row: the
// clock would stand still for good. The run stops as stuck instead.
TEST_F(LockstepTest, ATaskSpinningWithoutLettingTheClockMoveStopsTheRun) {
  std::uint64_t turns = 0;
  tovi_sim::start_task(1, [&turns] {
    for (;;) {
      ++turns;
      f_clock();
      f__setcolor(1);
    }
  });
  EXPECT_EQ(tovi_sim::run_for(50), RunStatus::kDeadlock);
  EXPECT_EQ(tovi_sim::failure(),
            "stuck: task 1 made 1048576 platform calls without the clock moving");
  EXPECT_EQ(passed(), 0u);
  EXPECT_EQ(turns, 1048576u / 2);
  // Time still moves; the task stays stopped.
  EXPECT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 5u);
  EXPECT_EQ(turns, 1048576u / 2);
}

// One long call of task 1 that makes no platform call (a library's search
// over a large text) is watched from the driver's side: the run stops once
// the task has used the limit of host CPU time since its last wait, while
// the call still runs, and the task parks for good at its next platform
// call, the time on the driver's side moving on.
TEST_F(LockstepTest, ASpinInsideOneCallStopsTheRunFromOutsideTheTask) {
  tovi_sim::set_spin_cpu_limit(1);
  auto inside = std::make_shared<std::atomic<bool>>(false);
  auto leave = std::make_shared<std::atomic<bool>>(false);
  auto after = std::make_shared<std::atomic<int>>(0);
  tovi_sim::start_task(1, [inside, leave, after] {
    f_os_wait_tim(1);
    inside->store(true);
    // At most a minute of CPU time, so that a run nobody stops still ends.
    const std::clock_t start = std::clock();
    while (!leave->load() && std::clock() - start < 60 * CLOCKS_PER_SEC) {
    }
    inside->store(false);
    for (;;) {
      ++*after;
      f_clock();
    }
  });
  EXPECT_EQ(tovi_sim::run_for(50), RunStatus::kDeadlock);
  EXPECT_TRUE(inside->load()) << "the run stopped only when the call had ended";
  EXPECT_EQ(tovi_sim::failure().rfind("spin: task 1 used 1 s of host CPU time without a wait", 0),
            0u)
      << tovi_sim::failure();
  EXPECT_EQ(tovi_sim::last_calls().back(), std::to_string(start_) + " f_os_wait_tim");
  leave->store(true);
  EXPECT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 6u);
  EXPECT_LE(after->load(), 1) << "the task went on past its next platform call";
}

TEST_F(LockstepTest, AnEventReleasesTheSemaphoreTask1WaitsOn) {
  bool released = false;
  tovi_sim::start_task(1, [&released] {
    f_os_make_sem(9, 0);
    f_os_wait_sem(9, 0);
    released = true;
    f_os_wait_tim(-1);  // idle for good
  });
  tovi_sim::schedule(start_ + 12, [] { tovi_sim::make_semaphore(9, 1); });
  EXPECT_EQ(tovi_sim::run_until([&released] { return released; }, 100), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 12u);
  EXPECT_FALSE(tovi_sim::task_idle(1));
  // The task parks for good at its idle point; the driver moves time on.
  EXPECT_EQ(tovi_sim::run_for(3), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 15u);
  EXPECT_TRUE(tovi_sim::task_idle(1));
  EXPECT_TRUE(tovi_sim::failure().empty());
}

TEST_F(LockstepTest, WithoutTask1TheDriverMovesTime) {
  int at = -1;
  tovi_sim::schedule(start_ + 4, [&at] { at = static_cast<int>(tovi_sim::clock()); });
  EXPECT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
  EXPECT_EQ(passed(), 10u);
  EXPECT_EQ(at, static_cast<int>(start_ + 4));
}

TEST_F(LockstepTest, OtherTasksRunAtOnceUntilTheirIdlePoint) {
  int step = 0;
  tovi_sim::start_task(5, [&step] {
    f_os_make_sem(5, 1);
    step = 1;
    f_os_wait_tim(-1);
    step = 2;
  });
  EXPECT_TRUE(tovi_sim::task_idle(5));
  EXPECT_EQ(step, 1);
  EXPECT_EQ(tovi_sim::semaphore_count(5), 1);

  tovi_sim::start_task(4, [] { f_rettask(); });
  EXPECT_TRUE(tovi_sim::task_idle(4));
  bool returned = false;
  tovi_sim::start_task(6, [&returned] { returned = true; });
  EXPECT_TRUE(tovi_sim::task_idle(6));
  EXPECT_TRUE(returned);
  EXPECT_FALSE(tovi_sim::task_idle(2));
  EXPECT_EQ(passed(), 0u) << "idle points pass no time";
  EXPECT_TRUE(tovi_sim::failure().empty());

  tovi_sim::start_task(4, [] {});
  EXPECT_EQ(tovi_sim::failure(), "start_task: task 4 started twice");
}

}  // namespace
