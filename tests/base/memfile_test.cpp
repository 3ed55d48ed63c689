// Tests of the channel-0 member layer: opening, lines, whole items, skipping
// and line counting.
#include "base/memfile.h"

#include <gtest/gtest.h>

#include <string>

#include "archive_fixture.h"

namespace {

// Every case starts with the same two members: three short lines for reading by line, and ten
// bytes, a length that 4-byte items do not divide evenly.
class MemfileTest : public ArchiveTest {
 protected:
  void SetUp() override {
    ArchiveTest::SetUp();
    install_container(ContainerBuilder()
                          .member("LINES.TXT", "L1\nL2\nL3\n")
                          .member("TEN.BIN", "0123456789")
                          .bytes());
  }
  // The next line, or "<END>".
  static std::string next_line() {
    // The result points into this local buffer, so it is copied into a string before returning.
    char buf[100];
    const char* p = memfile_gets(buf, sizeof buf);
    return p == nullptr ? "<END>" : std::string(p);
  }
};

TEST_F(MemfileTest, OpenIgnoresTheModeAndUsesChannelZero) {
  // The lower-case name finds LINES.TXT, and the second open works without a close in between.
  EXPECT_EQ(memfile_open("lines.txt", "rb"), 1);
  EXPECT_EQ(memfile_open("TEN.BIN", "w"), 1);
  EXPECT_EQ(ArchiveChannel[0].member_open, 1);
  EXPECT_EQ(ArchiveChannel[1].container_open, 0);
  EXPECT_EQ(memfile_open("MISSING.TXT", "r"), 0);
  EXPECT_EQ(memfile_close(), 0);
  EXPECT_EQ(memfile_close(), 0);
}

TEST_F(MemfileTest, GetsGivesEachLineThenNull) {
  ASSERT_EQ(memfile_open("LINES.TXT", "r"), 1);
  char buf[100];
  EXPECT_EQ(memfile_gets(buf, sizeof buf), buf);
  EXPECT_STREQ(buf, "L1\n");
  EXPECT_EQ(next_line(), "L2\n");
  EXPECT_EQ(next_line(), "L3\n");
  EXPECT_EQ(next_line(), "<END>");
  EXPECT_EQ(memfile_gets(buf, 0), nullptr);
}

TEST_F(MemfileTest, ReadReturnsWholeItems) {
  ASSERT_EQ(memfile_open("TEN.BIN", "r"), 1);
  char buf[12] = {};
  // A zero count or a zero size gives 0 and leaves the position alone: the next read still starts
  // at the first byte.
  EXPECT_EQ(memfile_read(buf, 4, 0), 0u);
  EXPECT_EQ(memfile_read(buf, 0, 3), 0u);
  // Two whole items make 8 bytes, yet the 2 bytes of the incomplete third are copied and used up
  // as well, so the read after this one finds nothing.
  EXPECT_EQ(memfile_read(buf, 4, 3), 2u);  // 10 bytes read
  EXPECT_EQ(std::string(buf, 10), "0123456789");
  EXPECT_EQ(memfile_read(buf, 1, 4), 0u);
}

TEST_F(MemfileTest, ReadOfSingleBytesCountsBytes) {
  ASSERT_EQ(memfile_open("TEN.BIN", "r"), 1);
  char buf[4];
  // The reads take 4 and 3 of the ten bytes. The last asks for 2 items of 2, gets 3 bytes and so
  // counts one whole item.
  EXPECT_EQ(memfile_read(buf, 1, 4), 4u);
  EXPECT_EQ(memfile_read(buf, 3, 1), 1u);
  EXPECT_EQ(memfile_read(buf, 2, 2), 1u);  // 3 bytes were left
}

TEST_F(MemfileTest, SkipLinesRewindsFirst) {
  ASSERT_EQ(memfile_open("LINES.TXT", "r"), 1);
  EXPECT_EQ(next_line(), "L1\n");
  EXPECT_EQ(next_line(), "L2\n");
  // Without the rewind, skipping one line after L2 would pass L3 and leave the end.
  EXPECT_EQ(memfile_skip_lines(1), 0);
  EXPECT_EQ(next_line(), "L2\n");
  EXPECT_EQ(memfile_skip_lines(0), 0);
  EXPECT_EQ(next_line(), "L1\n");
  // Skipping exactly all three lines succeeds and stops at the end; a fourth has no line to read
  // and gives -1.
  EXPECT_EQ(memfile_skip_lines(3), 0);
  EXPECT_EQ(next_line(), "<END>");
  EXPECT_EQ(memfile_skip_lines(4), -1);
}

TEST_F(MemfileTest, SkipLinesWithNothingOpenFails) { EXPECT_EQ(memfile_skip_lines(0), -1); }

TEST_F(MemfileTest, CountingCountsEveryGetsCallUntilSwitchedOff) {
  ASSERT_EQ(memfile_open_counted("LINES.TXT", "r"), 1);
  for (int i = 0; i < 4; ++i) next_line();  // three lines and the failing call
  // An argument of 1 reads the counter and leaves it running; 0 returns the total, here 4 + 2,
  // then clears it and stops counting.
  EXPECT_EQ(memfile_line_count(1), 4);
  EXPECT_EQ(memfile_line_count(1), 4);
  // skip_lines reads through gets, so its lines count too.
  EXPECT_EQ(memfile_skip_lines(2), 0);
  EXPECT_EQ(memfile_line_count(0), 6);
  EXPECT_EQ(memfile_line_count(1), 0);
  next_line();
  EXPECT_EQ(memfile_line_count(1), 0);
}

TEST_F(MemfileTest, CountedOpenResetsTheCounterEvenWhenItFails) {
  ASSERT_EQ(memfile_open_counted("LINES.TXT", "r"), 1);
  next_line();
  next_line();
  // The failed open also gives up LINES.TXT, otherwise L3 would be next. Counting stays on, so the
  // failing read below still counts as 1.
  EXPECT_EQ(memfile_open_counted("MISSING.TXT", "r"), 0);
  EXPECT_EQ(memfile_line_count(1), 0);
  EXPECT_EQ(next_line(), "<END>");
  EXPECT_EQ(memfile_line_count(1), 1);
}

TEST_F(MemfileTest, PlainOpenLeavesCountingAsItWas) {
  ASSERT_EQ(memfile_open("LINES.TXT", "r"), 1);
  next_line();
  EXPECT_EQ(memfile_line_count(1), 0);
  ASSERT_EQ(memfile_open_counted("LINES.TXT", "r"), 1);
  // A plain open in the middle of counting neither stops it nor starts it.
  ASSERT_EQ(memfile_open("TEN.BIN", "r"), 1);
  next_line();
  EXPECT_EQ(memfile_line_count(1), 1);
}

}  // namespace
