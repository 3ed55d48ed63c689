// task_run.h - a function run on a lockstep task 1 within tick budgets: a
// popup's loop, a wait of the runtime.
#ifndef QV_TESTS_SUPPORT_TASK_RUN_H
#define QV_TESTS_SUPPORT_TASK_RUN_H

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "tovi_sim.h"

// A function run on task 1: started at once, parked until the driver lets
// it run. A run that does not end within a budget fails naming itself.
class TaskRun {
 public:
  TaskRun(const char* name, std::function<int()> body) : name_(name) {
    state_ = std::make_shared<State>();
    auto state = state_;
    tovi_sim::start_task(1, [state, body] {
      state->result = body();
      state->done = true;
    });
  }
  // Lets task 1 run until cond holds; false (with a failure naming the
  // run) when the budget passed first.
  bool until(const std::function<bool()>& cond, std::uint32_t budget, const char* what) {
    const tovi_sim::RunStatus s = tovi_sim::run_until(cond, budget);
    if (cond()) return true;
    ADD_FAILURE() << name_ << ": " << what << " not within " << budget << " ticks (status "
                  << static_cast<int>(s) << ")";
    return false;
  }
  // Lets the function run to its end.
  bool finish(std::uint32_t budget) {
    auto state = state_;
    return until([state] { return state->done.load(); }, budget, "did not end");
  }
  // Lets it run for some ticks and answers whether it is still running.
  bool still_open(std::uint32_t ticks) {
    tovi_sim::run_for(ticks);
    return !state_->done.load();
  }
  int result() const { return state_->result.load(); }

 private:
  struct State {
    std::atomic<bool> done{false};
    std::atomic<int> result{-99};
  };
  std::string name_;
  std::shared_ptr<State> state_;
};

#endif
