// wait_watch.h - the zero-tick waits of task 1, tick by tick, while the
// driver lets it run: every loop of the runtime that waits for something
// makes a platform wait each turn, so that the clock runs and the other
// tasks get their turn.
#ifndef QV_TESTS_SUPPORT_WAIT_WATCH_H
#define QV_TESTS_SUPPORT_WAIT_WATCH_H

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tovi_sim.h"

namespace qvtest {

struct WaitWatch {
  tovi_sim::RunStatus status;
  std::map<std::uint32_t, int> waits;  // calls of f_os_wait_tim by tick
};

// Lets task 1 run for ticks ticks, watching each of its platform calls.
inline WaitWatch watch_waits(std::uint32_t ticks) {
  auto waits = std::make_shared<std::map<std::uint32_t, int>>();
  auto last = std::make_shared<std::string>();
  const auto watch = [waits, last] {
    const std::vector<std::string> calls = tovi_sim::last_calls();
    if (!calls.empty() && calls.back() != *last) {
      *last = calls.back();
      const std::size_t blank = last->find(' ');
      if (last->substr(blank + 1) == "f_os_wait_tim") {
        ++(*waits)[static_cast<std::uint32_t>(std::stoul(last->substr(0, blank)))];
      }
    }
    return false;
  };
  const tovi_sim::RunStatus status = tovi_sim::run_until(watch, ticks);
  return {status, *waits};
}

// Task 1 goes on waiting for ticks ticks: never stuck, the clock running,
// with a platform wait in every tick.
inline void expect_waits_each_tick(std::uint32_t ticks = 30) {
  const std::uint32_t start = tovi_sim::clock();
  const WaitWatch w = watch_waits(ticks);
  EXPECT_EQ(w.status, tovi_sim::RunStatus::kBudgetExceeded) << tovi_sim::failure();
  EXPECT_EQ(tovi_sim::clock() - start, ticks);
  EXPECT_GE(w.waits.size(), ticks - 1) << "ticks with a wait";
}

}  // namespace qvtest

#endif
