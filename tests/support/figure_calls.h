// figure_calls.h - the arguments of the simulated display's logged calls,
// and a table of figures each checked by the first call of its kind it makes.
#ifndef QV_TESTS_SUPPORT_FIGURE_CALLS_H
#define QV_TESTS_SUPPORT_FIGURE_CALLS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "tovi_sim.h"

namespace qvtest {

// The arguments of the first (or, with last, the last) logged call of that
// name since the log was cleared; empty when there is none.
inline std::vector<std::int32_t> call_args(const std::string& name, bool last = false) {
  std::vector<std::int32_t> args;
  for (const auto& call : tovi_sim::draw_log()) {
    if (call.call != name) continue;
    args = call.args;
    if (!last) break;
  }
  return args;
}

// A figure drawn by a call of the code under test, and the arguments its
// first platform call of the named kind must get.
struct FigureCase {
  const char* name;
  void (*draw)();
  const char* call;
  std::vector<std::int32_t> args;
};

inline void expect_figure_calls(std::span<const FigureCase> cases) {
  for (const FigureCase& c : cases) {
    SCOPED_TRACE(c.name);
    tovi_sim::clear_draw_log();
    c.draw();
    EXPECT_EQ(call_args(c.call), c.args);
  }
}

}  // namespace qvtest

#endif
