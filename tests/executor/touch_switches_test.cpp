// Operations on the switches of a loaded screen: lookups by key code, key
// link and rectangle, the states set after loading, the word of a combo box.
#include "executor/touch_switches.h"

#include <gtest/gtest.h>

#include <string>

#include "base/screen_groups.h"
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

}  // namespace
