// Bounded field reading: words cut to their field, numbers as strtol reads
// them, and a failed field ending the scan as sscanf does.
#include "base/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(LineScanTest, ReadsWordsAndNumbersAcrossWhiteSpace) {
  LineScan scan(" \tMAIN01  -12\t+7 3000000000\r\n");
  char name[9];
  std::int16_t a = 0;
  std::int16_t b = 0;
  std::int64_t c = 0;
  ASSERT_TRUE(scan.word(name, sizeof name));
  ASSERT_TRUE(scan.number_as(&a));
  ASSERT_TRUE(scan.number_as(&b));
  ASSERT_TRUE(scan.number(&c));
  EXPECT_STREQ(name, "MAIN01");
  EXPECT_EQ(a, -12);
  EXPECT_EQ(b, 7);
  EXPECT_EQ(c, 3000000000);
  EXPECT_EQ(scan.fields(), 4);
  EXPECT_FALSE(scan.word(name, sizeof name));  // end of line
  EXPECT_STREQ(name, "MAIN01");                // a failed field leaves out alone
}

// A word longer than its field is cut and its rest skipped, so the next field
// comes from its own place.
TEST(LineScanTest, LongWordIsCutAndTheNextFieldStaysInPlace) {
  LineScan scan("ABCDEFGHIJKLMN 42");
  char name[9];
  std::int16_t n = 0;
  ASSERT_TRUE(scan.word(name, sizeof name));
  ASSERT_TRUE(scan.number_as(&n));
  EXPECT_STREQ(name, "ABCDEFGH");
  EXPECT_EQ(n, 42);
}

TEST(LineScanTest, WordOfSizeZeroIsDropped) {
  LineScan scan("SIGNAL 5");
  std::int16_t n = 0;
  ASSERT_TRUE(scan.word(nullptr, 0));
  ASSERT_TRUE(scan.number_as(&n));
  EXPECT_EQ(n, 5);
}

TEST(LineScanTest, FirstFailedFieldEndsTheScan) {
  LineScan scan("12x 34");
  std::int16_t a = 0;
  std::int16_t b = -1;
  ASSERT_TRUE(scan.number_as(&a));
  EXPECT_EQ(a, 12);
  EXPECT_FALSE(scan.number_as(&b));  // "x34" is no number
  char w[4];
  EXPECT_FALSE(scan.word(w, sizeof w));  // nothing after a failure
  EXPECT_EQ(b, -1);
  EXPECT_EQ(scan.fields(), 1);
}

struct NumberCase {
  const char* text;
  bool ok;
  std::int64_t value;
  std::int16_t as16;  // the low 16 bits, as "%hd" stores them
};

TEST(LineScanTest, NumbersSaturateAt64BitsAndNarrowToTheirLowBits) {
  const NumberCase cases[] = {
      {"0", true, 0, 0},
      {"-0", true, 0, 0},
      {"70000", true, 70000, 4464},
      {"-32769", true, -32769, 32767},
      {"9223372036854775807", true, INT64_MAX, -1},
      {"99999999999999999999", true, INT64_MAX, -1},
      {"-9223372036854775808", true, INT64_MIN, 0},
      {"-99999999999999999999", true, INT64_MIN, 0},
      {"-", false, 0, 0},
      {"+x", false, 0, 0},
      {"", false, 0, 0},
      {"   \n", false, 0, 0},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t v = 0;
    EXPECT_EQ(LineScan(c.text).number(&v), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(v, c.value);
    std::int16_t s = 0;
    EXPECT_TRUE(LineScan(c.text).number_as(&s));
    EXPECT_EQ(s, c.as16);
  }
}

TEST(LineScanTest, NullLineHasNoFields) {
  LineScan scan(nullptr);
  std::int64_t v = 0;
  EXPECT_FALSE(scan.number(&v));
}

}  // namespace
