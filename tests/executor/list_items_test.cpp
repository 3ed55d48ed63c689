// List-box and combo-box items: adding and removing texts, the thumb size,
// the selection bits, paging and line moves, the combo's selection word
// kept inside its items, and the rows and box texts as drawn.
#include "executor/list_items_internal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "datafunc/var_names.h"
#include "support/figure_calls.h"
#include "support/screen_fixture.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kSlots = 8;

// Screen 0 with a list box (switch 0, 4 visible rows, watch 3, its scroll
// bar as list row 0) and a combo box (switch 1); item texts in language 0.
class ListItemsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    op_scrn = 0;
    ListBox_Lang = 0;
    lang_[0] = slots_;
    combo_lang_[0] = combo_slots_;
    lb_.visible_rows = 4;
    lb_.item_slots = kSlots;
    lb_.lang_count = 1;
    lb_.item_texts = lang_;
    combo_.item_slots = kSlots;
    combo_.lang_count = 1;
    combo_.item_texts = combo_lang_;
    combo_.selected_item = -1;
    TouchSwitch& list = switches_[0];
    list.type = kTswListBox;
    list.watch = 3;
    list.y1 = 0;
    list.y2 = 100;
    list.listbox = &lb_;
    list.block1.bit.location = SignalLocation::memory(bits_, sizeof bits_);
    list.block1.bit.kind = kVarMemory;
    TouchSwitch& combo = switches_[1];
    combo.type = kTswComboBox;
    combo.watch = 4;
    combo.combo = &combo_;
    combo.block1.word.location = SignalLocation::memory(&word_, sizeof word_);
    combo.block1.word.kind = kVarMemory;
    elems_[0].w[kElemSubKind] = kElemListScrollBar;
    elems_[0].w[kElemOwner] = 3;
    group_.key = 3;
    tsw_list[0] = TswListRow{2, switches_, 1, elems_, 1, &group_, nullptr, 0, nullptr};
  }
  void TearDown() override {
    for (char* t : slots_) f_free(t);
    for (char* t : combo_slots_) f_free(t);
    tsw_list[0] = TswListRow{};
    ScreenTablesTest::TearDown();
  }
  void add_items(int n) {
    for (int i = 0; i < n; ++i) {
      ASSERT_EQ(listbox_item_add(0, 0, ("item" + std::to_string(i)).c_str()), 0);
    }
  }

  TouchSwitch switches_[2] = {};
  TswWinElem elems_[1] = {};
  TswBitGroup group_ = {};
  ListBoxData lb_ = {};
  ComboBoxData combo_ = {};
  char* slots_[kSlots] = {};
  char** lang_[1] = {};
  char* combo_slots_[kSlots] = {};
  char** combo_lang_[1] = {};
  std::uint8_t bits_[2] = {};
  std::int16_t word_ = 0;
};

TEST_F(ListItemsTest, AddCopiesTheFirstLineUpToItsLimit) {
  const std::string long_line(2000, 'x');
  EXPECT_EQ(listbox_item_add(0, 0, long_line.c_str()), 0);
  EXPECT_EQ(std::strlen(slots_[0]), 1029u);
  EXPECT_EQ(listbox_item_add(0, 0, "AB\nCD"), 0);
  EXPECT_STREQ(slots_[1], "AB");
  EXPECT_EQ(lb_.item_count, 2);
  EXPECT_EQ(lb_.changed, 1);
  add_items(kSlots - 2);
  EXPECT_EQ(listbox_item_add(0, 0, "full"), 1);   // every slot taken
  EXPECT_EQ(listbox_item_add(0, 1, "combo"), 1);  // not a list box
  EXPECT_EQ(listbox_item_add(0, 7, "none"), 1);   // no such switch
  ListBox_Lang = 1;
  EXPECT_EQ(listbox_item_delete(0, 0, 0), 1);  // the box has no language 1
}

TEST_F(ListItemsTest, ThumbHeight) {
  EXPECT_EQ(listbox_thumb_height(4, 8, 100), 25);
  EXPECT_EQ(listbox_thumb_height(4, 200, 100), 5);
  EXPECT_EQ(listbox_thumb_height(0, 8, 100), 5);
  add_items(4);
  EXPECT_EQ(elems_[0].w[32], 0);  // all items fit: no scroll bar to size
  add_items(4);
  EXPECT_EQ(elems_[0].w[32], 25);
}

TEST_F(ListItemsTest, DeleteMovesTheFollowingItemsDown) {
  add_items(3);
  lb_.current_item = 2;
  bits_[0] = 0x07;
  EXPECT_EQ(listbox_item_delete(0, 0, 0), 0);
  EXPECT_STREQ(slots_[0], "item1");
  EXPECT_STREQ(slots_[1], "item2");
  EXPECT_EQ(slots_[2], nullptr);
  EXPECT_EQ(lb_.item_count, 2);
  EXPECT_EQ(lb_.current_item, 0);
  EXPECT_EQ(bits_[0], 0);                      // every item deselected
  EXPECT_EQ(listbox_item_delete(0, 0, 2), 1);  // past the last
  EXPECT_EQ(listbox_item_delete(0, 0, -1), 1);
}

TEST_F(ListItemsTest, SelectionFlagsFollowTheBits) {
  add_items(8);
  bits_[0] = 0x81;
  EXPECT_EQ(listbox_bits_refresh(switches_, 0, 0), 1);
  EXPECT_EQ(group_.selected[0], 1);
  EXPECT_EQ(group_.selected[7], 1);
  EXPECT_EQ(group_.selected[3], 0);
  EXPECT_EQ(listbox_bits_refresh(switches_, 0, 0), 0);  // nothing changed
  lb_.top_item = 4;
  bits_[0] = 0x01;  // item 0 is not visible
  EXPECT_EQ(listbox_bits_refresh(switches_, 0, 1), 1);
  EXPECT_EQ(group_.selected[0], 1);
  EXPECT_EQ(group_.selected[7], 0);
}

struct MoveCase {
  bool page;
  int key, count, top, current;
  int moved, new_top, new_current;
  int rows = 4;
};
class ListMoveTest : public ListItemsTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(ListMoveTest, MovesTopAndCurrent) {
  const MoveCase& c = GetParam();
  lb_.visible_rows = static_cast<std::int16_t>(c.rows);
  lb_.item_count = static_cast<std::int16_t>(c.count);
  lb_.top_item = static_cast<std::int16_t>(c.top);
  lb_.current_item = static_cast<std::int16_t>(c.current);
  const int moved = c.page ? listbox_page(&switches_[0], switches_, c.key, elems_, 1)
                           : listbox_line(&switches_[0], switches_, c.key, elems_, 1);
  EXPECT_EQ(moved, c.moved);
  EXPECT_EQ(lb_.top_item, c.new_top);
  EXPECT_EQ(lb_.current_item, c.new_current);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListMoveTest,
    ::testing::Values(
        MoveCase{true, 142, 10, 0, 0, 1, 4, 4},
        MoveCase{true, 142, 10, 4, 5, 1, 6, 6},  // the last page stays full
        MoveCase{true, 142, 10, 6, 6, 0, 6, 6}, MoveCase{true, 143, 10, 6, 8, 1, 2, 2},
        MoveCase{true, 143, 10, 0, 2, 0, 0, 2},
        MoveCase{true, 142, 3, 0, 1, 0, 0, 1},  // all items shown
        MoveCase{false, 139, 10, 0, 0, 0, 0, 0}, MoveCase{false, 139, 10, 3, 3, 1, 2, 2},
        MoveCase{false, 138, 10, 0, 3, 1, 1, 4}, MoveCase{false, 138, 10, 6, 9, 0, 6, 9},
        // A negative row count from a broken record counts as none: the top
        // stays within the items instead of wrapping past the 16-bit range.
        MoveCase{true, 143, 10000, 5000, 5000, 0, 5000, 5000, -30000},
        MoveCase{true, 142, 10000, 5000, 5000, 0, 5000, 5000, -30000},
        MoveCase{false, 138, 10000, 0, 5000, 1, 5002, 5001, -30000}));

// A thumb whose bottom lies past the 16-bit range ends at the range's end,
// instead of wrapping round and filling the bar's whole column.
TEST_F(ListItemsTest, ThumbPastTheCoordinateRangeStaysOffTheScreen) {
  add_items(kSlots);
  lb_.visible_rows = 3;
  std::int16_t* w = elems_[0].w;
  w[1] = 100;  // bar x1, y1, x2, y2
  w[2] = 32700;
  w[3] = 110;
  w[4] = 32767;
  w[31] = 10;   // thumb width
  w[32] = 300;  // thumb height
  tovi_sim::clear_draw_log();
  ASSERT_EQ(listbox_page(&switches_[0], switches_, 142, elems_, 1), 1);
  // Top 3 of 8 items with 3 rows: offset 3 x (67 - 300) / 5 = -139.
  EXPECT_EQ(qvtest::call_args("_rectangle", true),
            (std::vector<std::int32_t>{TOVI_GBORDER, 100, 32561, 110, INT16_MAX}));
}

TEST_F(ListItemsTest, ComboItemsWriteTheSelection) {
  word_ = 5;
  EXPECT_EQ(combo_item_add(0, 1, "first"), 0);
  EXPECT_EQ(word_, 0);  // the first item is selected
  word_ = 5;
  EXPECT_EQ(combo_item_add(0, 1, "second"), 0);
  EXPECT_EQ(word_, 5);
  EXPECT_EQ(combo_item_delete(0, 1, 1), 0);
  EXPECT_EQ(word_, 0);
  EXPECT_EQ(combo_item_delete(0, 1, 0), 0);
  EXPECT_EQ(word_, -1);  // none left
  EXPECT_EQ(combo_item_delete(0, 1, 0), 1);
  EXPECT_EQ(combo_item_add(0, 0, "list"), 1);  // not a combo box
}

// A selection past the last item is put back to 0 on the next refresh.
TEST_F(ListItemsTest, ComboRefreshCorrectsTheSelection) {
  for (const char* t : {"a", "b", "c"}) ASSERT_EQ(combo_item_add(0, 1, t), 0);
  combo_.changed = 0;
  combo_.selected_item = 0;
  word_ = 7;
  combo_refresh();
  EXPECT_EQ(word_, 0);
  EXPECT_EQ(combo_.selected_item, 0);
  word_ = 2;
  combo_refresh();
  EXPECT_EQ(combo_.selected_item, 2);
  word_ = -1;  // nothing chosen stays so
  combo_refresh();
  EXPECT_EQ(combo_.selected_item, -1);
  EXPECT_EQ(word_, -1);
}

// The rows of a list box show their items' texts, cut to the row's
// characters, on their back colours (text log and pixel probes); the combo
// box shows its chosen item cut to the box's characters.
TEST_F(ListItemsTest, RowsAndTheComboBoxShowTheirItemTexts) {
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  TswWinElem rows[2] = {};
  for (int r = 0; r < 2; ++r) {
    std::int16_t* w = rows[r].w;
    w[kElemSubKind] = kElemListRow;
    w[kElemOwner] = 3;
    w[kElemRowNumber] = static_cast<std::int16_t>(r + 1);
    const auto y1 = static_cast<std::int16_t>(10 + 20 * r);
    // The row with and without a scroll bar.
    for (int at : {1, 17}) {
      w[at] = 10;
      w[at + 1] = y1;
      w[at + 2] = 109;
      w[at + 3] = static_cast<std::int16_t>(y1 + 19);
    }
    w[6] = 12;  // text position
    w[7] = static_cast<std::int16_t>(y1 + 2);
    w[8] = 4;  // back colours: selected, plain
    w[9] = 5;
    w[11] = 7;  // text colours: selected, plain
    w[12] = 8;
  }
  tsw_list[0].element_count = 2;
  tsw_list[0].elements = rows;
  lb_.visible_rows = 2;
  lb_.text_len_plain = 4;
  add_items(2);
  group_.selected[1] = 1;
  lb_.redraw_mode = 2;  // no row highlighted
  tovi_sim::clear_text_log();
  listbox_draw(1, 0, &switches_[0]);
  auto log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].bytes, "item");
  EXPECT_EQ(log[0].x, 12);
  EXPECT_EQ(log[0].y, 12);
  EXPECT_EQ(log[0].color, 8);
  EXPECT_EQ(log[1].bytes, "item");
  EXPECT_EQ(log[1].y, 32);
  EXPECT_EQ(log[1].color, 7);
  EXPECT_EQ(tovi_sim::pixel(0, 100, 15), 5);
  EXPECT_EQ(tovi_sim::pixel(0, 100, 35), 4);

  for (const char* t : {"first", "second"}) ASSERT_EQ(combo_item_add(0, 1, t), 0);
  combo_.selected_item = 1;
  combo_.box_text_len = 3;
  combo_.box_text_y = 50;
  combo_.text_colors[0] = 1;
  combo_.text_colors[2] = 3;
  switches_[1].x1 = 30;
  tovi_sim::clear_text_log();
  combo_text_draw(1, switches_, 0);
  combo_text_draw(1, switches_, 1);
  log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].bytes, "sec");
  EXPECT_EQ(log[0].x, 32);
  EXPECT_EQ(log[0].y, 50);
  EXPECT_EQ(log[0].color, 1);
  EXPECT_EQ(log[1].color, 3);  // the inhibited look
}

}  // namespace
