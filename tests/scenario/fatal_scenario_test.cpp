// Scenario tests of the fatal-error screen: quvane-sim runs the fatal test
// runtime (fatal_runtime.cpp) on broken and on usable screen data.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/subprocess.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

class FatalScenario : public ::testing::Test {
 protected:
  // Without a scenario when it is empty.
  qvtest::ProcessResult run(const std::string& data, const std::string& scenario) {
    std::vector<std::string> argv{QUVANE_SIM, "--out",      (dir_ / "out").string(), "--data", data,
                                  "--lib",    FATAL_LIB_DIR};
    if (!scenario.empty()) {
      qvtest::write_bytes(dir_ / "s.yaml", scenario);
      argv.insert(argv.end(), {"--scenario", (dir_ / "s.yaml").string()});
    }
    qvtest::ProcessResult r = qvtest::run_process(argv, {}, 60);
    EXPECT_FALSE(r.timed_out);
    return r;
  }
  // A container without members.
  std::string empty_container() {
    qvtest::write_bytes(dir_ / "EMPTY.MEM", std::string(16, '\0'));
    return (dir_ / "EMPTY.MEM").string();
  }

  qvtest::ScratchDir dir_;
};

TEST_F(FatalScenario, ScreenDataWithoutTheMemberEndsOnTheFatalScreenAndTouchesHandTheDisplayOver) {
  const qvtest::ProcessResult r = run(
      empty_container(),
      "steps:\n"
      "  - wait: 20\n"
      "  - expect: {console: \"test: the screen data has no SCREEN2.INF\"}\n"
      "  - expect: {console: \"Error is detected in \\\"Start-up\\\" with QV driver:RK64-09.7\"}\n"
      "  - expect: {console: \"Touch any place the screen to return to the CNC screen.\"}\n"
      "  - expect: {console: \"Push Soft-KEY displayed as \\\"QUVANE\\\" or \\\"KAVRO\\\" of the "
      "SYSTEM screen\"}\n"
      "  - expect: {console: \"to return to this screen.\"}\n"
      "  - expect: {display_owner: user}\n"
      // A touch shows the CNC screen 0x103.
      "  - tap: {x: 100, y: 100}\n"
      "  - wait: 20\n"
      "  - expect: {display_owner: cnc}\n"
      "  - expect: {current_screen: 0x103}\n"
      // The product soft key brings the error text back.
      "  - cnc_screen_done: 0x3203\n"
      "  - wait: 10\n"
      "  - expect: {display_owner: user}\n"
      "  - expect: {current_screen: 0x3203}\n"
      // And a key hands it over again.
      "  - key: INPUT\n"
      "  - wait: 20\n"
      "  - expect: {display_owner: cnc}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("all expectations held"), std::string::npos) << r.err;
}

// The fatal screen's text, as the screen shows it.
const char kFatalText[] =
    "  test: the screen data has no SCREEN2.INF\n"
    "  \n"
    "  Error is detected in \"Start-up\" with QV driver:RK64-09.7\n"
    "  Touch any place the screen to return to the CNC screen.\n"
    "  Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen\n"
    "  to return to this screen.\n";

TEST_F(FatalScenario, ARunEndingOnTheFatalScreenUnlookedAtExitsThreeWithItsText) {
  qvtest::ProcessResult r = run(empty_container(),
                                "steps:\n"
                                "  - wait: 20\n"
                                "  - expect: {display_owner: user}\n");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_EQ(r.err, std::string("quvane-sim: 2 steps, all expectations held, tick 1020\n"
                               "quvane-sim: the runtime ended on its fatal error screen, which no "
                               "expectation looked at:\n") +
                       kFatalText);

  // Without a scenario: the fatal screen waits for a touch, so the run stops
  // there, with the screen saved.
  r = run(empty_container(), "");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("quvane-sim: the runtime waits for the operator at tick 1125"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find(kFatalText), std::string::npos) << r.err;
  EXPECT_EQ(qvtest::slurp(dir_ / "out" / "screen.png").substr(1, 3), "PNG");
}

TEST_F(FatalScenario, UsableScreenDataShowsNoFatalScreen) {
  const qvtest::ProcessResult r = run(MINIMAL_FIXTURE,
                                      "steps:\n"
                                      "  - wait: 20\n"
                                      "  - expect: {console: \"Error is detected\"}\n");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.err.find("expectation failed: step #2"), std::string::npos) << r.err;
}

}  // namespace
