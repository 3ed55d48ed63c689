// Tests of the host's machine-file and scenario readers, the step registry and
// the tick budget arithmetic, without the simulated controller.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/machine.h"
#include "host/scenario.h"

namespace {

using qvsim::InputError;

struct BadInput {
  const char* what;
  const char* text;
  int line;
  const char* error;
};

TEST(MachineFile, ReadsEveryKnownKey) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(
      qvsim::parse_machine("start_tick: 0xFFFFFF00\n"
                           "epoch: -86400\n"
                           "unit_type: 0x11\n"
                           "hidden_functions: [f_os_getmemstatus, f_cnc_rdalmmsg3]\n"
                           "standins:\n"
                           "  timer: {script: 3}\n",
                           "m.yaml", &m, &e))
      << e.text();
  EXPECT_EQ(m.start_tick, 0xFFFFFF00u);
  EXPECT_EQ(m.epoch, -86400);
  EXPECT_EQ(m.unit_type, 0x11);
  EXPECT_EQ(m.hidden_functions, (std::vector<std::string>{"f_os_getmemstatus", "f_cnc_rdalmmsg3"}));
  EXPECT_EQ(m.standins["timer"]["script"].as<int>(), 3);
}

TEST(MachineFile, EmptyFileGivesTheDefaults) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(qvsim::parse_machine("# nothing\n", "m.yaml", &m, &e)) << e.text();
  EXPECT_EQ(m.start_tick, 1000u);
  EXPECT_FALSE(m.epoch.has_value());
  EXPECT_TRUE(m.hidden_functions.empty());
}

TEST(MachineFile, ErrorsNameFileLineAndProblem) {
  const BadInput cases[] = {
      {"misspelt key", "epoch: 1\nstrat_tick: 5\n", 2, "unknown machine setting \"strat_tick\""},
      {"tick not a number", "start_tick: soon\n", 1, "start_tick: expected a number"},
      {"negative tick", "start_tick: -1\n", 1, "start_tick: expected a number"},
      {"tick past 32 bits", "start_tick: 4294967296\n", 1, "start_tick: expected a number"},
      {"tick as a list", "start_tick: [1]\n", 1, "got a list"},
      {"epoch with a fraction", "epoch: 1.5\n", 1, "epoch: expected a whole number"},
      {"unit type empty", "unit_type:\n", 1, "got nothing"},
      {"hidden not a list", "hidden_functions: f_os_getmemstatus\n", 1, "expected a list"},
      {"hidden unknown", "hidden_functions:\n  - f_crt_chgdspsize\n  - f_printf\n", 3,
       "\"f_printf\" is not an optional platform function"},
      {"standins not a map", "standins: 3\n", 1, "standins: expected a map"},
      {"key twice", "epoch: 1\nepoch: 2\n", 2, "epoch is given twice"},
      {"syntax error", "epoch: 1\nstart_tick: [1, 2\n", 3, ""},
      {"top level a list", "- epoch\n", 1, "expected a map"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    qvsim::Machine m;
    InputError e;
    ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
    EXPECT_EQ(e.text().rfind("m.yaml:" + std::to_string(c.line) + ": ", 0), 0u) << e.text();
  }
}

TEST(MachineFile, MissingFileIsAnError) {
  qvsim::Machine m;
  InputError e;
  EXPECT_FALSE(qvsim::load_machine("/nonexistent/m.yaml", &m, &e));
  EXPECT_EQ(e.text(), "/nonexistent/m.yaml: cannot open the file");
}

// A simulation of clock and console for the steps: run_to moves the clock.
class FakeContext : public qvsim::RunContext {
 public:
  std::uint32_t now = 1000;
  std::vector<std::uint32_t> targets;
  std::vector<std::string> lines;
  std::uint32_t clock() const override { return now; }
  qvsim::StepOutcome run_to(std::uint32_t tick) override {
    targets.push_back(tick);
    now = tick;
    return qvsim::StepOutcome::ok();
  }
  std::vector<std::string> console_lines() const override { return lines; }
};

TEST(Scenario, StepsRunInOrderAgainstTheContext) {
  qvsim::Scenario s;
  InputError e;
  ASSERT_TRUE(
      qvsim::parse_scenario("ticks: 500\n"
                            "steps:\n"
                            "  - wait: 125\n"
                            "  - at: 0xFFFFFFF0\n"
                            "  - wait: 0\n"
                            "  - expect: {console: \"READY\"}\n"
                            "  - expect:\n"
                            "      console: \"\"\n",
                            "s.yaml", &s, &e))
      << e.text();
  EXPECT_EQ(s.ticks, 500u);
  ASSERT_EQ(s.steps.size(), 5u);
  EXPECT_EQ(s.steps[0].line, 3);
  EXPECT_EQ(s.steps[4].line, 7);
  EXPECT_EQ(s.steps[0].step->describe(), "wait 125");
  EXPECT_EQ(s.steps[1].step->describe(), "at 4294967280");
  EXPECT_EQ(s.steps[3].step->describe(), "expect console \"READY\"");

  FakeContext ctx;
  EXPECT_TRUE(s.steps[0].step->run(ctx).is_ok());
  EXPECT_TRUE(s.steps[1].step->run(ctx).is_ok());
  EXPECT_TRUE(s.steps[2].step->run(ctx).is_ok());
  EXPECT_EQ(ctx.targets, (std::vector<std::uint32_t>{1125, 0xFFFFFFF0u, 0xFFFFFFF0u}));

  const qvsim::StepOutcome empty = s.steps[3].step->run(ctx);
  EXPECT_EQ(empty.kind, qvsim::StepOutcome::Kind::kExpectationFailed);
  EXPECT_EQ(empty.message, "console \"READY\": the console is empty");
  EXPECT_FALSE(s.steps[4].step->run(ctx).is_ok());  // no line at all holds nothing

  ctx.lines = {"power on", "MAIN \"A\"", "READ"};
  const qvsim::StepOutcome partial = s.steps[3].step->run(ctx);
  EXPECT_EQ(partial.message,
            "console \"READY\": no console line contains it (3 lines, the last \"READ\")");
  ctx.lines.insert(ctx.lines.begin() + 1, "  READY.");
  EXPECT_TRUE(s.steps[3].step->run(ctx).is_ok());
}

TEST(Scenario, EmptyScenarioRunsNothing) {
  for (const char* text : {"", "ticks: 5\n", "steps:\n", "steps: []\n"}) {
    qvsim::Scenario s;
    InputError e;
    ASSERT_TRUE(qvsim::parse_scenario(text, "s.yaml", &s, &e)) << text << ": " << e.text();
    EXPECT_TRUE(s.steps.empty());
  }
  qvsim::Scenario s;
  InputError e;
  ASSERT_TRUE(qvsim::parse_scenario("", "s.yaml", &s, &e));
  EXPECT_EQ(s.ticks, qvsim::kDefaultTickBudget);
}

TEST(Scenario, ErrorsNameFileLineAndProblem) {
  const BadInput cases[] = {
      {"unknown step", "steps:\n  - wait: 1\n  - wiat: 5\n", 3, "unknown step \"wiat\""},
      {"step of two keys", "steps:\n  - {wait: 1, at: 5}\n", 2, "a step is a map of one key"},
      {"step not a map", "steps:\n  - wait\n", 2, "a step is a map of one key"},
      {"wait not a number", "steps:\n  - wait: long\n", 2, "wait: expected a number"},
      {"wait past 2^31", "steps:\n  - wait: 2147483648\n", 2, "at most 2147483647"},
      {"at negative", "steps:\n  - at: -3\n", 2, "at: expected a number"},
      {"expect not a map", "steps:\n  - expect: READY\n", 2, "expect: expected a map"},
      {"expect empty", "steps:\n  - expect: {}\n", 2, "expect: expected a map"},
      {"unknown expectation", "steps:\n  - expect:\n      consle: x\n", 3,
       "unknown expectation \"consle\""},
      {"console not a text", "steps:\n  - expect: {console: [a]}\n", 2, "console: expected a text"},
      {"steps not a list", "steps: {wait: 1}\n", 1, "steps: expected a list"},
      {"unknown top key", "tick: 5\n", 1, "unknown scenario setting \"tick\""},
      {"budget not a number", "ticks: many\n", 1, "ticks: expected a number"},
      {"syntax error", "steps:\n  - wait: 1\n - at: 2\n", 3, ""},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    qvsim::Scenario s;
    InputError e;
    ASSERT_FALSE(qvsim::parse_scenario(c.text, "s.yaml", &s, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
  }
}

TEST(Scenario, TickBudgetArithmeticIsWrapAware) {
  struct {
    std::uint32_t start, budget, now, target;
    std::uint32_t run;
    bool exceeds;
  } cases[] = {
      {1000, 100, 1000, 1050, 50, false},
      {1000, 100, 1050, 1150, 50, true},                 // only 50 of the budget left
      {1000, 100, 1000, 1100, 100, false},               // exactly the budget
      {1000, 100, 1100, 1101, 0, true},                  // budget used up
      {1000, 100, 1050, 1040, 0, false},                 // already passed
      {0xFFFFFF00u, 1000, 0xFFFFFF80u, 50, 178, false},  // across the wrap
      {0xFFFFFF00u, 200, 0xFFFFFF80u, 50, 72, true},     // 72 left across the wrap
      {1000, 0, 1000, 1000, 0, false},                   // nothing to run, nothing spent
  };
  for (const auto& c : cases) {
    const qvsim::TickPlan p = qvsim::plan_ticks(c.start, c.budget, c.now, c.target);
    EXPECT_EQ(p.run, c.run) << c.now << " -> " << c.target;
    EXPECT_EQ(p.exceeds, c.exceeds) << c.now << " -> " << c.target;
  }
}

}  // namespace
