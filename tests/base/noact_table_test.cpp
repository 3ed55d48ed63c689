// The no-action signal table of "NOACTTBL.INF": state bytes from the PMC,
// dynamic slots and their rows, the header's counts and the failure results.
#include "base/noact_table.h"

#include <gtest/gtest.h>

#include <string>

#include "archive_fixture.h"

namespace {

// Area codes as the table text writes them. A code is the area's place in the letter order G F Y X
// A R T K C D, so R is 5 and D is 9.
constexpr int kAreaR = 5;
constexpr int kAreaD = 9;

class NoActTableTest : public ArchiveTest {
 protected:
  // Puts the text into a container as its only member. It has to run before noacttbl_read(), which
  // looks the member up by name.
  static void install(const std::string& text) {
    install_container(ContainerBuilder().member("NOACTTBL.INF", text).bytes());
  }
};

TEST_F(NoActTableTest, StaticSlotsHoldThePmcBytes) {
  tovi_sim::pmc_set_byte(1, kAreaR, 10, 0x5A);
  tovi_sim::pmc_set_byte(1, kAreaR, 11, 0x0F);
  tovi_sim::pmc_set_byte(1, kAreaD, 7, 0x81);
  // The header gives the slot count and the dynamic count; each further line gives area, address,
  // data type and invert flag. Slots follow the order of the lines: R11 holds 0x0F and has flag 1,
  // so slot 1 stores the complement 0xF0, while a missing flag counts as 0.
  install("3 0\n5 10 0 0\n5 11 0 1\n9 7 0\n");  // the third has no invert flag
  ASSERT_EQ(noacttbl_read(), 0);
  ASSERT_EQ(noact_tbl.slot_count, 3);
  EXPECT_EQ(noact_tbl.state[0], 0x5A);
  EXPECT_EQ(noact_tbl.state[1], 0xF0);
  EXPECT_EQ(noact_tbl.state[2], 0x81);
  EXPECT_EQ(noact_tbl.table, nullptr);  // no dynamic slots declared
}

TEST_F(NoActTableTest, NegativeAreaTypeMakesADynamicSlot) {
  tovi_sim::pmc_set_byte(1, kAreaD, 100, 0x3C);
  tovi_sim::pmc_set_byte(1, kAreaR, 4, 0x01);
  install("2 1\n5 4 0 0\n-9 100 0 1\n");
  ASSERT_EQ(noacttbl_read(), 0);
  EXPECT_EQ(noact_tbl.state[0], 0x01);
  // A dynamic slot gets a first state too: D100 holds 0x3C, which inverted is 0xC3.
  EXPECT_EQ(noact_tbl.state[1], 0xC3);
  ASSERT_NE(noact_tbl.table, nullptr);
  // The row pointers are indexed by slot and stay null for static ones, while dyn_rows is filled
  // in order of use. Slot 1 therefore points at dyn_rows[0].
  EXPECT_EQ(noact_tbl.table->rows[0], nullptr);
  const NoActRow* row = noact_tbl.table->rows[1];
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row, &noact_tbl.dyn_rows[0]);
  // The minus sign only marks the slot as dynamic; the row keeps the plain area code.
  EXPECT_EQ(row->area_type, 9);
  EXPECT_EQ(row->address, 100);
  EXPECT_EQ(row->data_type, 0);
  EXPECT_EQ(row->invert, 1);
  EXPECT_EQ(row->image, nullptr);  // not mirrored in the PMC image
  EXPECT_EQ(noact_tbl.table->collect.count, 0);
  EXPECT_EQ(noact_tbl.table->collect.items, nullptr);
}

TEST_F(NoActTableTest, AbsentMemberGivesAnEmptyTable) {
  // Some other member is present, so it is the lookup of the table that comes up empty, and this
  // counts as success.
  install_container(ContainerBuilder().member("X.TXT", "").bytes());
  EXPECT_EQ(noacttbl_read(), 0);
  EXPECT_EQ(noact_tbl.slot_count, 0);
  EXPECT_EQ(noact_tbl.state, nullptr);
  EXPECT_EQ(noact_tbl.table, nullptr);
}

TEST_F(NoActTableTest, RedrawRequestWordIsAllocatedOnceAndCleared) {
  install("0 0\n");
  ASSERT_EQ(noacttbl_read(), 0);
  ASSERT_NE(screen_redraw_req, nullptr);
  std::int16_t* word = screen_redraw_req;
  request_screen_redraw();
  EXPECT_EQ(screen_redraw_requested(), 1);
  ASSERT_EQ(noacttbl_read(), 0);
  // A second reading must keep the same word, since code may hold the pointer, and only set its
  // value back to 0.
  EXPECT_EQ(screen_redraw_req, word);
  EXPECT_EQ(screen_redraw_requested(), 0);
}

TEST_F(NoActTableTest, PmcReadFailureEndsTheReadingWithItsResult) {
  tovi_sim::pmc_set_byte(1, kAreaR, 1, 0x11);
  tovi_sim::pmc_set_byte(1, kAreaR, 3, 0x33);
  tovi_sim::PmcFault fault;
  fault.area = kAreaR;
  // Only R2 fails, so slot 0 is filled before the error and slot 2 would come after it.
  fault.first = 2;
  fault.last = 2;
  fault.code = 3;
  tovi_sim::pmc_inject(fault);
  install("3 0\n5 1 0 0\n5 2 0 0\n5 3 0 0\n");
  EXPECT_EQ(noacttbl_read(), 3);
  EXPECT_EQ(noact_tbl.state[0], 0x11);
  EXPECT_EQ(noact_tbl.state[2], 0);  // not read
  // Channel 0 was closed: the next member opens.
  EXPECT_EQ(memfile_open("NOACTTBL.INF", "r"), 1);
  memfile_close();
}

TEST_F(NoActTableTest, AddressOutsideTheAreaFailsWithThePlatformCode) {
  install("1 0\n5 9000 0 0\n");  // R ends at 7999
  EXPECT_EQ(noacttbl_read(), 3);
}

// More dynamic lines than the header declares would pass the row array.
TEST_F(NoActTableTest, SurplusDynamicLinesFail) {
  const struct {
    const char* text;
    // Rows taken before the failure: with one declared, the first line uses it and the second
    // fails; with none declared, the first line fails at once.
    int dyn_used;
  } cases[] = {{"2 1\n-5 0 0 0\n-5 1 0 0\n", 1}, {"1 0\n-5 0 0 0\n", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    reset_container_layer();
    install(c.text);
    EXPECT_EQ(noacttbl_read(), kNoActTooManyDynamic);
    EXPECT_EQ(noact_tbl.dyn_used, c.dyn_used);
  }
}

// Header counts within bounds and lines that give no slot.
TEST_F(NoActTableTest, CountsAndBadLines) {
  tovi_sim::pmc_set_byte(1, kAreaR, 0, 0x77);
  const struct {
    const char* name;
    const char* text;
    int slots;
    int dyn_count;
    // Expected first state byte, or -1 where no slot exists and there is no byte to compare.
    int state0;
  } cases[] = {
      {"negative counts", "-4 -1\n5 0 0 0\n", 0, 0, -1},
      {"no header numbers", "x\n5 0 0 0\n", 0, 0, -1},
      {"no dynamic count", "1\n5 0 0 0\n", 1, 0, 0x77},
      {"more slots than lines", "3 0\n5 0 0 0\n", 3, 0, 0x77},
      {"dynamic rows declared, none used", "1 4\n5 0 0 0\n", 1, 4, 0x77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_container_layer();
    tovi_sim::pmc_set_byte(1, kAreaR, 0, 0x77);
    install(c.text);
    EXPECT_EQ(noacttbl_read(), 0);
    EXPECT_EQ(noact_tbl.slot_count, c.slots);
    EXPECT_EQ(noact_tbl.dyn_count, c.dyn_count);
    if (c.state0 >= 0) {
      ASSERT_NE(noact_tbl.state, nullptr);
      EXPECT_EQ(noact_tbl.state[0], c.state0);
    }
  }
}

TEST_F(NoActTableTest, SecondLineOfTwoNumbersStillReadsTheNext) {
  tovi_sim::pmc_set_byte(1, kAreaR, 6, 0x66);
  // The short line still uses up slot 0 and leaves it 0, so R6 lands in slot 1 and the later slots
  // keep their numbers.
  install("2 0\n5 0\n5 6 0 0\n");
  ASSERT_EQ(noacttbl_read(), 0);
  EXPECT_EQ(noact_tbl.state[0], 0);
  EXPECT_EQ(noact_tbl.state[1], 0x66);
}

}  // namespace
