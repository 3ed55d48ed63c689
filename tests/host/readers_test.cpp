// Tests of the host's machine-file and scenario readers, the step registry and
// the tick budget arithmetic, without the simulated controller.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/end_screen.h"
#include "host/machine.h"
#include "host/progress.h"
#include "host/run_logs.h"
#include "host/scenario.h"
#include "loaders/def_reader.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using qvsim::InputError;

// One row of an error table: the text handed to a parser, the line the error must name and a piece
// its message must contain. The field what only labels a failing row through SCOPED_TRACE. Since
// find of an empty string succeeds at position 0, a row with an empty error checks the line number
// alone.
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
                           "  timer: {startup_script: 3}\n",
                           "m.yaml", &m, &e))
      << e.text();
  // 0xFFFFFF00 lies 256 ticks before a 32-bit counter wraps, so the value must come through
  // hexadecimal parsing as unsigned; a signed 32-bit read could not hold it.
  EXPECT_EQ(m.start_tick, 0xFFFFFF00u);
  EXPECT_EQ(m.epoch, -86400);
  EXPECT_EQ(m.unit_type, 0x11);
  EXPECT_EQ(m.hidden_functions, (std::vector<std::string>{"f_os_getmemstatus", "f_cnc_rdalmmsg3"}));
  // The nested map under standins is indented, and its inner map is in flow style. Both YAML
  // styles must reach the same field.
  EXPECT_EQ(m.standins.timer.startup_script, 3);
}

TEST(MachineFile, EmptyFileGivesTheDefaults) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(qvsim::parse_machine("# nothing\n", "m.yaml", &m, &e)) << e.text();
  EXPECT_EQ(m.start_tick, 1000u);
  // The epoch is optional and stays unset when the key is absent. That keeps "not given" apart
  // from an explicit epoch of 0, which a plain number could not do.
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
      {"epoch past the year 9999", "epoch: 253400000000\n", 1,
       "epoch: expected -2208988800 to 253367941061, got 253400000000"},
      {"epoch before 1900", "epoch: -9223372036854775808\n", 1, "epoch: expected -2208988800"},
      {"unit type empty", "unit_type:\n", 1, "got nothing"},
      {"hidden not a list", "hidden_functions: f_os_getmemstatus\n", 1, "expected a list"},
      {"hidden unknown", "hidden_functions:\n  - f_crt_chgdspsize\n  - f_printf\n", 3,
       "\"f_printf\" is not an optional platform function"},
      {"standins not a map", "standins: 3\n", 1, "standins: expected a map"},
      {"key twice", "epoch: 1\nepoch: 2\n", 2, "epoch is given twice"},
      {"bracket never closed", "epoch: 1\nstart_tick: [1, 2\n\n", 2, "end of sequence flow"},
      {"brace never closed", "epoch: 1\nstandins: {\n  blink: true\n# {\n", 2, "end of map flow"},
      {"top level a list", "- epoch\n", 1, "expected a map"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    qvsim::Machine m;
    InputError e;
    ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
    // rfind with start position 0 can match only at the very beginning, so this is a starts-with
    // check: the full text must open with file name, line number and colon.
    EXPECT_EQ(e.text().rfind("m.yaml:" + std::to_string(c.line) + ": ", 0), 0u) << e.text();
  }
}

// yaml-cpp reads a text with 0 bytes or a UTF-16 byte-order mark as UTF-16
// or UTF-32, and quotes characters of the text in its messages as they are:
// every error stays one line about what the file holds.
TEST(MachineFile, ErrorsOfAnyBytesAreOneLineAboutWhatTheFileHolds) {
  struct Case {
    // A std::string and not a char pointer, because some texts hold a 0 byte, at which a C string
    // would end.
    std::string text;
    int line;
    const char* error;  // the whole message, or "" for any without control characters
  };
  const Case cases[] = {
      {std::string("\xFF\x00\n", 3), 1, "not UTF-8 text: a 0 byte"},
      {std::string("epoch: 1\n\n# x\0y\n", 16), 3, "not UTF-8 text: a 0 byte"},
      {"\xFE\xFF" "epoch: 1\n", 1, "not UTF-8 text: it begins with a UTF-16 byte-order mark"},
      {"\xFF\xFE" "epoch: 1\n", 1, "not UTF-8 text: it begins with a UTF-16 byte-order mark"},
      {"epoch: \"\\\x01\"\n", 1, ""},
      {"epoch: \"\\\n\"\n", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(qvsim::quoted(c.text));
    qvsim::Machine m;
    InputError e;
    ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    // Where the row gives a message, it must match in full and not just contain the words. The
    // other rows rely on the loop below, which refuses control characters anywhere in the text.
    if (c.error[0] != '\0') {
      EXPECT_EQ(e.what, c.error);
    }
    for (const char ch : e.text()) {
      // The cast matters where char is signed: bytes from 0x80 up would be negative, compare below
      // 0x20 and make valid UTF-8 look like control characters.
      EXPECT_FALSE(static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) << qvsim::quoted(e.text());
    }
    // The scenario reader gets the same bytes and must give the same message under its own file
    // name. The error object still holds the machine reader's result, so the parser has to
    // overwrite both file and line.
    qvsim::Scenario s;
    ASSERT_FALSE(qvsim::parse_scenario(c.text, "s.yaml", &s, &e));
    if (c.error[0] != '\0') {
      EXPECT_EQ(e.text(), "s.yaml:" + std::to_string(c.line) + ": " + c.error);
    }
    EXPECT_EQ(e.text().find('\n'), std::string::npos) << qvsim::quoted(e.text());
  }
}

TEST(MachineFile, MissingFileIsAnError) {
  qvsim::Machine m;
  InputError e;
  EXPECT_FALSE(qvsim::load_machine("/nonexistent/m.yaml", &m, &e));
  // With no line to blame, the text goes straight from the file name to the message; there is no
  // line number between them.
  EXPECT_EQ(e.text(), "/nonexistent/m.yaml: cannot open the file");
}

// A simulation of clock and console for the steps: run_to moves the clock;
// the runtime reads its keys from tick reads_from on.
class FakeContext : public qvsim::RunContext {
 public:
  std::uint32_t now = 1000;
  // Every tick passed to run_to, in call order, so a test can check which absolute ticks the steps
  // asked for.
  std::vector<std::uint32_t> targets;
  std::vector<std::string> lines;
  std::uint64_t dropped = 0;
  // The default is the last possible tick, so no reads are counted unless a test lowers it: even a
  // run to UINT32_MAX itself adds 0.
  std::uint32_t reads_from = UINT32_MAX;
  std::uint64_t reads = 0;
  std::uint32_t clock() const override { return now; }
  qvsim::StepOutcome run_to(std::uint32_t tick) override {
    targets.push_back(tick);
    // Counts one read for each tick after the later of the current tick and reads_from. From 1050
    // to 1075 with reads_from 1060 that adds 15. The guard keeps the unsigned subtraction from
    // going below zero when the run ends before reads begin. It must come before now is changed,
    // as it needs the old value.
    if (tick >= reads_from) reads += tick - std::max(now, reads_from);
    now = tick;
    return qvsim::StepOutcome::ok();
  }
  std::vector<std::string> console_lines() const override { return lines; }
  std::uint64_t console_dropped() const override { return dropped; }
  std::uint64_t input_reads() const override { return reads; }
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
  // Descriptions print ticks in decimal whatever the file used: 0xFFFFFFF0 becomes 4294967280.
  EXPECT_EQ(s.steps[1].step->describe(), "at 4294967280");
  EXPECT_EQ(s.steps[3].step->describe(), "expect console \"READY\"");

  FakeContext ctx;
  EXPECT_TRUE(s.steps[0].step->run(ctx).is_ok());
  EXPECT_TRUE(s.steps[1].step->run(ctx).is_ok());
  EXPECT_TRUE(s.steps[2].step->run(ctx).is_ok());
  // wait adds to the clock as it stands when the step runs: 1000 + 125 = 1125. at passes its tick
  // through unchanged, and wait 0 still calls run_to, with the current tick.
  EXPECT_EQ(ctx.targets, (std::vector<std::uint32_t>{1125, 0xFFFFFFF0u, 0xFFFFFFF0u}));

  const qvsim::StepOutcome empty = s.steps[3].step->run(ctx);
  // An unmet expectation has a kind of its own, so a caller can tell it from other outcomes
  // without reading the message.
  EXPECT_EQ(empty.kind, qvsim::StepOutcome::Kind::kExpectationFailed);
  EXPECT_EQ(empty.message, "console \"READY\": the console is empty");
  EXPECT_FALSE(s.steps[4].step->run(ctx).is_ok());  // no line at all holds nothing

  // The last line is a shortened form of the wanted text. It must not match, because the line has
  // to contain the text and not the other way round. The message quotes the last line and counts
  // those searched.
  ctx.lines = {"power on", "MAIN \"A\"", "READ"};
  const qvsim::StepOutcome partial = s.steps[3].step->run(ctx);
  EXPECT_EQ(partial.message,
            "console \"READY\": no console line contains it (3 lines, the last \"READ\")");
  // The match goes in the middle of the list, with blanks and a full stop around it: any line may
  // match, on any part of it, not only the last one.
  ctx.lines.insert(ctx.lines.begin() + 1, "  READY.");
  EXPECT_TRUE(s.steps[3].step->run(ctx).is_ok());
}

TEST(Scenario, ConsoleExpectationsSayWhatTheKeptTailLeftOut) {
  qvsim::Scenario s;
  InputError e;
  ASSERT_TRUE(
      qvsim::parse_scenario("steps:\n"
                            "  - expect: {console: \"START\"}\n"
                            "  - expect: {console_sequence: [\"START\", \"END\"]}\n",
                            "s.yaml", &s, &e))
      << e.text();
  FakeContext ctx;
  ctx.lines = {"END"};
  // A nonzero count makes failure messages add the note below. With the default of 0, as in the
  // test before, the same message ends without it.
  ctx.dropped = 250000;
  const char kNote[] =
      "; the 250000 lines before those are no longer kept in memory and cannot be checked (they "
      "are in console.txt)";
  EXPECT_EQ(s.steps[0].step->run(ctx).message,
            std::string("console \"START\": no console line contains it (1 lines, the last "
                        "\"END\")") +
                kNote);
  // Texts in a sequence are numbered from 1 in the message, and the first one not found is named.
  EXPECT_EQ(s.steps[1].step->run(ctx).message,
            std::string("console_sequence of 2 texts from \"START\": text #1 \"START\" is in no "
                        "line of 1") +
                kNote);
  // The dropped count is still 250000 here. Lost lines only explain a failure; they do not turn a
  // match in the kept lines into one. The sequence needs START before END, which this order gives.
  ctx.lines = {"START", "END"};
  EXPECT_TRUE(s.steps[0].step->run(ctx).is_ok());
  EXPECT_TRUE(s.steps[1].step->run(ctx).is_ok());
}

TEST(Scenario, AtTicksBeyondTheBudgetAreBadInputBeforeTheRun) {
  qvsim::Scenario s;
  InputError e;
  // Parsing accepts both ticks, since it is not given a start tick; only check_scenario can
  // measure the distance from it.
  ASSERT_TRUE(
      qvsim::parse_scenario("ticks: 200\n"
                            "steps:\n"
                            "  - at: 1200\n"
                            "  - at: 900\n",
                            "s.yaml", &s, &e))
      << e.text();
  // Tick 900 comes 2^32 - 100 ticks after the start, past the wrap.
  EXPECT_FALSE(qvsim::check_scenario(s, "s.yaml", {.start_tick = 1000, .budget = 200}, &e));
  EXPECT_EQ(e.text(),
            "s.yaml:4: at: tick 900 is 4294967196 ticks after the start tick 1000, beyond the "
            "tick budget of 200");
  // Started just before the wrap, both lie within the budget.
  EXPECT_TRUE(qvsim::check_scenario(s, "s.yaml", {.start_tick = 0xFFFFFF00u, .budget = 0x1000}, &e))
      << e.text();
}

TEST(Scenario, StepsThatAddUpBeyondTheBudgetAreBadInputBeforeTheRun) {
  // Each row gives the list items and the exact error. The sums are the least ticks the steps can
  // take: 60 + 41 = 101, and tap hold 99 plus key hold 2 is also 101. After wait 50, at 1080
  // brings the sum to 80, and 20 more makes exactly 100, which fits. After wait 90 that tick has
  // passed, so the sum stays 90 and ends at 110.
  const struct {
    const char* steps;
    std::string error;  // empty: the steps fit
  } cases[] = {
      {"  - wait: 100\n", ""},
      {"  - wait: 60\n  - wait: 41\n",
       "s.yaml:4: wait 41: the steps up to here take at least 101 ticks, beyond the tick budget "
       "of 100"},
      {"  - tap: {x: 1, y: 1, hold: 99}\n  - key: {key: A, hold: 2}\n",
       "s.yaml:4: key 65 hold 2: the steps up to here take at least 101 ticks, beyond the tick "
       "budget of 100"},
      // at: reaches its tick, or stays when it has passed.
      {"  - wait: 50\n  - at: 1080\n  - wait: 20\n", ""},
      {"  - wait: 90\n  - at: 1080\n  - wait: 20\n",
       "s.yaml:5: wait 20: the steps up to here take at least 110 ticks, beyond the tick budget "
       "of 100"},
      // idle: a second at the least.
      {"  - idle:\n",
       "s.yaml:3: idle: the steps up to here take at least 125 ticks, beyond the tick budget of "
       "100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    qvsim::Scenario s;
    InputError e;
    ASSERT_TRUE(
        qvsim::parse_scenario(std::string("ticks: 100\nsteps:\n") + c.steps, "s.yaml", &s, &e))
        << e.text();
    const bool fits = qvsim::check_scenario(s, "s.yaml", {.start_tick = 1000, .budget = 100}, &e);
    EXPECT_EQ(fits, c.error.empty());
    if (!fits) {
      EXPECT_EQ(e.text(), c.error);
    }
  }
  qvsim::Scenario s;
  InputError e;
  // The budget itself is limited already in the parser, to 1 through 450000 with both ends
  // allowed; 450001 and 0 are the nearest values outside.
  EXPECT_FALSE(qvsim::parse_scenario("ticks: 450001\n", "s.yaml", &s, &e));
  EXPECT_EQ(e.text(), "s.yaml:1: ticks: expected 1 to 450000, got 450001");
  EXPECT_FALSE(qvsim::parse_scenario("ticks: 0\n", "s.yaml", &s, &e));
}

// idle runs in windows until the runtime has read its keys in 5 in a row.
TEST(Scenario, IdleRunsUntilTheRuntimeReadsItsKeysForASecond) {
  qvsim::Scenario s;
  InputError e;
  // A bare key and an empty map mean the same step. A value such as 5 is refused further down,
  // because idle takes no length.
  ASSERT_TRUE(qvsim::parse_scenario("steps:\n  - idle:\n  - idle: {}\n", "s.yaml", &s, &e))
      << e.text();
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].step->describe(), "idle");
  FakeContext ctx;
  // The clock starts at 1000 and windows are 25 ticks long, so the first two, up to 1050, see no
  // reads. 1060 falls inside the third on purpose: a window counts even if keys are read in only
  // part of it. Five windows from 1050 on end at 1175.
  ctx.reads_from = 1060;
  EXPECT_TRUE(s.steps[0].step->run(ctx).is_ok());
  // The window 1050-1075 holds reads; so do the four after it.
  EXPECT_EQ(ctx.now, 1175u);
  EXPECT_FALSE(qvsim::parse_scenario("steps:\n  - idle: 5\n", "s.yaml", &s, &e));
  EXPECT_EQ(e.text(), "s.yaml:2: idle: expected nothing or {}");
}

// A run without a scenario: idle, then the screen.
TEST(Scenario, IdleScenarioWaitsAndSavesTheScreen) {
  const qvsim::Scenario s = qvsim::idle_scenario("screen.png");
  // Built without the parser, so the steps are checked through their descriptions. The order
  // matters: the screen must be saved after the wait.
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].step->describe(), "idle");
  EXPECT_EQ(s.steps[1].step->describe(), "shot screen.png");
  EXPECT_EQ(s.ticks, qvsim::kDefaultTickBudget);
}

TEST(Scenario, EmptyScenarioRunsNothing) {
  // An empty text, a missing steps key, a key without a value and an empty list are all valid and
  // give no steps.
  for (const char* text : {"", "ticks: 5\n", "steps:\n", "steps: []\n"}) {
    qvsim::Scenario s;
    InputError e;
    ASSERT_TRUE(qvsim::parse_scenario(text, "s.yaml", &s, &e)) << text << ": " << e.text();
    EXPECT_TRUE(s.steps.empty());
  }
  qvsim::Scenario s;
  InputError e;
  ASSERT_TRUE(qvsim::parse_scenario("", "s.yaml", &s, &e));
  // An empty text leaves the budget at the default, the same one the built-in idle scenario uses.
  EXPECT_EQ(s.ticks, qvsim::kDefaultTickBudget);
}

TEST(Scenario, ErrorsNameFileLineAndProblem) {
  // The doubled backslash leaves an escape for the YAML reader to resolve, so that key holds a
  // real line feed, which the message must show escaped again. The key of nine words is 44
  // characters, over the limit of 40. 2147483648 is one more than the longest wait allowed. The
  // syntax error row leaves the wording open and checks only the line.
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
      {"budget not a number", "ticks: many\n", 1, "ticks: expected a whole number"},
      {"key of many bytes", "steps:\n  - \"wait wait wait wait wait wait wait wait wait\": 1\n", 2,
       "a key must be a plain name of at most 40 printable characters, got \"wait wait"},
      {"key with a line feed", "steps:\n  - \"wa\\nit\": 1\n", 2, "got \"wa\\nit\""},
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

TEST(Scenario, NestingBeyondReasonNamesItsLine) {
  qvsim::Scenario s;
  InputError e;
  EXPECT_FALSE(qvsim::parse_scenario(
      "steps:\n  - wait: 1\n  - wait: " + std::string(600, '[') + "\n", "s.yaml", &s, &e));
  EXPECT_EQ(e.text(), "s.yaml:3: lists and maps nested more than 500 deep");
}

TEST(DisplayFamily, UnitTypeIsSetUpByApplyMachine) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(qvsim::parse_machine("unit_type: 0x0035\n", "m.yaml", &m, &e)) << e.text();
  EXPECT_EQ(m.unit_type, 0x35);
  // The parser only stores actions in m.setup; nothing reaches the simulated controller until they
  // are called. The reset comes first, because that state is shared by the whole process and the
  // actions must start from its defaults.
  tovi_sim::reset();
  for (const auto& action : m.setup) action();
  // The raw value 0x35 from the file has to arrive as the controller's XGA unit type, which shows
  // that the stored action carried it over.
  EXPECT_EQ(tovi_sim::unit_type(), tovi_sim::kUnitXga);

  // 0x10000 is the first value that needs more than 16 bits. It must be refused and not cut down
  // to 0.
  EXPECT_FALSE(qvsim::parse_machine("unit_type: 0x10000\n", "m.yaml", &m, &e));
  EXPECT_NE(e.what.find("unit_type: a 16-bit value"), std::string::npos) << e.text();
}

TEST(DisplayFamily, ShotAndPixelRead) {
  qvsim::Scenario s;
  InputError e;
  ASSERT_TRUE(
      qvsim::parse_scenario("steps:\n"
                            "  - shot: screen.png\n"
                            "  - expect: {pixel: {color: 7, x: 0x10, y: 479}}\n",
                            "s.yaml", &s, &e))
      << e.text();
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].step->describe(), "shot screen.png");
  EXPECT_EQ(s.steps[1].step->describe(), "expect pixel (16, 479) color 7");

  const BadInput cases[] = {
      {"shot in a folder", "steps:\n  - shot: ../x.png\n", 2,
       "shot: \"../x.png\" is not a file name"},
      {"shot with a slash", "steps:\n  - shot: a/x.png\n", 2, "\"a/x.png\" is not a file name"},
      {"shot with a NUL", "steps:\n  - shot: \"a\\0b.png\"\n", 2, "\"a\\x00b.png\" is not"},
      {"shot with a line feed", "steps:\n  - shot: \"a\\nb.png\"\n", 2, "\"a\\nb.png\" is not"},
      {"shot with DEL", "steps:\n  - shot: \"a\\x7Fb.png\"\n", 2, "\"a\\x7Fb.png\" is not"},
      {"shot with a space", "steps:\n  - shot: \"a b.png\"\n", 2, "\"a b.png\" is not"},
      {"shot hidden", "steps:\n  - shot: .x.png\n", 2, "\".x.png\" is not"},
      {"shot longer than 64",
       "steps:\n  - shot: a123456789012345678901234567890123456789012345678901234567890.png\n", 2,
       "\"... is not a file name of at most 64"},
      {"shot not png", "steps:\n  - shot: x.jpg\n", 2, "ending in .png"},
      {"shot empty", "steps:\n  - shot:\n", 2, "shot: expected a text"},
      {"pixel not a map", "steps:\n  - expect: {pixel: 5}\n", 2, "expected {x: X, y: Y"},
      {"pixel without color", "steps:\n  - expect:\n      pixel: {x: 1, y: 2}\n", 3,
       "color is missing"},
      {"pixel unknown field", "steps:\n  - expect:\n      pixel: {x: 1, y: 2, z: 3}\n", 3,
       "unknown field \"z\""},
      {"pixel color too big", "steps:\n  - expect:\n      pixel: {x: 1, y: 2, color: 256}\n", 3,
       "palette index 0..255"},
      {"pixel negative", "steps:\n  - expect:\n      pixel: {x: -1, y: 2, color: 1}\n", 3,
       "pixel x: expected a number"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    // The scenario and the error are reused from row to row, so each failing parse has to set line
    // and message afresh; a value left over from the row before would show up here.
    ASSERT_FALSE(qvsim::parse_scenario(c.text, "s.yaml", &s, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
  }
}

TEST(InputFamily, StepsAndExpectationsParse) {
  qvsim::Scenario s;
  InputError e;
  // Gives every form each step accepts: with and without a value, as an empty map, with defaults
  // and with hold spelt out, and numbers in decimal and hexadecimal.
  ASSERT_TRUE(
      qvsim::parse_scenario("steps:\n"
                            "  - touch: {x: 100, y: 0x20}\n"
                            "  - release:\n"
                            "  - release: {}\n"
                            "  - tap: {x: 1, y: 2}\n"
                            "  - tap: {x: 1, y: 2, hold: 40}\n"
                            "  - key: INPUT\n"
                            "  - key: soft10\n"
                            "  - key: \"5\"\n"
                            "  - key: 8\n"
                            "  - key: 0x88\n"
                            "  - key: {key: A, hold: 60}\n"
                            "  - fkey: SYSTEM\n"
                            "  - fkey: 7\n"
                            "  - cnc_screen_done:\n"
                            "  - cnc_screen_done: 0x1203\n"
                            "  - expect: {display_owner: cnc, current_screen: 0x103}\n"
                            "  - expect: {mdi_putc: 0x4074}\n",
                            "s.yaml", &s, &e))
      << e.text();
  std::vector<std::string> described;
  for (const auto& step : s.steps) described.push_back(step.step->describe());
  // Key names ignore case, and a single digit is the character, quoted or not: 5 gives 53 and 8
  // gives 56, the ASCII codes. 0x88 is a code as it stands, 136. Without a hold, a tap lasts 3
  // ticks and a key 1. A function key given by number is described by its name, so 7 reads
  // CUSTOM2.
  EXPECT_EQ(described,
            (std::vector<std::string>{
                "touch 100,32", "release", "release", "tap 1,2 hold 3", "tap 1,2 hold 40",
                "key 13 hold 1", "key 249 hold 1", "key 53 hold 1", "key 56 hold 1",
                "key 136 hold 1", "key 65 hold 60", "fkey SYSTEM", "fkey CUSTOM2",
                "cnc_screen_done", "cnc_screen_done 0x1203",
                "expect display_owner cnc current_screen 0x103", "expect mdi_putc 0x4074"}));

  // Code 0 is written 00, because a single 0 would be read as the digit character and not as a
  // number. 256 and function key 8 are the first values past their ranges. The owner row shows
  // that display_owner, unlike key names, minds the case.
  const BadInput cases[] = {
      {"touch without y", "steps:\n  - touch: {x: 1}\n", 2, "touch: y is missing"},
      {"touch not a map", "steps:\n  - touch: 5\n", 2, "touch: expected a map"},
      {"touch unknown field", "steps:\n  - touch: {x: 1, y: 2, z: 3}\n", 2,
       "touch: unknown field \"z\""},
      {"touch field twice", "steps:\n  - touch: {x: 1, x: 2, y: 3}\n", 2,
       "touch: x is given twice"},
      {"touch off the panel", "steps:\n  - touch: {x: -1, y: 2}\n", 2, "touch x: expected"},
      {"release with a value", "steps:\n  - release: 3\n", 2, "release: expected nothing"},
      {"tap held 0 ticks", "steps:\n  - tap: {x: 1, y: 2, hold: 0}\n", 2, "tap hold: expected"},
      {"unknown key name", "steps:\n  - key: ENTER\n", 2, "key: unknown key \"ENTER\""},
      {"key code 0", "steps:\n  - key: 00\n", 2, "key: expected a number from 1 to 255"},
      {"key code too big", "steps:\n  - key: 256\n", 2, "key: expected a number from 1 to 255"},
      {"SOFT11", "steps:\n  - key: SOFT11\n", 2, "unknown key"},
      {"key map without key", "steps:\n  - key: {hold: 3}\n", 2, "key: the field key is missing"},
      {"unknown function key", "steps:\n  - fkey: HELP\n", 2, "fkey: unknown function key"},
      {"function key 8", "steps:\n  - fkey: 8\n", 2, "fkey: expected a number from 0 to 7"},
      {"screen code negative", "steps:\n  - cnc_screen_done: -1\n", 2, "cnc_screen_done:"},
      {"owner misspelt", "steps:\n  - expect: {display_owner: CNC}\n", 2,
       "display_owner: expected user or cnc"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(qvsim::parse_scenario(c.text, "s.yaml", &s, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
  }
}

TEST(InputFamily, MachineKeysAreSetUpByApplyMachine) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(
      qvsim::parse_machine("cnc_screen_never_reports: true\n"
                           "key_repeat: {delay_ms: 256, interval_ms: 32}\n"
                           "crt_pcinfo: 0x80\n",
                           "m.yaml", &m, &e))
      << e.text();
  tovi_sim::reset();
  for (const auto& action : m.setup) action();
  // The file gives milliseconds and the controller counts ticks of 8 ms: 256 / 8 = 32 and 32 / 8 =
  // 4.
  EXPECT_EQ(tovi_sim::key_repeat().delay_ticks, 32u);
  EXPECT_EQ(tovi_sim::key_repeat().interval_ticks, 4u);
  EXPECT_EQ(f_crt_pcinfo(), 0x80);
  // The request for the screen is accepted and returns 0; the setting only keeps the arrival from
  // being reported, as the next call shows. The request has to come first, or there would be no
  // change to report.
  EXPECT_EQ(f_crt_cncscrn(0x103), 0);
  EXPECT_EQ(f_crt_isnewscrn(), 0) << "never reports";

  // yes is a boolean in YAML 1.1, but only true and false are taken here. Both fields of
  // key_repeat are needed; one alone is an error and gets no default for the other.
  const BadInput cases[] = {
      {"not a flag", "cnc_screen_never_reports: yes\n", 1, "expected true or false"},
      {"repeat without interval", "key_repeat: {delay_ms: 256}\n", 1,
       "key_repeat: interval_ms is missing"},
      {"repeat negative", "key_repeat: {delay_ms: -1, interval_ms: 32}\n", 1,
       "key_repeat delay_ms: expected"},
      {"pcinfo past 16 bits", "crt_pcinfo: 0x10000\n", 1, "crt_pcinfo: expected"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
  }
}

TEST(Scenario, TickBudgetArithmeticCountsFromTheStartWithoutWrap) {
  // The first four fields are the input; run is how many ticks may still be run, and exceeds tells
  // that the target lies beyond the budget. The current tick and the target are both measured as
  // unsigned distances from the start, so the order of the raw numbers does not matter.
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
      {1000, 100, 1000, 1000 + 0x80000005u, 100, true},  // more than 2^31 ahead: far, not past
      {1000, 100, 1050, 999, 50, true},                  // before the start: after the wrap
  };
  for (const auto& c : cases) {
    // For 1050 to 1150 with start 1000 and budget 100, 50 are spent and 150 wanted, so 50 run and
    // the budget is exceeded. Across the wrap, 0xFFFFFF80 to 50 is 128 + 50 = 178 ticks; with a
    // budget of 200, of which 128 are spent, only 72 remain. Target 999 is 2^32 - 1 after the
    // start and so far ahead, while 1040 is merely passed and runs 0.
    const qvsim::TickPlan p = qvsim::plan_ticks(c.start, c.budget, c.now, c.target);
    EXPECT_EQ(p.run, c.run) << c.now << " -> " << c.target;
    EXPECT_EQ(p.exceeds, c.exceeds) << c.now << " -> " << c.target;
  }
}

}  // namespace

namespace {

// The lines of pmc-writes.txt, texts.txt and draws.txt.
TEST(RunLogs, LinesGiveTickPlaceWidthAndValue) {
  // The third argument selects the address letter, here 5 for R, 9 for D and 0 for G, and the
  // fifth the width: 0 byte, 1 word, 2 long. Values are printed in hexadecimal without leading
  // zeros.
  EXPECT_EQ(qvsim::pmc_write_line(1001, 1, 5, 110, 0, 0xFD), "1001 1 R110 byte 0xFD\n");
  EXPECT_EQ(qvsim::pmc_write_line(7, 2, 9, 200, 1, 0x1234), "7 2 D200 word 0x1234\n");
  EXPECT_EQ(qvsim::pmc_write_line(7, 1, 0, 4, 2, 0xFFFFFFFFu), "7 1 G4 long 0xFFFFFFFF\n");
  EXPECT_EQ(qvsim::text_line(1002, 20, 16, 7, -1, "MAIN"), "1002 20 16 7 -1 MAIN\n");
  // A text never breaks its line, nor sends a terminal a control character.
  EXPECT_EQ(qvsim::text_line(5, 0, 0, 1, 2, "A\nB\r"), "5 0 0 1 2 A B \n");
  // Escape, tab and DEL each become one blank, so the rest of the sequence stays as harmless text.
  // The full-width letter after them is several bytes of UTF-8 and must come through whole.
  EXPECT_EQ(qvsim::text_line(5, 0, 0, 1, 2, "\x1b[2J\t\x7F\uFF2F"), "5 0 0 1 2  [2J  \uFF2F\n");
  EXPECT_EQ(qvsim::draw_line(9, "_rectangle", {3, 20, 400, -1, 459}, ""),
            "9 _rectangle 3 20 400 -1 459\n");
  // A drawing call's text stands in quotes after its numbers, unlike in text_line; an empty text,
  // as in the rectangle above, leaves no quotes at all.
  EXPECT_EQ(qvsim::draw_line(9, "_outgtext", {}, "A\nB"), "9 _outgtext \"A B\"\n");
}

// console.txt: written as it comes, never past twice its bound, and closed
// with its last `bound` bytes from a line's start.
TEST(RunLogs, TheConsoleFileKeepsItsLastBytes) {
  const std::string dir = ::testing::TempDir() + "console_file_test";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/console.txt";
  // Opens the file anew each time, while the console still has it open, so it sees only what has
  // reached the file. Binary mode keeps the byte counts exact.
  const auto slurp = [&] {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  qvsim::ConsoleFile console(100);
  std::string why;
  ASSERT_TRUE(console.open(path, &why)) << why;
  std::string printed;
  for (int i = 0; i < 60; ++i) {
    const std::string line = "line " + std::to_string(i) + "\n";
    console.write(line.data(), line.size());
    printed += line;
    const std::string now = slurp();
    // The file may grow to twice the bound of 100 before it is cut back, which saves a rewrite at
    // each line. The next check shows that only the front is lost: what remains is an unbroken end
    // of everything printed.
    ASSERT_LE(now.size(), 200u) << i;
    ASSERT_TRUE(printed.ends_with(now)) << i;  // what it holds is the end, as it comes
  }
  // A piece larger than the bound keeps its own end.
  const std::string big(250, 'b');
  console.write(big.data(), big.size());
  printed += big;
  // One piece of 250 bytes pushes out all earlier lines and its own first 150 bytes. While the
  // file is open the cut may fall inside a line; only close moves it to a line's start.
  EXPECT_EQ(slurp(), std::string(100, 'b'));
  // These 15 bytes leave 85 of the last 100 to the long line. The leading line feed ends that
  // line, which gives close a place to start from.
  const std::string tail = "\nlast 1\nlast 2\n";
  console.write(tail.data(), tail.size());
  printed += tail;
  ASSERT_TRUE(console.close(&why)) << why;
  const std::string kept = slurp();
  // The last 100 bytes hold 85 of the b's, a line cut in two: left out.
  EXPECT_EQ(kept, "last 1\nlast 2\n");
  std::filesystem::remove_all(dir);
}

// stdout: the first `bound` bytes as they come, whole lines; of the rest the
// last `bound` bytes from a line's start, after a notice of what was left
// out; never more than twice the bound however much is printed.
TEST(RunLogs, TheConsoleEchoPrintsItsFirstAndLastBytes) {
  char* buffer = nullptr;
  std::size_t size = 0;
  // The stream allocates the buffer itself and brings the pointer and size up to date when it is
  // flushed or closed. The caller has to free the buffer, after fclose.
  std::FILE* out = open_memstream(&buffer, &size);
  ASSERT_NE(out, nullptr);
  std::string printed;
  {
    qvsim::ConsoleEcho echo(out, 100);
    for (int i = 0; i < 400; ++i) {
      const std::string line = "line " + std::to_string(i) + "\n";
      echo.write(line.data(), line.size());
      printed += line;
      ASSERT_LE(size, 100u) << i;  // nothing past the first 100 bytes until the end
    }
    // The output ends without a line feed on purpose: finish has to add one, which the sums below
    // count as an extra byte.
    echo.write("last", 4);
    printed += "last";
    echo.finish();
  }
  std::fclose(out);
  const std::string shown(buffer, size);
  std::free(buffer);
  // The first 100 bytes end inside "line 13\n": the head stops before it.
  const std::string head = printed.substr(0, printed.find("line 13\n"));
  ASSERT_TRUE(shown.starts_with(head)) << shown;
  const std::string rest = shown.substr(head.size());
  const std::size_t notice_end = rest.find('\n');
  ASSERT_NE(notice_end, std::string::npos);
  const std::string kept = rest.substr(notice_end + 1);
  // 101 and not 100, because the line feed that finish adds comes on top of the kept bytes.
  ASSERT_LE(kept.size(), 101u);
  EXPECT_TRUE((printed + "\n").ends_with(kept)) << kept;
  EXPECT_TRUE(kept.starts_with("line ")) << kept;
  // All that was printed plus the added line feed, 3490 + 4 + 1 = 3495 bytes, less the head and
  // the tail. Head, gap and tail must add up to the whole, or the notice would give a wrong count.
  const std::size_t left_out = printed.size() + 1 - head.size() - kept.size();
  // The 4194304 in the notice is the size kept in console.txt. It does not follow the bound of 100
  // given to this echo.
  EXPECT_EQ(rest.substr(0, notice_end),
            "quvane-sim: " + std::to_string(left_out) +
                " bytes of the console left out here (console.txt keeps its last 4194304 bytes)");

  // Within the bound: everything, as it was printed, and no notice.
  buffer = nullptr;
  out = open_memstream(&buffer, &size);
  {
    qvsim::ConsoleEcho echo(out, 100);
    echo.write("one\ntwo", 7);
    echo.finish();
  }
  std::fclose(out);
  EXPECT_EQ(std::string(buffer, size), "one\ntwo\n");
  std::free(buffer);
}

TEST(Scenario, FromWriteTakesItsWriteTicks) {
  qvsim::Scenario s;
  InputError e;
  ASSERT_TRUE(
      qvsim::parse_scenario("steps:\n  - from_write: 30\n  - from_write:\n", "s.yaml", &s, &e))
      << e.text();
  ASSERT_EQ(s.steps.size(), 2u);
  EXPECT_EQ(s.steps[0].step->describe(), "from_write 30");
  // Without a value the step takes 10 ticks, and the description shows the number in use, so a
  // default cannot be told from a written 10.
  EXPECT_EQ(s.steps[1].step->describe(), "from_write 10");
  EXPECT_FALSE(qvsim::parse_scenario("steps:\n  - from_write: -1\n", "s.yaml", &s, &e));
}

void qvtest_write(const std::string& path, const std::string& bytes) {
  // The temporary stream closes at the end of the statement, so the bytes are in the file when the
  // function returns. Opening it also empties an existing file, which lets a second call replace a
  // longer content with a shorter one.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Quoted values: printable UTF-8 as it is, everything else escaped, cut.
TEST(InputErrors, ValuesAreQuotedOnOneLineAndCut) {
  EXPECT_EQ(qvsim::quoted("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
  // Only the control bytes are escaped; the printable characters of a terminal sequence stay
  // readable.
  EXPECT_EQ(qvsim::quoted("\x1b[2J\x7F"), "\"\\x1B[2J\\x7F\"");
  EXPECT_EQ(qvsim::quoted("\u30C6\u00C4"), "\"\u30C6\u00C4\"");
  // C1 controls, a lone continuation byte, a cut character, Shift-JIS bytes.
  EXPECT_EQ(qvsim::quoted("\xC2\x9B\x80\xE3\x83"), "\"\\xC2\\x9B\\x80\\xE3\\x83\"");
  // 0x82 is no valid start of a UTF-8 character and is escaped, but the second byte of the pair,
  // 0x6E, is plain ASCII and appears as n.
  EXPECT_EQ(qvsim::quoted("\x82\x6e"), "\"\\x82n\"");
  // The cut is at 40 characters, and the dots stand outside the closing quote, so they cannot be
  // mistaken for part of the value.
  EXPECT_EQ(qvsim::excerpt(std::string(100, 'x')), "\"" + std::string(40, 'x') + "\"...");
}

TEST(MachineFile, FromSizeIsSetUpByApplyMachine) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(qvsim::parse_machine("from_size: 2048\n", "m.yaml", &m, &e)) << e.text();
  tovi_sim::reset();
  // The size has to be set before a file is mapped, because the limit is checked during mapping.
  // Running the actions later would test against another size.
  for (const auto& action : m.setup) action();
  const std::string path = ::testing::TempDir() + "from_size_test.MEM";
  // One byte over the limit must fail and name both sizes; the file is then rewritten with exactly
  // 2048 bytes, which must fit.
  qvtest_write(path, std::string(2049, '\0'));
  std::string why;
  EXPECT_FALSE(tovi_sim::from_map_host_file("QVF0QVDT.MEM", path, &why));
  EXPECT_EQ(why, path + ": 2049 bytes, more than the F-ROM holds (2048 bytes)");
  qvtest_write(path, std::string(2048, '\0'));
  EXPECT_TRUE(tovi_sim::from_map_host_file("QVF0QVDT.MEM", path, &why)) << why;
  std::remove(path.c_str());

  // The nearest values outside the range, 1023 below and 2^32 above. The second must not wrap to 0
  // on its way into 32 bits.
  for (const char* bad : {"from_size: 1023\n", "from_size: 4294967296\n"}) {
    EXPECT_FALSE(qvsim::parse_machine(bad, "m.yaml", &m, &e)) << bad;
    EXPECT_NE(e.what.find("from_size: expected 1024 to 4294967295"), std::string::npos) << e.text();
  }
}

TEST(MachineFile, SpinCpuLimitTakesSecondsUpToADay) {
  qvsim::Machine m;
  InputError e;
  // Both ends are allowed: 0, and 86400, which is 24 * 3600 seconds. The values just outside them
  // are refused below.
  for (const char* good : {"spin_cpu_limit: 0\n", "spin_cpu_limit: 86400\n"}) {
    EXPECT_TRUE(qvsim::parse_machine(good, "m.yaml", &m, &e)) << e.text();
  }
  for (const char* bad : {"spin_cpu_limit: -1\n", "spin_cpu_limit: 86401\n"}) {
    EXPECT_FALSE(qvsim::parse_machine(bad, "m.yaml", &m, &e)) << bad;
    EXPECT_NE(e.what.find("spin_cpu_limit: expected 0 to 86400"), std::string::npos) << e.text();
  }
}

// The screens the runtime ends on, told by their texts.
TEST(EndScreen, FatalErrorAndWarningScreensAreFoundWhileTheyAreUp) {
  // The closing empty string is the line after the last line feed, on which nothing has been
  // printed yet. It takes no place among the shown lines, as the expected lists below leave it
  // out.
  const std::vector<std::string> fatal = {
      "power-on",
      "intdefmk error",
      "",
      "Error is detected in \"Start-up\" with QV driver:V1",
      "Touch any place the screen to return to the CNC screen.",
      "Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen",
      "to return to this screen.",
      ""};
  const std::vector<std::string> warning = {
      "power-on", "\x1b[>5h", "Warning is detected in \"MAIN\" with QV driver:V1",
      "Touch the screen or push any key to continue the \"MAIN\".", ""};
  const std::vector<std::string> memory = {"** FATAL ERROR OCCURRED IN QUVANE. **", "",
                                           "The D-RAM capacity is insufficient"};
  // A bad line of a screen member: the line, the prompt, then the warning
  // that waits.
  const std::vector<std::string> bad_line = {
      "power-on", "\x1b[>5hD12 3 0 4x96", "Please hit any place or key.",
      "WARNING : Illegal data (F-name:MAIN.def Line:5).", ""};
  // A message of the running screens: its lines, then the prompt that waits.
  const std::vector<std::string> message = {
      "power-on", "\x1b[>5hSYMBOL read err  8", "r 0 0 23 0 23 19 0 19 1 0 -1",
      "Please hit any place or key.", ""};
  // The field first is the running number of lines[0] in the whole console, and page the number of
  // the line where the current page began. With first 100, the 8 fatal lines are 100 to 107; a
  // page from 108 has left them behind, so nothing is found. Page 0 with first 100 began before
  // the kept lines, so all of them are shown. rows limits the result to the last lines that fit.
  const struct {
    const char* what;
    std::vector<std::string> lines;
    std::uint64_t first, page;
    int rows;
    const char* kind;  // null: none
    std::vector<std::string> shown;
  } cases[] = {
      {"fatal, the page from its start",
       fatal,
       0,
       1,
       30,
       "fatal error screen",
       {"intdefmk error", "", "Error is detected in \"Start-up\" with QV driver:V1",
        "Touch any place the screen to return to the CNC screen.",
        "Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen",
        "to return to this screen."}},
      {"fatal, as many rows as the screen has",
       fatal,
       0,
       0,
       3,
       "fatal error screen",
       {"Touch any place the screen to return to the CNC screen.",
        "Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen",
        "to return to this screen."}},
      {"fatal, on a page left since", fatal, 100, 108, 30, nullptr, {}},
      {"warning, escapes left out",
       warning,
       100,
       0,
       30,
       "warning screen",
       {"power-on", "", "Warning is detected in \"MAIN\" with QV driver:V1",
        "Touch the screen or push any key to continue the \"MAIN\"."}},
      {"bad member line",
       bad_line,
       0,
       1,
       30,
       "warning screen",
       {"D12 3 0 4x96", "Please hit any place or key.",
        "WARNING : Illegal data (F-name:MAIN.def Line:5)."}},
      {"a message of the running screens",
       message,
       0,
       1,
       30,
       "message screen",
       {"SYMBOL read err  8", "r 0 0 23 0 23 19 0 19 1 0 -1", "Please hit any place or key."}},
      {"a message after an answered warning",
       {"D12 3 0 4x96", "Please hit any place or key.",
        "WARNING : Illegal data (F-name:MAIN.def Line:5).", "SYMBOL read err  8",
        "Please hit any place or key."},
       0,
       3,
       30,
       "message screen",
       {"SYMBOL read err  8", "Please hit any place or key."}},
      {"out of memory", memory, 0, 0, 30, "fatal error screen", memory},
      {"nothing", {"power-on", "READY"}, 0, 0, 30, nullptr, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto screen = qvsim::find_end_screen(c.lines, c.first, c.page, c.rows);
    ASSERT_EQ(screen.has_value(), c.kind != nullptr);
    // Rows that expect no screen end here, since there is nothing to look into. The assertion
    // before has already settled that presence agrees with the row.
    if (!screen) continue;
    EXPECT_EQ(screen->kind, c.kind);
    EXPECT_EQ(screen->shown, c.shown);
    // The two lists must run in parallel, one kept entry for each shown line; the content of kept
    // is not compared.
    EXPECT_EQ(screen->kept.size(), screen->shown.size());
  }
  // A warning that was answered: the runtime went on printing.
  std::vector<std::string> answered = warning;
  // Text on the line that was empty means output went on after the prompt, so the screen no longer
  // waits and must not be reported. The same holds for all three screens that can be answered.
  answered.back() = "STARTED";
  EXPECT_FALSE(qvsim::find_end_screen(answered, 0, 0, 30));
  answered = bad_line;
  answered.back() = "STARTED";
  EXPECT_FALSE(qvsim::find_end_screen(answered, 0, 0, 30));
  answered = message;
  answered.back() = "STARTED";
  EXPECT_FALSE(qvsim::find_end_screen(answered, 0, 0, 30));
  // The start-up error screen returns too; the fatal error screen never does.
  std::vector<std::string> error = warning;
  // Only the detected line changes from Warning to Error while the prompt to continue stays, which
  // is enough for another kind, apart from the fatal error screen.
  error[2] = "Error is detected in \"MAIN\" with QV driver:V1";
  EXPECT_EQ(qvsim::find_end_screen(error, 0, 0, 30)->kind, "error screen");
  error.push_back("STARTED");
  EXPECT_FALSE(qvsim::find_end_screen(error, 0, 0, 30));
  std::vector<std::string> still = fatal;
  // Output after a fatal error does not end it: the screen is still reported, where the error
  // screen above is gone after one more line.
  still.push_back("crt_cncscrn : -1, Errno : 5");
  EXPECT_EQ(qvsim::find_end_screen(still, 0, 0, 30)->kind, "fatal error screen");
}

// The progress line of a long run, on a clock the test moves.
TEST(Progress, ShowsTicksAfterTheDelayAtMostOnceASecondAndWipesItsLine) {
  using namespace std::chrono;
  steady_clock::time_point now{};
  char buffer[512] = {};
  std::FILE* out = fmemopen(buffer, sizeof buffer, "w");
  ASSERT_NE(out, nullptr);
  // The clock captures now by reference, so adding to now moves time for the progress object
  // without any sleeping.
  qvsim::Progress progress(out, [&now] { return now; });
  progress.update(100, 1000);  // at once: nothing
  now += milliseconds(2900);
  // At 2.9 seconds nothing is printed yet; at 3.1 the first line appears. The call at 3.6 is only
  // half a second after it and is dropped, and the one at 4.2 is 1.1 seconds after it and prints.
  progress.update(200, 1000);
  now += milliseconds(200);
  progress.update(3000, 45000);
  now += milliseconds(500);
  progress.update(4000, 45000);  // within the second: nothing
  now += milliseconds(600);
  progress.update(450000, 450000);
  progress.done();
  // A second call writes nothing, so the expected text holds a single wipe.
  progress.done();
  // The text sits in the stream's own buffer until it is flushed; reading the array before that
  // could miss it.
  std::fflush(out);
  // 3000 of 45000 is 6.67 percent and is shown as 6, rounded down. The wipe is 40 blanks, the
  // length of the last line printed, between two carriage returns, so the cursor ends at the start
  // of an empty line.
  EXPECT_EQ(std::string(buffer),
            "\rquvane-sim: tick 3000 of 45000 (6%)"
            "\rquvane-sim: tick 450000 of 450000 (100%)"
            "\r" +
                std::string(40, ' ') + "\r");
  std::fclose(out);
}

}  // namespace
