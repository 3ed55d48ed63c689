// Scenario tests of the key-in line on the demo's SETUP group: a value keyed
// on the MDI keys into the PMC word D400 and into the macro variable #510
// arrives with its scale and sign; a refused value shows its code in the
// key-in line and nothing is written; the focus moves with the cursor keys
// and, after an INPUT on D400, down to #510. quvane-sim runs the runtime as
// it ships, one process per run.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_scenario.h"
#include "support/printed_text.h"

namespace {

class KeyinScenario : public qvtest::DemoScenario {
 protected:
  // Power-on, then MAIN's screen call brings SETUP up.
  static std::string to_setup() {
    return "ticks: 3000\n"
           "steps:\n"
           "  - wait: 300\n"
           "  - tap: {x: 360, y: 430}\n"
           "  - wait: 60\n"
           "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n";
  }
  static std::string keys(const std::string& text) {
    std::string out;
    for (char c : text) out += std::string("  - key: \"") + c + "\"\n  - wait: 4\n";
    return out;
  }
  static constexpr char kInput[] = "  - key: INPUT\n  - wait: 20\n";
  static constexpr char kTapD400[] = "  - tap: {x: 300, y: 175}\n  - wait: 20\n";
};

TEST_F(KeyinScenario, KeyedValuesReachThePmcWordAndTheMacroVariable) {
  const qvtest::ProcessResult r = run(
      to_setup() + kTapD400 + keys("-123") + kInput +
      "  - expect: {pmc: {address: \"D400\", word: 0xFF85}}\n"
      // INPUT moved the focus down to #510: its value goes there.
      + keys("12.5") + kInput +
      "  - expect: {cnc: {macro: 510, value: 12.5}}\n"
      "  - expect: {pmc: {address: \"D400\", word: 0xFF85}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::printed_text(console()), "");
}

TEST_F(KeyinScenario, ARefusedValueShowsItsCodeAndWritesNothing) {
  const qvtest::ProcessResult r = run(
      to_setup() + kTapD400 + keys("2000") + kInput +
      "  - expect: {text: \"E-LIMIT\"}\n"
      "  - expect: {pmc: {address: \"D400\", word: 0}}\n"
      // A new character starts a new entry.
      + keys("7") + kInput + "  - expect: {pmc: {address: \"D400\", word: 7}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string writes = pmc_writes();
  // D400 was written once, with the accepted 7.
  const std::size_t first = writes.find(" D400 ");
  ASSERT_NE(first, std::string::npos) << writes;
  EXPECT_EQ(writes.find(" D400 ", first + 1), std::string::npos) << writes;
  EXPECT_NE(writes.find(" D400 word 0x0007\n"), std::string::npos) << writes;
}

TEST_F(KeyinScenario, TheCursorKeysMoveTheFocusBetweenTheInputs) {
  const qvtest::ProcessResult r = run(
      to_setup() + kTapD400 +
      "  - key: DOWN\n  - wait: 20\n" + keys("3") + kInput +
      "  - expect: {cnc: {macro: 510, value: 3}}\n"
      "  - key: UP\n  - wait: 20\n" + keys("4") + kInput +
      "  - expect: {pmc: {address: \"D400\", word: 4}}\n"
      "  - expect: {cnc: {macro: 510, value: 3}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace
