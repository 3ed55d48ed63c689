// The list popup of a combo box: its drawing over the screen, scrolling and
// choosing by keys and touches, cancelling, the abort by a pending screen
// change, and the screen under it put back pixel for pixel from a spare page
// or from image pieces.
#include "executor/list_popup_internal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/signals.h"
#include "executor/loop_flags_internal.h"
#include "support/figure_calls.h"
#include "support/in_child.h"
#include "support/popup_fixture.h"
#include "support/wait_watch.h"

namespace {

using qvtest::in_child;

// Colours of the list (the stripes use 1 to 28, the standard colours 200 on).
constexpr int kFace = 30;
constexpr int kListBack = 31;
constexpr int kCursorRow = 32;
constexpr int kThumb = 42;

// Popup at (220, 100), 200 x 200; a list of 4 rows of 20 dots at (230, 110)
// on the screen, arrows and a scroll bar on its right.
class ListPopupTest : public PopupTest {
 protected:
  void SetUp() override {
    PopupTest::SetUp();
    input_popup_ended = 0;
    for (int i = 0; i < kItems; ++i) {
      std::snprintf(text_[i], sizeof text_[i], "ITEM%d", i);
      item_[i] = text_[i];
    }
    lang_[0] = item_;
    d_ = ListPopupDesc{};
    d_.x = 220;
    d_.y = 100;
    d_.height = 200;
    d_.face_color = kFace;
    d_.list_x1 = 218;
    d_.list_y1 = 98;
    d_.list_x2 = 368;
    d_.list_y2 = 177;
    d_.row_height = 20;
    d_.rows = 4;
    d_.text_dx = 2;
    d_.text_dy = 2;
    d_.selected_text_color = 36;
    d_.text_color = 35;
    d_.list_back_color = kListBack;
    d_.cursor_row_color = kCursorRow;
    d_.selected_row_color = 33;
    d_.list_frame_color = 34;
    d_.item_count = kItems;
    d_.items = lang_;
    d_.top = 0;
    d_.selected = 2;
    d_.cursor = 2;
    d_.text_width = 10;
    d_.arrows = 1;
    const std::int16_t up[4] = {372, 98, 390, 118};
    const std::int16_t up_t[6] = {381, 101, 375, 115, 387, 115};
    const std::int16_t down[4] = {372, 158, 390, 178};
    const std::int16_t down_t[6] = {381, 175, 375, 161, 387, 161};
    const std::int16_t bar[4] = {376, 122, 386, 154};
    std::copy(up, up + 4, d_.up);
    std::copy(up_t, up_t + 6, d_.up_triangle);
    std::copy(down, down + 4, d_.down);
    std::copy(down_t, down_t + 6, d_.down_triangle);
    std::copy(bar, bar + 4, d_.bar);
    d_.arrow_color = 37;
    d_.arrow_pressed_color = 38;
    d_.triangle_color = 39;
    d_.bar_color = 40;
    d_.bar_frame_color = 41;
    d_.thumb_color = kThumb;
  }

  // The popup on task 1; its result and the ended-by-enter flag in result()
  // as result x 10 + flag.
  PopupRun start() {
    ListPopupDesc* d = &d_;
    return PopupRun("list popup", [d] {
      std::int32_t enter = -1;
      const int r = show_list_popup(d, &enter);
      return r * 10 + enter;
    });
  }
  // The popup face, and the thumb that is drawn last.
  static bool drawn() {
    return tovi_sim::pixel(0, 225, 105) == kFace && tovi_sim::pixel(0, 390, 140) == kThumb;
  }
  // Lets the popup reach its loop after drawing.
  static bool waiting(PopupRun& run) { return run.until(drawn, 100, "drawn") && run.still_open(5); }

  static constexpr int kItems = 10;
  char text_[kItems][16] = {};
  char* item_[kItems] = {};
  char** lang_[1] = {};
  ListPopupDesc d_ = {};
};

enum class Storage { kPage, kPieces };
class ListPopupStorageTest : public ListPopupTest, public ::testing::WithParamInterface<Storage> {};

// Opened, scrolled line by line and by page, chosen with INPUT and closed:
// the visible page is what it was, pixel for pixel, on either storage path.
TEST_P(ListPopupStorageTest, ScrolledChosenAndClosedWithTheScreenPutBack) {
  const bool pieces = GetParam() == Storage::kPieces;
  if (pieces) {
    for (std::uint8_t& p : popup_page_saved) p = kPopupPageNone;
  }
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    PopupRun run = start();
    ASSERT_TRUE(waiting(run));
    EXPECT_EQ(tovi_sim::pixel(0, 232, 152), kCursorRow);  // row of item 2 under the cursor
    EXPECT_EQ(tovi_sim::pixel(0, 232, 112), kListBack);
    EXPECT_EQ(tovi_sim::pixel(0, 390, 140), kThumb);  // a 12-dot thumb at the track's top
    EXPECT_EQ(popup_page_saved[0], pieces ? kPopupPageNone : kPopupPageSaved);
    EXPECT_EQ(popup_back_saves[0].in_use, pieces ? 1 : 0);
    EXPECT_TRUE(run.still_open(30));
    for (int key : {138, 138, 142, 139, 13}) tovi_sim::press_key(static_cast<std::uint16_t>(key));
    ASSERT_TRUE(run.finish(200));
    EXPECT_EQ(run.result(), 5 * 10 + 1);  // item 5 (cursor 4) by INPUT
    EXPECT_EQ(d_.top, 4);
    EXPECT_EQ(d_.cursor, 4);
    EXPECT_EQ(pixels_differing(before, page0()), 0);
    EXPECT_EQ(popup_page_saved[0], pieces ? kPopupPageNone : kPopupPageFree);
    for (const BackSave& piece : popup_back_saves) EXPECT_EQ(piece.in_use, 0);
    EXPECT_EQ(back_restore_clock != 0, pieces);
    EXPECT_EQ(input_popup_ended, 1);
  });
}

INSTANTIATE_TEST_SUITE_P(Paths, ListPopupStorageTest,
                         ::testing::Values(Storage::kPage, Storage::kPieces));

// Each visible row shows its item's text, the selected item in its own
// colour; an item without a text leaves its row blank.
TEST_F(ListPopupTest, RowsShowTheirItemTextsAndAMissingTextLeavesItsRowBlank) {
  item_[1] = nullptr;
  in_child([&] {
    tovi_sim::clear_text_log();
    PopupRun run = start();
    ASSERT_TRUE(waiting(run));
    std::vector<std::string> texts;
    for (const auto& t : tovi_sim::text_log()) {
      texts.push_back(t.bytes + " " + std::to_string(t.x) + "," + std::to_string(t.y) + " " +
                      std::to_string(t.color));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"ITEM0 232,112 35", "ITEM2 232,152 36",
                                               "ITEM3 232,172 35"}));
    tovi_sim::press_key(13);
    ASSERT_TRUE(run.finish(200));
  });
}

// Touches: the popup body does nothing, the down arrow moves the cursor, a
// row chooses its item; a touch outside the popup cancels it.
TEST_F(ListPopupTest, TouchesOnBodyArrowAndRow) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    PopupRun run = start();
    ASSERT_TRUE(waiting(run));
    for (auto [x, y] : {std::pair{225, 280}, std::pair{393, 180}, std::pair{300, 155}}) {
      tovi_sim::touch(x, y);
      tovi_sim::release();
    }
    ASSERT_TRUE(run.finish(200));
    EXPECT_EQ(run.result(), 3 * 10);  // row 3 of top 0, not by INPUT
    EXPECT_EQ(d_.cursor, 3);          // moved by the arrow
    EXPECT_EQ(pixels_differing(before, page0()), 0);
  });
}

// Rows whose place lies past the 16-bit range are off the screen: a touch
// there cancels instead of choosing a row wrapped round onto the screen.
TEST_F(ListPopupTest, RowsPastTheCoordinateRangeAreNotTouched) {
  d_.row_height = 20000;  // row 4 starts at y 60110
  in_child([&] {
    PopupRun run = start();
    ASSERT_TRUE(waiting(run));
    tovi_sim::touch(300, 10);
    tovi_sim::release();
    ASSERT_TRUE(run.finish(200));
    EXPECT_EQ(run.result(), 0);
  });
}

// Popup figures whose corners lie past the 16-bit range keep them at the
// range's end, off every screen, instead of wrapping round onto it.
TEST_F(ListPopupTest, PopupFiguresPastTheRangeStayOffTheScreen) {
  const qvtest::FigureCase cases[] = {
      {"list fill",
       [] { popup_rect_fill(32760, 0, 32767, 10, 5); },
       "_rectangle",
       {TOVI_GFILLINTERIOR, INT16_MAX, 12, INT16_MAX, 22}},
      {"list frame",
       [] { popup_rect_frame(0, 32760, 10, 32767, 5); },
       "_rectangle",
       {TOVI_GBORDER, 12, INT16_MAX, 22, INT16_MAX}},
      {"frame face",
       [] { draw_frame_3d(32000, 0, 1000, 10, 1, 2, 3); },
       "_rectangle",
       {TOVI_GFILLINTERIOR, 32002, 2, INT16_MAX, 7}},
      {"arrow fill point",
       [] {
         const std::int16_t points[6] = {32760, 0, 32760, 10, 32766, 5};
         popup_triangle_fill(points, 5);
       },
       "_floodfill",
       {INT16_MAX, 17, 5}},
      {"saved piece",
       [] {
         BackSave pieces[1] = {};
         back_save_images(32700, 0, 200, 20, 1, pieces);
         back_free_images(1, pieces);
       },
       "_imagesize",
       {32700, 0, INT16_MAX, 21}},
  };
  qvtest::expect_figure_calls(cases);
}

TEST_F(ListPopupTest, TouchOutsideCancels) {
  in_child([&] {
    PopupRun run = start();
    ASSERT_TRUE(waiting(run));
    tovi_sim::touch(10, 10);
    tovi_sim::release();
    ASSERT_TRUE(run.finish(200));
    EXPECT_EQ(run.result(), 0);
  });
}

// Opened under the finger that asked for it, with the MDI/touch signal
// configured (R220.0, a PMC write at each touch read): the popup waits for
// the release, then for a choice, with the clock running.
TEST_F(ListPopupTest, ItWaitsForTheFingerAndForAChoiceWithTheClockRunning) {
  in_child([&] {
    constexpr int kAreaR = 5;
    MDITouchSignal = {kAreaR, 220, 0};
    tovi_sim::touch(300, 155);
    PopupRun run = start();
    ASSERT_TRUE(run.until(drawn, 100, "drawn"));
    qvtest::expect_waits_each_tick();
    EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 220, 0));
    tovi_sim::release();
    qvtest::expect_waits_each_tick();
    tovi_sim::touch(300, 155);
    tovi_sim::release();
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result(), 3 * 10);  // the finger that opened it chose nothing
  });
}

// A new save in image pieces waits out the rest after the last restore
// with the clock running.
TEST_F(ListPopupTest, ANewSaveInPiecesWaitsWithTheClockRunning) {
  in_child([&] {
    back_restore_clock = tovi_sim::clock();
    TaskRun run("save in pieces", [] {
      BackSave pieces[2] = {};
      const int r = back_save_images(10, 10, 40, 40, 1, pieces);
      back_free_images(1, pieces);
      return r;
    });
    qvtest::expect_waits_each_tick(100);
    ASSERT_TRUE(run.finish(30));
    EXPECT_EQ(run.result(), 0);
  });
}

// A pending screen change ends the popup at once: -1, its page given up and
// the screen left as it is for the new screen to be drawn.
TEST_F(ListPopupTest, AbortedByAScreenChange) {
  const std::vector<std::uint8_t> before = page0();
  in_child([&] {
    PopupRun run = start();
    ASSERT_TRUE(waiting(run));
    tovi_sim::request_cnc_screen();
    ASSERT_TRUE(run.finish(50));
    EXPECT_EQ(run.result() / 10, -1);
    EXPECT_EQ(popup_page_saved[0], kPopupPageFree);
    EXPECT_TRUE(drawn());
    EXPECT_GT(pixels_differing(before, page0()), 0);
    EXPECT_EQ(input_popup_ended, 0);
  });
}

// ---- scrolling, regions and the thumb ----

struct ScrollCase {
  int key;
  int count, rows, top, cursor;
  int move, new_top, new_cursor;
};

class ListPopupScrollTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ListPopupScrollTest, MovesTopAndCursor) {
  const ScrollCase& c = GetParam();
  std::int16_t top = static_cast<std::int16_t>(c.top);
  std::int16_t cursor = static_cast<std::int16_t>(c.cursor);
  EXPECT_EQ(list_popup_scroll(c.key, c.count, c.rows, &top, &cursor), c.move);
  EXPECT_EQ(top, c.new_top);
  EXPECT_EQ(cursor, c.new_cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ListPopupScrollTest,
    ::testing::Values(ScrollCase{142, 10, 4, 0, 0, kListMovePageOn, 4, 4},
                      ScrollCase{142, 10, 4, 4, 4, kListMovePageOn, 6, 6},  // last page is full
                      ScrollCase{142, 10, 4, 6, 6, kListMoveNone, 6, 6},
                      ScrollCase{143, 10, 4, 6, 7, kListMovePageBack, 2, 2},
                      ScrollCase{143, 10, 4, 2, 2, kListMovePageBack, 0, 0},
                      ScrollCase{143, 10, 4, 0, 3, kListMoveNone, 0, 3},
                      ScrollCase{138, 10, 4, 0, 3, kListMoveDown, 1, 4},  // last row shown
                      ScrollCase{138, 10, 4, 0, 1, kListMoveDown, 0, 2},
                      ScrollCase{138, 10, 4, 6, 9, kListMoveNone, 6, 9},
                      ScrollCase{139, 10, 4, 0, 0, kListMoveNone, 0, 0},
                      ScrollCase{139, 10, 4, 5, 5, kListMoveUp, 4, 4},
                      ScrollCase{13, 10, 4, 5, 5, kListMoveNone, 5, 5},
                      // A negative row count from a broken record pages nowhere.
                      ScrollCase{143, 10, -30000, 5000, 5000, kListMoveNone, 5000, 5000},
                      ScrollCase{142, 10, -30000, 0, 0, kListMoveNone, 0, 0}));

TEST(ListPopupRegionTest, KeysOfTheRegions) {
  const int expected[] = {-1, 1, 1, 1, 1, 139, 138, 0, -1};
  for (int region = 0; region <= 8; ++region) {
    EXPECT_EQ(list_popup_region_key(region, 4), expected[region]) << "region " << region;
  }
}

TEST(ListPopupThumbTest, SizeAndPlace) {
  EXPECT_EQ(list_popup_thumb(200, 100, 5, 0).height, 10);
  EXPECT_EQ(list_popup_thumb(200, 100, 5, 0).offset, 0);
  EXPECT_EQ(list_popup_thumb(200, 100, 5, 50).offset, 100);
  EXPECT_EQ(list_popup_thumb(200, 100, 5, 95).offset, 190);  // the last page ends the track
  EXPECT_EQ(list_popup_thumb(200, 1000, 5, 0).height, 5);    // never below 5 dots
}

}  // namespace
