// Tests of the packed time byte and the character and text helpers: the
// bounded text copy and the case-insensitive comparison.
#include "base/helpers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace {

// One value in milliseconds, the byte it must pack to, and the value that byte must read back as.
// The last two are separate because packing can lose information, so back may differ from ms.
struct PackedCase {
  std::int16_t ms;
  std::uint8_t packed;
  std::int32_t back;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PackedCase.
void PrintTo(const PackedCase& c, std::ostream* os) { *os << c.ms << " ms"; }

class PackedTimeTest : public ::testing::TestWithParam<PackedCase> {};

TEST_P(PackedTimeTest, PacksAndReadsBack) {
  EXPECT_EQ(ms_to_packed_time(GetParam().ms), GetParam().packed);
  EXPECT_EQ(packed_time_to_ms(GetParam().packed), GetParam().back);
}

// The high four bits hold whole seconds and the low four the remainder: 2005 gives 2 * 16 + 5 =
// 0x25. For 500 the sum is 0 * 16 + 500 = 0x1F4; the byte keeps 0xF4, which reads back as 15 *
// 1000 + 4 = 15004.
INSTANTIATE_TEST_SUITE_P(Values, PackedTimeTest,
                         ::testing::Values(PackedCase{2005, 0x25, 2005}, PackedCase{-1, 255, -1},
                                           PackedCase{0, 0, 0}, PackedCase{15014, 0xFE, 15014},
                                           PackedCase{15000, 0xF0, 15000},
                                           // Values outside s x 1000 + r lose their high bits.
                                           PackedCase{500, 244, 15004}, PackedCase{16000, 0, 0},
                                           PackedCase{1016, 0x20, 2000}));

TEST(PackedTime, RoundTripsEverySecondAndRemainder) {
  for (int s = 0; s <= 15; ++s) {
    for (int r = 0; r <= 15; ++r) {
      // 15015 would pack to 255, the byte that stands for -1, so it cannot survive the round trip.
      if (s * 16 + r == 255) continue;
      const auto ms = static_cast<std::int16_t>(s * 1000 + r);
      EXPECT_EQ(packed_time_to_ms(ms_to_packed_time(ms)), ms);
    }
  }
}

TEST(CharHelpers, UpperCaseOnlyAToZ) {
  for (int c = 0; c < 256; ++c) {
    char ch = static_cast<char>(c);
    char_to_upper(&ch);
    const bool lower = c >= 'a' && c <= 'z';
    // The cast undoes sign extension where char is signed; without it bytes from 0x80 up would
    // compare as negative numbers.
    EXPECT_EQ(static_cast<unsigned char>(ch), lower ? c - 32 : c) << c;
    EXPECT_EQ(is_lower_alpha(c), lower ? 1 : 0) << c;
  }
  // Where char is signed this argument is negative, a range the loop above never passes.
  EXPECT_EQ(is_lower_alpha(static_cast<char>(0xE1)), 0);
}

TEST(CutNewline, CutsAtTheFirstLf) {
  char text[] = "ab\ncd\n";
  // The result points at the place of the LF, now a NUL; the text behind it stays in the buffer.
  EXPECT_EQ(cut_newline(text), text + 2);
  EXPECT_STREQ(text, "ab");
  EXPECT_STREQ(text + 3, "cd\n");

  char none[] = "ab\rcd";
  // Null tells "no LF found" apart from an LF at index 0, which returns the start of the text.
  EXPECT_EQ(cut_newline(none), nullptr);
  EXPECT_STREQ(none, "ab\rcd");

  char only[] = "\n";
  EXPECT_EQ(cut_newline(only), only);
  EXPECT_STREQ(only, "");
}

TEST(CopyText, CopiesAtMostSizeMinusOneCharactersAndTerminates) {
  struct Case {
    const char* text;
    std::size_t size;
    const char* expected;
  };
  const Case cases[] = {
      {"ABC", 8, "ABC"}, {"ABCDEFGH", 8, "ABCDEFG"}, {"ABCDEFG", 8, "ABCDEFG"},
      {"", 8, ""},       {nullptr, 8, ""},           {"ABC", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
    // One byte more than the largest size in the table, so that out[c.size] is a valid guard byte
    // in each case.
    char out[9];
    std::memset(out, '#', sizeof out);
    copy_text(out, c.size, c.text);
    EXPECT_STREQ(out, c.expected);
    EXPECT_EQ(out[c.size], '#') << "nothing written past size";
  }
  char untouched[2] = {'#', '#'};
  copy_text(untouched, 0, "A");
  EXPECT_EQ(untouched[0], '#') << "size 0 writes nothing";
}

// A fixed field without a terminator is read no further than size - 1
// characters (the sanitizer would report the over-read).
TEST(CopyText, NeverReadsPastTheBoundOfAnUnterminatedField) {
  // Size 5 allows four characters, exactly the array, so the copy has to stop by count before
  // looking at field[4].
  const char field[4] = {'A', 'B', 'C', 'D'};
  char out[5];
  copy_text(out, sizeof out, field);
  EXPECT_STREQ(out, "ABCD");
}

TEST(TextEqualNocase, FoldsOnlyAToZAndStopsAtTheBound) {
  EXPECT_TRUE(text_equal_nocase("Main01", "MAIN01"));
  EXPECT_TRUE(text_equal_nocase("", ""));
  EXPECT_FALSE(text_equal_nocase("MAIN", "MAIN01"));
  EXPECT_FALSE(text_equal_nocase("MAIN01", "MAIN"));
  // These two bytes differ only in bit 0x20, as do "[" and "{" below, so folding by that bit
  // without a range check would make them equal.
  EXPECT_FALSE(text_equal_nocase("\xE1", "\xC1")) << "bytes above 0x7F are compared as they are";
  EXPECT_FALSE(text_equal_nocase("[", "{"));
  EXPECT_TRUE(text_equal_nocase("abcX", "ABCY", 3));
  EXPECT_FALSE(text_equal_nocase("abcX", "ABCY", 4));
  EXPECT_TRUE(text_equal_nocase("x", "y", 0));
}

TEST(TextToUpper, ChangesEveryLetterUpToTheNul) {
  char text[] = "ab1-Cd\0ef";
  text_to_upper(text);
  EXPECT_STREQ(text, "AB1-CD");
  // Index 6 holds the embedded NUL, so the unchanged tail starts at 7.
  EXPECT_STREQ(text + 7, "ef");
}

}  // namespace
