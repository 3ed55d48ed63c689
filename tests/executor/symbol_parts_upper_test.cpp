// symbol_parts_upper_test.cpp - a shortage when the list of shared symbols
// of the part members is made for its first entry ends on the executor's
// out-of-memory screen.
#include <gtest/gtest.h>

#include "loaders/symbol_parts.h"
#include "support/in_child.h"
#include "support/screen_fixture.h"

namespace {

class SymbolListTest : public ScreenTablesTest {
 protected:
  void TearDown() override {
    symbol_list_free();
    ScreenTablesTest::TearDown();
  }
};

TEST_F(SymbolListTest, AShortageForTheFirstSharedSymbolEndsOnTheOutOfMemoryScreen) {
  // One three-entry record and the line of it.
  install_container(ContainerBuilder()
                        .member("FT.PRT", "1 0 0 0 0 0 0 0 0 0 0 0\nID:150002 0\nL 10 10 50 10 0 1 0\n")
                        .bytes());
  qvtest::expect_stop_screen(
      [] {
        tovi_sim::fail_nth_allocation(2);  // the entry's block goes, the list's fails
        symbol_list_add("FT.PRT", nullptr, nullptr);
      },
      {"FATAL ERROR OCCURRED IN QUVANE", "The D-RAM capacity is insufficient"});
}

}  // namespace
