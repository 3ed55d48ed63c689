// Scenario tests of the input pads on the demo's SETUP group: a touch on a
// data-input switch opens the big pad over the PMC word D420 (one decimal)
// or the small pad beside the macro variable #520 (two decimals); the value
// typed arrives in the PMC and in the CNC with its scale and sign, and a
// value outside the field's limits keeps the pad open on its red value box
// and writes nothing. quvane-sim runs the runtime as it ships.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_scenario.h"

namespace {

class PadScenario : public qvtest::DemoScenario {};

// MAIN's SETUP switch brings up SETUP.
constexpr char kToSetup[] =
    "  - wait: 300\n"
    "  - tap: {x: 360, y: 430}\n"
    "  - wait: 50\n"
    "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n";

// Keys one at a time, each given a few ticks.
std::string keys(const std::string& typed) {
  std::string steps;
  for (char c : typed) {
    steps += c == '\n' ? std::string("  - key: INPUT\n")
                       : "  - key: \"" + std::string(1, c) + "\"\n";
    steps += "  - wait: 3\n";
  }
  return steps;
}

TEST_F(PadScenario, BigPadWritesAPmcWordWithItsScaleAndSign) {
  const qvtest::ProcessResult r =
      run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
          "  - tap: {x: 290, y: 252}\n"
          "  - wait: 20\n"
          "  - expect: {text: \"OLDDATA\"}\n"
          "  - expect: {text: \"12.5\"}\n" +
          keys("-1234\n") +
          "  - wait: 20\n"
          "  - expect:\n"
          "      pmc: {address: \"D420\", word: 64302}\n"
          "      pmc_written: {address: \"D420\", word: 64302}\n"
          "      text: {text: \"    -123.4\", x: 250, y: 244}\n");
  ASSERT_EQ(r.status, 0) << r.err;
}

// Key steps of one key in a row, with no wait between them, are presses of
// their own: 1, 1, 1 types 11.1 into the big pad of D420 (one decimal).
TEST_F(PadScenario, RepeatedKeyStepsArePressesOfTheirOwn) {
  const qvtest::ProcessResult r =
      run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
          "  - tap: {x: 290, y: 252}\n"
          "  - wait: 20\n"
          "  - key: \"1\"\n"
          "  - key: \"1\"\n"
          "  - key: \"1\"\n"
          "  - key: INPUT\n"
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"D420\", word: 111}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
}

TEST_F(PadScenario, SmallPadWritesAMacroVariableWithItsDecimals) {
  const qvtest::ProcessResult r =
      run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
          "  - tap: {x: 290, y: 276}\n"
          "  - wait: 20\n" +
          keys("-7.5\n") +
          "  - wait: 20\n"
          "  - expect: {cnc: {macro: 520, value: -7.5}}\n" +
          // Digits alone scale to the field's two decimals.
          "  - tap: {x: 290, y: 276}\n"
          "  - wait: 20\n" +
          keys("12\n") +
          "  - wait: 20\n"
          "  - expect: {cnc: {macro: 520, value: 12}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
}

// 9999 lies above both fields' limits: the pads stay open with their value
// box red (the demo palette's index of standard colour 5), CAN closes them,
// and neither the PMC nor the CNC saw a write.
constexpr int kRed = 224;
TEST_F(PadScenario, ARefusedValueWritesNothing) {
  const qvtest::ProcessResult r =
      run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
          "  - tap: {x: 290, y: 252}\n"
          "  - wait: 20\n" +
          keys("9999\n") +
          "  - wait: 20\n"
          "  - expect: {text: \"OLDDATA\"}\n" +
          qvtest::pixel(300, 160, kRed) +
          "  - key: CAN\n"
          "  - wait: 20\n"
          "  - tap: {x: 290, y: 276}\n"
          "  - wait: 20\n" +
          keys("9999\n") +
          "  - wait: 20\n" +
          qvtest::pixel(345, 302, kRed) +
          "  - key: CAN\n"
          "  - wait: 20\n"
          "  - expect: {cnc: {macro: 520, value: 1.5}, pmc: {address: \"D420\", word: 125}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(pmc_writes().find(" D420 "), std::string::npos) << pmc_writes();
}

}  // namespace
