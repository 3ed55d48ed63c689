// The loaded-screen name table: lookup without regard to case, registration
// with its cut name, its cache byte and its limit.
#include <gtest/gtest.h>

#include <cstring>

#include "base/archive_fixture.h"
#include "base/startup_config.h"
#include "executor/screen_tables_internal.h"

namespace {

constexpr int kRows = 3;

class ScreenNamesTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    std::memset(names_, 0, sizeof names_);
    std::memset(cache_, 0xEE, sizeof cache_);
    install_container(ContainerBuilder().member("SCREEN2.INF", "2\nPOP 0\nMAIN 5\n").bytes());
    ASSERT_EQ(screen2_inf_read(), 0);  // Max_Op_Sc = 2
    Max_Op_Sc = kRows;
    scrn_name = names_;
    Cache = cache_;
    open_sc_btm = 0;
  }
  void TearDown() override {
    screen_tables_reset();
    scrn_name = nullptr;  // the fixture's own tables
    Cache = nullptr;
    screen_index_reset();
    startup_config_reset();
    ArchiveTest::TearDown();
  }
  char names_[kRows][kScreenNameSize];
  std::uint8_t cache_[kRows];
};

TEST_F(ScreenNamesTest, RegisterFillsRowsUpToMaxOpSc) {
  EXPECT_EQ(scrn_name_register("MAIN"), 0);
  EXPECT_EQ(scrn_name_register("pop"), 1);
  EXPECT_EQ(scrn_name_register("OTHER"), 2);
  EXPECT_EQ(scrn_name_register("MORE"), -1);
  EXPECT_EQ(open_sc_btm, kRows);
  // Cache from the SCREEN2.INF row of exactly the name, 1 without one.
  EXPECT_EQ(cache_[0], 5);
  EXPECT_EQ(cache_[1], 1);
  EXPECT_EQ(cache_[2], 1);
}

TEST_F(ScreenNamesTest, IndexIgnoresCaseAndFindsTheFirstRow) {
  ASSERT_EQ(scrn_name_register("Main"), 0);
  ASSERT_EQ(scrn_name_register("MAIN"), 1);  // no duplicate check
  EXPECT_EQ(scrn_name_index("main"), 0);
  EXPECT_EQ(scrn_name_index("POP"), -1);
  EXPECT_EQ(scrn_name_at(1), std::string("MAIN"));
  EXPECT_EQ(scrn_name_at(2), nullptr);
}

// Rows past the registered ones hold no screen, whatever is left in them, and
// an empty name, which would match a zeroed row, finds nothing.
TEST_F(ScreenNamesTest, IndexComparesOnlyTheRegisteredRows) {
  ASSERT_EQ(scrn_name_register("MAIN"), 0);
  std::strcpy(names_[2], "OLD");
  EXPECT_EQ(scrn_name_index(""), -1);
  EXPECT_EQ(scrn_name_index("OLD"), -1);
  EXPECT_EQ(scrn_name_register(""), 1);
  EXPECT_EQ(scrn_name_index(""), -1);
}

TEST_F(ScreenNamesTest, LongNameIsKeptCutAndNoLongerFoundWhole) {
  ASSERT_EQ(scrn_name_register("ABCDEFGHIJKLMNOP"), 0);
  EXPECT_STREQ(names_[0], "ABCDEFGHIJKLM");
  EXPECT_EQ(scrn_name_index("ABCDEFGHIJKLMNOP"), -1);
  EXPECT_EQ(scrn_name_index("abcdefghijklm"), 0);
}

// Rows not yet registered are empty and never match, not even an empty name.
TEST_F(ScreenNamesTest, OnlyRegisteredRowsAreCompared) {
  ASSERT_EQ(scrn_name_register("MAIN"), 0);
  EXPECT_EQ(scrn_name_index(""), -1);
  std::strcpy(names_[2], "LATER");  // beyond open_sc_btm
  EXPECT_EQ(scrn_name_index("LATER"), -1);
}

TEST_F(ScreenNamesTest, NoTableNoRegistration) {
  scrn_name = nullptr;
  EXPECT_EQ(scrn_name_register("MAIN"), -1);
  EXPECT_EQ(scrn_name_index("MAIN"), -1);
}

}  // namespace
