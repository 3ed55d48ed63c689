// INPUT of the key-in line on a linked field, case by case: the keyed text,
// the field's data type, display format, decimals and limits decide what
// reaches the PMC word or the macro variable, or which code the line shows
// with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/datafunc_fixture.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "parts/data_field.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr std::uint32_t kWord = 100;  // D100, the field's PMC data

class KeyinValuesTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    link_ = {};
    buf_ = {};
    std::strcpy(buf_.field.word, "NULL");
    buf_.field.index = -1;
    // The run's own records (made by a screen load of another case) come back
    // at the end.
    saved_link_ = keyin_link;
    saved_buf_ = keyin_buf;
    saved_text_ = crsp;
    keyin_link = &link_;
    keyin_buf = &buf_;
    std::memset(text_, 0, sizeof text_);
    crsp = text_;
    crss = 40;
    kidx = 0;
    args_ = {};
    tovi_sim::pmc_set_long(1, kAreaD, kWord, 0);
    tovi_sim::pmc_clear_write_log();
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 510, 0.0));
  }
  void TearDown() override {
    keyin_link = saved_link_;
    keyin_buf = saved_buf_;
    crsp = saved_text_;
    crss = 0;
    kidx = 0;
    input_done = 0;
    Qvprmcntl[kQvprmAlwaysWrite] = 0;
    Qvprmcntl[kQvprmStartupTrace] = 0;
    keyin_hold = {};
    DataFuncTest::TearDown();
  }

  // A direct PMC field on D100 read as a byte (0), word (1) or long (2).
  void pmc_field(int type, int format, int decimals, double lo, double hi, int width) {
    static char record[32];
    std::snprintf(record, sizeof record, "rdpmc(9,%u,%d)", kWord, width);
    args_.arg[0] = kAreaD;
    args_.arg[1] = kWord;
    args_.arg[2] = width;
    link_.active = 1;
    link_.field_record = record;
    link_.parameters = &args_;
    link_.data_type = static_cast<std::uint8_t>(type);
    link_.format = static_cast<std::uint8_t>(format);
    link_.decimals = static_cast<std::int16_t>(decimals);
    link_.lower_limit = lo;
    link_.upper_limit = hi;
    link_.interlock_name = "NULL";
    link_.input_kind = 0;
  }
  // A macro field on #510 through its reader and writer.
  void macro_field(int type, int decimals, double lo, double hi) {
    link_.active = 1;
    link_.field_record = "rdmacro(510,99,0)";
    link_.reader = "rdmacro(510,99,0)";
    link_.writer = "wrmacro(510,0,0,99,0)";
    link_.data_type = static_cast<std::uint8_t>(type);
    link_.format = 0;
    link_.decimals = static_cast<std::int16_t>(decimals);
    link_.lower_limit = lo;
    link_.upper_limit = hi;
    link_.interlock_name = "NULL";
    link_.input_kind = 1;
  }
  void key_in(const std::string& text) {
    std::strcpy(text_, text.c_str());
    kidx = static_cast<std::int32_t>(text.size());
  }

  KeyInLink link_{};
  KeyInBufRec buf_{};
  char text_[64] = {};
  KeyInLink* saved_link_ = nullptr;
  KeyInBufRec* saved_buf_ = nullptr;
  char* saved_text_ = nullptr;
  QvFuncArgs args_{};
};

struct PmcCase {
  const char* name;
  int type;
  int format;
  int decimals;
  double lo;
  double hi;
  int width;  // PMC read width: 0 byte, 1 word, 2 long
  const char* keyed;
  std::int16_t mode;
  bool written;
  std::uint32_t value;  // the PMC data after the INPUT (width bytes)
  const char* line;     // the key-in line after it ("" when cleared)
};

constexpr double kMax = 4294967295.0;

// Every data type and width, each format, the limits, the syntax and the
// range of the conversions.
const PmcCase kPmcCases[] = {
    {"Signed16Max", 1, 0, 0, -32768, 32767, 1, "32767", 0, true, 0x7FFF, "32767"},
    {"Signed16Min", 1, 0, 0, -32768, 32767, 1, "-32768", 0, true, 0x8000, "-32768"},
    {"Signed16Over", 1, 0, 0, -32768, 32767, 1, "32768", 0, false, 0, "E-LIMIT"},
    {"Unsigned16Max", 2, 0, 0, 0, 65535, 1, "65535", 0, true, 0xFFFF, "65535"},
    {"Unsigned16Negative", 2, 0, 0, 0, 65535, 1, "-1", 0, false, 0, "E-LIMIT"},
    {"Signed8Min", 9, 0, 0, -128, 127, 0, "-128", 0, true, 0x80, "-128"},
    {"Signed8Over", 9, 0, 0, -128, 127, 0, "128", 0, false, 0, "E-LIMIT"},
    {"Unsigned8Max", 10, 0, 0, 0, 255, 0, "255", 0, true, 0xFF, "255"},
    {"Signed32Min", 5, 0, 0, -2147483648.0, 2147483647.0, 2, "-2147483648", 0, true, 0x80000000u,
     "-2147483648"},
    {"Signed32Over", 5, 0, 0, -2147483648.0, 2147483647.0, 2, "2147483648", 0, false, 0,
     "E-LIMIT"},
    {"Unsigned32Max", 6, 0, 0, 0, kMax, 2, "4294967295", 0, true, 0xFFFFFFFFu, "4294967295"},
    {"Unsigned32Over", 6, 0, 0, 0, kMax, 2, "4294967296", 0, false, 0, "E-LIMIT"},
    {"BeyondEveryIntegerClamped", 5, 0, 0, -1e300, 1e300, 2, "99999999999999999999", 0, true,
     0x7FFFFFFFu, "99999999999999999999"},
    {"DecimalsScaleTheEntry", 1, 0, 2, -9999, 9999, 1, "1.5", 0, true, 150, "1.5"},
    {"DecimalsCutBeyondTheField", 5, 0, 2, -9999, 9999, 2, "1.234", 0, true, 123, "1.234"},
    {"TwoPoints", 1, 0, 2, -9999, 9999, 1, "1.2.3", 0, false, 0, "E-UNNUM"},
    {"LoneSign", 1, 0, 0, -9999, 9999, 1, "-", 0, false, 0, "E-UNNUM"},
    {"LonePoint", 1, 0, 0, -9999, 9999, 1, ".", 0, false, 0, "E-UNNUM"},
    {"Letters", 1, 0, 0, -9999, 9999, 1, "12A", 0, false, 0, "E-UNNUM"},
    {"EmptyLine", 1, 0, 0, -9999, 9999, 1, "", 0, false, 0, ""},
    {"BcdEncoded", 2, 3, 0, 0, 9999, 1, "1234", 0, true, 0x1234, "1234"},
    {"BcdPoint", 2, 3, 0, 0, 9999, 1, "12.5", 0, false, 0, "E-UNNUM"},
    {"HexComparedAsSigned", 1, 2, 0, -100, 100, 1, "FFFF", 0, true, 0xFFFF, "FFFF"},
    {"HexBeyondTheWord", 1, 2, 0, -100, 100, 1, "FFFFF", 0, false, 0, "E-LIMIT"},
    {"HexByte", 10, 2, 0, 0, 255, 0, "fe", 0, true, 0xFE, "fe"},
    {"BinaryWord", 2, 1, 0, 0, 65535, 1, "1010", 0, true, 10, "1010"},
    {"BinaryBeyond32Bits", 6, 1, 0, 0, kMax, 2, "111111111111111111111111111111111", 0, false, 0,
     "E-RANGE"},
    {"BitPatternOfAnotherType", 3, 2, 0, 0, 100, 1, "1", 0, false, 0, "E-TYPE"},
    {"FormatWithoutNumbers", 1, 4, 0, 0, 100, 1, "1", 0, false, 0, "E-INDIC"},
    {"AddingInput", 1, 0, 0, -9999, 9999, 1, "5", 1, true, 15, "5"},
};

class PmcInputTest : public KeyinValuesTest, public ::testing::WithParamInterface<PmcCase> {};

TEST_P(PmcInputTest, WritesTheValueOrShowsTheCode) {
  const PmcCase& c = GetParam();
  pmc_field(c.type, c.format, c.decimals, c.lo, c.hi, c.width);
  if (c.mode == 1) {
    tovi_sim::pmc_set_word(1, kAreaD, kWord, 10);
    tovi_sim::pmc_clear_write_log();
  }
  key_in(c.keyed);
  keyin_input(c.mode);
  const auto log = tovi_sim::pmc_write_log();
  ASSERT_EQ(!log.empty(), c.written);
  const std::uint32_t now = c.width == 0   ? tovi_sim::pmc_get_byte(1, kAreaD, kWord)
                            : c.width == 1 ? tovi_sim::pmc_get_word(1, kAreaD, kWord)
                                           : tovi_sim::pmc_get_long(1, kAreaD, kWord);
  if (c.written) {
    EXPECT_EQ(now, c.value);
    EXPECT_EQ(input_done, 1);
  }
  EXPECT_STREQ(crsp, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, PmcInputTest, ::testing::ValuesIn(kPmcCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyinValuesTest, ANumberBeyondEveryDoubleIsARangeError) {
  pmc_field(5, 0, 0, -1e300, 1e300, 2);
  double v = 0;
  EXPECT_EQ(keyin_parse_value(std::string(400, '9').c_str(), &v, nullptr), kKeyInRange);
  EXPECT_STREQ(crsp, "E-RANGE");
}

TEST_F(KeyinValuesTest, TheSameValueIsNotWrittenAgainUnlessAlwaysWrite) {
  pmc_field(1, 0, 0, -9999, 9999, 1);
  tovi_sim::pmc_set_word(1, kAreaD, kWord, 42);
  tovi_sim::pmc_clear_write_log();
  key_in("42");
  keyin_input(0);
  EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
}

// A value written through the field's writer holds the fields that read
// through functions at their shown values from that tick; a refused entry
// writes nothing and holds nothing.
TEST_F(KeyinValuesTest, AWriteStartsTheHoldOfTheShownValues) {
  keyin_hold = {};
  macro_field(7, 3, -999999, 999999);
  key_in("2000");
  keyin_input(0);
  EXPECT_EQ(keyin_hold.active, 0);
  key_in("1.5");
  keyin_input(0);
  EXPECT_EQ(keyin_hold.active, 1);
  EXPECT_LT(f_clock() - keyin_hold.tick, kKeyinHoldTicks);
}

struct MacroCase {
  const char* name;
  int type;
  int decimals;
  const char* keyed;
  bool vacant_input;
  double value;  // #510 after the INPUT; NaN: vacant
  const char* line;
};

const MacroCase kMacroCases[] = {
    {"ThreeDecimals", 7, 3, "12.3", false, 12.3, "12.3"},
    {"MoreDecimalsThanTheField", 7, 3, "1.2345", false, 1.234, "1.2345"},
    {"Negative", 7, 3, "-0.5", false, -0.5, "-0.5"},
    {"NoDecimalsKeepsTheFraction", 7, -1, "12.5", false, 12.0, "12.5"},
    {"EmptyWithVacantInput", 7, 3, "", true, NAN, ""},
    {"EmptyWithoutVacantInput", 7, 3, "", false, 0.0, ""},
    {"Refused", 7, 3, "2000", false, 0.0, "E-LIMIT"},
};

class MacroInputTest : public KeyinValuesTest, public ::testing::WithParamInterface<MacroCase> {};

TEST_P(MacroInputTest, WritesThroughTheWriterScaledOnce) {
  const MacroCase& c = GetParam();
  macro_field(c.type, c.decimals, -999999, 999999);
  if (c.vacant_input) Qvprmcntl[kQvprmStartupTrace] |= kQvprmBlankUnsetValue;
  key_in(c.keyed);
  keyin_input(0);
  const std::optional<double> now = tovi_sim::cnc_macro(1, 510);
  ASSERT_TRUE(now.has_value());
  if (std::isnan(c.value)) {
    EXPECT_TRUE(tovi_sim::cnc_is_vacant(*now)) << *now;
  } else {
    EXPECT_NEAR(*now, c.value, 1e-9);
  }
  EXPECT_STREQ(crsp, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroInputTest, ::testing::ValuesIn(kMacroCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyinNumbersTest, BcdAndPowersOfTen) {
  EXPECT_EQ(bin_to_bcd(1234), 0x1234u);
  EXPECT_EQ(bin_to_bcd(0), 0u);
  EXPECT_EQ(bcd_to_bin(0x1234, 1), 1234u);
  EXPECT_EQ(bcd_to_bin(0x123456, 2), 3456u);
  EXPECT_EQ(bcd_to_bin(0x1F, 10), 25u);  // a group above 9 counts with its value
  char buf[16] = {};
  const int first = bcd_digits(0x0120, buf, 8, 5);
  EXPECT_STREQ(buf + first, "120");
  EXPECT_EQ(pow_of_ten(3), 1000.0);
  EXPECT_EQ(pow_of_ten(-2), 0.01);
  EXPECT_EQ(pow_of_ten(12), 1e12);
  EXPECT_EQ(clamp_to_i32(1e300), 2147483647);
  EXPECT_EQ(clamp_to_i32(-1e300), -2147483647 - 1);
  EXPECT_EQ(clamp_to_i32(NAN), 0);
}

}  // namespace
