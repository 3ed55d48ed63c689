// Scenario tests of the message parts of the demo's MAIN group: the text
// message follows its PMC byte R112, drawn once for each message and not
// again while the byte stays, with nothing else drawn; the flowing message
// raised by R113.0 (its number in R114) moves left by its step of 4 dots in
// every pass. quvane-sim runs the runtime as it ships, one process per run.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/demo_scenario.h"
#include "support/draw_log.h"

namespace {

using qvtest::Draw;
using qvtest::DrawnText;
using qvtest::Rect;

// The text message's box (its FT record) and the flowing message's line.
constexpr Rect kTextMessageBox{440, 196, 599, 227};
constexpr int kFlowY = 330;
constexpr int kFlowStep = 4;

class MessageScenario : public qvtest::DemoScenario {
 protected:
  std::vector<DrawnText> texts() { return qvtest::read_texts(qvtest::slurp(out() / "texts.txt")); }
};

TEST_F(MessageScenario, TheTextMessageFollowsItsByteAndIsDrawnOnlyWhenItChanges) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - at: 1400\n"
      "  - pmc: {address: \"R112\", byte: 1}\n"
      "  - wait: 100\n"
      "  - expect: {text: {text: \"Spindle ready\", x: 468, y: 204}}\n"
      "  - pmc: {address: \"R112\", byte: 2}\n"
      "  - wait: 100\n"
      "  - expect: {text: {text: \"Door open\", x: 484, y: 204}}\n"
      "  - pmc: {address: \"R112\", byte: 0}\n"
      "  - wait: 100\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // Each message once, in the order of the byte; no message draws no text.
  std::vector<std::string> shown;
  for (const DrawnText& t : texts()) {
    if (t.tick >= 1400 && kTextMessageBox.holds(t.x, t.y)) shown.push_back(t.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"Spindle ready", "Door open"}));
  // The box is drawn again for each change of the byte (three times), and
  // nothing else is drawn but MAIN's clock.
  std::vector<std::uint32_t> box_ticks;
  for (const Draw& d : qvtest::read_draws(qvtest::slurp(out() / "draws.txt"))) {
    if (d.tick < 1400 || !d.has_point || d.is_clock()) continue;
    EXPECT_TRUE(kTextMessageBox.holds(d.x, d.y)) << d.tick << " " << d.call << " " << d.x << ","
                                                 << d.y;
    if (box_ticks.empty() || d.tick > box_ticks.back() + 50) box_ticks.push_back(d.tick);
  }
  EXPECT_EQ(box_ticks.size(), 3u);
}

TEST_F(MessageScenario, AFlowingMessageMovesLeftByItsStepEachPass) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - at: 1400\n"
      "  - pmc: [{address: \"R114\", byte: 2}, {address: \"R113\", byte: 0x01}]\n"
      "  - wait: 100\n"
      "  - expect: {text: \"Door open\"}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The message's text, drawn on the flowing line once a pass.
  std::vector<DrawnText> flow;
  for (const DrawnText& t : texts()) {
    if (t.tick >= 1400 && t.y == kFlowY && t.text == "Door open") flow.push_back(t);
  }
  ASSERT_GE(flow.size(), 20u);
  for (std::size_t i = 1; i < flow.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(flow[i].x, flow[i - 1].x - kFlowStep);
    EXPECT_GT(flow[i].tick, flow[i - 1].tick);
  }
}

}  // namespace
