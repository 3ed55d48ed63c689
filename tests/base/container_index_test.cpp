// Tests of the container index: its build from "SCREEN2.INF" and lookups
// that start at a name's three-letter group.
#include "base/container_index.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "archive_fixture.h"

namespace {

// Members in an order that interleaves groups sharing three letters, with
// names shorter than three characters and a name that is a prefix of others.
const std::vector<std::string> kNames = {
    "SCREEN2.INF", "AB",          "SCR001.TXT", "SCA001.TXT", "SCR002.TXT", "POP01.TXT",
    "S",           "SCR001A.TXT", "POP02.TXT",  "SC",         "MSG.TXT",    "SCR",
    "SCA002.TXT",  "ABC.TXT",     "SCR003.TXT", "MSGX.TXT",   "POP",        "ABD.TXT",
    "SCR004.TXT",  "QVPRM.INI",   "SCR005.TXT", "SCA003.TXT", "POP03.TXT",  "ABCD.TXT"};

// The first line is the row count, 9, and must match the rows below it. The rows cover a
// lower-case name, a name too long for a row, groups with no member (VERYLONGNAME12, ZZZ) and
// names shorter than three characters.
const char* kScreenTable =
    "9\n"
    "scr001 1\n"
    "SCA001 0\n"
    "POP01 1\n"
    "VERYLONGNAME12 1\n"
    "ZZZ 0\n"
    "S 0\n"
    "SC 0\n"
    "AB 1\n"
    "MSG 0\n";

std::string content_of(const std::string& name) { return "member " + name + "\n"; }

// Members are packed in kNames order, so an index into kNames is also the member's position in the
// container's directory. Expected positions are worked out from that.
class ContainerIndexTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    ContainerBuilder b;
    for (const std::string& n : kNames) {
      // Every member but the table holds its own name, so a lookup that lands on the wrong entry
      // shows up in the bytes read.
      b.member(n, n == "SCREEN2.INF" ? std::string(kScreenTable) : content_of(n));
    }
    install_container(b.bytes());
  }

  // Compares at most three characters of each side, so a short name matches only itself: "S" gives
  // 6, not the 0 of "SCREEN2.INF". "SCR001" gives 0, because "SCREEN2.INF" opens the SCR group,
  // and "SCA001" gives 3. No match also gives 0, the start of the directory.
  static int first_position_of(const std::string& prefix3) {
    for (std::size_t i = 0; i < kNames.size(); ++i) {
      if (kNames[i].compare(0, 3, prefix3, 0, 3) == 0) return static_cast<int>(i);
    }
    return 0;
  }
};

TEST_F(ContainerIndexTest, SwitchedOffBuildsNothing) {
  EXPECT_EQ(call_aux_from_init(), 0);
  EXPECT_EQ(container_index_count, 0);
}

TEST_F(ContainerIndexTest, RowsHoldUpperCasedNamesAndGroupStarts) {
  Qvprmcntl[kQvprmNoCache] = 1;
  ASSERT_EQ(call_aux_from_init(), 0);
  ASSERT_EQ(container_index_count, 9);
  // Names are expected in upper case and cut to nine characters: "VERYLONGNAME12" becomes
  // "VERYLONGN".
  const std::vector<std::string> names = {"SCR001", "SCA001", "POP01", "VERYLONGN", "ZZZ",
                                          "S",      "SC",     "AB",    "MSG"};
  for (int r = 0; r < container_index_count; ++r) {
    SCOPED_TRACE(names[r]);
    EXPECT_STREQ(container_index[r].name, names[r].c_str());
    const bool has_group = names[r] != "VERYLONGN" && names[r] != "ZZZ";
    EXPECT_EQ(container_index[r].first_position, has_group ? first_position_of(names[r]) : 0);
  }
  // Every channel is left closed.
  for (int c = 0; c < kArchiveChannels; ++c) EXPECT_EQ(ArchiveChannel[c].container_open, 0);
}

// Every member is found with the same bytes whether the index is used or not.
class IndexedLookupTest : public ContainerIndexTest, public ::testing::WithParamInterface<bool> {};

TEST_P(IndexedLookupTest, FindsEveryMemberAsAPlainLookupDoes) {
  Qvprmcntl[kQvprmNoCache] = 1;
  ASSERT_EQ(call_aux_from_init(), 0);
  ASSERT_GT(container_index_count, 0);
  // The index is built in both runs; the parameter only decides whether the lookups may use it.
  Qvprmcntl[kQvprmNoCache] = GetParam() ? 1 : 0;
  for (int c = 0; c < kArchiveChannels; ++c) {
    for (const std::string& n : kNames) {
      SCOPED_TRACE(n);
      ASSERT_EQ(archive_open_member(ZelDatFile, n.c_str(), c), 0);
      if (n == "SCREEN2.INF") continue;
      EXPECT_EQ(read_lines(2, 100, c), (std::vector<std::string>{content_of(n), "<END>"}));
    }
    // These miss in different ways: "SCR006.TXT" and "POP04.TXT" belong to groups that exist,
    // "ZZZ" has a row but no member, and "SC0" and "A" only resemble names that are there.
    for (const char* missing : {"SCR006.TXT", "SC0", "POP04.TXT", "A", "ZZZ"}) {
      EXPECT_EQ(archive_open_member(ZelDatFile, missing, c), 2) << missing;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(SwitchOnAndOff, IndexedLookupTest, ::testing::Bool());

// Entries before the start of a name's group are not searched, and only in
// the container named ZelDatFile.
TEST_F(ContainerIndexTest, LookupStartsAtTheGroupOfTheFirstMatchingRow) {
  // Rows are tried in order: the first "ABX" row wins.
  static ContainerIndexRow rows[3] = {{"ABX", 1}, {"ABX", 0}, {"ABY", 0}};
  container_index = nullptr;
  // Directory positions are ABX1 at 0, B at 1 and ABY1 at 2.
  std::vector<std::uint8_t> bytes =
      ContainerBuilder().member("ABX1", "x\n").member("B", "b\n").member("ABY1", "y\n").bytes();
  install_container(bytes);
  install_container(bytes, "OTHER.MEM");
  Qvprmcntl[kQvprmNoCache] = 1;
  container_index = rows;
  container_index_count = 3;
  // The first ABX row starts the search at 1, past ABX1 at 0, so the member is not found although
  // the second row would have led to it.
  EXPECT_EQ(archive_open_member(ZelDatFile, "ABX1", 0), 2);
  EXPECT_EQ(archive_open_member(ZelDatFile, "ABY1", 0), 0);
  EXPECT_EQ(archive_open_member("OTHER.MEM", "ABX1", 1), 0);
  Qvprmcntl[kQvprmNoCache] = 0;
  // The same rows are still in place, but with the switch off the search starts at 0 again.
  EXPECT_EQ(archive_open_member(ZelDatFile, "ABX1", 0), 0);
  // The rows belong to this test, so the global is detached from them before the fixture is torn
  // down.
  container_index = nullptr;
  container_index_count = 0;
}

struct BuildFailure {
  const char* label;
  const char* table;  // null: no SCREEN2.INF member
};
void PrintTo(const BuildFailure& c, std::ostream* os) { *os << c.label; }

// Derives from ArchiveTest directly, so each case installs only its own small container.
class IndexBuildFailureTest : public ArchiveTest,
                              public ::testing::WithParamInterface<BuildFailure> {};

TEST_P(IndexBuildFailureTest, LeavesTheIndexEmpty) {
  ContainerBuilder b;
  b.member("SCR001.TXT", "x\n");
  if (GetParam().table != nullptr) b.member("SCREEN2.INF", GetParam().table);
  install_container(b.bytes());
  Qvprmcntl[kQvprmNoCache] = 1;
  EXPECT_EQ(call_aux_from_init(), 1);
  EXPECT_EQ(container_index_count, 0);
  // Lookups walk the directory from the start.
  EXPECT_EQ(archive_open_member(ZelDatFile, "SCR001.TXT", 0), 0);
}

// In the last case the one row that can be read is not kept either: the count must end at 0, not
// 1.
INSTANTIATE_TEST_SUITE_P(Failures, IndexBuildFailureTest,
                         ::testing::Values(BuildFailure{"NoMember", nullptr},
                                           BuildFailure{"EmptyMember", ""},
                                           BuildFailure{"NegativeCount", "-1\nSCR001 1\n"},
                                           BuildFailure{"CountTooLarge", "40000\n"},
                                           BuildFailure{"FewerRowsThanCount", "3\nSCR001 1\n"}),
                         [](const auto& info) { return std::string(info.param.label); });

// SetUp has already installed a container, so the simulator is reset before the build is tried.
TEST_F(ContainerIndexTest, MissingContainerFails) {
  tovi_sim::reset();
  Qvprmcntl[kQvprmNoCache] = 1;
  EXPECT_EQ(call_aux_from_init(), 1);
  EXPECT_EQ(container_index_count, 0);
}

}  // namespace
