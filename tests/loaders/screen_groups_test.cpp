// The screen groups of "Screen.inf": group blocks, member registration in the
// loaded-screen name table, extension lines by screen-data version, and the
// malformed members that must stop the power-on.
#include "base/screen_group_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "base/archive_fixture.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "loaders/screen_groups.h"

namespace {

constexpr int kScreens = 16;

class ScreenGroupsTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    use_screen_table(names_, cache_, kScreens, 0xEE, 2, 7);
  }
  void TearDown() override {
    use_screen_table(nullptr, nullptr, 0, 0, 0, 0);
    ArchiveTest::TearDown();
  }
  static void install(const std::string& text) {
    install_container(ContainerBuilder().member("SCREEN.INF", text).bytes());
  }
  static const ScreenGroup& group(int i) { return screen_grp_tbl[i]; }

  char names_[kScreens][kScreenNameSize];
  std::uint8_t cache_[kScreens];
};

// Ten list counts (version 2.7 and newer).
constexpr char kTwoGroups[] =
    "2\n"
    "MAIN NULL 0 NULL\n"
    "3\n"
    "MAIN.crt 0 0\n"
    "SUBA.crt 1 0\n"
    "SUBB 0 9\n"
    "POP NULL 3 NULL\n"
    "1\n"
    "suba.crt 0 0\n"
    "MAIN NULL 0 1 2 0 0 0 0 0 0 0 0 1 2 3 4 5\n"
    "SUBX 0 NULL 0 NULL 0 11 12 13 14 15\n"
    "SUBY 0 NULL 0 NULL 0 21 22 23 24 25\n"
    "SUBZ 0 NULL 0 NULL 0 31 32 33 34 35\n"
    "POP NULL 0 0 0 0 0 0 0 0 0 0 0 6 7 8 9 10\n";

TEST_F(ScreenGroupsTest, ReadsGroupsMembersAndRegistersScreens) {
  install(kTwoGroups);
  ASSERT_EQ(screen_inf_read(), 0);
  ASSERT_EQ(screen_grp_cnt, 2);
  const ScreenGroup& main = group(0);
  EXPECT_STREQ(main.name, "MAIN");
  EXPECT_EQ(main.display.kind, 0);
  EXPECT_EQ(main.focus_word.kind, 0);
  ASSERT_EQ(main.member_count, 3);
  // Names are cut at the dot; each new screen takes the next index.
  EXPECT_EQ(open_sc_btm, 3);
  EXPECT_STREQ(names_[0], "MAIN");
  EXPECT_STREQ(names_[1], "SUBA");
  EXPECT_STREQ(names_[2], "SUBB");
  const int expect_index[] = {0, 1, 2};
  const std::uint8_t expect_flags[] = {0, kMemberExchangeable, 0};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(main.members[k].configured, expect_index[k]) << k;
    EXPECT_EQ(main.members[k].shown, expect_index[k]) << k;
    EXPECT_EQ(main.members[k].flags, expect_flags[k]) << k;
  }
  // A screen met again (in another case) keeps its index.
  const ScreenGroup& pop = group(1);
  ASSERT_EQ(pop.member_count, 1);
  EXPECT_EQ(pop.members[0].configured, 1);
}

TEST_F(ScreenGroupsTest, ExtensionLinesFillSubScreenListsAndLinks) {
  install(kTwoGroups);
  ASSERT_EQ(screen_inf_read(), 0);
  const ScreenGroup& main = group(0);
  EXPECT_EQ(main.ready.kind, 0);
  const std::int16_t links[] = {1, 2, 3, 4, 5};
  EXPECT_EQ(std::memcmp(main.links, links, sizeof links), 0);
  EXPECT_EQ(main.sub_count[0], 1);
  EXPECT_EQ(main.sub_count[1], 2);
  for (int p = 2; p < kSubScreenLists; ++p) {
    EXPECT_EQ(main.sub_count[p], 0) << p;
    EXPECT_EQ(main.sub[p], nullptr) << p;
  }
  EXPECT_STREQ(main.sub[0][0].name, "SUBX");
  EXPECT_EQ(main.sub[0][0].links[0], 11);
  EXPECT_STREQ(main.sub[1][0].name, "SUBY");
  EXPECT_STREQ(main.sub[1][1].name, "SUBZ");
  EXPECT_EQ(main.sub[1][1].links[4], 35);
  EXPECT_EQ(main.sub[1][1].ready.kind, 0);
  const ScreenGroup& pop = group(1);
  EXPECT_EQ(pop.links[0], 6);
  EXPECT_EQ(pop.links[4], 10);
  EXPECT_EQ(pop.sub[0], nullptr);
}

TEST_F(ScreenGroupsTest, FocusRecordsAndWorkRecords) {
  install(kTwoGroups);
  ASSERT_EQ(screen_inf_read(), 0);
  ASSERT_NE(screen_grp_work, nullptr);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(group(i).focus.loaded, 1);
    EXPECT_EQ(group(i).focus.part, 0);
    EXPECT_EQ(group(i).saved_focus.loaded, 0);
    EXPECT_EQ(screen_grp_work[i].loaded, 0);
    EXPECT_EQ(screen_grp_work[i].neighbours, nullptr);
  }
}

TEST_F(ScreenGroupsTest, RegistrationTakesTheCacheFlagOfScreen2) {
  install_container(ContainerBuilder()
                        .member("SCREEN2.INF", "2\nSUBA 0\nmain 0\n")
                        .member("SCREEN.INF", kTwoGroups)
                        .bytes());
  ASSERT_EQ(screen2_inf_read(), 0);
  Max_Op_Sc = kScreens;
  ASSERT_EQ(screen_inf_read(), 0);
  EXPECT_EQ(cache_[0], 1);  // "MAIN": no row of exactly that name
  EXPECT_EQ(cache_[1], 0);  // "SUBA"
  EXPECT_EQ(cache_[2], 1);
  EXPECT_EQ(cache_[3], 0xEE);  // not registered
}

// Screen data older than 2.7 carries five list counts.
TEST_F(ScreenGroupsTest, ExtensionLineFormFollowsTheDataVersion) {
  const std::string head = "1\nMAIN NULL 0 NULL\n0\n";
  const std::string five = "MAIN NULL 0 0 1 0 0 0 1 2 3 4 5\nE 0 NULL 0 NULL 0 9 9 9 9 9\n";
  const std::string ten =
      "MAIN NULL 0 0 1 0 0 0 0 0 0 0 0 1 2 3 4 5\nE 0 NULL 0 NULL 0 9 9 9 9 9\n";
  const struct {
    int major;
    int minor;
    const std::string* text;
  } cases[] = {{2, 6, &five}, {1, 9, &five}, {2, 7, &ten}, {3, 0, &ten}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.major) + "." + std::to_string(c.minor));
    reset_container_layer();
    open_sc_btm = 0;
    QVOutside_MajorVer = c.major;
    QVOutside_MinorVer = c.minor;
    install(head + *c.text);
    ASSERT_EQ(screen_inf_read(), 0);
    EXPECT_EQ(group(0).sub_count[1], 1);
    ASSERT_NE(group(0).sub[1], nullptr);
    EXPECT_STREQ(group(0).sub[1][0].name, "E");
    EXPECT_EQ(group(0).links[0], 1);
    EXPECT_EQ(group(0).links[4], 5);
  }
  // The older form read as the newer one: its numbers fill the ten counts
  // and the links stay 0.
  reset_container_layer();
  open_sc_btm = 0;
  QVOutside_MajorVer = 2;
  QVOutside_MinorVer = 7;
  install(head + five);
  EXPECT_EQ(screen_inf_read(), 0);
  EXPECT_EQ(group(0).sub_count[9], 5);
  EXPECT_EQ(group(0).links[0], 0);
}

TEST_F(ScreenGroupsTest, GroupWithoutExtensionLineKeepsEmptyLists) {
  install(
      "2\nMAIN NULL 0 NULL\n1\nMAIN 0 0\nPOP NULL 0 NULL\n0\n"
      "POP NULL 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1\n");
  ASSERT_EQ(screen_inf_read(), 0);
  const ScreenGroup& main = group(0);
  for (int p = 0; p < kSubScreenLists; ++p) EXPECT_EQ(main.sub[p], nullptr);
  for (std::int16_t link : main.links) EXPECT_EQ(link, 0);
  EXPECT_EQ(group(1).links[0], 1);
}

// An extension line that names no group is skipped with its entry lines, so
// they are not taken for the extension lines that follow.
TEST_F(ScreenGroupsTest, UnmatchedExtensionLineSkipsItsEntries) {
  install(
      "2\nMAIN NULL 0 NULL\n0\nPOP NULL 0 NULL\n0\n"
      "GHOST NULL 0 1 1 0 0 0 0 0 0 0 0 9 9 9 9 9\n"
      "G1 0 NULL 0 NULL 0 9 9 9 9 9\n"
      "G2 0 NULL 0 NULL 0 9 9 9 9 9\n"
      "MAIN NULL 0 1 0 0 0 0 0 0 0 0 0 1 2 3 4 5\n"
      "M1 0 NULL 0 NULL 0 7 7 7 7 7\n");
  ASSERT_EQ(screen_inf_read(), 0);
  const ScreenGroup& main = group(0);
  EXPECT_EQ(main.links[0], 1);
  ASSERT_EQ(main.sub_count[0], 1);
  EXPECT_STREQ(main.sub[0][0].name, "M1");
  EXPECT_EQ(group(1).links[0], 0);
}

TEST_F(ScreenGroupsTest, ExtensionLineFillsOnlyTheFirstGroupOfItsName) {
  install(
      "2\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 NULL\n0\n"
      "MAIN NULL 0 0 0 0 0 0 0 0 0 0 0 1 2 3 4 5\n");
  ASSERT_EQ(screen_inf_read(), 0);
  EXPECT_EQ(group(0).links[0], 1);
  EXPECT_EQ(group(1).links[0], 0);
}

// The extension line is matched exactly; group names are stored cut to 8.
TEST_F(ScreenGroupsTest, ExtensionNamesMatchExactly) {
  install(
      "2\nMAIN NULL 0 NULL\n0\nLONGNAME123 NULL 0 NULL\n0\n"
      "main NULL 0 0 0 0 0 0 0 0 0 0 0 1 1 1 1 1\n"
      "LONGNAME999 NULL 0 0 0 0 0 0 0 0 0 0 0 2 2 2 2 2\n");
  ASSERT_EQ(screen_inf_read(), 0);
  EXPECT_STREQ(group(1).name, "LONGNAME");
  EXPECT_EQ(group(0).links[0], 0);
  EXPECT_EQ(group(1).links[0], 2);
}

TEST_F(ScreenGroupsTest, MemberCountBounds) {
  auto member_text = [](int m) {
    std::string t = "1\nMAIN NULL 0 NULL\n" + std::to_string(m) + "\n";
    for (int k = 0; k < m; ++k) t += "S" + std::to_string(k) + ".crt 0 0\n";
    return t;
  };
  const struct {
    int m;
    int result;
    int registered;
  } cases[] = {{11, 0, 11}, {12, 1, 0}, {0, 0, 0}, {-1, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.m);
    reset_container_layer();
    open_sc_btm = 0;
    install(member_text(c.m));
    EXPECT_EQ(screen_inf_read(), c.result);
    EXPECT_EQ(open_sc_btm, c.registered);
    if (c.result == 0) {
      EXPECT_EQ(group(0).member_count, c.m < 0 ? 0 : c.m);
    }
  }
}

// A count past its 16-bit field is more than a group holds: 65547 does not
// read as 11, the member is bad and registers none of the lines after it.
TEST_F(ScreenGroupsTest, AMemberCountPastSixteenBitsIsRefused) {
  for (const char* count : {"65547", "4294967307", "-65525"}) {
    SCOPED_TRACE(count);
    reset_container_layer();
    std::string text = std::string("1\nMAIN NULL 0 NULL\n") + count + "\n";
    for (int k = 0; k < 11; ++k) text += "S" + std::to_string(k) + ".crt 0 0\n";
    open_sc_btm = 0;
    install(text);
    EXPECT_EQ(screen_inf_read(), 1);
    EXPECT_EQ(open_sc_btm, 0);
  }
}

// Any other number that does not fit its field, or a negative count, fails
// the member: it is never read as 0 with the numbers after it on its line.
TEST_F(ScreenGroupsTest, NumbersPastTheirFieldsFailTheMember) {
  const char* const texts[] = {
      "65537\nMAIN NULL 0 NULL\n0\n",
      "1\nMAIN NULL 32768 NULL\n0\n",
      "1\nMAIN NULL 0 NULL\n1\nA.crt 65536 0\n",
      "1\nMAIN NULL 0 NULL\n1\nA.crt 0 -32769\n",
      "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 0 -1 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
      "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 0 0 0 0 0 0 0 0 0 0 -1 1 32768 1 2\n",
      "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "E 65536 NULL 0 NULL 0 1 2 3 4 5\n",
      "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "E 0 NULL 0 NULL 0 1 2 3 4 2147483647\n",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    reset_container_layer();
    open_sc_btm = 0;
    install(text);
    EXPECT_EQ(screen_inf_read(), 1);
  }
  reset_container_layer();
  open_sc_btm = 0;
  install("1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
          "E -32768 NULL 32767 NULL 0 1 2 3 4 -32768\n");
  EXPECT_EQ(screen_inf_read(), 0);
}

// A member line of an extension alone (".crt") names the empty screen: it is
// registered like any other, never taken for a free row of the name table.
TEST_F(ScreenGroupsTest, MemberWithAnEmptyScreenNameIsRegistered) {
  install("1\nMAIN NULL 0 NULL\n3\nA 0 0\n.crt 0 0\nB 0 0\n");
  ASSERT_EQ(screen_inf_read(), 0);
  EXPECT_EQ(open_sc_btm, 3);
  EXPECT_EQ(group(0).members[1].configured, 1);
  EXPECT_EQ(group(0).members[2].configured, 2);
  EXPECT_STREQ(names_[2], "B");
}

TEST_F(ScreenGroupsTest, MoreScreensThanTheNameTableHoldsFail) {
  Max_Op_Sc = 2;
  install("1\nMAIN NULL 0 NULL\n3\nA 0 0\nB 0 0\nC 0 0\n");
  EXPECT_EQ(screen_inf_read(), 1);
  EXPECT_EQ(open_sc_btm, 2);
  // The same screens twice fit.
  reset_container_layer();
  open_sc_btm = 0;
  install("1\nMAIN NULL 0 NULL\n3\nA 0 0\nB 0 0\nA.crt 0 0\n");
  EXPECT_EQ(screen_inf_read(), 0);
}

// Lines are read as their formats read them: a short or missing line keeps
// the fields that were read and the reading goes on. Only a member line that
// names no screen ends the reading with 1 (the screen cannot be registered).
TEST_F(ScreenGroupsTest, ShortLinesKeepTheFieldsRead) {
  const struct {
    const char* name;
    const char* text;
    int result;
    int groups;
    int members;  // of the first group
    int registered;
  } cases[] = {
      {"group line without focus word", "1\nMAIN NULL 0\n1\nA 0 0\n", 0, 1, 1, 1},
      {"group line with the name only", "1\nMAIN\n1\nA 0 0\n", 0, 1, 1, 1},
      {"member count missing", "1\nMAIN NULL 0 NULL\n", 0, 1, 0, 0},
      {"member count not a number", "1\nMAIN NULL 0 NULL\nx\n", 0, 1, 0, 0},
      {"member line without flag", "1\nMAIN NULL 0 NULL\n1\nA\n", 0, 1, 1, 1},
      {"member line without the unused number", "1\nMAIN NULL 0 NULL\n1\nA 1\n", 0, 1, 1, 1},
      {"member line missing", "1\nMAIN NULL 0 NULL\n2\nA 0 0\n", 1, 1, 2, 1},
      {"member line empty", "1\nMAIN NULL 0 NULL\n1\n\n", 1, 1, 1, 0},
      {"group block missing", "2\nMAIN NULL 0 NULL\n0\n", 0, 2, 0, 0},
      {"extension line short", "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 0 0\n", 0, 1, 0, 0},
      {"entry line missing",
       "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 2 0 0 0 0 0 0 0 0 0 1 2 3 4 5\n"
       "E 0 NULL 0 NULL 0 1 2 3 4 5\n",
       0, 1, 0, 0},
      {"entry line short",
       "1\nMAIN NULL 0 NULL\n0\nMAIN NULL 0 1 0 0 0 0 0 0 0 0 0 1 2 3 4 5\nE 0 NULL 0\n", 0, 1, 0,
       0},
      {"unmatched line's entries cut short",
       "1\nMAIN NULL 0 NULL\n0\nX NULL 0 3 0 0 0 0 0 0 0 0 0 1 2 3 4 5\nE\n", 0, 1, 0, 0},
      {"no group count", "", 0, 0, 0, 0},
      {"negative group count", "-1\n", 1, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset_container_layer();
    std::memset(names_, 0, sizeof names_);
    open_sc_btm = 0;
    install(c.text);
    EXPECT_EQ(screen_inf_read(), c.result);
    EXPECT_EQ(screen_grp_cnt, c.groups);
    if (c.groups > 0) {
      EXPECT_EQ(group(0).member_count, c.members);
    }
    EXPECT_EQ(open_sc_btm, c.registered);
  }
}

// The fields that a short line has are kept: names, bits, counts and links
// up to the first field missing; the others stay empty.
TEST_F(ScreenGroupsTest, ShortLinesKeepTheirLeadingFields) {
  install(
      "2\nMAIN\n1\nA.crt\nPOP NULL 3\n0\n"
      "MAIN NULL 4 1 0 0 0 0 0 0 0 0 0 7 8\n"  // two links of five
      "E 0 NULL 0 NULL\n"                      // ready bit and links missing
      "POP NULL 2 0 0 0 0 0 0 0 0 0\n");       // nine of the ten counts, no links
  ASSERT_EQ(screen_inf_read(), 0);
  const ScreenGroup& main = group(0);
  EXPECT_STREQ(main.name, "MAIN");
  EXPECT_EQ(main.display.kind, 0);
  EXPECT_EQ(main.focus_word.kind, 0);
  ASSERT_EQ(main.member_count, 1);
  EXPECT_STREQ(names_[main.members[0].configured], "A");
  EXPECT_EQ(main.members[0].flags, 0);
  EXPECT_EQ(main.ready.bit, 4);
  EXPECT_EQ(main.links[0], 7);
  EXPECT_EQ(main.links[1], 8);
  EXPECT_EQ(main.links[2], 0);
  ASSERT_EQ(main.sub_count[0], 1);
  EXPECT_STREQ(main.sub[0][0].name, "E");
  EXPECT_EQ(main.sub[0][0].ready.kind, 0);
  EXPECT_EQ(main.sub[0][0].links[0], 0);
  const ScreenGroup& pop = group(1);
  EXPECT_EQ(pop.display.bit, 3);
  EXPECT_EQ(pop.ready.bit, 2);
  for (int p = 0; p < kSubScreenLists; ++p) EXPECT_EQ(pop.sub_count[p], 0);
  EXPECT_EQ(pop.links[0], 0);
}

TEST_F(ScreenGroupsTest, AbsentMemberFails) {
  install_container(ContainerBuilder().member("X.TXT", "").bytes());
  EXPECT_EQ(screen_inf_read(), 1);
  EXPECT_EQ(screen_grp_cnt, 0);
}

// Every word is cut to its field and the next field is still read from its
// place: a 20-character member file name, long signal names.
TEST_F(ScreenGroupsTest, LongWordsAreCutInPlace) {
  install(
      "1\nMAINSCREEN1 VERYLONGSIGNALNAME 3 NULL\n1\nABCDEFGHIJKLMNOPQRST.crt 1 0\n"
      "MAINSCRE NULL 0 1 0 0 0 0 0 0 0 0 0 1 2 3 4 5\n"
      "SUBSCREENNAME12 0 NULL 0 NULL 0 1 2 3 4 5\n");
  ASSERT_EQ(screen_inf_read(), 0);
  EXPECT_STREQ(group(0).name, "MAINSCRE");
  EXPECT_STREQ(names_[0], "ABCDEFGHIJKLM");  // 15 read, 13 kept by the name table
  EXPECT_EQ(group(0).members[0].flags, kMemberExchangeable);
  EXPECT_STREQ(group(0).sub[0][0].name, "SUBSCREENNA");
  EXPECT_EQ(group(0).sub[0][0].links[4], 5);
}

}  // namespace
