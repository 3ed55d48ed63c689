// The cursor focus as the part drawing and the array functions ask about it,
// from the records alone: the focused part of a named screen, the data field
// of the switch that holds the key-in focus, and the focus record of a
// group's row.
#include "base/focus_records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "base/helpers.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"

namespace {

constexpr int kScreens = 3;
constexpr int kSub = 1;    // screen index of "SUB"
constexpr int kOther = 2;  // screen index of "OTHER"

// Two groups over three named screens: "MAIN" (members MAIN and SUB) and
// "PANEL"; the cursor moves in MAIN.
class FocusRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = {scrn_name,      open_sc_btm,    Max_Op_Sc, op_scrn,
              screen_grp_tbl, screen_grp_cnt, tsw_list,  ScreenList};
    copy_text(names_[0], kScreenNameSize, "MAIN");
    copy_text(names_[kSub], kScreenNameSize, "SUB");
    copy_text(names_[kOther], kScreenNameSize, "OTHER");
    scrn_name = names_.data();
    open_sc_btm = kScreens;
    Max_Op_Sc = kScreens;
    op_scrn = kSub;
    members_[0] = {0, 0, 0};
    members_[1] = {kSub, kSub, 0};
    copy_text(groups_[0].name, kScreenGroupNameSize, "MAIN");
    groups_[0].member_count = 2;
    groups_[0].members = members_.data();
    copy_text(groups_[1].name, kScreenGroupNameSize, "PANEL");
    screen_grp_tbl = groups_.data();
    screen_grp_cnt = 2;
    tsw_list = rows_.data();
    ScreenList = lists_.data();
    fld_tsw_idx = switch_of_screen_.data();
    copy_text(cur_group, kCursorGroupNameSize, "MAIN");
  }
  void TearDown() override {
    fld_tsw_idx = nullptr;  // lent, not allocated
    focus_records_reset();
    scrn_name = saved_.names;
    open_sc_btm = saved_.open;
    Max_Op_Sc = saved_.screens;
    op_scrn = saved_.operated;
    screen_grp_tbl = saved_.groups;
    screen_grp_cnt = saved_.group_count;
    tsw_list = saved_.switches;
    ScreenList = saved_.lists;
  }
  // The focus of MAIN on part `part` of the member at `position`.
  void focus_on(int position, std::int16_t part) {
    groups_[0].focus.member_pos = static_cast<std::int16_t>(position);
    groups_[0].focus.part = part;
    groups_[0].focus.screen = static_cast<std::uint8_t>(members_[position].shown);
  }

  struct Saved {
    char (*names)[kScreenNameSize];
    std::int16_t open;
    std::int16_t screens;
    std::int32_t operated;
    ScreenGroup* groups;
    std::int16_t group_count;
    TswListRow* switches;
    ScreenListRow* lists;
  } saved_ = {};
  std::array<char[kScreenNameSize], kScreens> names_ = {};
  std::array<ScreenGroupMember, 2> members_ = {};
  std::array<ScreenGroup, 2> groups_ = {};
  std::array<TswListRow, kScreens> rows_ = {};
  std::array<ScreenListRow, kScreens> lists_ = {};
  std::array<std::int16_t, kScreens> switch_of_screen_ = {};
};

// The focused part counts only on the screen the focus's member shows, and
// only for the group the cursor moves in.
TEST_F(FocusRecordsTest, PartHasCursorOnTheFocusedMemberScreen) {
  struct Case {
    const char* what;
    int position;
    std::int16_t focused_part;
    const char* screen;
    std::int16_t part;
    int expected;
  };
  const Case cases[] = {
      {"main screen, its part", 0, 5, "MAIN", 5, 1},
      {"main screen, another part", 0, 5, "MAIN", 6, 0},
      {"main screen, the member's name", 0, 5, "SUB", 5, 0},
      {"member screen, its part", 1, 7, "SUB", 7, 1},
      {"member screen, the group's name", 1, 7, "MAIN", 7, 0},
      {"nothing focused", 0, 0, "MAIN", 0, 0},
      {"no screen", 0, 5, nullptr, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    focus_on(c.position, c.focused_part);
    EXPECT_EQ(part_has_cursor(c.screen, c.part), c.expected);
  }
  focus_on(0, 5);
  copy_text(cur_group, kCursorGroupNameSize, "main");  // names compare without case
  EXPECT_EQ(part_has_cursor("MAIN", 5), 1);
  copy_text(cur_group, kCursorGroupNameSize, "PANEL");
  EXPECT_EQ(part_has_cursor("MAIN", 5), 0);
}

// The switch that holds the key-in focus names its data field through the
// key link of its watch index; the operated screen's link count is kept.
TEST_F(FocusRecordsTest, SwitchWithTheKeyInFocusNamesItsDataField) {
  std::array<TouchSwitch, 2> switches = {};
  switches[1].watch = 9;
  rows_[kSub] = {2, switches.data(), 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
  std::array<KeyLinkRow, 2> links = {KeyLinkRow{7, 0, 0, 0, 0, 3}, KeyLinkRow{9, 0, 0, 0, 0, 4}};
  lists_[kSub].key_links = links.data();
  lists_[kSub].key_link_count = 2;
  switch_of_screen_[kSub] = 1;
  focus_on(1, 7);
  EXPECT_EQ(focus_switch_key(), -1);  // no switch holds the key-in focus
  EXPECT_EQ(tsw_has_cursor("SUB", 4), 0);
  focus_held = 1;
  EXPECT_EQ(focus_switch_key(), 9);
  EXPECT_EQ(tsw_has_cursor("SUB", 4), 1);
  EXPECT_EQ(key_link_count, 2);
  EXPECT_EQ(tsw_has_cursor("SUB", 3), 0);
  EXPECT_EQ(tsw_has_cursor("MAIN", 4), 0);
  switch_of_screen_[kSub] = 2;  // past the screen's switches
  EXPECT_EQ(focus_switch_key(), -1);
  EXPECT_EQ(tsw_has_cursor("SUB", 4), 0);
}

// The rectangle test looks at the focused member screen's switches only.
TEST_F(FocusRecordsTest, RectangleOfTheFocusedPart) {
  std::array<TouchSwitch, 1> switches = {};
  switches[0].part_number = 7;
  switches[0].x2 = 99;
  switches[0].y2 = 49;
  rows_[kSub] = {1, switches.data(), 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
  rows_[kOther] = rows_[kSub];
  focus_on(1, 7);
  EXPECT_EQ(tsw_rect_has_cursor(0, 0, 99, 49), 0);
  EXPECT_EQ(tsw_rect_has_cursor(0, 0, 99, 48), -1);
  focus_on(1, 8);
  EXPECT_EQ(tsw_rect_has_cursor(0, 0, 99, 49), -1);
  focus_on(0, 7);  // MAIN's own screen holds no switch
  EXPECT_EQ(tsw_rect_has_cursor(0, 0, 99, 49), -1);
}

// Row -1 is the row of the group the cursor moves in; an unknown name or
// row has no focus record.
TEST_F(FocusRecordsTest, GroupFocusOfARowOrOfTheCursorsGroup) {
  std::int16_t row = -5;
  copy_text(cur_group, kCursorGroupNameSize, "PANEL");
  EXPECT_EQ(group_focus(-1, &row), &groups_[1].focus);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(group_focus(0, &row), &groups_[0].focus);
  EXPECT_EQ(row, 0);
  row = -5;
  EXPECT_EQ(group_focus(2, &row), nullptr);
  copy_text(cur_group, kCursorGroupNameSize, "NONE");
  EXPECT_EQ(group_focus(-1, &row), nullptr);
  cur_group[0] = '\0';
  EXPECT_EQ(group_focus(-1, &row), nullptr);
  EXPECT_EQ(row, -5);
}

}  // namespace
