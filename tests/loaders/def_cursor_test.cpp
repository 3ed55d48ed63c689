// The record tokenizer of the definition members: numbers with their limits
// and what they consume, words against their fields, quoted texts with
// escapes and double-byte characters.
#include "loaders/def_cursor.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct IntCase {
  const char* text;
  int result;
  std::int32_t value;  // when the result is 0; else out stays 99
  const char* rest;    // what the cursor is left at
};

TEST(DefCursorTest, IntegersKeepTheirLimitAndConsumeAllDigits) {
  const IntCase cases[] = {
      {"12 34", kDefTokenOk, 12, "34"},
      {"-32767\n", kDefTokenOk, -32767, "\n"},
      {"+32767", kDefTokenOk, 32767, ""},
      {"32768 5", kDefTokenTooLong, 99, "5"},
      {"40000", kDefTokenTooLong, 99, ""},
      {"-", kDefTokenNone, 99, ""},  // a sign alone is consumed
      {"- 7", kDefTokenNone, 99, "7"},
      {"x1", kDefTokenNone, 99, "x1"},
      {"12abc", kDefTokenOk, 12, "abc"},  // the number ends at the first non-digit
      {"3\t\t 4", kDefTokenOk, 3, "4"},
  };
  for (const IntCase& c : cases) {
    SCOPED_TRACE(c.text);
    DefCursor cur = c.text;
    std::int32_t v = 99;
    EXPECT_EQ(def_get_int(&v, &cur), c.result);
    EXPECT_EQ(v, c.value);
    EXPECT_STREQ(cur, c.rest);
  }
}

TEST(DefCursorTest, BytesShortsAndPmcNames) {
  DefCursor cur = "255 256 -1";
  std::uint8_t b = 7;
  EXPECT_EQ(def_get_byte(&b, &cur), kDefTokenOk);
  EXPECT_EQ(static_cast<std::int8_t>(b), -1);  // 255 reads back as -1 in a signed byte
  EXPECT_EQ(def_get_byte(&b, &cur), kDefTokenTooLong);
  EXPECT_EQ(b, 255);
  EXPECT_EQ(def_get_byte(&b, &cur), kDefTokenOk);
  EXPECT_EQ(b, 255);

  std::int16_t s = 5;
  cur = "x";
  EXPECT_EQ(def_get_short(&s, &cur), kDefTokenNone);
  EXPECT_EQ(s, 5);  // kept on failure

  cur = "1PC_X0.1 3";
  EXPECT_EQ(def_get_short_or_pc(&s, &cur), kDefTokenNone);
  EXPECT_STREQ(cur, "1PC_X0.1 3");  // nothing consumed
  cur = "12 PC_";
  EXPECT_EQ(def_get_short_or_pc(&s, &cur), kDefTokenOk);
  EXPECT_EQ(s, 12);
}

TEST(DefCursorTest, WordsEndAtBlankOrLineFeedAndRespectTheirField) {
  char out[6];
  DefCursor cur = "ab\tc  next";
  EXPECT_EQ(def_get_word(out, &cur, 5), kDefTokenOk);
  EXPECT_STREQ(out, "ab\tc");  // a tab belongs to the word
  EXPECT_STREQ(cur, "next");
  cur = "abcdef rest";
  EXPECT_EQ(def_get_word(out, &cur, 5), kDefTokenTooLong);
  EXPECT_STREQ(out, "abcde");
  EXPECT_STREQ(cur, "f rest");  // the position stays inside the word
  cur = "abcde\n";
  EXPECT_EQ(def_get_word(out, &cur, 5), kDefTokenOk);
  EXPECT_STREQ(cur, "\n");
  cur = "\n";
  EXPECT_EQ(def_get_word(out, &cur, 5), kDefTokenNone);
  EXPECT_STREQ(out, "");
}

TEST(DefCursorTest, QuotedTextsTakeEscapesAndDoubleByteCharacters) {
  struct Case {
    std::string text;
    int max;
    int result;
    std::string out;
    std::string rest;
  };
  const Case cases[] = {
      {"\"abc\"  x", 80, kDefTokenOk, "abc", "x"},
      {"\"a\\\"b\" x", 80, kDefTokenOk, "a\"b", "x"},
      {"\"a\\\\b\"", 80, kDefTokenOk, "a\\b", ""},
      // A Shift-JIS character whose second byte is the backslash code.
      {"\"\x83\x5C\"", 80, kDefTokenOk, "\x83\x5C", ""},
      {"\"\x83\"\" x", 80, kDefTokenOk, "\x83\"", "x"},
      {"abc", 80, kDefTokenNone, "", "abc"},
      {"\"abc\n", 80, kDefTokenTooLong, "abc", "\n"},
      {"\"abc\\\n", 80, kDefTokenTooLong, "abc", "\n"},  // a backslash at the line end
      {"\"abcd\"", 4, kDefTokenOk, "abcd", ""},
      {"\"abcde\"", 4, kDefTokenTooLong, "abcd", "e\""},
      {"\"ab\x83\x40\"", 3, kDefTokenTooLong, "ab", "\x83\x40\""},  // no room for both bytes
      {std::string("\"a\x83") + '\0', 80, kDefTokenTooLong, "a", "\x83"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    char out[81] = "#";
    DefCursor cur = c.text.c_str();
    EXPECT_EQ(def_get_quoted(out, &cur, c.max), c.result);
    EXPECT_EQ(std::string(out), c.out);
    EXPECT_EQ(std::string(cur), c.rest);
  }
}

}  // namespace
