// Tests of the text, language, version and number helpers: double-byte
// tests by character code, the display-code conversions of CNC texts and
// messages (with buffers of exact size, so that a read past count or a write
// past count + 1 shows under the sanitizer), the katakana tables checked
// against the font codes of the text output, the CNC language reads, and the
// number, version and lookup helpers.
#include "base/text_conv.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/def_tables.h"
#include "base/env_settings.h"
#include "base/mlt_lang.h"
#include "base/script_status.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::string hex(const Bytes& b) {
  std::string s;
  char cell[4];
  for (std::uint8_t x : b) {
    std::snprintf(cell, sizeof cell, "%02X ", x);
    s += cell;
  }
  return s;
}

// Restores the character code after each test.
class CharCodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ChCode = 0; }
  void TearDown() override { mlt_lang_reset(); }
};

// ---- double-byte characters ----

using MbCutTest = CharCodeTest;

TEST_F(MbCutTest, LeadBytesFollowTheCharacterCode) {
  struct Case {
    int code;
    std::uint8_t b;
    int lead;
  };
  const Case cases[] = {
      // Code 2: 0x80-0xBF.
      {2, 0x7F, 0},
      {2, 0x80, 1},
      {2, 0xBF, 1},
      {2, 0xC0, 0},
      // Code 5: 0x80-0xAF.
      {5, 0x80, 1},
      {5, 0xAF, 1},
      {5, 0xB0, 0},
      // Code 1: 0xA1-0xFE.
      {1, 0xA0, 0},
      {1, 0xA1, 1},
      {1, 0xFE, 1},
      {1, 0xFF, 0},
      {1, 0x81, 0},
      // Every other code: 0x81-0x9F and 0xE0-0xFC.
      {0, 0x80, 0},
      {0, 0x81, 1},
      {0, 0x9F, 1},
      {0, 0xA0, 0},
      {0, 0xDF, 0},
      {0, 0xE0, 1},
      {0, 0xFC, 1},
      {0, 0xFD, 0},
      {3, 0x81, 1},
      {4, 0xB0, 0},
  };
  for (const Case& c : cases) {
    ChCode = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(mb_is_lead_byte(c.b), c.lead) << "code " << c.code << " byte " << int{c.b};
  }
}

TEST_F(MbCutTest, WalksPairsFromTheStart) {
  struct Case {
    int code;
    const char* text;
    int n;
    int inside;
  };
  const Case cases[] = {
      {0, "AB\x82\xA0", 3, 1},
      {0, "AB\x82\xA0", 4, 0},
      {0, "AB\x82\xA0", 2, 0},
      // The second 0x82 is the trail byte of the first pair, not a lead.
      {0, "\x82\x82\x82\x41", 2, 0},
      {0, "\x82\x82\x82\x41", 3, 1},
      // A NUL ends the walk as if n were reached.
      {0, "A", 5, 0},
      {0, "\x82", 1, 1},
      // The same bytes under another character code.
      {5, "\xB0\xB0", 1, 0},
      {2, "\xB0\xB0", 1, 1},
      {1, "\x82\xA1", 1, 0},
      {1, "\x82\xA1\xA1", 2, 1},
      {0, "AB", 0, 0},
      {0, "AB", -1, 0},
  };
  for (const Case& c : cases) {
    ChCode = static_cast<std::uint8_t>(c.code);
    EXPECT_EQ(mb_cut_inside(c.text, c.n), c.inside)
        << "code " << c.code << " text " << hex(Bytes(c.text, c.text + std::strlen(c.text)))
        << " n " << c.n;
  }
  EXPECT_EQ(mb_cut_inside(nullptr, 3), 0);
}

// ---- code conversions ----

TEST(FontToDisplayCodeTest, MapsEachRange) {
  const std::uint16_t cases[][2] = {
      {0x11F4, 0xA3F4}, {0x0F85, 0x0065}, {0x0090, 0x0020}, {0x0041, 0x0041}, {0x007F, 0x007F},
      {0x0080, 0x0020}, {0x00FE, 0x0020}, {0x00FF, 0x81FF}, {0x0F7F, 0x9EFF}, {0x0F80, 0x0060},
      {0x0F9F, 0x007F}, {0x0FA0, 0x9FA0}, {0x0FBF, 0x9FBF}, {0x0FC0, 0x00C0}, {0x0FFF, 0x00FF},
      {0x1000, 0xA080}, {0x1FFF, 0xBFFF}, {0x2000, 0x0020}, {0xFFFF, 0x0020},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(font_to_display_code(c[0]), c[1]) << std::hex << c[0];
  }
}

TEST(CncKanjiCodeTest, MapsTheKanjiRowsAndSpans) {
  const std::uint16_t cases[][2] = {
      // Rows of 188 codes (trail bytes 0x40-0xFC without 0x7F).
      {0xF3C1, 0xF3C1},
      {0xF3C2, 0x1600},
      {0xF3E0, 0x163C},
      {0xF3FC, 0x1676},
      {0xF440, 0x1678},
      {0xF47E, 0x16F8},
      {0xF480, 0x16FA},
      {0xF540, 0x17FC},
      {0xF541, 0x1800},
      {0xF767, 0x1B3C},
      // Spans of 2c - k; 0xF777 and 0xF77F lie between spans.
      {0xF768, 0x1B40},
      {0xF770, 0x1B50},
      {0xF771, 0x1B6C},
      {0xF772, 0x1B6E},
      {0xF773, 0x1B72},
      {0xF776, 0x1B78},
      {0xF777, 0xF777},
      {0xF778, 0x1B84},
      {0xF779, 0x1B86},
      {0xF77A, 0x1B8C},
      {0xF77E, 0x1B94},
      {0xF77F, 0xF77F},
      {0xF780, 0x1B96},
      {0xF78D, 0x1BB0},
      {0xF78E, 0x1BB4},
      {0xF791, 0x1BBA},
      {0xF792, 0x1BC0},
      {0xF7AD, 0x1BF6},
      {0xF7AE, 0xF7AE},
      {0x8140, 0x8140},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cnc_kanji_code(c[0]), c[1]) << std::hex << c[0];
  }
}

// ---- CNC texts ----

struct ConvResult {
  int length;
  Bytes out;  // the output bytes up to the length
  bool terminated;
};

// The input in a buffer of exactly count bytes, the output in one of exactly
// count + 1 bytes; the input must be at least count bytes long.
ConvResult text_conv_to(const Bytes& in, int count, int* flag = nullptr) {
  const auto n = static_cast<std::size_t>(count);
  auto src = std::make_unique<char[]>(n == 0 ? 1 : n);
  if (n > 0) std::memcpy(src.get(), in.data(), n);
  auto out = std::make_unique<char[]>(n + 1);
  std::memset(out.get(), 0x55, n + 1);
  const int len = cnc_text_conv(src.get(), out.get(), count, flag);
  ConvResult r{len, {}, false};
  if (len < 0 || static_cast<std::size_t>(len) > n) return r;
  r.out.assign(out.get(), out.get() + len);
  r.terminated = out[len] == '\0';
  return r;
}

// In place: a buffer of exactly count + 1 bytes whose last byte is not part
// of the text.
ConvResult convert_in_place(const Bytes& in, int count, std::uint8_t after,
                            int (*conv)(char*, int, int*), int* flag) {
  const auto n = static_cast<std::size_t>(count);
  auto buf = std::make_unique<char[]>(n + 1);
  if (n > 0) std::memcpy(buf.get(), in.data(), n);
  buf[n] = static_cast<char>(after);
  const int len = conv(buf.get(), count, flag);
  ConvResult r{len, {}, false};
  const std::size_t end = len < 0 ? std::strlen(buf.get()) : static_cast<std::size_t>(len);
  if (end > n) return r;
  r.out.assign(buf.get(), buf.get() + end);
  r.terminated = buf[end] == '\0';
  return r;
}

int text_conv_in_place(char* text, int count, int* flag) {
  return cnc_text_conv(text, nullptr, count, flag);
}

using CncTextConvTest = CharCodeTest;

TEST_F(CncTextConvTest, ConvertsEachKindOfByte) {
  struct Case {
    int code;
    Bytes in;
    int count;
    Bytes out;
  };
  const Case cases[] = {
      // CR dropped, LF and ASCII copied, a control byte pair through font_to_display_code.
      {0, {'A', 13, 10, 0x05, 0x41}, 5, {'A', 10, 0x8A, 0xC1}},
      {0, {0x20, 0x7E, 0x7F}, 3, {0x20, 0x7E, 0x7F}},
      {0, {0x1F, 0xFF}, 2, {0xBF, 0xFF}},
      {0, {0x0F, 0x85}, 2, {0x00, 0x65}},  // 0x0F85 is below 0xC0 here: a font code
      // Byte 15 before 0xC0 (0xB0 under code 5) and above: the second byte alone.
      {0, {0x0F, 0xC5}, 2, {0xC5}},
      {0, {0x0F, 0xB5}, 2, {0x9F, 0xB5}},
      {5, {0x0F, 0xB5}, 2, {0xB5}},
      {5, {0x0F, 0xAF}, 2, {0x9F, 0xAF}},
      // A lead byte and its partner: two spaces.
      {0, {0x90, 0x41, 'B'}, 3, {0x20, 0x20, 'B'}},
      // Count and NUL end the text.
      {0, {'A', 'B', 'C', 'D'}, 2, {'A', 'B'}},
      {0, {'A', 'B', 0, 'D'}, 4, {'A', 'B'}},
      {0, {}, 0, {}},
      // A pair cut by count or by a NUL ends the text without its lead byte.
      {0, {'A', 0x05, 0x41}, 2, {'A'}},
      {0, {'A', 0x90, 0x41}, 2, {'A'}},
      {0, {'A', 0x0F, 0xC5}, 2, {'A'}},
      {0, {'A', 0x05, 0, 'B'}, 4, {'A'}},
      {0, {'A', 0x90, 0, 'B'}, 4, {'A'}},
  };
  for (const Case& c : cases) {
    ChCode = static_cast<std::uint8_t>(c.code);
    SCOPED_TRACE("code " + std::to_string(c.code) + " in " + hex(c.in) + "count " +
                 std::to_string(c.count));
    int flag = 7;
    const ConvResult to = text_conv_to(c.in, c.count, &flag);
    EXPECT_EQ(to.length, static_cast<int>(c.out.size()));
    EXPECT_EQ(hex(to.out), hex(c.out));
    EXPECT_TRUE(to.terminated);
    EXPECT_EQ(flag, 0);
    const ConvResult in_place = convert_in_place(c.in, c.count, 'Z', text_conv_in_place, nullptr);
    EXPECT_EQ(hex(in_place.out), hex(c.out));
    EXPECT_TRUE(in_place.terminated);
  }
}

TEST_F(CncTextConvTest, FullOutputIsTerminatedAtCount) {
  const ConvResult r = text_conv_to({'A', 'B', 'C', 'D'}, 4);
  EXPECT_EQ(r.length, 4);
  EXPECT_TRUE(r.terminated);
}

TEST_F(CncTextConvTest, LeavesTheSourceAloneWhenGivenAnOutput) {
  char src[] = "A\r\x05\x41";
  char out[5];
  EXPECT_EQ(cnc_text_conv(src, out, 4, nullptr), 3);
  EXPECT_STREQ(src, "A\r\x05\x41");
}

using CncMsgConvTest = CharCodeTest;

struct MsgCase {
  int code;
  Bytes in;
  int count;
  int length;  // -1: a contradicting shift code
  Bytes out;   // the text left in the buffer
  int mode2;
};

void expect_msg(const MsgCase& c, std::uint8_t after = 0x03) {
  ChCode = static_cast<std::uint8_t>(c.code);
  SCOPED_TRACE("code " + std::to_string(c.code) + " in " + hex(c.in) + "count " +
               std::to_string(c.count));
  int mode2 = 7;
  const ConvResult r = convert_in_place(c.in, c.count, after, cnc_msg_conv, &mode2);
  EXPECT_EQ(r.length, c.length);
  EXPECT_EQ(hex(r.out), hex(c.out));
  EXPECT_TRUE(r.terminated);
  EXPECT_EQ(mode2, c.mode2);
}

TEST_F(CncMsgConvTest, ConvertsByTheModeOfTheMessage) {
  const MsgCase cases[] = {
      // Mode 1: CR and byte 1 dropped, the rest copied.
      {0, {'A', 'B', 13, 10, 0x01, 'C'}, 6, 4, {'A', 'B', 10, 'C'}, 0},
      {0, {'A', 0xA5, 0x10}, 1, 1, {'A'}, 0},
      // The mark pair is passed over by the mode scan and shown as font code 0x11F4.
      {0, {0x81, 0x8B, 'A'}, 3, 3, {0xA3, 0xF4, 'A'}, 0},
      // Mode 2: double-byte codes kept, half-width katakana shown as spaces.
      {0, {'A', 0x88, 0x9F}, 3, 3, {'A', 0x88, 0x9F}, 1},
      {0, {0x88, 0x9F, 0xB1, 0xDF, 0xA0}, 5, 5, {0x88, 0x9F, 0x20, 0x20, 0x20}, 1},
      {0, {0x81, 0x8C}, 2, 2, {0x81, 0x8C}, 1},
      {0, {0x02, 'A', 0x02, 0x88, 0x9F}, 5, 3, {'A', 0x88, 0x9F}, 1},
      // Mode 4: every pair is one fixed code; its own shift codes are dropped.
      {0, {0x04, 'A', 0x90, 0x41, 0x04, 'B'}, 6, 4, {'A', 0xA4, 0xA0, 'B'}, 0},
      // Mode 15: kanji codes through cnc_kanji_code and font_to_display_code.
      {0, {0x0F, 0xF3, 0xC2, 0x0F, 0xF7, 0x68}, 6, 4, {0xAC, 0x80, 0xB6, 0xC0}, 0},
      // Shift codes that contradict the mode end with -1 and keep what was converted.
      {0, {0x04, 'A', 'B', 0x0F, 'C', 'D'}, 6, -1, {'A', 'B'}, 0},
      {0, {'A', 0x03, 'B'}, 3, -1, {'A'}, 0},
      {0, {0x88, 0x9F, 0x0E}, 3, -1, {0x88, 0x9F}, 1},
      {0, {0x05, 'A', 0x0E, 'B'}, 4, -1, {'A'}, 0},
      // Count and NUL end the message; a pair cut by either loses its lead byte.
      {0, {'A', 'B', 0, 'C'}, 4, 2, {'A', 'B'}, 0},
      {0, {0x88, 0x9F, 0x88, 0x9F}, 3, 2, {0x88, 0x9F}, 1},
      {0, {0x88, 0, 'A'}, 3, 0, {}, 1},
      {0, {}, 0, 0, {}, 0},
      // The mode scan ends at the NUL as well.
      {0, {'A', 'B', 0, 0x88, 0x9F}, 5, 2, {'A', 'B'}, 0},
  };
  for (const MsgCase& c : cases) expect_msg(c);
}

TEST_F(CncMsgConvTest, KatakanaModesUnderCharacterCode5) {
  const MsgCase cases[] = {
      // Mode 5 copies up to 0x5F and maps 0x60 and above through table B.
      {5, {0x05, 0x5F, 0x60, 0x66}, 4, 3, {0x5F, 0xB0, 0xB4}, 0},
      // 14 and 5 switch between each other.
      {5, {0x05, 0x60, 0x0E, 0xC1, 0x60, 0x05, 0x61}, 7, 4, {0xB0, 0xC1, 0x60, 0xB1}, 0},
      // Mode 14 maps 0xC0 and above through table A.
      {5, {0x0E, 0xC0, 0xC1, 0xFF}, 4, 3, {0x20, 0xC1, 0x20}, 0},
      // The mark pair in a katakana mode.
      {5, {0x0E, 0x81, 0x8B}, 3, 2, {0xA3, 0xF4}, 0},
      // Bytes the CNC does not send in these modes become spaces.
      {5, {0x0E, 0x90, 0x15, 0xBF}, 4, 3, {0x20, 0x20, 0x20}, 0},
      {5, {0x05, 0xD0, 0xFF, 0x15}, 4, 3, {0x20, 0x20, 0x20}, 0},
      // Without code 5 the modes copy every byte, and 14 after 5 contradicts.
      {0, {0x05, 0x60, 0xC1}, 3, 2, {0x60, 0xC1}, 0},
      {0, {0x0E, 0xC0, 0x90}, 3, 2, {0xC0, 0x90}, 0},
      {0, {0x05, 0x60, 0x0E, 0xC1}, 4, -1, {0x60}, 0},
  };
  for (const MsgCase& c : cases) expect_msg(c);
}

TEST_F(CncMsgConvTest, NeverReadsTheByteAtCount) {
  // The buffer's byte at count is a shift code that would end the conversion with -1.
  expect_msg({0, {'A', 'B'}, 2, 2, {'A', 'B'}, 0}, 0x03);
  // ... or a lead byte that would make the message mode 2.
  expect_msg({0, {'A', 'B'}, 2, 2, {'A', 'B'}, 0}, 0x88);
  // ... or the partner of a mark pair.
  expect_msg({0, {'A', 0x81}, 2, 1, {'A'}, 1}, 0x8B);
}

// Converts every byte of a table's range in the given mode and returns the output.
Bytes convert_range(std::uint8_t shift, int first, int last) {
  Bytes in{shift};
  for (int b = first; b <= last; ++b) in.push_back(static_cast<std::uint8_t>(b));
  auto buf = std::make_unique<char[]>(in.size() + 1);
  std::memcpy(buf.get(), in.data(), in.size());
  const int len = cnc_msg_conv(buf.get(), static_cast<int>(in.size()), nullptr);
  if (len < 0) return {};
  return Bytes(buf.get(), buf.get() + len);
}

// Font code of one display byte under the current character code.
std::uint16_t font_code_of(std::uint8_t b) {
  const char text[2] = {static_cast<char>(b), 0};
  std::uint16_t codes[kFontCodeMax] = {};
  return text_to_font_codes(text, codes) == 1 ? codes[0] : 0xFFFF;
}

// Table B is listed with 113 values for 112 bytes; the first 112 are used.
// Each katakana it gives is the font code 0x2100 + (byte - 0x60) of the text
// output, which a table shifted at any point would break.
TEST_F(CncMsgConvTest, TableBMatchesTheKatakanaFontCodes) {
  ChCode = 5;
  const Bytes out = convert_range(0x05, 0x60, 0xCF);
  ASSERT_EQ(out.size(), 112u);
  int katakana = 0;
  for (int i = 0; i < 112; ++i) {
    if (out[i] == 0x20) continue;
    ++katakana;
    EXPECT_EQ(font_code_of(out[i]), 0x2100 + i) << "byte " << std::hex << 0x60 + i;
  }
  EXPECT_EQ(katakana, 50);
  EXPECT_EQ(out[0x00], 0xB0);  // byte 0x60
  EXPECT_EQ(out[0x66], 0xFE);  // byte 0xC6, the last katakana
  EXPECT_EQ(out[0x6F], 0x20);  // byte 0xCF
}

// Table A keeps the katakana whose font code is their own byte (0x0F00 + b)
// and blanks the others.
TEST_F(CncMsgConvTest, TableAKeepsTheSingleByteKatakana) {
  ChCode = 5;
  const Bytes out = convert_range(0x0E, 0xC0, 0xFF);
  ASSERT_EQ(out.size(), 64u);
  int kept = 0;
  for (int i = 0; i < 64; ++i) {
    const auto b = static_cast<std::uint8_t>(0xC0 + i);
    const bool own_code = font_code_of(b) == 0x0F00 + b;
    EXPECT_EQ(out[i], own_code ? b : 0x20) << "byte " << std::hex << int{b};
    if (out[i] != 0x20) ++kept;
  }
  EXPECT_EQ(kept, 27);
}

TEST(StripCode4Test, RemovesEveryByte4) {
  char text[] =
      "\x04"
      "A\x04\x04"
      "B\x04";
  EXPECT_EQ(strip_code4(text), 2);
  EXPECT_STREQ(text, "AB");
  char empty[] = "";
  EXPECT_EQ(strip_code4(empty), 0);
}

// ---- CNC language ----

class CncLanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    cnvncmsg = CnvNcMsg{};
  }
  void TearDown() override { text_conv_reset(); }

  static void define(tovi_sim::CncData table, int number, int value) {
    tovi_sim::CncItem item;
    item.number = number;
    item.type = tovi_sim::CncType::kByte;
    item.values = {value};
    ASSERT_TRUE(tovi_sim::cnc_define(table, 0, item));
  }
  static void diagnosis(int value) { define(tovi_sim::CncData::kDiagnosis, 43, value); }
  static void parameter(int value) { define(tovi_sim::CncData::kParameter, 3281, value); }
};

TEST_F(CncLanguageTest, ReadsDiagnosis43ThenParameter3281) {
  struct Case {
    int diag;   // -100: not defined
    int param;  // -100: not defined
    bool diag_fails;
    int code;
  };
  const Case cases[] = {
      {1, 15, false, 1},     {0, 15, false, 0}, {-100, 15, false, 15},
      {21, -100, false, 21}, {3, 4, true, 4},   {-100, -100, false, 0},
      {22, 5, false, 0},     {-1, 5, false, 0}, {-100, 100, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("diag " + std::to_string(c.diag) + " param " + std::to_string(c.param));
    tovi_sim::reset();
    if (c.diag != -100) diagnosis(c.diag);
    if (c.param != -100) parameter(c.param);
    if (c.diag_fails) {
      tovi_sim::CncFault fault;
      fault.data = tovi_sim::CncData::kDiagnosis;
      fault.first = fault.last = 43;
      fault.code = 5;
      tovi_sim::cnc_inject(fault);
    }
    std::uint8_t buffer[kCncLangBufferSize] = {9, 9, 9, 9, 9};
    EXPECT_EQ(cnc_language(buffer), c.code);
    EXPECT_EQ(buffer[4], c.code);
  }
}

TEST_F(CncLanguageTest, ModeSelectStoresTheCodeAndItsDisplayMode) {
  const std::int32_t modes[kCncLangCodes] = {
      0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000, 0xF000,
      0xF000, 0xF000, 0xF000, 0xF000, 0xF004, 0xF008, 0xF010, 0xF008, 0xF020, 0xF020, 0xF040,
  };
  for (int code = 0; code < kCncLangCodes; ++code) {
    diagnosis(code);
    std::uint8_t buffer[kCncLangBufferSize] = {};
    EXPECT_EQ(cnc_lang_mode_select(buffer), code);
    EXPECT_EQ(cnvncmsg.lang_code, code);
    EXPECT_EQ(cnvncmsg.crt_disp_mode, modes[code]) << "code " << code;
  }
  // An unreadable language is code 0.
  tovi_sim::reset();
  cnvncmsg.lang_code = 17;
  std::uint8_t buffer[kCncLangBufferSize] = {};
  EXPECT_EQ(cnc_lang_mode_select(buffer), 0);
  EXPECT_EQ(cnvncmsg.lang_code, 0);
  EXPECT_EQ(cnvncmsg.crt_disp_mode, 0xF000);
}

TEST_F(CncLanguageTest, IndexIsOneForJapaneseOnly) {
  EXPECT_EQ(cnc_lang_index(), 0);  // nothing to read
  parameter(1);
  EXPECT_EQ(cnc_lang_index(), 1);
  diagnosis(0);
  EXPECT_EQ(cnc_lang_index(), 0);
  diagnosis(1);
  EXPECT_EQ(cnc_lang_index(), 1);
  diagnosis(2);
  EXPECT_EQ(cnc_lang_index(), 0);
}

// ---- version and numbers ----

TEST(DataOlderThanTest, ComparesMajorThenMinor) {
  QVOutside_MajorVer = 3;
  QVOutside_MinorVer = 5;
  const int cases[][3] = {{3, 6, 1}, {3, 5, 0}, {4, 0, 1}, {2, 9, 0}, {3, 4, 0}, {2, 99, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(data_older_than(static_cast<std::int16_t>(c[0]), static_cast<std::int16_t>(c[1])),
              c[2])
        << c[0] << "." << c[1];
  }
  QVOutside_MajorVer = 0;
  QVOutside_MinorVer = 0;
}

TEST(DecTextToShortTest, ValuesAndErrors) {
  struct Case {
    const char* text;
    int value;
    int err;
  };
  const Case cases[] = {
      {"0", 0, 0},           {"7", 7, 0},
      {"007", 7, 0},         {"-0", 0, 0},
      {"-32768", -32768, 0}, {"32767", 32767, 0},
      {"32768", 0, -4},      {"-32769", 0, -4},
      {"999999", 0, -4},     {"", 0, -1},
      {"1234567", 0, -2},    {"-123456", 0, -2},
      {"-", 0, -3},          {"+5", 0, -3},
      {"5-", 0, -3},         {"--1", 0, -3},
      {" 1", 0, -3},         {"12a", 0, -3},
      {"1.5", 0, -3},        {"12345678901234567890", 0, -2},
  };
  for (const Case& c : cases) {
    int err = 99;
    EXPECT_EQ(dec_text_to_short(c.text, &err), c.value) << '"' << c.text << '"';
    EXPECT_EQ(err, c.err) << '"' << c.text << '"';
  }
  int err = 99;
  EXPECT_EQ(dec_text_to_short(nullptr, &err), 0);
  EXPECT_EQ(err, -1);
}

// ---- lookups ----

class ConvScreenNoTest : public ::testing::Test {
 protected:
  void TearDown() override {
    gconvscrnno_tbl = nullptr;
    Max_Op_Sc = 0;
  }
};

TEST_F(ConvScreenNoTest, FirstRowWithTheNumberAmongMaxOpScPlusOne) {
  EXPECT_EQ(conv_screen_no(10), 0xFFFF);  // no table
  Max_Op_Sc = 3;
  auto rows = std::make_unique<GconvScrnNoRow[]>(4);  // exactly Max_Op_Sc + 1 rows
  rows[0] = {0, 0, 0, 10, 4};
  rows[1] = {0, 'L', 12, 20, -1};
  rows[2] = {0, 0, 0, 10, 7};
  rows[3] = {0, 0, 0, 40, 2};
  gconvscrnno_tbl = rows.get();
  EXPECT_EQ(conv_screen_no(10), 4);
  EXPECT_EQ(conv_screen_no(20), 0xFFFF);  // not registered yet
  EXPECT_EQ(conv_screen_no(40), 2);       // the last row
  EXPECT_EQ(conv_screen_no(30), 0xFFFF);
}

QvResult row_fn_a(void*, int) { return {}; }
QvResult row_fn_b(void*, int) { return {}; }

class FuncListFindTest : public ::testing::Test {
 protected:
  static constexpr std::uint8_t kResultKind = 6;  // any kind: a row is copied whole

  void TearDown() override {
    funclist_tbl = nullptr;
    funclist_count = 0;
    drmTimerSetting.pFuncLinkTable = nullptr;
  }
  static FuncLinkRow row(std::int32_t code, QvFunc fn, std::int16_t argc) {
    return {code, fn, argc, kResultKind, 1, 1};
  }
};

TEST_F(FuncListFindTest, FuncListRowsByPositionThenScan) {
  FuncLinkRow out{};
  EXPECT_EQ(funclist_find_code(1, &out, 0), -1);  // no table
  // Five rows, of which the count admits four.
  auto rows = std::make_unique<FuncLinkRow[]>(5);
  rows[0] = row(3, row_fn_a, 10);
  rows[1] = row(9, row_fn_a, 11);
  rows[2] = row(9, row_fn_a, 12);
  rows[3] = row(3, row_fn_b, 13);
  rows[4] = row(20, row_fn_a, 14);
  funclist_tbl = rows.get();
  funclist_count = 4;
  // The row at the code's own position wins over an earlier one.
  ASSERT_EQ(funclist_find_code(3, &out, 0), 0);
  EXPECT_EQ(out.argc, 13);
  EXPECT_EQ(out.function, row_fn_b);
  EXPECT_EQ(out.code, 3);
  EXPECT_EQ(out.result_kind, kResultKind);
  EXPECT_EQ(out.double_args, 1);
  EXPECT_EQ(out.task_index_flag, 1);
  // Otherwise the first row holding the code.
  ASSERT_EQ(funclist_find_code(9, &out, 0), 0);
  EXPECT_EQ(out.argc, 11);
  EXPECT_EQ(funclist_find_code(20, &out, 0), -1);  // past the count
  EXPECT_EQ(funclist_find_code(4, &out, 0), -1);
  EXPECT_EQ(funclist_find_code(-1, &out, 0), -1);
  // The link table is not searched with selector 0.
  EXPECT_EQ(funclist_find_code(9, &out, 1), -1);
}

TEST_F(FuncListFindTest, LinkTableEndsAtTheRowWithoutFunction) {
  auto rows = std::make_unique<FuncLinkRow[]>(4);
  rows[0] = row(1, row_fn_a, 20);
  rows[1] = row(1, row_fn_b, 21);
  rows[2] = row(2, nullptr, 22);
  rows[3] = row(3, row_fn_a, 23);
  drmTimerSetting.pFuncLinkTable = rows.get();
  FuncLinkRow out{};
  ASSERT_EQ(funclist_find_code(1, &out, 1), 0);
  EXPECT_EQ(out.argc, 21);  // at its own position
  EXPECT_EQ(funclist_find_code(2, &out, 7), -1);
  EXPECT_EQ(funclist_find_code(3, &out, 1), -1);
  EXPECT_EQ(funclist_find_code(1, &out, 0), -1);  // no FuncList rows
}

TEST(PrgDirNamesTest, ClearFreesEverySetName) {
  prgdir_names[0][0] = static_cast<char*>(f_malloc(8));
  prgdir_names[1][7] = static_cast<char*>(f_malloc(8));
  prgdir_names[2][14] = static_cast<char*>(f_malloc(8));
  clear_prgdir_names();
  for (auto& path : prgdir_names) {
    for (char* name : path) EXPECT_EQ(name, nullptr);
  }
  clear_prgdir_names();  // nothing left to free
}

TEST(PathFileNameTest, PrefixesThePathCountOnMultiPathControllers) {
  struct Case {
    int paths;
    const char* name;
    const char* out;
  };
  const Case cases[] = {
      {2, "SCREEN", "2SCREEN"},
      {2, "2SCREEN", "2SCREEN"},
      {2, "3SCREEN", "3SCREEN"},
      {2, "1SCREEN", "21SCREEN"},
      {3, "A", "3A"},
      {1, "SCREEN", "SCREEN"},
      {1, "2SCREEN", "2SCREEN"},
      {0, "SCREEN", "SCREEN"},
      {2, "", "2"},
  };
  for (const Case& c : cases) {
    CncScreenInfo.path_count = static_cast<std::uint8_t>(c.paths);
    char out[16];
    path_file_name(c.name, out);
    EXPECT_STREQ(out, c.out) << c.paths << " " << c.name;
  }
  // Cut to the output size.
  CncScreenInfo.path_count = 2;
  char small[4];
  path_file_name("ABCDE", small);
  EXPECT_STREQ(small, "2AB");
  CncScreenInfo.path_count = 1;
}

}  // namespace
