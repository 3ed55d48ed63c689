// The items of the list and combo boxes as the part properties change them,
// with no executor: the refusals, the list box that holds the focus giving
// up its row cursor, its bits cleared only on the operated screen, and the
// combo's word following its first and last item.
#include "parts/box_items.h"

#include <gtest/gtest.h>

#include <array>

#include "base/alloc.h"
#include "base/focus_records.h"
#include "datafunc/var_names.h"
#include "support/lent_switch_rows.h"
#include "tovi.h"

namespace {

constexpr int kSlots = 4;

// Screens 0 and 1 each with a list box (switch 0, watch 3, one selected
// item bit) and a combo box (switch 1); screen 0 is operated.
class BoxItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ListBox_Lang = 0;
    for (int s = 0; s < 2; ++s) {
      Screen& sc = screens_[s];
      sc.list_lang[0] = sc.list_slots.data();
      sc.combo_lang[0] = sc.combo_slots.data();
      sc.lb.item_slots = kSlots;
      sc.lb.lang_count = 1;
      sc.lb.item_texts = sc.list_lang.data();
      sc.combo.item_slots = kSlots;
      sc.combo.lang_count = 1;
      sc.combo.item_texts = sc.combo_lang.data();
      TouchSwitch& list = sc.switches[0];
      list.type = kTswListBox;
      list.watch = 3;
      list.listbox = &sc.lb;
      list.block1.bit.location = SignalLocation::memory(&sc.bits, sizeof sc.bits);
      list.block1.bit.kind = kVarMemory;
      TouchSwitch& combo = sc.switches[1];
      combo.type = kTswComboBox;
      combo.combo = &sc.combo;
      combo.block1.word.location = SignalLocation::memory(&sc.word, sizeof sc.word);
      combo.block1.word.kind = kVarMemory;
      sc.group.key = 3;
      rows_[s] = TswListRow{2, sc.switches.data(), 0, nullptr, 1, &sc.group, nullptr, 0, nullptr};
    }
    fld_tsw_idx = focus_switch_.data();
    fld_focus = focus_bytes_.data();
  }
  void TearDown() override {
    for (Screen& sc : screens_) {
      for (char* t : sc.list_slots) f_free(t);
      for (char* t : sc.combo_slots) f_free(t);
    }
    fld_tsw_idx = nullptr;  // lent, not allocated
    fld_focus = nullptr;
    list_row_cursor = 0;
  }

  struct Screen {
    std::array<char*, kSlots> list_slots = {};
    std::array<char*, kSlots> combo_slots = {};
    std::array<char**, 1> list_lang = {};
    std::array<char**, 1> combo_lang = {};
    ListBoxData lb = {};
    ComboBoxData combo = {};
    std::array<TouchSwitch, 2> switches = {};
    TswBitGroup group = {};
    std::uint8_t bits = 0;
    std::int16_t word = 7;
  };
  std::array<Screen, 2> screens_ = {};
  std::array<TswListRow, 2> rows_ = {};
  LentSwitchRows lent_{rows_.data(), 2, 0};
  std::array<std::int16_t, 2> focus_switch_ = {};
  std::array<std::uint8_t[2], 2> focus_bytes_ = {};
};

TEST_F(BoxItemsTest, RefusedWithoutTheBoxOrItsRows) {
  struct Case {
    const char* what;
    int result;
  };
  const Case cases[] = {
      {"list item to a combo box", listbox_item_add(0, 1, "a")},
      {"combo item to a list box", combo_item_add(0, 0, "a")},
      {"switch past the screen's", listbox_item_add(0, 2, "a")},
      {"screen past the tables", listbox_item_add(2, 0, "a")},
      {"no such item", listbox_item_delete(0, 0, 0)},
      {"no such combo item", combo_item_delete(0, 1, 0)},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, 1) << c.what;
  tsw_list = nullptr;
  EXPECT_EQ(listbox_item_add(0, 0, "a"), 1);
  EXPECT_EQ(combo_item_delete(0, 1, 0), 1);
}

// Deleting from the list box that holds the operated screen's focus ends the
// walk of its rows and clears its bits; on another screen neither happens.
TEST_F(BoxItemsTest, DeleteOnTheOperatedScreenClearsBitsAndRowCursor) {
  for (int s = 0; s < 2; ++s) {
    ASSERT_EQ(listbox_item_add(s, 0, "one"), 0);
    ASSERT_EQ(listbox_item_add(s, 0, "two"), 0);
    screens_[s].bits = 0x01;
    screens_[s].group.selected[0] = 1;
    screens_[s].lb.current_item = 1;
  }
  focus_bytes_[1][1] = 1;  // screen 1's list box holds its focus, but it is not operated
  list_row_cursor = 1;
  EXPECT_EQ(listbox_item_delete(1, 0, 0), 0);
  EXPECT_EQ(list_row_cursor, 1);
  EXPECT_EQ(screens_[1].bits, 0x01);
  EXPECT_EQ(screens_[1].lb.current_item, 0);
  focus_bytes_[0][1] = 1;
  EXPECT_EQ(listbox_item_delete(0, 0, 1), 0);
  EXPECT_EQ(list_row_cursor, 0);
  EXPECT_EQ(screens_[0].bits, 0x00);
  EXPECT_EQ(screens_[0].group.selected[0], 0);
  EXPECT_STREQ(screens_[0].list_slots[0], "one");
  EXPECT_EQ(screens_[0].list_slots[1], nullptr);
}

// The combo's word becomes 0 with its first item and -1 when the last one
// goes.
TEST_F(BoxItemsTest, ComboWordFollowsItsItems) {
  Screen& sc = screens_[1];
  ASSERT_EQ(combo_item_add(1, 1, "first\nrest"), 0);
  EXPECT_EQ(sc.word, 0);
  EXPECT_STREQ(sc.combo_slots[0], "first");
  sc.word = 5;
  ASSERT_EQ(combo_item_add(1, 1, "second"), 0);
  EXPECT_EQ(sc.word, 5);
  ASSERT_EQ(combo_item_delete(1, 1, 0), 0);
  EXPECT_EQ(sc.word, 0);
  EXPECT_STREQ(sc.combo_slots[0], "second");
  ASSERT_EQ(combo_item_delete(1, 1, 0), 0);
  EXPECT_EQ(sc.word, -1);
  EXPECT_EQ(sc.combo.item_count, 0);
}

}  // namespace
