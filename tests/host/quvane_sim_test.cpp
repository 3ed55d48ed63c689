// Scenario tests: quvane-sim run as a process on the packed minimal fixture,
// with the stand-in runtime of fake_runtime.cpp (known console output) or the
// real one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/subprocess.h"

namespace fs = std::filesystem;
using qvtest::lines_of;
using qvtest::ProcessResult;
using qvtest::ScratchDir;
using qvtest::slurp;
using qvtest::write_bytes;

namespace {

struct Invocation {
  const char* machine = nullptr;                      // machine file text, none when null
  const char* scenario = nullptr;                     // scenario file text, none when null
  std::optional<std::string> data = MINIMAL_FIXTURE;  // --data, left out when empty
  std::string lib = FAKE_LIB_DIR;                     // --lib, left out when empty
  std::vector<std::string> extra_args = {};
  std::vector<std::string> env = {};  // "NAME=value" for the child
};

class QuvaneSim : public ::testing::Test {
 protected:
  ProcessResult run(const Invocation& r) {
    std::vector<std::string> argv{QUVANE_SIM, "--out", out().string()};
    if (r.data && !r.data->empty()) argv.insert(argv.end(), {"--data", *r.data});
    if (!r.lib.empty()) argv.insert(argv.end(), {"--lib", r.lib});
    if (r.machine) {
      write_bytes(dir_ / "m.yaml", r.machine);
      argv.insert(argv.end(), {"--machine", (dir_ / "m.yaml").string()});
    }
    if (r.scenario) {
      write_bytes(dir_ / "s.yaml", r.scenario);
      argv.insert(argv.end(), {"--scenario", (dir_ / "s.yaml").string()});
    }
    argv.insert(argv.end(), r.extra_args.begin(), r.extra_args.end());
    ProcessResult result = qvtest::run_process(argv, r.env, 60);
    EXPECT_FALSE(result.timed_out);
    return result;
  }
  fs::path out() const { return dir_ / "out"; }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  static bool has_line(const std::string& text, const std::string& line) {
    const auto lines = lines_of(text);
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
  static std::string last_line(const std::string& text) {
    const auto lines = lines_of(text);
    return lines.empty() ? "" : lines.back();
  }

  ScratchDir dir_;
};

TEST_F(QuvaneSim, BadInputsExitTwoWithOneLineAndRunNothing) {
  struct Case {
    const char* what;
    Invocation run;
    std::string error;  // the whole line after "quvane-sim: "
  };
  const std::string d = dir_.path().string();
  Case cases[] = {
      {"misspelt machine key",
       {.machine = "epoch: 1\nstrat_tick: 5\n"},
       d + "/m.yaml:2: unknown machine setting \"strat_tick\""},
      {"machine value of the wrong type",
       {.machine = "start_tick: soon\n"},
       d + "/m.yaml:1: start_tick: expected a number from 0 to 4294967295, got \"soon\""},
      {"unknown step",
       {.scenario = "steps:\n  - wait: 1\n  - wiat: 5\n"},
       d + "/s.yaml:3: unknown step \"wiat\""},
      {"step value of the wrong type",
       {.scenario = "steps:\n  - expect: {console: [x]}\n"},
       d + "/s.yaml:2: console: expected a text"},
      {"missing machine file",
       {.extra_args = {"--machine", d + "/none.yaml"}},
       d + "/none.yaml: cannot open the file"},
      {"missing drive folder",
       {.extra_args = {"--drive-a", d + "/card"}},
       d + "/card: not a folder"},
      {"no --data", {.data = ""}, "--data FILE.MEM is required (see --help)"},
      {"unknown argument",
       {.extra_args = {"--sceanrio", "x"}},
       "unknown argument \"--sceanrio\" (see --help)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProcessResult r = run(c.run);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "quvane-sim: " + c.error + "\n");
    EXPECT_FALSE(fs::exists(out()));
  }
}

TEST_F(QuvaneSim, MissingContainerOrLibrariesExitTwo) {
  const std::string d = dir_.path().string();
  const struct {
    Invocation run;
    std::string named;
  } cases[] = {
      {{.data = d + "/none.MEM"}, d + "/none.MEM"},
      {{.lib = d + "/nolib"}, d + "/nolib/libzel1.so"},
  };
  for (const auto& c : cases) {
    const ProcessResult r = run(c.run);
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(lines_of(r.err).size(), 1u) << r.err;
    EXPECT_EQ(r.err.rfind("quvane-sim: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out()));
  }
}

TEST_F(QuvaneSim, ScenarioThatHoldsExitsZeroAndKeepsTheConsole) {
  const ProcessResult r = run({.machine = "start_tick: 5000\n"
                                          "hidden_functions: [f_os_getmemstatus]\n",
                               .scenario = "ticks: 1000\n"
                                           "steps:\n"
                                           "  - wait: 10\n"
                                           "  - expect: {console: \"fake task 1 at tick 5000\"}\n"
                                           "  - expect:\n"
                                           "      console: \"container 50 bytes, 1 members\"\n"
                                           "  - expect: {console: \"getmemstatus hidden\"}\n"
                                           "  - expect: {console: \"semaphore 128 taken\"}\n"
                                           "  - at: 5350\n"
                                           "  - expect: {console: \"tick 5300\"}\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quvane-sim: 7 steps, all expectations held, tick 5350\n");
  EXPECT_TRUE(has_line(r.out, "tick 5100")) << r.out;
  EXPECT_FALSE(has_line(r.out, "tick 5400")) << r.out;
  EXPECT_EQ(slurp(out() / "console.txt"), r.out);
}

TEST_F(QuvaneSim, FailedExpectationExitsOneNamingTheStep) {
  const ProcessResult r = run({.scenario = "steps:\n"
                                           "  - wait: 10\n"
                                           "  - expect: {console: \"fake task 1\"}\n"
                                           "  - expect: {console: \"never printed\"}\n"
                                           "  - wait: 500\n"});
  EXPECT_EQ(r.status, 1);
  const auto lines = lines_of(r.err);
  ASSERT_EQ(lines.size(), 2u) << r.err;
  EXPECT_EQ(lines[0],
            "quvane-sim: expectation failed: step #3 (line 4, expect console \"never "
            "printed\"): console \"never printed\": no console line contains it (4 lines, the "
            "last \"semaphore 128 taken\")");
  EXPECT_EQ(lines[1], "quvane-sim: step #3 of 4 failed, tick 1010");
  EXPECT_TRUE(fs::exists(out() / "console.txt"));
}

TEST_F(QuvaneSim, BudgetExceededExitsOneWithTheLastCalls) {
  const ProcessResult r = run({.scenario = "ticks: 100\n"
                                           "steps:\n"
                                           "  - wait: 50\n"
                                           "  - wait: 500\n"});
  EXPECT_EQ(r.status, 1);
  const auto lines = lines_of(r.err);
  ASSERT_GE(lines.size(), 3u) << r.err;
  EXPECT_EQ(lines[0],
            "quvane-sim: run failed: step #2 (line 4, wait 500): tick budget of 100 exceeded at "
            "tick 1100");
  EXPECT_EQ(lines[1], "quvane-sim: last platform calls:");
  EXPECT_NE(r.err.find("f_os_wait_tim"), std::string::npos) << r.err;
  EXPECT_EQ(last_line(r.err), "quvane-sim: step #2 of 2 failed, tick 1100");
}

TEST_F(QuvaneSim, DeadlockFailsTheRun) {
  const ProcessResult r =
      run({.scenario = "steps:\n  - wait: 10\n", .env = {"QV_FAKE_TASK1=deadlock"}});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("quvane-sim: run failed: step #1 (line 2, wait 10): deadlock: task 1 waits "
                       "on semaphore 7"),
            std::string::npos)
      << r.err;
}

TEST_F(QuvaneSim, ClockRunsAcrossTheWrap) {
  const ProcessResult r = run(
      {.machine = "start_tick: 4294967200\n", .scenario = "steps:\n  - at: 150\n  - at: 100\n"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(has_line(r.out, "tick 4")) << r.out;
  EXPECT_TRUE(has_line(r.out, "tick 104")) << r.out;
  EXPECT_EQ(last_line(r.err), "quvane-sim: 2 steps, all expectations held, tick 150");
}

TEST_F(QuvaneSim, TimeMovesOnAfterTaskOneReturns) {
  const ProcessResult r =
      run({.scenario = "steps:\n  - wait: 300\n", .env = {"QV_FAKE_TASK1=return"}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err,
            "quvane-sim: task 1 returned at tick 1000\n"
            "quvane-sim: 1 step, all expectations held, tick 1300\n");
}

TEST_F(QuvaneSim, NoScenarioRunsNothing) {
  const ProcessResult r = run({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "quvane-sim: 0 steps, all expectations held, tick 1000\n");
  EXPECT_TRUE(fs::exists(out() / "console.txt"));
}

TEST_F(QuvaneSim, RealRuntimeRunsTheMinimalFixture) {
  const ProcessResult r = run({.scenario = "steps:\n  - wait: 125\n", .lib = ""});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(last_line(r.err), "quvane-sim: 1 step, all expectations held, tick 1125");
}

}  // namespace
