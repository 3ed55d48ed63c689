// Scenario tests: quvane-sim runs the drawing test runtime (draw_runtime.cpp)
// on the minimal fixture; the scenarios check what the runtime's graphics and
// text layers put on the visible page.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

class DrawScenario : public ::testing::Test {
 protected:
  qvtest::ProcessResult run(const std::string& scenario) {
    qvtest::write_bytes(dir_ / "s.yaml", scenario);
    const std::vector<std::string> argv{
        QUVANE_SIM,       "--out",         out().string(),
        "--data",         MINIMAL_FIXTURE, "--lib",
        SCENARIO_LIB_DIR, "--scenario",    (dir_ / "s.yaml").string()};
    qvtest::ProcessResult r = qvtest::run_process(argv, {}, 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  fs::path out() const { return dir_ / "out"; }

  static std::string last_line(const std::string& text) {
    const auto lines = qvtest::lines_of(text);
    return lines.empty() ? "" : lines.back();
  }

  qvtest::ScratchDir dir_;
};

// Standard colours of the test runtime's palette: 1 white, 2 light grey,
// 4 blue, 5 red, 6 yellow, 7 green.
TEST_F(DrawScenario, PixelsAndTextsOfTheDrawnScreen) {
  const qvtest::ProcessResult r =
      run("steps:\n"
          "  - wait: 10\n"
          "  - shot: screen.png\n"
          // Background, the blue disc, the hatched box (border, a set and an unset
          // dot of pattern 11 22 44 88 on row 56), the green line.
          "  - expect: {pixel: {x: 5, y: 5, color: 2}}\n"
          "  - expect: {pixel: {x: 100, y: 100, color: 4}}\n"
          "  - expect: {pixel: {x: 60, y: 100, color: 4}}\n"
          "  - expect: {pixel: {x: 59, y: 100, color: 2}}\n"
          "  - expect: {pixel: {x: 200, y: 48, color: 5}}\n"
          "  - expect: {pixel: {x: 203, y: 56, color: 5}}\n"
          "  - expect: {pixel: {x: 204, y: 56, color: 2}}\n"
          "  - expect: {pixel: {x: 300, y: 150, color: 5}}\n"
          "  - expect: {pixel: {x: 150, y: 300, color: 7}}\n"
          // The title's cell background, and the texts where they were drawn.
          "  - expect: {pixel: {x: 320, y: 200, color: 4}}\n"
          "  - expect: {text: QUVANE}\n"
          "  - expect: {text: {text: QUVANE, x: 320, y: 200}}\n"
          "  - expect: {text: {text: OK, x: 320, y: 240}}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(last_line(r.err).find("all expectations held"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::exists(out() / "screen.png"));
}

TEST_F(DrawScenario, ExpectationsThatDoNotHoldFail) {
  const char* const failing[] = {
      "  - expect: {pixel: {x: 100, y: 100, color: 5}}\n",
      "  - expect: {text: NOT DRAWN}\n",
      "  - expect: {text: {text: QUVANE, x: 321, y: 200}}\n",
  };
  for (const char* step : failing) {
    const qvtest::ProcessResult r = run(std::string("steps:\n  - wait: 10\n") + step);
    EXPECT_NE(r.status, 0) << step;
    EXPECT_NE(r.err.find("expectation failed: step #2"), std::string::npos) << r.err;
  }
}

}  // namespace
