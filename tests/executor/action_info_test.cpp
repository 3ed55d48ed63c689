// The part action information window: the screen-name pairs of
// "CRTCONV.TXT", the switch found under a touch, the button lines of a
// switch by its type and kind, and the window itself: its size and corner,
// its capital letters, its two seconds, and the screen put back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/archive_fixture.h"
#include "base/def_tables.h"
#include "base/part_records.h"
#include "base/pmc_addr.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/tsw_records.h"
#include "executor/action_info_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/touch_input_internal.h"
#include "support/container_builder.h"
#include "support/in_child.h"
#include "support/popup_fixture.h"
#include "support/screen_fixture.h"
#include "support/wait_watch.h"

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

// ---- lamp lines ----

struct LampPart {
  std::int16_t kind;
  std::uint8_t option;
  std::int16_t data_type;
  std::uint16_t mask;  // of the first condition; 0 none
};

struct LampCase {
  std::vector<LampPart> parts;  // all at (100, 100), 40 x 20
  std::vector<std::string> lines;
};

// The lamps under the touch point: the first part that adds a line is the
// only one listed, in the notation of its kind.
class ActionInfoLampTest : public ScreenTablesTest, public ::testing::WithParamInterface<LampCase> {
 protected:
  void TearDown() override {
    disp_parts_list[0] = DispPartsList{};
    info_line_count = 0;
    ScreenTablesTest::TearDown();
  }
};

TEST_P(ActionInfoLampTest, LinesOfTheFirstLampThatHasOne) {
  const LampCase& c = GetParam();
  op_scrn = 0;
  std::vector<DispPartRec> parts(c.parts.size());
  std::vector<DispPartCond> conds(c.parts.size());
  PartPos at = {100, 100};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    DispPartRec& p = parts[i];
    p.kind = c.parts[i].kind;
    p.signal_mode = c.parts[i].option;
    p.data_type = c.parts[i].data_type;
    p.width = 40;
    p.height = 20;
    p.pos_count = 1;
    p.positions = &at;
    p.signal.location = SignalLocation::pmc_at(pmc_addr_pack(5, 100));  // R0100
    p.signal.flags = kSignalPmc;
    p.blink_signal.bit = -1;
    conds[i].mask = c.parts[i].mask;
    p.cond_count = c.parts[i].mask != 0 ? 1 : 0;
    p.conds = &conds[i];
  }
  disp_parts_list[0] =
      DispPartsList{static_cast<std::int16_t>(parts.size()), parts.data(), nullptr};
  for (const TouchPoint point : {TouchPoint{140, 120}, TouchPoint{141, 110}}) {
    touch_point = point;
    info_line_count = 0;
    action_info_lamps();
    const bool inside = point.x == 140;
    EXPECT_EQ(lines(), inside ? c.lines : std::vector<std::string>{"- Lamp Action -"});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ActionInfoLampTest,
    ::testing::Values(LampCase{{{kPartLamp, 0, 0, 0x08}},
                               {"- Lamp Action -", "Light signal(7colorBIT) : R0100#3"}},
                      LampCase{{{4, 0, 0, 0x101}}, {"- Lamp Action -", "Blink signal : R0100#0"}},
                      LampCase{{{kPartRangeLamp, 0, 2, 0}},
                               {"- Lamp Action -", "Light signal(7colorWORD) : R0100"}},
                      LampCase{{{kPartRangeLamp, 0, 9, 0}},
                               {"- Lamp Action -", "Error data type of Light signal."}},
                      LampCase{{{0, 1, 0, 0}},
                               {"- Lamp Action -", "Blink signal : R0100#8"}},  // no condition
                      // Passed over: kind 7, kind 4 with option 1, an option other than 0
                      // and 1; the next part under the touch is listed.
                      LampCase{{{7, 0, 0, 0x01}, {4, 1, 0, 0x01}, {0, 2, 0, 0x01}, {1, 0, 0, 0x80}},
                               {"- Lamp Action -", "Light signal : R0100#7"}},
                      LampCase{{{7, 0, 0, 0x01}}, {"- Lamp Action -"}}));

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

// A finger resting on the panel keeps the window up, with the MDI/touch
// signal configured (R220.0, a PMC write at each touch read); then it
// stands its two seconds. Both waits let the clock run.
TEST_F(ActionInfoWindowTest, ItWaitsForTheFingerAndItsTimeWithTheClockRunning) {
  in_child([&] {
    constexpr int kAreaR = 5;
    MDITouchSignal = {kAreaR, 220, 0};
    info_line_count = 0;
    action_info_line("- Lamp Action -");
    touch_point = {400, 100};
    tovi_sim::touch(400, 100);
    PopupRun run("action window", [] {
      action_info_show();
      return 0;
    });
    ASSERT_TRUE(run.until([] { return framed(0); }, 50, "drawn"));
    qvtest::expect_waits_each_tick(100);
    tovi_sim::release();
    qvtest::expect_waits_each_tick(100);
    ASSERT_TRUE(run.finish(60));
  });
}

// A pending screen change ends the window before its two seconds: its page
// is given up and the screen left for the new one to be drawn.
TEST_F(ActionInfoWindowTest, EndsAtOnceOnAScreenChange) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    info_line_count = 0;
    action_info_line("- Lamp Action -");
    touch_point = {400, 100};
    PopupRun run("action window", [] {
      action_info_show();
      return 0;
    });
    ASSERT_TRUE(run.until([] { return framed(0); }, 50, "drawn"));
    EXPECT_TRUE(run.still_open(20));
    tovi_sim::request_cnc_screen();
    ASSERT_TRUE(run.finish(20));
    EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
    EXPECT_GT(pixels_differing(before, page0()), 0);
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
