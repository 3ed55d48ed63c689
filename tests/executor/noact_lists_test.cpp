// The dynamic no-action slots of the screens: the collecting list of the
// screen being loaded, each screen's own list (merged, shrunk, freed) and the
// refresh of the slots' state bytes from the PMC or the PMC area image.
#include <gtest/gtest.h>

#include <vector>

#include "base/noact_lists.h"
#include "base/noact_table.h"
#include "support/screen_fixture.h"

namespace {

constexpr int kAreaR = 5;

// Slots 0 and 2 static, 1 and 3 dynamic (3 inverted).
constexpr char kTable[] = "4 2\n5 0 0 0\n-5 1 0 0\n5 2 0 0\n-5 3 0 1\n";

class NoActListsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    install_container(ContainerBuilder().member("NOACTTBL.INF", kTable).bytes());
    ASSERT_EQ(noacttbl_read(), 0);
  }
  void TearDown() override {
    noact_cur_clear();
    ScreenTablesTest::TearDown();
  }
  static std::vector<int> items(const SigIndexList& l) {
    return std::vector<int>(l.items, l.items + l.count);
  }
  static const SigIndexList& screen_list(int s) { return ScreenList[s].noact_signals; }
};

TEST_F(NoActListsTest, OnlySlotsWithADynamicRowAreDynamic) {
  EXPECT_EQ(noact_slot_dynamic(0), 0);  // exists, but static
  EXPECT_NE(noact_slot_dynamic(1), 0);
  EXPECT_EQ(noact_slot_dynamic(4), 0);
  EXPECT_EQ(noact_slot_dynamic(-1), 0);
}

// A slot appears once; slots outside the table are not added; a full list
// answers -1.
TEST_F(NoActListsTest, CollectingListKeepsEachSlotOnce) {
  EXPECT_EQ(noact_cur_add(1), 0);  // no list yet: nothing happens
  EXPECT_EQ(noact_cur_count(), 0);
  ASSERT_EQ(noact_cur_alloc(2), 0);
  EXPECT_EQ(noact_cur_add(1), 0);
  EXPECT_EQ(noact_cur_add(1), 0);
  EXPECT_EQ(noact_cur_add(9), 0);
  EXPECT_EQ(noact_cur_add(3), 0);
  EXPECT_EQ(noact_cur_add(0), -1);
  EXPECT_EQ(noact_cur_count(), 2);
  noact_cur_clear();
  EXPECT_EQ(noact_cur_count(), 0);
}

TEST_F(NoActListsTest, ScreenListsAreMergedShrunkAndFreed) {
  ASSERT_EQ(noact_cur_alloc(3), 0);
  noact_cur_add(3);
  noact_cur_add(1);
  EXPECT_EQ(noact_scrn_add(0, 1), 0);  // no list: nothing
  EXPECT_EQ(AllocNoDynCheckTbl(0, 0), 0);
  EXPECT_EQ(screen_list(0).items, nullptr);

  ASSERT_EQ(AllocNoDynCheckTbl(0, 4), 0);
  EXPECT_EQ(noact_scrn_add(0, 1), 0);
  EXPECT_EQ(noact_scrn_merge(0), 0);
  EXPECT_EQ(items(screen_list(0)), (std::vector<int>{1, 3}));
  noact_scrn_shrink(0);
  EXPECT_EQ(screen_list(0).capacity, 2);
  EXPECT_EQ(items(screen_list(0)), (std::vector<int>{1, 3}));

  ASSERT_EQ(AllocNoDynCheckTbl(1, 1), 0);
  EXPECT_EQ(noact_scrn_merge(1), -1);  // room for one of two
  ASSERT_EQ(AllocNoDynCheckTbl(2, 4), 0);
  noact_scrn_shrink(2);  // received none: loses its items
  EXPECT_EQ(screen_list(2).items, nullptr);
  EXPECT_EQ(screen_list(2).capacity, 0);

  noact_scrn_free(0);
  EXPECT_EQ(screen_list(0).items, nullptr);
  EXPECT_EQ(screen_list(0).count, 0);
}

// The state bytes of a screen's dynamic slots follow the PMC; a slot
// mirrored in the PMC area image takes its image byte, and after a failed
// PMC read the image slots after it keep their bytes.
TEST_F(NoActListsTest, RefreshReadsTheDynamicSlotsOfTheScreen) {
  ASSERT_EQ(AllocNoDynCheckTbl(0, 3), 0);
  noact_scrn_add(0, 3);
  noact_scrn_add(0, 1);
  tovi_sim::pmc_set_byte(1, kAreaR, 1, 0x12);
  tovi_sim::pmc_set_byte(1, kAreaR, 3, 0x0F);
  noact_scrn_read(0);
  EXPECT_EQ(noact_tbl.state[1], 0x12);
  EXPECT_EQ(noact_tbl.state[3], 0xF0);
  noact_scrn_read(1);  // a screen without a list: nothing

  std::uint8_t image_byte = 0x77;
  NoActRow& failing = *noact_tbl.table->rows[3];
  NoActRow& mirrored = *noact_tbl.table->rows[1];
  failing.address = 0x7FFF0;  // no such PMC byte
  mirrored.image = &image_byte;
  noact_scrn_read(0);
  EXPECT_EQ(noact_tbl.state[3], 0xF0);  // the failing slot keeps its byte
  EXPECT_EQ(noact_tbl.state[1], 0x12);  // and so does the image slot after it
  failing.address = 3;
  noact_scrn_read(0);
  EXPECT_EQ(noact_tbl.state[1], 0x77);
  mirrored.image = nullptr;
}

}  // namespace
