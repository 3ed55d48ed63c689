// Tests of the scenario expectation `text`: how it is written and what it
// finds in the simulated controller's text log.
#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <string>

#include "host/scenario.h"
#include "support/no_run.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Builds a `text` expectation from YAML with the host's own parser and looks for it in what the
// simulator logged. One test puts bad values into whole scenario texts and checks the errors. The
// other draws on two pages of a fresh controller and calls check(), which fills `found` with the
// reason when it fails.
std::unique_ptr<qvsim::Expectation> expect_text(const std::string& yaml) {
  return qvsim::expectation_parsers().at("text")(YAML::Load(yaml));
}

TEST(TextExpectation, BadFormsNameTheirLine) {
  const struct {
    const char* value;
    const char* error;
  } cases[] = {
      {"[READY]", "text: expected \"TEXT\" or {text: \"TEXT\", x: X, y: Y}"},
      {"\"\"", "text: the text must not be empty"},
      {"{x: 1, y: 2}", "text is missing"},
      {"{text: A, colour: 7}", "unknown field \"colour\""},
      {"{text: A, x: 1, x: 2}", "x is given twice"},
      {"{text: A, x: 40000}", "16-bit coordinate"},
      {"{text: A, y: down}", "expected"},
      {"\"smile \\U0001F600\"", "text: \"smile \U0001F600\" holds U+1F600, which no text of the "
                                 "controller holds"},
      {"\"\\u0100\"", "holds U+0100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    qvsim::Scenario s;
    qvsim::InputError e;
    ASSERT_FALSE(qvsim::parse_scenario(
        std::string("steps:\n  - wait: 1\n  - expect:\n      text: ") + c.value + "\n", "s.yaml",
        &s, &e));
    EXPECT_EQ(e.line, 4);
    EXPECT_NE(e.what.find(c.error), std::string::npos) << e.what;
  }
}

TEST(TextExpectation, FindsTextsOnTheVisiblePageAtTheirCell) {
  tovi_sim::reset();
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  f_gr_dispstr("X: 12", 100, 50, 7, 0);
  f__setactivepage(1);
  f_gr_dispstr("HIDDEN", 0, 0, 7, 0);
  NoRun ctx;
  std::string found;

  EXPECT_TRUE(expect_text("\"X: 1\"")->check(ctx, &found));
  // A part of a drawn text has its own cell: "12" follows three characters of 8 dots, so its x is
  // 100 + 3 * 8 = 124.
  EXPECT_TRUE(expect_text("{text: \"12\", x: 124, y: 50}")->check(ctx, &found));
  EXPECT_TRUE(expect_text("{text: \"12\", y: 50}")->check(ctx, &found));

  const auto misplaced = expect_text("{text: \"12\", x: 100, y: 50}");
  EXPECT_EQ(misplaced->describe(), "text \"12\" at (100, 50)");
  EXPECT_FALSE(misplaced->check(ctx, &found));
  EXPECT_EQ(found, "drawn at (124, 50)");

  // The text was drawn on active page 1 while page 0 is shown; the same object finds it once page
  // 1 becomes the visual page.
  const auto hidden = expect_text("HIDDEN");
  EXPECT_FALSE(hidden->check(ctx, &found));
  EXPECT_EQ(found, "not on the visible page 0 (the last text there \"X: 12\" at (100, 50))");
  f__setvisualpage(1);
  EXPECT_TRUE(hidden->check(ctx, &found));
}

}  // namespace
