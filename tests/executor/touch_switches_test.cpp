// Operations on the switches of a loaded screen: lookups by key code, key
// link and rectangle, the states set after loading, the word of a combo box.
#include "executor/touch_switches_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/focus_records.h"
#include "base/graphics.h"
#include "base/screen_group_rows.h"
#include "executor/list_popup_internal.h"
#include "loaders/def_reader.h"
#include "support/screen_fixture.h"
#include "support/tsw_dump.h"

namespace {

// Two list boxes on one rectangle, a combo box, two alternate switches on
// one rectangle (one with a watch index), a check box on in output mode 2
// and a radio button on.
constexpr char kMember[] =
    "QV2 0\n7 0 0\nD2 DATA\n"
    "K1 0 19 NULL 0 R0 NULL NULL 2 4 8 10 0 0 0 0 0 0 0 0 1 0 0 99 59 10\n"
    "K1 0 19 NULL 0 R0 NULL NULL 2 4 8 10 0 0 0 0 0 0 0 0 2 0 0 99 59 11\n"
    "K1 0 20 NULL 0 D0 NULL 4 2 -1 8 6 8 2 0 0 1 2 3 0 4 0 0 0 0 -1 3 0 100 99 129 12\n"
    "K1 1 4 NULL 0 on() off() -1 200 0 299 49 -1\n"
    "K1 1 2 NULL 0 X0 0 1 X0 0 0 -1 200 0 299 49 13\n"
    "K1 0 18 NULL 0 R1 0 1 2 0 0 0 0 -1 5 -1 300 0 399 49 14\n"
    "K1 0 17 NULL 0 R2 3 1 1 0 0 0 0 -1 6 -1 400 0 499 49 15\n";

class TouchSwitchesTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    install_container(ContainerBuilder().member("MAIN.DEF", kMember).bytes());
    ASSERT_EQ(intdefmk("MAIN.def"), 0);
    ASSERT_EQ(tovi_sim::console_text(), "");
  }
  static const TouchSwitch& sw(int i) { return tsw_cur_switches()[i]; }
};

TEST_F(TouchSwitchesTest, KeyCodesAndStatesAfterLoading) {
  EXPECT_EQ(tsw_cur_switch_count(), 7);
  EXPECT_EQ(tsw_find_by_key(256), 0);
  EXPECT_EQ(tsw_find_by_key(256 + 6), 6);
  EXPECT_EQ(tsw_find_by_key(100), 7);  // not present: the switch count
  EXPECT_EQ(sw(5).state, 1);           // check box on at load (its output is reset)
  EXPECT_EQ(sw(6).state, 1);           // radio button on at load
  EXPECT_EQ(sw(3).state, 0);
  EXPECT_EQ(tsw_cur_combo_count(), 0);  // no list rows: combos are not listed
  EXPECT_EQ(tsw_cur_bitgrp_count(), 2);
  EXPECT_EQ(tsw_cur_bitgrps()[1].key, 11);
}

TEST_F(TouchSwitchesTest, LookupsByRectangle) {
  std::int16_t index = 0;
  EXPECT_EQ(tsw_find_list_by_rect(0, 0, 0, 99, 59, '#', &index), tsw_cur_switches());
  EXPECT_EQ(index, 1);  // the later of two list boxes on one rectangle
  tsw_find_list_by_rect(0, 0, 100, 99, 129, '"', &index);
  EXPECT_EQ(index, 2);
  tsw_find_list_by_rect(0, 0, 0, 99, 59, 'x', &index);
  EXPECT_EQ(index, -1);
  tsw_find_list_by_rect(0, 0, 0, 99, 58, '#', &index);
  EXPECT_EQ(index, -1);

  // Only the alternate switch of kind 1 without a watch index takes it.
  EXPECT_EQ(tsw_state_set_by_rect(0, 200, 0, 299, 49, 1), 7);
  EXPECT_EQ(sw(3).state, 1);
  EXPECT_EQ(sw(4).state, 0);

  EXPECT_EQ(tsw_rect_mode2(0, 300, 0, 399, 49), 0);
  EXPECT_EQ(tsw_rect_mode2(0, 200, 0, 299, 49), -1);
  EXPECT_EQ(checkbox_state_by_rect(0, 300, 0, 399, 49), 2);
  tsw_cur_switches()[5].state = 0;
  EXPECT_EQ(checkbox_state_by_rect(0, 300, 0, 399, 49), 1);
  EXPECT_EQ(checkbox_state_by_rect(0, 0, 0, 1, 1), 1);
}

// The focus of the cursor's group rests on part 5 of screen 0: the check box.
TEST_F(TouchSwitchesTest, RectangleOfTheFocusedPart) {
  ScreenGroup group = {};
  ASSERT_EQ(screen_grp_tbl, nullptr);  // the fixture read no groups
  screen_grp_tbl = &group;
  screen_grp_cnt = 1;
  EXPECT_EQ(tsw_rect_has_cursor(300, 0, 399, 49), -1);  // nothing focused
  group.focus.part = 5;
  group.focus.screen = 0;
  EXPECT_EQ(tsw_rect_has_cursor(300, 0, 399, 49), 0);
  EXPECT_EQ(tsw_rect_has_cursor(400, 0, 499, 49), -1);  // part 6
  screen_grp_tbl = nullptr;
  screen_grp_cnt = 0;
}

TEST_F(TouchSwitchesTest, KeyLinksGiveTheirDataField) {
  KeyLinkRow links[2] = {{7, 0, 0, 0, 0, 3}, {9, 0, 0, 0, 0, 4}};
  ScreenList[0].key_links = links;
  ScreenList[0].key_link_count = 2;
  EXPECT_EQ(key_part_field(9), 4);
  EXPECT_EQ(key_link_count, 2);
  EXPECT_EQ(key_part_field(8), -1);
  ScreenList[0].key_links = nullptr;
  ScreenList[0].key_link_count = 0;
}

TEST_F(TouchSwitchesTest, ComboWordIsReadFromItsVariable) {
  std::uint8_t word[2] = {0x34, 0x12};
  TouchSwitch& combo = tsw_cur_switches()[2];
  combo.block1.word.kind = kSignalMemory;
  combo.block1.word.location = SignalLocation::memory(word, sizeof word);
  EXPECT_EQ(tsw_word_read(&combo), 0x1234);
}

// ---- the drop-down of a combo box ----

// A combo box of three visible rows (watch 12) with its drop-down laid out
// from (0, 0): three rows 140 x 20, the up and down buttons and the scroll
// bar beside them.
constexpr char kComboMember[] =
    "QV2 0\n1 0 6\nD2 DATA\n"
    "K1 0 20 NULL 0 D0 NULL 8 3 5 10 10 12 4 8 0 0 1 2 3 9 0 0 0 0 -1 3 20 200 179 229 12\n"
    "K2 0 0 139 19 5 4 2 11 12 9 10 8 21 1 159 12\n"
    "K2 0 20 139 39 5 4 22 11 12 9 10 8 21 2 159 12\n"
    "K2 0 40 139 59 5 4 42 11 12 9 10 8 21 3 159 12\n"
    "K2 141 0 159 19 6 145 14 150 4 155 14 28 29 30 12\n"
    "K2 141 40 159 59 7 145 45 150 55 155 45 28 29 30 12\n"
    "K2 141 20 159 39 8 33 35 12\n";

class ComboPopupDescTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    install_container(ContainerBuilder().member("MAIN.DEF", kComboMember).bytes());
    ASSERT_EQ(intdefmk("MAIN.def"), 0);
    ASSERT_EQ(tovi_sim::console_text(), "");
    combo = tsw_cur_switches()[0].combo;
    ASSERT_NE(combo, nullptr);
    combo->item_count = 8;  // the items of a member the test does not hold
  }
  ComboBoxData* combo = nullptr;
};

// The rows give the list area, its colours and text offsets; the buttons and
// the bar are taken in the scroll layout; everything is moved to the centred
// drop-down.
TEST_F(ComboPopupDescTest, ScrollLayoutCentredOnTheScreen) {
  ListPopupDesc d;
  ASSERT_EQ(combo_popup_desc(0, &d), 0);
  EXPECT_EQ(d.height, 59 + 27);
  EXPECT_EQ(d.x, (640 - 200) / 2);
  EXPECT_EQ(d.y, (480 - 86) / 2);
  EXPECT_EQ(d.face_color, 9);
  EXPECT_EQ(d.arrows, 1);
  EXPECT_EQ(d.text_width, 10);
  EXPECT_EQ(d.rows, 3);
  EXPECT_EQ(d.row_height, 20);
  EXPECT_EQ(d.list_x1, 220);
  EXPECT_EQ(d.list_y1, 197);
  EXPECT_EQ(d.list_x2, 220 + 139);  // the right edge beside the scroll bar
  EXPECT_EQ(d.list_y2, 197 + 59);
  EXPECT_EQ(d.text_dx, 4);
  EXPECT_EQ(d.text_dy, 2);
  const std::vector<int> colours = {d.selected_text_color, d.text_color,
                                    d.list_back_color,     d.cursor_row_color,
                                    d.selected_row_color,  d.list_frame_color};
  EXPECT_EQ(colours, (std::vector<int>{11, 12, 9, 10, 8, 21}));
  EXPECT_EQ(std::vector<int>(d.up, d.up + 4), (std::vector<int>{361, 197, 379, 216}));
  EXPECT_EQ(std::vector<int>(d.down_triangle, d.down_triangle + 6),
            (std::vector<int>{370, 252, 365, 242, 375, 242}));
  EXPECT_EQ(std::vector<int>(d.bar, d.bar + 4), (std::vector<int>{361, 217, 379, 236}));
  EXPECT_EQ(d.arrow_color, 29);
  EXPECT_EQ(d.arrow_pressed_color, 28);
  EXPECT_EQ(d.triangle_color, 30);
  EXPECT_EQ(d.bar_color, 33);
  EXPECT_EQ(d.thumb_color, 35);
  EXPECT_EQ(d.item_count, 8);
}

struct DescCase {
  std::int16_t items, selected;
  int screen_height;
  std::int16_t top, cursor;
  std::uint8_t arrows;
  std::int16_t list_x2, y;
};

class ComboPopupDescCaseTest : public ComboPopupDescTest,
                               public ::testing::WithParamInterface<DescCase> {};

TEST_P(ComboPopupDescCaseTest, TopCursorLayoutAndPlace) {
  const DescCase& c = GetParam();
  combo->item_count = c.items;
  combo->selected_item = c.selected;
  ScreenHeight = c.screen_height;
  ListPopupDesc d;
  ASSERT_EQ(combo_popup_desc(0, &d), 0);
  EXPECT_EQ(d.selected, c.selected);
  EXPECT_EQ(d.top, c.top);
  EXPECT_EQ(d.cursor, c.cursor);
  EXPECT_EQ(d.arrows, c.arrows);
  EXPECT_EQ(d.list_x2 - d.x, c.list_x2);
  EXPECT_EQ(d.y, c.y);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ComboPopupDescCaseTest,
    ::testing::Values(DescCase{8, 5, 480, 5, 5, 1, 139, 197},  // the last page
                      DescCase{8, 2, 480, 2, 2, 1, 139, 197},
                      DescCase{8, -1, 480, 0, 0, 1, 139, 197},  // nothing chosen: from the top
                      DescCase{2, 1, 480, 0, 1, 0, 159, 197},   // all fit: the wide rows
                      DescCase{8, 0, 60, 0, 0, 1, 139, 0}));    // taller than the screen

TEST_F(ComboPopupDescTest, MissingDescriptionOrElementOfAnotherKind) {
  EXPECT_EQ(combo_popup_desc(0, nullptr), -1);
  ListPopupDesc d;
  TswWinElem& row = tsw_cur_win_elems()[combo->row_index[1]];
  row.w[kElemSubKind] = kElemListRow;
  EXPECT_EQ(combo_popup_desc(0, &d), -1);
  row.w[kElemSubKind] = kElemComboRow;
  combo->row_index[4] = kTswNoElement;
  EXPECT_EQ(combo_popup_desc(0, &d), -1);
}

}  // namespace
