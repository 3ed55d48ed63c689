// Scenario tests of property changes on the demo's MAIN group: a change made
// by a script that a switch's call text runs, and changes queued by a
// script interpreter of another task (played in by the test runtime), show
// on MAIN's alternate button on the next pass, and nothing else is drawn.
// quvane-sim runs the runtime as it ships with that one seam
// (queue_runtime.cpp), one process per run.
#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_scenario.h"
#include "support/draw_log.h"
#include "tools/qvscript.h"
#include "test_paths.h"

namespace {

using qvtest::Draw;
using qvtest::DrawnText;
using qvtest::pixel;
using qvtest::Rect;

// MAIN's alternate button (part 030002, off while R100.1 is off) and the
// place of its label.
constexpr Rect kAlternateButton{160, 400, 279, 459};
constexpr int kLabelX = 196;
constexpr int kLabelY = 422;
constexpr int kReleased = 73;  // the off face of the demo's buttons
constexpr int kYellow = 0xFC;  // @FFFF00
constexpr int kBlue = 0x03;    // @0000FF

// MAIN's alternate button named for the property methods of scripts.
constexpr char kObjectIds[] =
    "MAIN 12801 1\n"
    "AltButton 030002\n"
    "SETUP 12802 1\n"
    "Status 060001\n";

class PropScenario : public qvtest::DemoScenario {
 protected:
  // The demo with script 1005 (MAIN's switch at 20..139, 220..279) replaced
  // by the script props.rb, and the object names above.
  qvtest::ProcessResult run_props(const std::string& scenario) {
    const std::string member = qvtest::ruby_script_member(
        QV_RUBY_IMAGE_DIR, {{1002, "1002"}, {1004, "1004"}, {1005, "props"}});
    return run(scenario, {{"QVSCRIPT.DAT", member}, {"OBJECTID.LST", kObjectIds}});
  }

  // What was drawn from tick from to tick to, but MAIN's clock: every figure
  // and text lies on the alternate button, and something was drawn.
  void expect_only_the_button_drawn(std::uint32_t from, std::uint32_t to) {
    bool drawn = false;
    for (const Draw& d : qvtest::read_draws(qvtest::slurp(out() / "draws.txt"))) {
      if (d.tick < from || d.tick > to || !d.has_point || d.is_clock()) continue;
      EXPECT_TRUE(kAlternateButton.holds(d.x, d.y))
          << d.tick << " " << d.call << " " << d.x << "," << d.y;
      drawn = true;
    }
    EXPECT_TRUE(drawn) << "nothing drawn from tick " << from;
  }

  // The tick at which the word was written (0 when it was not).
  std::uint32_t write_tick(const std::string& address) {
    std::istringstream lines(pmc_writes());
    for (std::string line; std::getline(lines, line);) {
      std::istringstream in(line);
      std::uint32_t tick = 0;
      int unit = 0;
      std::string at;
      in >> tick >> unit >> at;
      if (at == address) return tick;
    }
    return 0;
  }

  // The texts drawn at the button's label from tick from on.
  std::vector<DrawnText> label_texts(std::uint32_t from) {
    std::vector<DrawnText> found;
    for (const DrawnText& t : qvtest::read_texts(qvtest::slurp(out() / "texts.txt"))) {
      if (t.tick >= from && t.x == kLabelX && t.y == kLabelY) found.push_back(t);
    }
    return found;
  }
};

// The switch's call text "script(1005)" runs the script on the main
// interpreter: the change is made at once and the button is drawn with its
// new text and colours on the next pass.
TEST_F(PropScenario, AScriptRunByACallTextChangesAButtonOnTheNextPass) {
  const qvtest::ProcessResult r = run_props(
      "ticks: 2000\n"
      "steps:\n"
      "  - at: 1400\n" +
      pixel(165, 405, kReleased) +
      "  - tap: {x: 80, y: 250}\n"
      "  - wait: 20\n" +
      pixel(165, 405, kBlue) + "  - expect: {text: {text: \"HELD\", x: 196, y: 422}}\n" +
      "  - expect: {pmc: {address: \"R100.1\", value: 0}}\n"
      // The script's three changes answered 0.
      "  - expect: {pmc_written: [{address: \"D192\", word: 0}, {address: \"D194\", word: 0},\n"
      "                           {address: \"D196\", word: 0}]}\n"
      "  - wait: 100\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<DrawnText> labels = label_texts(1400);
  ASSERT_EQ(labels.size(), 1u);  // drawn once, and not again while nothing changes
  EXPECT_EQ(labels[0].text, "HELD");
  EXPECT_EQ(labels[0].color, kYellow);
  // Drawn by the pass after the script's.
  const std::uint32_t script = write_tick("D196");
  ASSERT_NE(script, 0u);
  EXPECT_GE(labels[0].tick, script);
  EXPECT_LE(labels[0].tick, script + 2);
  expect_only_the_button_drawn(1400, 1520);
}

// 256 changes queued on task index 1 fill the queue: the 257th is refused
// (-11, in D190) and nothing queued is lost. The screen loop applies them
// in order: the button shows the last text, "QUEUED", with the colours
// queued in between, and is drawn once, with nothing else.
TEST_F(PropScenario, ChangesQueuedByAnotherTaskShowInOrderOnTheNextPass) {
  const qvtest::ProcessResult r = run_props(
      "ticks: 2000\n"
      "steps:\n"
      "  - at: 1400\n" +
      pixel(165, 405, kReleased) +
      "  - pmc: {address: \"R190.0\", value: 1}\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"D190\", word: 0xFFF5}}\n" +
      pixel(165, 405, kBlue) + "  - expect: {text: {text: \"QUEUED\", x: 196, y: 422}}\n" +
      "  - wait: 100\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<DrawnText> labels = label_texts(1400);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "QUEUED");
  EXPECT_EQ(labels[0].color, kYellow);
  // Queued at the end of one pass, drained in the next, drawn in the one
  // after it.
  const std::uint32_t queued = write_tick("D190");
  ASSERT_NE(queued, 0u);
  EXPECT_GT(labels[0].tick, queued);
  EXPECT_LE(labels[0].tick, queued + 3);
  expect_only_the_button_drawn(1400, 1520);
}

}  // namespace
