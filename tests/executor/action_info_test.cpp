// The part action information window: the screen-name pairs of
// "CRTCONV.TXT", the switch found under a touch, the button lines of a
// switch by its type and kind, and the window itself: its size and corner,
// its capital letters, its two seconds, and the screen put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/archive_fixture.h"
#include "base/tsw_records.h"
#include "executor/action_info_internal.h"
#include "executor/touch_input.h"
#include "support/container_builder.h"
#include "support/in_child.h"
#include "support/popup_fixture.h"

namespace {

using qvtest::in_child;

std::vector<std::string> lines() {
  std::vector<std::string> out;
  for (int i = 0; i < info_line_count; ++i) out.emplace_back(info_lines[i]);
  return out;
}

void names_free() {
  for (int i = 0; i < crtconv_names.count; ++i) {
    f_free(crtconv_names.first[i]);
    f_free(crtconv_names.second[i]);
  }
  f_free(crtconv_names.first);
  f_free(crtconv_names.second);
  crtconv_names = {nullptr, nullptr, 0};
}

class ScreenNameTableTest : public ArchiveTest {
 protected:
  void TearDown() override {
    names_free();
    ArchiveTest::TearDown();
  }
};

// Five lines give two pairs; every name loses its last character, so a last
// line without a line feed loses a letter.
TEST_F(ScreenNameTableTest, PairsOfLines) {
  install_container(ContainerBuilder()
                        .member("CRTCONV.TXT", "MAIN\nMain screen\nSUB\nSub screenX\nODD\n")
                        .bytes());
  MakeScreenNameTbl();
  ASSERT_EQ(crtconv_names.count, 2);
  char out[32];
  EXPECT_EQ(crtconv_lookup(0, "MAIN", out, sizeof out), 1);
  EXPECT_STREQ(out, "Main screen");
  EXPECT_EQ(crtconv_lookup(1, "Sub screenX", out, sizeof out), 1);
  EXPECT_STREQ(out, "SUB");
  EXPECT_EQ(crtconv_lookup(0, "ODD", out, sizeof out), 0);
  names_free();
  install_container(ContainerBuilder().member("CRTCONV.TXT", "A\nBcd").bytes());
  MakeScreenNameTbl();
  ASSERT_EQ(crtconv_names.count, 1);
  EXPECT_STREQ(crtconv_names.second[0], "Bc");
}

TEST_F(ScreenNameTableTest, MissingMemberGivesNoPairs) {
  install_container(ContainerBuilder().member("X", "").bytes());
  MakeScreenNameTbl();
  EXPECT_EQ(crtconv_names.count, 0);
  char out[8];
  EXPECT_EQ(crtconv_lookup(0, "MAIN", out, sizeof out), 0);
}

// The first switch holding the touch (bounds included) answers with its key
// code; without the information mode signal no window is shown.
TEST(ActionInfoHitTest, FirstSwitchUnderTheTouch) {
  TouchSwitch sw[3] = {};
  const std::int16_t rects[3][4] = {{0, 0, 9, 9}, {10, 10, 50, 50}, {10, 10, 60, 60}};
  for (int i = 0; i < 3; ++i) {
    sw[i].x1 = rects[i][0];
    sw[i].y1 = rects[i][1];
    sw[i].x2 = rects[i][2];
    sw[i].y2 = rects[i][3];
    sw[i].key_code = static_cast<std::int16_t>(256 + i);
  }
  touch_point = {50, 50};
  EXPECT_EQ(show_action_info(sw, 3), 257);
  EXPECT_EQ(pressed_switch, 1);
  touch_point = {55, 10};
  EXPECT_EQ(show_action_info(sw, 3), 258);
  touch_point = {61, 61};
  EXPECT_EQ(show_action_info(sw, 3), 0);
  pressed_switch = -1;
}

struct ButtonCase {
  std::uint8_t type;
  std::int16_t kind;
  std::vector<std::string> prefixes;  // of the lines, in order
};

class ActionInfoButtonTest : public ::testing::TestWithParam<ButtonCase> {
 protected:
  // Screen names are shown as they are: no conversion pairs.
  void SetUp() override { crtconv_names = {nullptr, nullptr, 0}; }
};

TEST_P(ActionInfoButtonTest, LinesByTypeAndKind) {
  const ButtonCase& c = GetParam();
  TouchSwitch sw = {};
  sw.type = c.type;
  sw.kind = c.kind;
  std::snprintf(sw.interlock_name, sizeof sw.interlock_name, "NULL");
  std::snprintf(sw.second_name, sizeof sw.second_name, "NULL");
  std::snprintf(sw.screen_name, sizeof sw.screen_name, "NULL");
  std::snprintf(sw.block1.text, sizeof sw.block1.text, "SUBSCR");
  sw.block1.bit.op = 2;
  sw.block2.bit.op = 2;
  sw.block1.bit.bit = 5;
  sw.block1.word.value = 7;
  info_line_count = 0;
  action_info_button(&sw);
  const std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), c.prefixes.size());
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].rfind(c.prefixes[i], 0), 0u) << got[i];
  }
  info_line_count = 0;
}

INSTANTIATE_TEST_SUITE_P(
    Types, ActionInfoButtonTest,
    ::testing::Values(
        ButtonCase{kTswSignal,
                   kTswAlternateTwo,
                   {"- Button Action -", "On style(0/1) : ", "Off style(0/1) : "}},
        ButtonCase{kTswSignal, kTswMomentary, {"- Button Action -", "On style(0/1) : "}},
        ButtonCase{kTswWord, kTswMomentary, {"- Button Action -", "On style(7) : "}},
        ButtonCase{kTswScreenCall, kTswMomentary, {"- Button Action -", "Screen call : SUBSCR"}},
        ButtonCase{kTswKeyInScreen15, kTswMomentary, {"- Button Action -"}},  // its name is NULL
        ButtonCase{kTswOutput9, kTswMomentary, {"- Button Action -", "Output signal : "}},
        ButtonCase{kTswKeyIn, kTswMomentary, {}},
        ButtonCase{kTswKeyInScreen14, kTswAlternateTwo, {}},
        ButtonCase{kTswSignal, kTswAlternateOne, {"- Button Action -", "Error button type."}},
        ButtonCase{kTswRadio, kTswMomentary, {"- Button Action -", "Error action type."}}));

// The window: 30-character lines in the small layout make it 264 dots wide;
// a touch on the left half puts it at the right edge. It stands for 250 ticks
// and then the screen is what it was.
class ActionInfoWindowTest : public PopupTest {
 protected:
  // The three frames are drawn: black, white 4 dots in, black 8 dots in.
  static bool framed(int x0) {
    return tovi_sim::pixel(0, x0 + 5, 5) == 200 + kStdWhite &&
           tovi_sim::pixel(0, x0 + 9, 9) == 200 + kStdBlack;
  }
};

TEST_F(ActionInfoWindowTest, ShownInTheCornerForTwoSeconds) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    info_line_count = 0;
    action_info_line("- Button Action -");
    action_info_line("Function call(on) : abcdefghij");  // 30 characters
    touch_point = {100, 100};
    PopupRun run("action window", [] {
      action_info_show();
      return 0;
    });
    const int x0 = 640 - 264 - 1;
    ASSERT_TRUE(run.until([x0] { return framed(x0); }, 50, "drawn"));
    EXPECT_EQ(tovi_sim::pixel(0, x0, 0), 200 + kStdBlack);
    EXPECT_EQ(tovi_sim::pixel(0, x0 + 263, 55), 200 + kStdBlack);
    EXPECT_EQ(tovi_sim::pixel(0, x0 + 5, 5), 200 + kStdWhite);
    EXPECT_NE(tovi_sim::pixel(0, x0 - 1, 5), 200 + kStdBlack);
    EXPECT_TRUE(run.still_open(200));
    ASSERT_TRUE(run.finish(100));
    const std::vector<tovi_sim::TextHit> hits =
        tovi_sim::find_text("FUNCTION CALL(ON) : ABCDEFGHIJ");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].x, x0 + 12);
    EXPECT_EQ(hits[0].y, 12 + 16);
    EXPECT_EQ(pixels_differing(before, page0()), 0);
  });
}

TEST_F(ActionInfoWindowTest, RightHalfTouchPutsItAtTheLeftEdge) {
  in_child([&] {
    info_line_count = 0;
    action_info_line("- Lamp Action -");
    touch_point = {400, 100};
    PopupRun run("action window", [] {
      action_info_show();
      return 0;
    });
    ASSERT_TRUE(run.until([] { return framed(0); }, 50, "drawn"));
    EXPECT_EQ(tovi_sim::pixel(0, 5, 5), 200 + kStdWhite);
    ASSERT_TRUE(run.finish(300));
  });
}

}  // namespace
