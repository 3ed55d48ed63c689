// The stand-ins of the application's other tasks: their machine-file key, the
// words they write into a runtime's exports and when; and the ordered console
// expectation.
#include "host/standins.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/machine.h"
#include "host/scenario.h"
#include "tovi_sim.h"

namespace {

using qvsim::InputError;

TEST(StandinsKey, ReadsEverySetting) {
  qvsim::Machine m;
  InputError e;
  ASSERT_TRUE(qvsim::parse_machine(
      "standins:\n"
      "  background: {status: 201, error1: 3, error2: -4, after: 20, edition: \"Ver6.1\",\n"
      "               driver_version: \"10.2\", data_version: \"2.8\"}\n"
      "  task3: {status: 42, sram_ready: false, after: 5}\n"
      "  timer: {startup_script: 1000, link_table: false}\n"
      "  autochg: {busy: 1, release_after: 30}\n"
      "  blink: false\n"
      "  mruby_memory_cap: 4194304\n",
      "m.yaml", &m, &e))
      << e.text();
  const qvsim::StandinSettings& s = m.standins;
  EXPECT_EQ(s.background.status, 201);
  EXPECT_EQ(s.background.error1, 3);
  EXPECT_EQ(s.background.error2, -4);
  EXPECT_EQ(s.background.after, 20u);
  EXPECT_EQ(s.background.edition, "Ver6.1");
  EXPECT_EQ(s.background.driver_version, "10.2");
  // The single text "2.8" is split at its dot into two integers, 2 and 8, while driver_version
  // stays text.
  EXPECT_EQ(s.background.data_major, 2);
  EXPECT_EQ(s.background.data_minor, 8);
  EXPECT_EQ(s.task3.status, 42);
  EXPECT_FALSE(s.task3.sram_ready);
  EXPECT_EQ(s.task3.after, 5u);
  EXPECT_EQ(s.timer.startup_script, 1000);
  EXPECT_FALSE(s.timer.link_table);
  EXPECT_EQ(s.autochg.busy, 1);
  EXPECT_EQ(s.autochg.release_after, 30u);
  EXPECT_FALSE(s.blink);
  EXPECT_EQ(s.mruby_memory_cap, 4194304u);

  // Without the key: everything ready at once, no start-up script.
  qvsim::Machine d;
  ASSERT_TRUE(qvsim::parse_machine("epoch: 0\n", "m.yaml", &d, &e));
  EXPECT_EQ(d.standins.background.status, 1);
  EXPECT_TRUE(d.standins.task3.sram_ready);
  // -1 stands for no start-up script and is also the lowest number the parser takes: -2 is among
  // the refused cases of the next test.
  EXPECT_EQ(d.standins.timer.startup_script, -1);
  EXPECT_TRUE(d.standins.timer.link_table);
  EXPECT_TRUE(d.standins.blink);
  EXPECT_FALSE(d.standins.mruby_memory_cap);
}

TEST(StandinsKey, ErrorsNameTheLineAndTheSetting) {
  const struct {
    const char* what;
    const char* text;
    int line;
    const char* error;
  } cases[] = {
      {"unknown task", "standins:\n  task9: {}\n", 2, "standins: unknown field \"task9\""},
      {"unknown field", "standins:\n  task3: {stat: 1}\n", 2,
       "standins task3: unknown field \"stat\""},
      {"edition too long", "standins:\n  background: {edition: \"0123456789ABCDEF\"}\n", 2,
       "edition: at most 15 characters"},
      {"driver version too long", "standins:\n  background: {driver_version: \"12345678\"}\n", 2,
       "driver_version: at most 7 characters"},
      {"data version without a dot", "standins:\n  background: {data_version: \"28\"}\n", 2,
       "expected MAJOR.MINOR"},
      {"script number below -1", "standins:\n  timer: {startup_script: -2}\n", 2,
       "startup_script: expected"},
      {"after negative", "standins:\n  task3: {after: -1}\n", 2, "task3 after: expected"},
      {"blink not a truth value", "standins:\n  blink: 2\n", 2, "standins blink"},
      {"mruby memory below 4 KiB", "standins:\n  mruby_memory_cap: 4095\n", 2,
       "mruby_memory_cap: expected"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    qvsim::Machine m;
    InputError e;
    ASSERT_FALSE(qvsim::parse_machine(c.text, "m.yaml", &m, &e));
    EXPECT_EQ(e.line, c.line) << e.text();
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
  }
}

// The exports a runtime offers the stand-ins, as local memory.
struct FakeRuntime {
  // Three 32-bit words in 12 bytes, read through word(): the status, then the two error values.
  std::uint8_t back1[12] = {};
  char edition[16] = {};
  char driver[8] = "00.0";
  std::int32_t major = 0;
  std::int32_t minor = 0;
  std::int32_t task3 = 0;
  std::uint8_t sram_ready = 0;
  struct {
    std::int16_t startup_script;
    const void* link_table;
  } timer = {0, nullptr};
  // The tests read byte 77 alone, the busy flag; the array is larger so that this offset lies
  // inside it.
  std::uint8_t autochg[84] = {};
  void* blink = nullptr;
  // A nonzero start value makes a missing write visible: without a setting 123 must survive.
  std::uint32_t mruby_cap = 123;
  // The map holds raw addresses into this object, so it is valid only while the object lives and
  // stays in place. Arrays decay to their address; single values need the ampersand.
  std::map<std::string, void*> exports() {
    return {{"Back1Stat", back1},
            {"QVEdition", edition},
            {"QVDriver_Ver", driver},
            {"QVOutside_MajorVer", &major},
            {"QVOutside_MinorVer", &minor},
            {"drmTask3Stat", &task3},
            {"drmReqInitSram", &sram_ready},
            {"drmTimerSetting", &timer},
            {"dramAutoChgCntl", autochg},
            {"pBlnkSig", &blink},
            {"mrbMemoryCap", &mruby_cap}};
  }
  // Copies the bytes because a byte array need not be aligned for a 32-bit read; word(1) takes
  // bytes 4 to 7. The index must be 0 to 2.
  std::int32_t word(int i) const {
    std::int32_t v;
    std::memcpy(&v, back1 + 4 * i, 4);
    return v;
  }
};

// At namespace scope because lookup ignores its context argument, for which the tests pass null.
std::map<std::string, void*> exported;
void* lookup(void*, const char* name) {
  const auto it = exported.find(name);
  return it == exported.end() ? nullptr : it->second;
}

class Standins : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    // Each test gets a new fixture object, so the addresses of the previous one must be replaced
    // before lookup is used.
    exported = rt_.exports();
  }
  FakeRuntime rt_;
};

TEST_F(Standins, DefaultsMakeEverythingReadyBeforeTask1Starts) {
  // The clock is not advanced here, so everything checked below must be written within this call.
  qvsim::start_standins({}, nullptr, lookup);
  EXPECT_EQ(rt_.word(0), 1);
  EXPECT_EQ(rt_.word(1), 0);
  EXPECT_EQ(rt_.word(2), 0);
  EXPECT_EQ(rt_.sram_ready, 1);
  EXPECT_EQ(rt_.timer.startup_script, -1);
  EXPECT_NE(rt_.timer.link_table, nullptr);
  EXPECT_NE(rt_.blink, nullptr);
  EXPECT_EQ(rt_.autochg[77], 0);
  EXPECT_STREQ(rt_.driver, "00.0");  // untouched without a setting
  EXPECT_EQ(rt_.major, 0);
  EXPECT_EQ(rt_.mruby_cap, 123u) << "the runtime's own default stays";
}

TEST_F(Standins, LaterWordsArriveOnTheClock) {
  qvsim::StandinSettings s;
  // Positional values: status 9, errors 1 and 2, after 50 ticks, the two texts, then data version
  // 2 and 8.
  s.background = {9, 1, 2, 50, "Ver6.1", "10.2", 2, 8};
  s.task3 = {42, true, 30};
  s.timer = {1000, false};
  s.autochg = {1, 40};
  s.blink = false;
  s.mruby_memory_cap = 2u << 20;
  qvsim::start_standins(s, nullptr, lookup);
  EXPECT_EQ(rt_.mruby_cap, 2u << 20);
  EXPECT_STREQ(rt_.edition, "Ver6.1");
  EXPECT_STREQ(rt_.driver, "10.2");
  EXPECT_EQ(rt_.major, 2);
  EXPECT_EQ(rt_.minor, 8);
  // The status of task3 is written at once; its delay of 30 holds back only sram_ready.
  EXPECT_EQ(rt_.task3, 42);
  EXPECT_EQ(rt_.timer.startup_script, 1000);
  EXPECT_EQ(rt_.timer.link_table, nullptr);
  EXPECT_EQ(rt_.blink, nullptr);
  EXPECT_EQ(rt_.autochg[77], 1);
  EXPECT_EQ(rt_.word(0), 0);
  EXPECT_EQ(rt_.sram_ready, 0);

  // The advances add up to 30, 40 and 50 ticks, the delays of task3, autochg and background. Each
  // stop also checks that the next word due has not yet changed.
  tovi_sim::advance(30);
  EXPECT_EQ(rt_.sram_ready, 1);
  EXPECT_EQ(rt_.autochg[77], 1);
  tovi_sim::advance(10);
  EXPECT_EQ(rt_.autochg[77], 0);
  EXPECT_EQ(rt_.word(0), 0);
  tovi_sim::advance(10);
  EXPECT_EQ(rt_.word(0), 9);
  EXPECT_EQ(rt_.word(1), 1);
  EXPECT_EQ(rt_.word(2), 2);
}

TEST_F(Standins, TheBlinkProviderTurnsEachStateByItsSetting) {
  qvsim::start_standins({}, nullptr, lookup);
  // Mirrors the record behind the exported pointer: five 32-bit settings, then five 16-bit states
  // from byte 20 on. A setting and its state share an index.
  struct Record {
    std::int32_t setting[5];
    std::uint16_t state[5];
  };
  auto* record = static_cast<Record*>(rt_.blink);
  ASSERT_NE(record, nullptr);
  tovi_sim::advance(5);
  EXPECT_EQ(record->state[0], 0) << "no setting, no blinking";
  // The runtime sets 62 at power-on: 62 ticks on, 62 off.
  record->setting[0] = 62;
  record->setting[2] = 10;
  // One tick lets the provider take up the new settings before the first state is sampled.
  tovi_sim::advance(1);
  const std::uint32_t start = tovi_sim::clock();
  std::vector<int> turns;
  std::uint16_t last = record->state[0];
  // With a turn every 62 ticks, 250 ticks hold at least four, enough for the two distances
  // measured below.
  for (std::uint32_t t = start; t < start + 250; ++t) {
    tovi_sim::advance(1);
    // The state follows the absolute clock, not the moment of setting: with 10, clock 25 gives 2
    // and so state 0, clock 30 gives 3 and so state 1.
    EXPECT_EQ(record->state[2], (tovi_sim::clock() / 10) & 1);
    if (record->state[0] != last) turns.push_back(static_cast<int>(tovi_sim::clock()));
    last = record->state[0];
  }
  // Stops the test before turns[2] could be read out of range. Distances between turns are
  // compared because start may fall in the middle of a phase.
  ASSERT_GE(turns.size(), 3u);
  EXPECT_EQ(turns[1] - turns[0], 62);
  EXPECT_EQ(turns[2] - turns[1], 62);
  EXPECT_EQ(record->state[1], 0);
  record->setting[0] = 0;
  record->setting[2] = 0;
  // Longer than one phase of 62 ticks, so the provider has run well past the cleared settings
  // before both states must be 0.
  tovi_sim::advance(70);
  EXPECT_EQ(record->state[0], 0);
  EXPECT_EQ(record->state[2], 0);
}

TEST_F(Standins, ARuntimeWithoutTheExportsIsLeftAlone) {
  // With the map empty, lookup answers null for every name, and the fields of rt_ must keep their
  // initial values.
  exported.clear();
  qvsim::start_standins({}, nullptr, lookup);  // nothing to write, nothing breaks
  EXPECT_EQ(rt_.word(0), 0);
  EXPECT_EQ(rt_.blink, nullptr);
}

TEST(ConsoleSequence, NeedsAListOfTexts) {
  // An empty list, a bare text and a list nested in the list are all refused while parsing, before
  // any step could run.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"steps:\n  - expect: {console_sequence: []}\n", "console_sequence: expected a list"},
      {"steps:\n  - expect: {console_sequence: START}\n", "console_sequence: expected a list"},
      {"steps:\n  - expect: {console_sequence: [[1]]}\n", "console_sequence"},
  };
  for (const auto& c : cases) {
    qvsim::Scenario s;
    InputError e;
    EXPECT_FALSE(qvsim::parse_scenario(c.text, "s.yaml", &s, &e)) << c.text;
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.text();
  }
}

// A context whose console holds fixed lines.
class Lines : public qvsim::RunContext {
 public:
  explicit Lines(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  std::uint32_t clock() const override { return 0; }
  // Reports success without moving time; the console lines are fixed from construction, so a
  // result depends on the list alone.
  qvsim::StepOutcome run_to(std::uint32_t) override { return qvsim::StepOutcome::ok(); }
  std::vector<std::string> console_lines() const override { return lines_; }

 private:
  std::vector<std::string> lines_;
};

TEST(ConsoleSequence, HoldsOnlyForTheTextsInOrderOnLaterLines) {
  // "START" is contained in the first and third lines, which lets the cases tell a repeated text
  // from one line matched twice.
  Lines ctx({"START one", "middle", "START two", "END"});
  const struct {
    const char* list;
    bool holds;
  } cases[] = {
      {"[\"START\", \"END\"]", true},
      {"[\"START\", \"START\", \"END\"]", true},  // a second line with the text
      {"[\"START one\", \"middle\", \"START two\", \"END\"]", true},
      {"[\"END\", \"START\"]", false},
      {"[\"middle\", \"START one\"]", false},
      {"[\"START\", \"START\", \"START\"]", false},  // only two such lines
      {"[\"absent\"]", false},
  };
  for (const auto& c : cases) {
    qvsim::Scenario s;
    InputError e;
    ASSERT_TRUE(qvsim::parse_scenario(
        std::string("steps:\n  - expect: {console_sequence: ") + c.list + "}\n", "s.yaml", &s, &e))
        << e.text();
    EXPECT_EQ(s.steps[0].step->run(ctx).is_ok(), c.holds) << c.list;
  }
}

}  // namespace
