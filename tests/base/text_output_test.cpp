// Tests of the text console attributes, the text items, the font-code
// conversion and the CRT text mode, against the simulated display's text log
// and console.
#include "base/text_output.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "base/text_conv.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

// Calls the text routines and compares what the simulated display recorded: the platform call
// chosen, the bytes or font codes passed, the position, the colours and the character mode. The
// routines take part of their input from the globals ChCode, cnvncmsg and msg_conv_mode2, so these
// start each test at zero and a test sets the ones it needs before it draws. Console escapes and
// byte conversions run as parameter tables. The conversion table has a separate fixture without
// display set-up, because it checks only the returned codes.
class TextOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    ChCode = 0;
    cnvncmsg = CnvNcMsg{};
    msg_conv_mode2 = 0;
    // The console and the logs are emptied after the mode switch, so a test that expects exactly
    // one entry counts only its own drawing.
    tovi_sim::console_clear();
    tovi_sim::clear_text_log();
    tovi_sim::clear_draw_log();
  }
  void TearDown() override { mlt_lang_reset(); }

  // Returns the single text drawn since the log was last cleared. A different count fails the test
  // but does not stop it, and an empty log gives a default TextDraw, because back() on an empty
  // vector is undefined.
  static tovi_sim::TextDraw only_text() {
    const auto log = tovi_sim::text_log();
    EXPECT_EQ(log.size(), 1u);
    return log.empty() ? tovi_sim::TextDraw{} : log.back();
  }
};

// ---- text console ----

struct ConsoleCase {
  const char* what;
  std::function<int()> call;
  std::string out;
};
// GoogleTest finds this overload through the namespace of ConsoleCase, so it must stay beside the
// type for failures to show the case name.
void PrintTo(const ConsoleCase& c, std::ostream* os) { *os << c.what; }

// The parameter comes through WithParamInterface because TextOutputTest already derives from Test;
// TestWithParam would add a second Test base.
class ConsoleEscapeTest : public TextOutputTest,
                          public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleEscapeTest, PrintsTheSequence) {
  EXPECT_EQ(GetParam().call(), 0);
  EXPECT_EQ(tovi_sim::console_text(), GetParam().out);
}

// Colours 0 to 7 reset the attributes first and then select 30 + n, so 3 gives 33. Colours 9 and
// 15 select bold with 30 + (n - 8), giving 31 and 37. Colour 20 gives 37 with no reset, and 0x103
// gives the same output as 3. The character set numbers do not map in order: 3 selects 6 but 4
// selects 5.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ConsoleEscapeTest,
    ::testing::Values(ConsoleCase{"char set 0", [] { return set_char_set(0); }, "\x1b(4"},
                      ConsoleCase{"char set 3", [] { return set_char_set(3); }, "\x1b(6"},
                      ConsoleCase{"char set 4", [] { return set_char_set(4); }, "\x1b(5"},
                      ConsoleCase{"char set 7", [] { return set_char_set(7); }, "\x1b(7"},
                      ConsoleCase{"colour 3", [] { return set_char_color(3); }, "\x1b[0m\x1b[33m"},
                      ConsoleCase{"colour 0", [] { return set_char_color(0); }, "\x1b[0m\x1b[30m"},
                      ConsoleCase{"colour 9", [] { return set_char_color(9); }, "\x1b[1;31m"},
                      ConsoleCase{"colour 15", [] { return set_char_color(15); }, "\x1b[1;37m"},
                      ConsoleCase{"colour 20", [] { return set_char_color(20); }, "\x1b[37m"},
                      ConsoleCase{"colour 0x103", [] { return set_char_color(0x103); },
                                  "\x1b[0m\x1b[33m"},
                      // An attribute turned off is written after text shown with it on
                      // (the console keeps no escape that changes nothing).
                      ConsoleCase{"blink off",
                                  [] {
                                    blink_on();
                                    f_printf("x");
                                    return blink_off();
                                  },
                                  "\x1b[5mx\x1b[25m"},
                      ConsoleCase{"blink on", [] { return blink_on(); }, "\x1b[5m"},
                      ConsoleCase{"reverse off",
                                  [] {
                                    reverse_on();
                                    f_printf("x");
                                    return reverse_off();
                                  },
                                  "\x1b[7mx\x1b[27m"},
                      ConsoleCase{"reverse on", [] { return reverse_on(); }, "\x1b[7m"},
                      ConsoleCase{"init", [] { return text_console_init(); }, "\x1b[>5h"}));

// ---- text items ----

TEST_F(TextOutputTest, TextItemKindsChooseThePlatformCall) {
  struct Case {
    std::int16_t kind;
    const char* call;
  };
  // Kinds 2, 3 and 4 each have their own platform call; 9 and -1 stand for values without one and
  // fall back to the call of kind 0.
  const Case cases[] = {{0, "gr_dispstr"},  {2, "gr_disp4str"}, {3, "gr_disp6str"},
                        {4, "gr_dispsstr"}, {9, "gr_dispstr"},  {-1, "gr_dispstr"}};
  for (const Case& c : cases) {
    tovi_sim::clear_text_log();
    msg_conv_mode2 = 1;  // cleared by every item
    const TextItem item{.kind = c.kind,
                        .x = 40,
                        .y = 48,
                        .text = "Hi",
                        .spare = 0,
                        .color = 3,
                        .back_color = kNoBackColor};
    EXPECT_EQ(draw_text_item(&item), 0);
    const auto t = only_text();
    EXPECT_EQ(t.call, c.call) << "kind " << c.kind;
    EXPECT_EQ(t.bytes, "Hi");
    EXPECT_EQ(t.x, 40);
    EXPECT_EQ(t.y, 48);
    EXPECT_EQ(t.color, 3);
    // kNoBackColor reaches the platform call as -1.
    EXPECT_EQ(t.back, -1);
    EXPECT_EQ(msg_conv_mode2, 0);
  }
}

TEST_F(TextOutputTest, FullWidthItemDrawsDoubleByteCharacters) {
  const TextItem item{.kind = kTextFullWidth,
                      .x = 8,
                      .y = 16,
                      .text = "A1 ",
                      .spare = 0,
                      .color = 2,
                      .back_color = 7};
  EXPECT_EQ(draw_text_item(&item), 0);
  const auto t = only_text();
  EXPECT_EQ(t.call, "gr_dispstr");
  // Letters and digits move up by 0x821F: 'A' is 0x41 and becomes 0x8260, '1' is 0x31 and becomes
  // 0x8250. The blank does not follow that sum and becomes 0x8140.
  EXPECT_EQ(t.bytes, "\x82\x60\x82\x50\x81\x40");
  EXPECT_EQ(t.back, 7);
  // Two 8-dot cells a character: the blank ends at x = 8 + 6 x 8 - 1.
  EXPECT_EQ(tovi_sim::pixel(0, 8 + 47, 20), 7);
}

TEST_F(TextOutputTest, MissingItemOrTextDrawsNothing) {
  msg_conv_mode2 = 1;
  EXPECT_EQ(draw_text_item(nullptr), -1);
  // The flag is cleared even when there is no item, so it cannot leak into the next text drawn.
  EXPECT_EQ(msg_conv_mode2, 0);
  const TextItem item{
      .kind = 0, .x = 0, .y = 0, .text = nullptr, .spare = 0, .color = 1, .back_color = 0};
  EXPECT_EQ(draw_text_item(&item), -1);
  EXPECT_TRUE(tovi_sim::text_log().empty());
}

// ---- CRT text mode ----

TEST_F(TextOutputTest, ByteSevenDrawsInCrtTextModeUnderCodes3And4) {
  for (std::uint8_t code : {3, 4}) {
    ChCode = code;
    cnvncmsg.crt_char_mode = tovi_sim::kCharModeLatin1A;
    f_crt_setmode(tovi_sim::kCharModeLatin1A);
    tovi_sim::clear_text_log();
    // The literal is split because a hex escape takes every hex digit that follows, and A and B
    // would become part of the \x07 escape.
    EXPECT_EQ(draw_text_plain("\x07"
                              "AB",
                              16, 32, 1, 0),
              0);
    const auto t = only_text();
    EXPECT_EQ(t.bytes, "AB");
    EXPECT_EQ(t.char_mode, tovi_sim::kCharModeShiftJis);
    // Shift-JIS holds only while the text is drawn; the mode set before the call is back
    // afterwards.
    EXPECT_EQ(tovi_sim::char_mode(), tovi_sim::kCharModeLatin1A);
    EXPECT_EQ(msg_conv_mode2, 0);
  }
}

TEST_F(TextOutputTest, ByteSevenChangesNoModeUnderOtherCodes) {
  for (std::uint8_t code : {0, 1, 2, 5}) {
    ChCode = code;
    // This differs from the mode set on the next line, so a routine that restored the mode from
    // crt_char_mode would be caught by the last check.
    cnvncmsg.crt_char_mode = tovi_sim::kCharModeShiftJis;
    f_crt_setmode(tovi_sim::kCharModeLatin1B);
    tovi_sim::clear_text_log();
    draw_text_plain(
        "\x07"
        "AB",
        0, 0, 1, 0);
    const auto t = only_text();
    // Drawn as it is, even under the font-code character codes.
    EXPECT_EQ(t.call, "gr_dispstr") << "code " << int{code};
    EXPECT_EQ(t.bytes, "AB");
    EXPECT_EQ(t.char_mode, tovi_sim::kCharModeLatin1B);
    EXPECT_EQ(tovi_sim::char_mode(), tovi_sim::kCharModeLatin1B);
  }
}

TEST_F(TextOutputTest, FlagSetByTheCallerAppliesToOneText) {
  ChCode = 2;
  // The first text uses the flag up and is drawn as bytes; the second falls back to the font codes
  // of code 2.
  msg_conv_mode2 = 1;
  draw_text_plain("AB", 0, 0, 1, 0);
  draw_text_plain("AB", 0, 20, 1, 0);
  const auto log = tovi_sim::text_log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].call, "gr_dispstr");
  EXPECT_EQ(log[1].call, "gr_dispfstr");
}

TEST_F(TextOutputTest, FullWidthTextSwitchesModeUnderCode4) {
  ChCode = 4;
  cnvncmsg.crt_char_mode = tovi_sim::kCharModeLatin1B;
  f_crt_setmode(tovi_sim::kCharModeLatin1B);
  draw_text_full_width("A", 0, 0, 1, 0);
  EXPECT_EQ(only_text().char_mode, tovi_sim::kCharModeShiftJis);
  EXPECT_EQ(tovi_sim::char_mode(), tovi_sim::kCharModeLatin1B);
}

// ---- font codes ----

TEST_F(TextOutputTest, Code2TextIsDrawnAsFontCodes) {
  ChCode = 2;
  EXPECT_EQ(draw_text_plain("AB\n", 24, 40, 6, kNoBackColor), 0);
  const auto t = only_text();
  EXPECT_EQ(t.call, "gr_dispfstr");
  // Codes below 0x60 keep their value, and the line feed is drawn as a blank, 32.
  EXPECT_EQ(t.codes, (std::vector<std::uint16_t>{65, 66, 32}));
  EXPECT_EQ(t.x, 24);
  EXPECT_EQ(t.y, 40);
  EXPECT_EQ(t.color, 6);
}

TEST_F(TextOutputTest, FieldStringModeDrawsTheTextAsItIs) {
  ChCode = 5;
  // With this string mode, code 5 text skips the font-code conversion.
  cnvncmsg.str_mode = 2;
  draw_text_plain("AB", 0, 0, 1, 0);
  EXPECT_EQ(only_text().call, "gr_dispstr");
}

TEST_F(TextOutputTest, LongCode2TextIsCutAt128Codes) {
  ChCode = 2;
  const std::string text(200, 'A');
  draw_text_plain(text.c_str(), 0, 0, 1, 0);
  EXPECT_EQ(only_text().codes, std::vector<std::uint16_t>(128, 65));
}

struct CodeCase {
  const char* what;
  std::uint8_t ch_code;
  std::string text;
  std::vector<std::uint16_t> codes;
};
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.what; }

class FontCodeTest : public ::testing::TestWithParam<CodeCase> {
 protected:
  void TearDown() override { mlt_lang_reset(); }
};

TEST_P(FontCodeTest, Converts) {
  const CodeCase& c = GetParam();
  ChCode = c.ch_code;
  // The array is longer than the limit, so a conversion running slightly past kFontCodeMax stays
  // in bounds and fails the comparison through its count.
  std::uint16_t codes[kFontCodeMax + 4] = {};
  const int n = text_to_font_codes(c.text.c_str(), codes);
  EXPECT_EQ(std::vector<std::uint16_t>(codes, codes + n), c.codes);
}

std::string ascii_then(int n, const std::string& tail) { return std::string(n, 'x') + tail; }
std::vector<std::uint16_t> x_codes_then(int n, std::vector<std::uint16_t> tail) {
  // Bytes 0x60 to 0x7F are raised by 0xF20, so 'x', 0x78, becomes 0xF98.
  std::vector<std::uint16_t> v(n, 'x' + 0xF20);
  v.insert(v.end(), tail.begin(), tail.end());
  return v;
}

// A double-byte character yields two consecutive codes, as 0x8142 gives 0xC2 and 0xC3, and is
// never split. After 126 codes the pair just fits the limit of 128. After 127 it is dropped and
// conversion ends there, so the 'A' behind it does not take the free place. A lead byte with
// nothing after it is dropped too. Byte 0xB0 leads a pair under code 2 but is a single character
// under code 5.
INSTANTIATE_TEST_SUITE_P(
    Bytes, FontCodeTest,
    ::testing::Values(
        CodeCase{"ascii and LF", 2, "AB\n", {65, 66, 32}},
        CodeCase{"0x60 to 0x7F", 2, "`az\x7F", {0xF80, 0xF81, 0xF9A, 0xF9F}},
        CodeCase{"code 2 high bytes", 2, "\xC1\xFF", {0xFC1, 0xFFF}},
        CodeCase{"code 2 double byte", 2, "\xB0\xA1Z", {0x1821, 0x1822, 90}},
        CodeCase{"code 5 table", 5, "\xB0\xC1\xD9\xFE\xFF", {0x2100, 0xFC1, 0x219C, 0x2166, 0}},
        CodeCase{"code 5 double byte", 5, "\x81\x42", {0x00C2, 0x00C3}},
        CodeCase{"lead byte at the end", 2, "A\x81", {65}},
        CodeCase{"double byte as codes 127 and 128", 2, ascii_then(126, "\x81\x42"),
                 x_codes_then(126, {0xC2, 0xC3})},
        CodeCase{"double byte at the 128th code", 2,
                 ascii_then(127,
                            "\x81\x42"
                            "A"),
                 x_codes_then(127, {})},
        CodeCase{"empty", 2, "", {}}));

// ---- fonts and QV_defcrt ----

TEST_F(TextOutputTest, FontInitSelectsTheFontAndResetsTheColourMaps) {
  // Both entries are spoiled first, so the checks below prove that font_init writes them back to
  // their own index.
  lcolr_map[5] = 0;
  mcolr_map[6] = 0;
  EXPECT_EQ(font_init(), 0);
  EXPECT_EQ(lcolr_map[5], 5);
  EXPECT_EQ(mcolr_map[6], 6);
  std::vector<std::string> calls;
  for (const auto& c : tovi_sim::draw_log()) {
    if (c.call == "_registerfonts" || c.call == "_setfont") calls.push_back(c.call + " " + c.text);
  }
  // The order matters: _setfont chooses among fonts that are already registered.
  EXPECT_EQ(calls, (std::vector<std::string>{"_registerfonts *.fon", "_setfont t'kavro'"}));
}

TEST_F(TextOutputTest, PendingSwitchOnlyWhenChecked) {
  pending_switch = 0;
  // With nothing pending, both values of the second argument return 0 and leave pending_switch as
  // it was.
  EXPECT_EQ(mark_pending_switch(0, 0), 0);
  EXPECT_EQ(mark_pending_switch(0, 1), 0);
  EXPECT_EQ(pending_switch, 0);  // no switch pending
}

}  // namespace
