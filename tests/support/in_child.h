// in_child.h - runs a piece of a test in a child process, and the check of a
// stop screen built on it.
//
// For tests whose task threads park for good (lockstep task 1, idle tasks, the
// screens that never return): the child runs body, prints every failure it
// met on its stderr (which the parent shows) and leaves with _exit; parked
// threads die with it.
#ifndef QV_TESTS_SUPPORT_IN_CHILD_H
#define QV_TESTS_SUPPORT_IN_CHILD_H

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tovi_sim.h"

namespace qvtest {

inline void in_child(const std::function<void()>& body) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        ::testing::TestPartResultArray failures;
        {
          ::testing::ScopedFakeTestPartResultReporter reporter(
              ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
          body();
        }
        for (int i = 0; i < failures.size(); ++i) {
          const ::testing::TestPartResult& r = failures.GetTestPartResult(i);
          std::fprintf(stderr, "%s:%d: %s\n", r.file_name() != nullptr ? r.file_name() : "?",
                       r.line_number(), r.message());
        }
        _exit(failures.size() == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Runs body on a lockstep task 1 in a child: within budget ticks the console
// must show every one of texts, and body must not return in the ticks after
// (the runtime stopped on a screen that waits for good).
inline void expect_stop_screen(const std::function<void()>& body,
                               const std::vector<std::string>& texts, std::uint32_t budget = 200) {
  in_child([&] {
    auto returned = std::make_shared<std::atomic<bool>>(false);
    tovi_sim::start_task(1, [body, returned] {
      body();
      *returned = true;
    });
    const auto shown = [&texts] {
      const std::string console = tovi_sim::console_text();
      for (const std::string& t : texts) {
        if (console.find(t) == std::string::npos) return false;
      }
      return true;
    };
    ASSERT_EQ(tovi_sim::run_until(shown, budget), tovi_sim::RunStatus::kConditionHeld)
        << "console: " << tovi_sim::console_text();
    EXPECT_EQ(tovi_sim::run_for(30), tovi_sim::RunStatus::kConditionHeld);
    EXPECT_FALSE(*returned);
  });
}

}  // namespace qvtest

#endif
