// in_child.h - runs a piece of a test in a child process.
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

#include <cstdio>
#include <functional>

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

}  // namespace qvtest

#endif
