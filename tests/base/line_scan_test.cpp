// Bounded field reading: words cut to their field, numbers as strtol reads
// them, and a failed field ending the scan as sscanf does.
#include "base/line_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

TEST(LineScanTest, ReadsWordsAndNumbersAcrossWhiteSpace) {
  LineScan scan(" \tMAIN01  -12\t+7 3000000000\r\n");
  char name[9];
  std::int16_t a = 0;
  std::int16_t b = 0;
  std::int64_t c = 0;
  ASSERT_TRUE(scan.word(name, sizeof name));
  ASSERT_TRUE(scan.number_narrowed(&a));
  ASSERT_TRUE(scan.number_narrowed(&b));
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
  ASSERT_TRUE(scan.number_narrowed(&n));
  EXPECT_STREQ(name, "ABCDEFGH");
  EXPECT_EQ(n, 42);
}

TEST(LineScanTest, WordOfSizeZeroIsDropped) {
  LineScan scan("SIGNAL 5");
  std::int16_t n = 0;
  ASSERT_TRUE(scan.word(nullptr, 0));
  ASSERT_TRUE(scan.number_narrowed(&n));
  EXPECT_EQ(n, 5);
}

TEST(LineScanTest, FirstFailedFieldEndsTheScan) {
  LineScan scan("12x 34");
  std::int16_t a = 0;
  std::int16_t b = -1;
  ASSERT_TRUE(scan.number_narrowed(&a));
  EXPECT_EQ(a, 12);
  EXPECT_FALSE(scan.number_narrowed(&b));  // "x34" is no number
  char w[4];
  EXPECT_FALSE(scan.word(w, sizeof w));  // nothing after a failure
  EXPECT_EQ(b, -1);
  EXPECT_EQ(scan.fields(), 1);
}

// A literal of the format matches only as the very next character; a
// mismatch ends the scan as a failed field does.
TEST(LineScanTest, LiteralMatchesTheNextCharacterOnly) {
  LineScan scan("65537_NAME.TXT");
  std::int64_t n = 0;
  char name[16];
  ASSERT_TRUE(scan.number(&n));
  ASSERT_TRUE(scan.literal('_'));
  ASSERT_TRUE(scan.word(name, sizeof name));
  EXPECT_EQ(n, 65537);
  EXPECT_STREQ(name, "NAME.TXT");
  LineScan spaced("1 _X");
  ASSERT_TRUE(spaced.number(&n));
  EXPECT_FALSE(spaced.literal('_'));
  EXPECT_FALSE(spaced.word(name, sizeof name));
}

struct NumberCase {
  const char* text;
  bool ok;
  std::int64_t value;
  bool fits16;  // whether "%hd" takes the value; else the field is refused
};

TEST(LineScanTest, NumbersSaturateAt64BitsAndAreRefusedPastTheirField) {
  const NumberCase cases[] = {
      {"0", true, 0, true},
      {"-0", true, 0, true},
      {"32767", true, 32767, true},
      {"-32768", true, -32768, true},
      {"32768", true, 32768, false},
      {"70000", true, 70000, false},
      {"65537", true, 65537, false},
      {"-32769", true, -32769, false},
      {"9223372036854775807", true, INT64_MAX, false},
      {"99999999999999999999", true, INT64_MAX, false},
      {"-9223372036854775808", true, INT64_MIN, false},
      {"-99999999999999999999", true, INT64_MIN, false},
      {"-", false, 0, false},
      {"+x", false, 0, false},
      {"", false, 0, false},
      {"   \n", false, 0, false},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(c.text);
    std::int64_t v = 0;
    EXPECT_EQ(LineScan(c.text).number(&v), c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(v, c.value);
    std::int16_t s = 99;
    LineScan scan(c.text);
    EXPECT_EQ(scan.number_narrowed(&s), c.fits16);
    EXPECT_EQ(s, c.fits16 ? static_cast<std::int16_t>(c.value) : 99);
    EXPECT_EQ(scan.fields(), c.fits16 ? 1 : 0);
  }
}

// A number too wide for its field ends the scan as a field that cannot be
// read: the fields after it are not read either, so the line is bad.
TEST(LineScanTest, ARefusedNumberEndsTheScan) {
  LineScan scan("5 70000 7 word");
  std::int16_t a = 0;
  std::int16_t b = 99;
  std::int32_t c = 99;
  char w[8] = "keep";
  ASSERT_TRUE(scan.number_narrowed(&a));
  EXPECT_FALSE(scan.number_narrowed(&b));
  EXPECT_FALSE(scan.number_narrowed(&c));
  EXPECT_FALSE(scan.word(w, sizeof w));
  EXPECT_EQ(b, 99);
  EXPECT_EQ(c, 99);
  EXPECT_STREQ(w, "keep");
  EXPECT_EQ(scan.fields(), 1);

  std::uint16_t u = 99;
  EXPECT_FALSE(LineScan("-1").number_narrowed(&u));  // "%hu" of a negative
  EXPECT_EQ(u, 99);
  std::uint8_t byte = 0;
  EXPECT_TRUE(LineScan("255").number_narrowed(&byte));
  EXPECT_EQ(byte, 255);
  EXPECT_FALSE(LineScan("256").number_narrowed(&byte));
}

// A hexadecimal code fits a field when it fits the unsigned range of the
// field's width (FFFF into a signed 16-bit field is -1) or, with a minus,
// its signed range.
TEST(LineScanTest, HexCodesAreRefusedPastTheWidthOfTheirField) {
  struct Case {
    const char* text;
    bool ok;
    std::int16_t as16;
  };
  const Case cases[] = {
      {"7FFF", true, 0x7FFF},  {"FFFF", true, -1},      {"8000", true, -32768},
      {"-1", true, -1},        {"-8000", true, -32768}, {"10000", false, 0},
      {"1FFFF", false, 0},     {"-8001", false, 0},     {"-10000", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int16_t s = 0;
    LineScan scan(c.text);
    EXPECT_EQ(scan.hex_narrowed(&s), c.ok);
    EXPECT_EQ(s, c.as16);
    std::uint16_t u = 0;
    EXPECT_EQ(LineScan(c.text).hex_narrowed(&u), c.ok);
    EXPECT_EQ(u, static_cast<std::uint16_t>(c.as16));
  }
  std::uint32_t code = 0;
  EXPECT_TRUE(LineScan("FFFFFFFF").hex_narrowed(&code));
  EXPECT_FALSE(LineScan("100000000").hex_narrowed(&code));
}

TEST(LineScanTest, SaturatedReadsClampToTheTargetRange) {
  struct Case {
    const char* text;
    std::int32_t as32;
    std::int16_t as16;
  };
  const Case cases[] = {
      {"12", 12, 12},
      {"-70000", -70000, INT16_MIN},
      {"3000000000", INT32_MAX, INT16_MAX},
      {"-3000000000", INT32_MIN, INT16_MIN},
      {"99999999999999999999", INT32_MAX, INT16_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::int32_t v32 = 0;
    std::int16_t v16 = 0;
    std::uint8_t v8 = 7;
    EXPECT_TRUE(LineScan(c.text).number_saturated(&v32));
    EXPECT_TRUE(LineScan(c.text).number_saturated(&v16));
    EXPECT_EQ(v32, c.as32);
    EXPECT_EQ(v16, c.as16);
    EXPECT_TRUE(LineScan(c.text).number_saturated(&v8));
    EXPECT_EQ(v8, c.as32 < 0 ? 0 : c.as32 > 255 ? 255 : c.as32);
  }
  std::int32_t untouched = 5;
  EXPECT_FALSE(LineScan("x").number_saturated(&untouched));
  EXPECT_EQ(untouched, 5);
}

// The hexadecimal read gives what sscanf's "%4x" and "%lx" give, over the
// forms a code line can take: sign, "0x" prefix, width, values beyond 64
// bits, and what does not match.
TEST(LineScanTest, HexReadsAsScanfDoes) {
  const char* const texts[] = {
      "3201",
      "  abcd",
      "0x1F",
      "0X",
      "0x",
      "0xg",
      "-1",
      "+12",
      "-0x1",
      "12345",
      "x12",
      "",
      "  ",
      "+",
      "-",
      "+-1",
      "0x12345",
      "0",
      "00012",
      "g",
      "-g",
      "0xZ",
      "+0x1",
      "\t7f\n",
      "1g",
      "FFFF",
      "ffff1",
      "-0",
      "+0x",
      "0x0x1",
      "0xFFFFFFFFFFFFFFFF",
      "10000000000000000",
      "-10000000000000000",
      "-0x8000000000000000",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    unsigned expected = 0xDEAD;
    int consumed = -1;
    const bool ok = std::sscanf(text, "%4x%n", &expected, &consumed) == 1;
    std::uint32_t got = 0xDEAD;
    LineScan scan(text);
    EXPECT_EQ(scan.hex_narrowed(&got, 4), ok);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(scan.fields(), ok ? 1 : 0);

    unsigned long expected_long = 0xDEAD;
    const bool ok_long = std::sscanf(text, "%lx", &expected_long) == 1;
    std::uint64_t got_long = 0xDEAD;
    EXPECT_EQ(LineScan(text).hex(&got_long), ok_long);
    EXPECT_EQ(got_long, expected_long);
  }
}

TEST(LineScanTest, HexLeavesTheRestForTheNextField) {
  LineScan scan("12345 7");
  std::uint32_t code = 0;
  std::int16_t rest = 0;
  std::int16_t next = 0;
  ASSERT_TRUE(scan.hex_narrowed(&code, 4));
  ASSERT_TRUE(scan.number_narrowed(&rest));
  ASSERT_TRUE(scan.number_narrowed(&next));
  EXPECT_EQ(code, 0x1234u);
  EXPECT_EQ(rest, 5);
  EXPECT_EQ(next, 7);
}

TEST(LineScanTest, RealsReadAsStrtodDoesAndEndTheScanWhenMissing) {
  double a = 0;
  double b = 0;
  double c = 7;
  LineScan s(" -1.5 2e3 x");
  EXPECT_TRUE(s.real(&a));
  EXPECT_TRUE(s.real(&b));
  EXPECT_FALSE(s.real(&c));
  EXPECT_EQ(a, -1.5);
  EXPECT_EQ(b, 2000.0);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(s.fields(), 2);
}

TEST(LineScanTest, NullLineHasNoFields) {
  LineScan scan(nullptr);
  std::int64_t v = 0;
  EXPECT_FALSE(scan.number(&v));
}

}  // namespace
