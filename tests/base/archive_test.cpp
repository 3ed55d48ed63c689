// Tests of the container channels: lookup, line and byte reading, seeking,
// closing, malformed containers and the decompression hook.
#include "base/archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "base/alloc.h"
#include "tovi_sim.h"

namespace {

using namespace std::string_literals;

// ---- reading ---------------------------------------------------------------

struct LineCase {
  const char* label;
  std::string data;
  // Buffer size handed to the reader, terminator included: a size of 4 gives pieces of at most 3
  // characters.
  std::int32_t size;
  std::vector<std::string> lines;  // "<END>" for -1
};
void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class LineReadTest : public ArchiveTest, public ::testing::WithParamInterface<LineCase> {};

// The number of expected lines also sets the number of reads. A case that lists "<END>" twice thus
// checks that the end is reported again on a further read.
TEST_P(LineReadTest, GivesLinesThenEnd) {
  const LineCase& c = GetParam();
  install_container(ContainerBuilder().member("M.TXT", c.data).bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "M.TXT", 0), 0);
  EXPECT_EQ(read_lines(static_cast<int>(c.lines.size()), c.size), c.lines);
}

// CR LF becomes one LF, while a CR before anything else stays: "\r\r\n" reads as "\r\n". With size
// 3, "AB\r\n" gives "AB" first, and the pair left over still folds to "\n" in the next read. A
// zero byte or 0xFF is consumed where it cuts a line, so the next read starts behind it. 0xFF at
// the start of a line looks like the end, yet later reads go on. Size 1 has room for the
// terminator only and gives -1.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineReadTest,
    ::testing::Values(
        LineCase{"CrLfAndLoneCr", "A\r\nB\rC\n", 100, {"A\n", "B\rC\n", "<END>", "<END>"}},
        LineCase{"PiecesOfSizeMinusOne", "ABCDEF\n", 4, {"ABC", "DEF", "\n", "<END>"}},
        LineCase{"ExactFit", "ABC\n", 5, {"ABC\n", "<END>"}},
        LineCase{"ZeroByteCutsLine", "AB\0CD\n"s, 100, {"AB", "CD\n", "<END>"}},
        LineCase{"ZeroByteAtStartGivesEmptyLine", "\0A\n"s, 100, {"", "A\n", "<END>"}},
        LineCase{"FfAtLineStartIsEnd",
                 "\xff"
                 "AB\n",
                 100,
                 {"<END>", "AB\n", "<END>"}},
        LineCase{"FfMidLineEndsLine",
                 "AB\xff"
                 "CD\n",
                 100,
                 {"AB", "CD\n", "<END>"}},
        LineCase{"LastLineWithoutLf", "A\nBC", 100, {"A\n", "BC", "<END>"}},
        LineCase{"EmptyLines", "\n\nX", 100, {"\n", "\n", "X", "<END>"}},
        LineCase{"CrAtEnd", "A\r", 100, {"A\r", "<END>"}},
        LineCase{"CrCrLf", "\r\r\n", 100, {"\r\n", "<END>"}},
        LineCase{"CrLfSplitByPiece", "AB\r\n", 3, {"AB", "\n", "<END>"}},
        LineCase{"EmptyMember", "", 100, {"<END>", "<END>"}},
        LineCase{"SizeOneHandsOutNothing", "AB\n", 1, {"<END>"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ArchiveTest, LineReadWithSizeZeroLeavesBufferAndPosition) {
  install_container(ContainerBuilder().member("M.TXT", "AB\n").bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "M.TXT", 0), 0);
  char buf[4] = {'x', 'y', 'z', 'w'};
  // Size 0 gives 0, not the -1 of the end, and not even a terminator is written. A caller that
  // passes 0 must not use the buffer as a string.
  EXPECT_EQ(archive_read_line(buf, 0, 0), 0);
  EXPECT_EQ(std::string(buf, 4), "xyzw");
  EXPECT_EQ(position(), 0);
}

// The member has 5 bytes. The first call takes two of them for one LF, then 'A', the lone CR and
// 0xFF take one each, which brings the position to 5. The value 255 is ambiguous, and only the
// position tells a stored 0xFF from the end.
TEST_F(ArchiveTest, GetcFoldsCrLfAndStopsAtEnd) {
  install_container(ContainerBuilder().member("M.BIN", "\r\nA\r\xff"s).bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "M.BIN", 0), 0);
  EXPECT_EQ(archive_getc(0), '\n');
  EXPECT_EQ(position(), 2);
  EXPECT_EQ(archive_getc(0), 'A');
  EXPECT_EQ(archive_getc(0), '\r');
  EXPECT_EQ(archive_getc(0), 255);  // the stored byte, consumed
  EXPECT_EQ(position(), 5);
  EXPECT_EQ(archive_getc(0), 255);  // the end, no move
  EXPECT_EQ(position(), 5);
}

// Of 10 bytes, counts of 0 and -1 take none, 4 takes "0123", and a request for 16 then gets the 6
// left. No terminator is involved, so the checks build their strings with explicit lengths.
TEST_F(ArchiveTest, ReadCopiesAtMostWhatIsLeft) {
  install_container(ContainerBuilder().member("M.BIN", "0123456789").bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "M.BIN", 0), 0);
  char buf[16] = {};
  EXPECT_EQ(archive_read(buf, 0, 0), 0);
  EXPECT_EQ(archive_read(buf, -1, 0), 0);
  EXPECT_EQ(archive_read(buf, 4, 0), 4);
  EXPECT_EQ(std::string(buf, 4), "0123");
  // The current pointer follows the read position, so after 4 bytes it stands on the fifth.
  EXPECT_EQ(archive_cur_ptr(0)[0], '4');
  EXPECT_EQ(archive_read(buf, 16, 0), 6);
  EXPECT_EQ(std::string(buf, 6), "456789");
  EXPECT_EQ(archive_read(buf, 16, 0), 0);
  // The size is that of the whole member and does not shrink as bytes are read.
  EXPECT_EQ(archive_member_size(0), 10);
}

TEST_F(ArchiveTest, NothingOpenGivesNeutralResults) {
  char buf[8] = {};
  for (int c = 0; c < kArchiveChannels; ++c) {
    EXPECT_EQ(archive_read(buf, 8, c), 0);
    EXPECT_EQ(archive_getc(c), 255);
    EXPECT_EQ(archive_read_line(buf, 8, c), -1);
    // 7 is the result of a refused seek. Even offset 0 is refused without a member.
    EXPECT_EQ(archive_seek(0, 0, c), 7);
    EXPECT_EQ(archive_member_size(c), 0);
    EXPECT_EQ(archive_cur_ptr(c), nullptr);
  }
  // Channels outside 0..2 answer the same way.
  EXPECT_EQ(archive_open_member(ZelDatFile, "M.TXT", 3), 1);
  EXPECT_EQ(archive_read_line(buf, 8, -1), -1);
  EXPECT_EQ(archive_cur_ptr(3), nullptr);
}

// ---- seeking ---------------------------------------------------------------

struct SeekCase {
  const char* label;
  std::int32_t offset;
  // 0 counts from the start, 1 from the current position, 2 from the end; other values are
  // refused.
  int whence;
  std::int16_t result;
  std::int32_t position;  // after the seek, starting from 3
};
void PrintTo(const SeekCase& c, std::ostream* os) { *os << c.label; }

class SeekTest : public ArchiveTest, public ::testing::WithParamInterface<SeekCase> {};

// The seek under test starts from position 3, not 0, so a move from the current position differs
// from one from the start, and a refused seek can be seen to leave the position alone.
TEST_P(SeekTest, MovesInsideTheMemberOnly) {
  const SeekCase& c = GetParam();
  install_container(ContainerBuilder().member("M.BIN", "0123456789").bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "M.BIN", 0), 0);
  ASSERT_EQ(archive_seek(3, 0, 0), 0);
  EXPECT_EQ(archive_seek(c.offset, c.whence, 0), c.result);
  EXPECT_EQ(position(), c.position);
  EXPECT_EQ(archive_cur_ptr(0), ArchiveChannel[0].member_data + c.position);
}

// The member has 10 bytes, and positions 0 to 10 are allowed, the last being the end itself. From
// position 3, an offset of 2 gives 5 and -3 gives 0, while -4 would give -1 and 8 would give 11,
// so both are refused. From the end, -10 gives 0 and 1 gives 11. INT32_MAX added to 3 does not fit
// 32 bits and must be refused, not wrap to a negative position.
INSTANTIATE_TEST_SUITE_P(
    Seek, SeekTest,
    ::testing::Values(
        SeekCase{"StartToSize", 10, 0, 0, 10}, SeekCase{"StartPastSize", 11, 0, 7, 3},
        SeekCase{"StartNegative", -1, 0, 7, 3}, SeekCase{"CurrentForward", 2, 1, 0, 5},
        SeekCase{"CurrentBackToZero", -3, 1, 0, 0}, SeekCase{"CurrentBeforeStart", -4, 1, 7, 3},
        SeekCase{"CurrentPastEnd", 8, 1, 7, 3}, SeekCase{"EndExactly", 0, 2, 0, 10},
        SeekCase{"EndBackToStart", -10, 2, 0, 0}, SeekCase{"EndPast", 1, 2, 7, 3},
        SeekCase{"HugeOffset", INT32_MAX, 1, 7, 3}, SeekCase{"BadWhence3", 0, 3, 7, 3},
        SeekCase{"BadWhenceNegative", 0, -1, 7, 3}),
    [](const auto& info) { return std::string(info.param.label); });

// Position 3 equals the size of "AB\n": a valid place to stand, but reads give 0 bytes and lines
// give -1. One further is refused and leaves the position at 3.
TEST_F(ArchiveTest, SeekToSizeLeavesNothingToRead) {
  install_container(ContainerBuilder().member("M.TXT", "AB\n").bytes());
  ASSERT_EQ(archive_open_member(ZelDatFile, "M.TXT", 0), 0);
  ASSERT_EQ(archive_seek(3, 0, 0), 0);
  char buf[8];
  EXPECT_EQ(archive_read(buf, 8, 0), 0);
  EXPECT_EQ(archive_read_line(buf, 8, 0), -1);
  EXPECT_EQ(archive_seek(4, 0, 0), 7);
  EXPECT_EQ(position(), 3);
}

TEST_F(ArchiveTest, SeekNeedsAnOpenMember) {
  install_container(ContainerBuilder().member("M.TXT", "AB\n").bytes());
  // The empty member name opens the container only, so the channel is in use but has nothing to
  // seek in.
  ASSERT_EQ(archive_open_member(ZelDatFile, "", 0), 0);
  EXPECT_EQ(archive_seek(0, 0, 0), 7);
}

// ---- opening and lookup ----------------------------------------------------

// Counts hook calls and passes the member through.
int g_hook_calls = 0;
// Leaves the size untouched and returns the data it was given, so members read exactly as stored
// while lookups are counted.
const std::uint8_t* counting_hook(const char*, const std::uint8_t* data, std::int32_t*, char*,
                                  char*, int) {
  ++g_hook_calls;
  return data;
}

class OpenTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    g_hook_calls = 0;
    // The names probe the lookup rules: ABCDEFGH.TXT has 12 characters, ABCDEFGHI.TXT has 13, and
    // lower.txt is stored in lower case.
    install_container(ContainerBuilder()
                          .member("A.TXT", "first A\nsecond A\n")
                          .member("B.TXT", "first B\n")
                          .member("ABCDEFGH.TXT", "twelve\n")
                          .member("ABCDEFGHI.TXT", "thirteen\n")
                          .member("lower.txt", "stored lower\n")
                          .bytes());
  }
};

TEST_F(OpenTest, ReopeningTheOpenMemberRewindsWithoutLookup) {
  pfnZCmpFunc = counting_hook;
  ASSERT_EQ(archive_open_member(ZelDatFile, "a.txt", 0), 0);
  EXPECT_EQ(read_lines(1, 100), std::vector<std::string>{"first A\n"});
  EXPECT_EQ(archive_open_member(ZelDatFile, "A.Txt", 0), 0);
  EXPECT_EQ(position(), 0);
  EXPECT_EQ(archive_open_member("", "A.TXT", 0), 0);
  EXPECT_EQ(g_hook_calls, 1);
  EXPECT_EQ(read_lines(1, 100), std::vector<std::string>{"first A\n"});
  // Another member is looked up (and passed to the hook) again.
  EXPECT_EQ(archive_open_member(ZelDatFile, "B.TXT", 0), 0);
  EXPECT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(g_hook_calls, 3);
}

// The missing name never reaches the hook, so two successful lookups give a count of 2. If the
// failed lookup left A.TXT recorded as open, the last open would only rewind and the count would
// stay at 1.
TEST_F(OpenTest, ReopeningAfterAFailedLookupFindsTheMemberAgain) {
  pfnZCmpFunc = counting_hook;
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(archive_open_member(ZelDatFile, "MISSING.TXT", 0), 2);
  // The failed lookup left no member open, the container still open.
  char buf[100];
  EXPECT_EQ(archive_read_line(buf, 100, 0), -1);
  EXPECT_EQ(ArchiveChannel[0].container_open, 1);
  EXPECT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(g_hook_calls, 2);
  EXPECT_EQ(read_lines(1, 100), std::vector<std::string>{"first A\n"});
}

TEST_F(OpenTest, EmptyMemberNameOpensTheContainerAlone) {
  for (int c = 0; c < kArchiveChannels; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(archive_open_member(ZelDatFile, "", c), 0);
    EXPECT_EQ(ArchiveChannel[c].container_open, 1);
    char buf[100];
    EXPECT_EQ(archive_read_line(buf, 100, c), -1);
    EXPECT_EQ(archive_member_size(c), 0);
    // An empty container name then means the container open on the channel.
    EXPECT_EQ(archive_open_member("", "B.TXT", c), 0);
    EXPECT_EQ(read_lines(1, 100, c), std::vector<std::string>{"first B\n"});
  }
}

// The result is 2, member not found, rather than the 1 of a container that cannot be opened, and
// the channel stays closed.
TEST_F(OpenTest, EmptyContainerNameWithNothingOpenFindsNothing) {
  EXPECT_EQ(archive_open_member("", "A.TXT", 1), 2);
  EXPECT_EQ(ArchiveChannel[1].container_open, 0);
}

// A null or unknown container gives 1; a null member name gives 2.
TEST_F(OpenTest, MissingNamesAndContainers) {
  EXPECT_EQ(archive_open_member(nullptr, "A.TXT", 0), 1);
  EXPECT_EQ(archive_open_member(ZelDatFile, nullptr, 0), 2);
  EXPECT_EQ(archive_open_member("NOSUCH.MEM", "A.TXT", 1), 1);
  EXPECT_EQ(ArchiveChannel[1].container_open, 0);
}

struct NameCase {
  const char* asked;
  std::int16_t result;
};
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.asked; }

class NameRuleTest : public OpenTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameRuleTest, LookupUpperCasesTheAskedNameOnly) {
  EXPECT_EQ(archive_open_member(ZelDatFile, GetParam().asked, 0), GetParam().result);
  // The channel marks a member as open exactly when the lookup succeeded.
  EXPECT_EQ(ArchiveChannel[0].member_open, GetParam().result == 0 ? 1 : 0);
}

// The last two names show that the whole name must match: neither a shorter prefix nor a trailing
// space is accepted.
INSTANTIATE_TEST_SUITE_P(Names, NameRuleTest,
                         ::testing::Values(NameCase{"a.txt", 0}, NameCase{"ABCDEFGH.TXT", 0},
                                           NameCase{"abcdefgh.txt", 0},
                                           // 13 characters are never found, even when stored.
                                           NameCase{"ABCDEFGHI.TXT", 2},
                                           // An entry stored in lower case is never found.
                                           NameCase{"lower.txt", 2}, NameCase{"LOWER.TXT", 2},
                                           NameCase{"A.TX", 2}, NameCase{"A.TXT ", 2}));

// The recorded name is the upper-cased one that lookup used, not the caller's spelling. This is
// what lets a later open in another case recognise the member.
TEST_F(OpenTest, MemberNameIsRecordedUpperCased) {
  ASSERT_EQ(archive_open_member(ZelDatFile, "b.txt", 2), 0);
  EXPECT_STREQ(ArchiveChannel[2].member_name, "B.TXT");
  EXPECT_STREQ(ArchiveChannel[2].container_name, "QVF0QVDT.MEM");
}

// Both channels read from the same container. Reaching the end on channel 1 must not disturb
// channel 0, which goes on with its second line.
TEST_F(OpenTest, ChannelsReadIndependently) {
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  ASSERT_EQ(archive_open_member(ZelDatFile, "B.TXT", 1), 0);
  EXPECT_EQ(read_lines(1, 100, 0), std::vector<std::string>{"first A\n"});
  EXPECT_EQ(read_lines(2, 100, 1), (std::vector<std::string>{"first B\n", "<END>"}));
  EXPECT_EQ(read_lines(1, 100, 0), std::vector<std::string>{"second A\n"});
}

// The mode must be the single letter r in either case. The refused modes come first because they
// leave the channel closed; once "R" has opened it, even a correct mode gives 1.
TEST_F(OpenTest, ContainerOpensOnlyOnceAndOnlyForReading) {
  EXPECT_EQ(archive_open_container(ZelDatFile, "w", 0), 1);
  EXPECT_EQ(archive_open_container(ZelDatFile, "rb", 0), 1);
  EXPECT_EQ(archive_open_container(ZelDatFile, "R", 0), 0);
  EXPECT_EQ(archive_open_container(ZelDatFile, "r", 0), 1);
}

TEST_F(OpenTest, OpeningAnotherContainerReplacesTheOpenOne) {
  install_container(ContainerBuilder().member("C.TXT", "other C\n").bytes(), "OTHER.MEM");
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  ASSERT_EQ(archive_open_member("OTHER.MEM", "C.TXT", 0), 0);
  EXPECT_EQ(read_lines(1, 100), std::vector<std::string>{"other C\n"});
  // The same name in another case is the container already open.
  EXPECT_EQ(archive_open_member("other.mem", "A.TXT", 0), 2);
}

// ---- closing ---------------------------------------------------------------

TEST_F(OpenTest, CloseResults) {
  EXPECT_EQ(archive_close(0), 0);  // nothing recorded
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(archive_close(0), 0);
  EXPECT_EQ(ArchiveChannel[0].container_open, 0);
  EXPECT_EQ(archive_cur_ptr(0), nullptr);
  EXPECT_EQ(archive_close(0), 0);  // the names were forgotten

  // A failed change of container closes the old one but keeps its name.
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(archive_open_member("NOSUCH.MEM", "A.TXT", 0), 1);
  // 8 means that a container name is still recorded but no container is open. This close clears
  // the name, so the next one gives 0.
  EXPECT_EQ(archive_close(0), 8);
  EXPECT_EQ(archive_close(0), 0);
}

// After the failed change the old container name is still recorded although the container is
// closed. An open that compared names alone would take it for open, so the open state must count
// too.
TEST_F(OpenTest, ContainerClosedByAFailedChangeIsOpenedAgain) {
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(archive_open_member("NOSUCH.MEM", "A.TXT", 0), 1);
  EXPECT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(read_lines(1, 100), std::vector<std::string>{"first A\n"});
}

// The hook is installed only after the first open, so the count of 1 belongs to the second.
// Without the close in between, that open would merely rewind and never reach the hook.
TEST_F(OpenTest, CloseAfterReopenForgetsTheMember) {
  ASSERT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  ASSERT_EQ(archive_close(0), 0);
  // With the names forgotten the same member is looked up again.
  pfnZCmpFunc = counting_hook;
  EXPECT_EQ(archive_open_member(ZelDatFile, "A.TXT", 0), 0);
  EXPECT_EQ(g_hook_calls, 1);
}

// ---- malformed containers ----------------------------------------------------

std::vector<std::uint8_t> concat(std::vector<std::vector<std::uint8_t>> parts) {
  // The parts are joined in order with no padding, so the offsets written in the directory entries
  // can be worked out by hand.
  std::vector<std::uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct BadCase {
  const char* label;
  std::vector<std::uint8_t> bytes;
  // Expected result of opening without a member: 0 when the container is accepted, 1 when it is
  // refused as a whole.
  std::int16_t open_alone;  // archive_open_member(ZelDatFile, "", 0)
  const char* member;       // then looked up, when the container opened
  // Has no effect when open_alone is not 0, since the lookup is then skipped.
  std::int16_t lookup;
};
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.label; }

class BadContainerTest : public ArchiveTest, public ::testing::WithParamInterface<BadCase> {};

// Opening with an empty member name first separates the two kinds of failure: a container refused
// outright, and one that opens but does not find its bad entry.
TEST_P(BadContainerTest, IsRefusedOrItsBadEntryNotFound) {
  const BadCase& c = GetParam();
  install_container(c.bytes);
  EXPECT_EQ(archive_open_member(ZelDatFile, "", 0), c.open_alone);
  if (c.open_alone == 0) {
    EXPECT_EQ(archive_open_member(ZelDatFile, c.member, 0), c.lookup);
    if (c.lookup != 0) {
      // A failed lookup must not leave a pointer into the rejected bytes.
      EXPECT_EQ(archive_cur_ptr(0), nullptr);
    }
  } else {
    EXPECT_EQ(ArchiveChannel[0].container_open, 0);
  }
}

// The header takes 16 bytes and each entry 32, so data starts at 48, 80 or 112 for one, two or
// three entries. An entry past the end only hides itself: 48 + 5 is 53 in a file of 50 bytes.
// Offset 0xFFFFFFFF plus 2 would wrap to 1 in 32 bits and must not pass for valid. Shared bytes
// refuse the whole container: B at 112 with 2 bytes covers 113, where C starts; with C at 114 all
// three lie apart.
INSTANTIATE_TEST_SUITE_P(
    Bad, BadContainerTest,
    ::testing::Values(
        BadCase{"ShortHeader", std::vector<std::uint8_t>(10, 0), 1, "", 0},
        BadCase{"NegativeCount", raw_container(-1, raw_entry("A", 0, 0)), 1, "", 0},
        BadCase{"DirectoryPastEnd", raw_container(2, raw_entry("A", 16, 0)), 1, "", 0},
        BadCase{"DirectoryPastEndByOneByte",
                concat({raw_container(1), std::vector<std::uint8_t>(31, 0)}), 1, "", 0},
        BadCase{"EmptyDirectory", raw_container(0), 0, "A", 2},
        BadCase{"EntryPastEnd", concat({raw_container(1, raw_entry("A", 48, 5)), {'x', 'y'}}), 0,
                "A", 2},
        BadCase{"EntryOffsetWraps",
                concat({raw_container(1, raw_entry("A", 0xFFFFFFFFu, 2)), {'x', 'y'}}), 0, "A", 2},
        BadCase{"EntryEndingAtEnd", concat({raw_container(1, raw_entry("A", 48, 2)), {'x', 'y'}}),
                0, "A", 0},
        BadCase{"EmptyEntryAtEnd", raw_container(1, raw_entry("A", 48, 0)), 0, "A", 0},
        // Members never share bytes with the directory or with each other, in
        // directory order or not; an empty member has no bytes to share.
        BadCase{"MemberOverTheDirectory",
                concat({raw_container(1, raw_entry("A", 40, 10)), {'x', 'y'}}), 1, "", 0},
        BadCase{"MembersOverlap",
                concat({raw_container(2, concat({raw_entry("A", 80, 2), raw_entry("B", 81, 2)})),
                        {'x', 'y', 'z'}}),
                1, "", 0},
        BadCase{"MembersOverlapOutOfOrder",
                concat({raw_container(3, concat({raw_entry("A", 115, 2), raw_entry("B", 112, 2),
                                                 raw_entry("C", 113, 1)})),
                        {'a', 'b', 'c', 'd', 'e'}}),
                1, "", 0},
        BadCase{"MembersApartOutOfOrder",
                concat({raw_container(3, concat({raw_entry("A", 115, 2), raw_entry("B", 112, 2),
                                                 raw_entry("C", 114, 1)})),
                        {'a', 'b', 'c', 'd', 'e'}}),
                0, "C", 0},
        BadCase{"EmptyMemberInsideAnother",
                concat({raw_container(2, concat({raw_entry("A", 80, 3), raw_entry("B", 81, 0)})),
                        {'x', 'y', 'z'}}),
                0, "B", 0},
        // A name filling all 16 bytes without NUL matches no name of 12 characters.
        BadCase{"UnterminatedName", raw_container(1, raw_entry("ABCDEFGHIJKLMNOP", 0, 0)), 0,
                "ABCDEFGHIJKL", 2}),
    [](const auto& info) { return std::string(info.param.label); });

// The table that orders members laid out out of directory order comes from
// the heap as every other block of the runtime: an allocation that fails
// gives back the decoded pictures first and is tried again.
bool g_released = false;
bool release_for_test() {
  // The flag shows that the hook ran; nothing is really freed here.
  g_released = true;
  return true;
}

TEST_F(ArchiveTest, TheMemberOrderTableTriesAgainAfterTheRelease) {
  // The entries lie at 115, 112 and 114, out of directory order, so the open needs the order table
  // and thus an allocation.
  install_container(concat({raw_container(3, concat({raw_entry("A", 115, 2), raw_entry("B", 112, 2),
                                                     raw_entry("C", 114, 1)})),
                            {'a', 'b', 'c', 'd', 'e'}}));
  g_released = false;
  alloc_release_hook_set(release_for_test);
  // Armed after the container is installed, so the failure falls on the open. Only the first
  // allocation fails; the second try succeeds and C is found.
  tovi_sim::fail_nth_allocation(1);
  EXPECT_EQ(archive_open_member(ZelDatFile, "C", 0), 0);
  EXPECT_TRUE(g_released);
  // Both settings are undone because the hook is global and would otherwise stay active in later
  // tests.
  tovi_sim::fail_nth_allocation(0);
  alloc_release_hook_set(nullptr);
}

// Both entries are named A. The first would end at 180 in a file of 81 bytes, so the lookup has to
// pass over it and go on to the second, which holds the single byte at 80. Stopping at the first
// matching name would report the member as missing.
TEST_F(ArchiveTest, BadEntryDoesNotHideALaterGoodOne) {
  install_container(
      concat({raw_container(2, concat({raw_entry("A", 80, 100), raw_entry("A", 80, 1)})), {'z'}}));
  ASSERT_EQ(archive_open_member(ZelDatFile, "A", 0), 0);
  EXPECT_EQ(archive_member_size(0), 1);
  EXPECT_EQ(archive_getc(0), 'z');
}

// ---- decompression hook --------------------------------------------------------

struct HookCall {
  std::string name;
  std::string data;
  // The defaults of -1 and false are values a proper call does not leave behind, so a hook that
  // was never called fails the checks.
  std::int32_t size = -1;
  bool texts_cleared = false;
  int channel = -1;
};
HookCall g_call;
// Static storage matters: the channel reads straight from the returned buffer, which must outlive
// the hook call.
const std::uint8_t kInflated[] = "X line\nY line\n";

// The size works both ways: on entry it is the stored size, on return the size of the new buffer.
// Everything received is recorded first, because the input size is overwritten at the end.
const std::uint8_t* inflating_hook(const char* name, const std::uint8_t* data, std::int32_t* size,
                                   char* error_text, char* cause_text, int channel) {
  g_call.name = name;
  g_call.size = *size;
  // Copied by length, since member data has no terminator.
  g_call.data.assign(reinterpret_cast<const char*>(data), static_cast<std::size_t>(*size));
  // Both text buffers must arrive zeroed over their whole kZipTextSize bytes, not just with an
  // empty first character.
  g_call.texts_cleared =
      std::all_of(error_text, error_text + kZipTextSize, [](char c) { return c == 0; }) &&
      std::all_of(cause_text, cause_text + kZipTextSize, [](char c) { return c == 0; });
  g_call.channel = channel;
  *size = sizeof kInflated - 1;
  return kInflated;
}

// The member is asked for in lower case, but the hook receives the upper-cased name and the 2
// stored bytes. Afterwards size, pointer and line reads all refer to the hook's buffer.
TEST_F(ArchiveTest, HookBufferReplacesTheMember) {
  install_container(ContainerBuilder().member("PACKED.TXT", "zz").bytes());
  pfnZCmpFunc = inflating_hook;
  g_call = {};
  ASSERT_EQ(archive_open_member(ZelDatFile, "packed.txt", 2), 0);
  EXPECT_EQ(g_call.name, "PACKED.TXT");
  EXPECT_EQ(g_call.data, "zz");
  EXPECT_EQ(g_call.size, 2);
  EXPECT_TRUE(g_call.texts_cleared);
  EXPECT_EQ(g_call.channel, 2);
  // Two lines of 7 characters make 14; the terminator of the array is not counted.
  EXPECT_EQ(archive_member_size(2), 14);
  EXPECT_EQ(archive_cur_ptr(2), kInflated);
  EXPECT_EQ(read_lines(3, 100, 2), (std::vector<std::string>{"X line\n", "Y line\n", "<END>"}));
}

}  // namespace
