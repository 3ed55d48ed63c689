// INPUT of the key-in line on a linked field, case by case: the keyed text,
// the field's data type, display format, decimals and limits decide what
// reaches the PMC word or the macro variable, or which code the line shows
// with nothing written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/field_param_rows.h"
#include "base/keyin_records.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/datafunc_fixture.h"
#include "datafunc/qvfunc_table.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "base/mdi_keys.h"
#include "executor/power_on_words_internal.h"
#include "parts/data_field.h"
#include "support/decimal_reference.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr std::uint32_t kWord = 100;  // D100, the field's PMC data
constexpr int kAreaG = 0;
constexpr int kAreaA = 4;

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
    keyin_deleted = 0;
    keyin_shift = 0;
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
    link_.field_row = qvfunc_row_named(link_.field_record);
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
    link_.field_row = qvfunc_row_named(link_.field_record);
    link_.reader = "rdmacro(510,99,0)";
    link_.reader_row = qvfunc_row_named(link_.reader);
    link_.writer = "wrmacro(510,0,0,99,0)";
    link_.writer_row = qvfunc_row_named(link_.writer);
    link_.data_type = static_cast<std::uint8_t>(type);
    link_.format = 0;
    link_.decimals = static_cast<std::int16_t>(decimals);
    link_.lower_limit = lo;
    link_.upper_limit = hi;
    link_.interlock_name = "NULL";
    link_.input_kind = 1;
  }
  // A real field on #510 (data type 12 or 13) through its reader and writer,
  // within the type's default limits.
  void real_field(int type, int decimals, const char* reader, const char* writer) {
    macro_field(type, decimals, type == 12 ? -1e7 : -1e10, type == 12 ? 1e7 : 1e10);
    link_.reader = reader;
    link_.reader_row = qvfunc_row_named(link_.reader);
    link_.writer = writer;
    link_.writer_row = qvfunc_row_named(link_.writer);
  }
  // Keys typed into the line one by one.
  void type_keys(const std::string& keys) {
    for (char c : keys) keyin_edit(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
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
    EXPECT_EQ(*now, c.value);
  }
  EXPECT_STREQ(crsp, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, MacroInputTest, ::testing::ValuesIn(kMacroCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- real fields ----

constexpr const char* kMacroReader = "rdmacro(510,99,0)";
constexpr const char* kMacroWriter = "wrmacro(510,0,0,99,0)";

struct RealCase {
  const char* name;
  int type;
  int decimals;
  const char* keyed;
  const char* line;  // the key-in line after INPUT
  double value;      // #510 after it (7 when nothing was written)
};

// Only decimal numbers are taken: what the C library's reader also reads
// ("nan", "inf", hexadecimal, blank-led) is no number of the key-in line. A
// real reaches a macro writer with its fraction, whatever the field's
// decimals.
const RealCase kRealCases[] = {
    {"NanIsNoNumber", 12, -1, "NAN", "E-UNNUM", 7},
    {"LowerCaseNan", 13, 3, "nan", "E-UNNUM", 7},
    {"Infinity", 12, -1, "inf", "E-UNNUM", 7},
    {"SignedInfinity", 13, -1, "-INFINITY", "E-UNNUM", 7},
    {"HexadecimalFloat", 13, -1, "0x1p3", "E-UNNUM", 7},
    {"LeadingBlank", 12, -1, " 5", "E-UNNUM", 7},
    {"ExponentWithoutDigits", 13, -1, "1e", "E-UNNUM", 7},
    {"Exponent", 13, -1, "1.5e3", "1.5e3", 1500},
    {"NegativeExponent", 13, -1, "-25E-1", "-25E-1", -2.5},
    {"PointFirst", 13, -1, ".5", ".5", 0.5},
    {"NoDecimalsKeepsTheFraction", 12, -1, "12.5", "12.5", 12.5},
    {"ZeroDecimalsKeepTheFraction", 13, 0, "12.5", "12.5", 12.5},
    {"FewerDecimalsThanKeyed", 13, 2, "12.345", "12.345", 12.345},
};

class RealInputTest : public KeyinValuesTest, public ::testing::WithParamInterface<RealCase> {};

TEST_P(RealInputTest, WritesADecimalNumberAsItWasKeyed) {
  const RealCase& c = GetParam();
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 510, 7.0));
  real_field(c.type, c.decimals, kMacroReader, kMacroWriter);
  key_in(c.keyed);
  keyin_input(0);
  const std::optional<double> now = tovi_sim::cnc_macro(1, 510);
  ASSERT_TRUE(now.has_value());
  EXPECT_EQ(*now, c.value);
  EXPECT_STREQ(crsp, c.line);
}

INSTANTIATE_TEST_SUITE_P(Cases, RealInputTest, ::testing::ValuesIn(kRealCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A PMC double at D100 read and written as a real, or as a long scaled to the
// field's decimals: a real beyond 32 bits goes to the real writer, and only
// an integer writer refuses it.
TEST_F(KeyinValuesTest, ARealBeyond32BitsIsRefusedOnlyByAnIntegerWriter) {
  const auto pmc_double = [] {
    std::uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = tovi_sim::pmc_get_byte(1, kAreaD, kWord + i);
    double d = 0;
    std::memcpy(&d, bytes, sizeof d);
    return d;
  };
  real_field(13, 2, "rdpmcreal(9,100,5)", "wrpmcreal(9,100,5,0,0)");
  key_in("3000000000.5");
  keyin_input(0);
  EXPECT_STREQ(crsp, "3000000000.5");
  EXPECT_EQ(pmc_double(), 3000000000.5);
  tovi_sim::pmc_set_long(1, kAreaD, kWord, 0);
  tovi_sim::pmc_set_long(1, kAreaD, kWord + 4, 0);
  real_field(13, 2, "rdpmc(9,100,2)", "wrpmc(9,100,2,0)");
  key_in("12.345");
  keyin_input(0);
  EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord)), 1234);
  tovi_sim::pmc_clear_write_log();
  key_in("30000000");
  keyin_input(0);
  EXPECT_STREQ(crsp, "E-LIMIT");
  EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
}

// A real keyed into a field whose writer takes a long lands as the typed
// digits in units of the field's last decimal, cut, never one unit low.
TEST_F(KeyinValuesTest, ARealForALongWriterIsTheTypedDigits) {
  struct Case {
    int decimals;
    const char* keyed;
    std::int32_t written;
  };
  const Case cases[] = {
      {2, "2.3", 230},   {2, "0.29", 29},     {2, "1.15", 115},   {2, "4.35", 435},
      {2, "-2.3", -230}, {2, "-0.29", -29},   {2, "8.2", 820},    {2, "0.07", 7},
      {3, "1.001", 1001}, {2, "12.345", 1234}, {2, "-1.005", -100}, {0, "2.9", 2},
      {-1, "-2.9", -2},  {1, "0.3", 3},       {2, "1e-2", 1},     {2, "99999.99", 9999999},
  };
  for (const Case& c : cases) {
    tovi_sim::pmc_set_long(1, kAreaD, kWord, 0x5555);
    real_field(12, c.decimals, "rdpmc(9,100,2)", "wrpmc(9,100,2,0)");
    key_in(c.keyed);
    keyin_input(0);
    EXPECT_STREQ(crsp, c.keyed);
    EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord)), c.written)
        << c.keyed << " with " << c.decimals;
  }
}

// A present value read with fewer decimals than the field's is recounted
// exactly: keying the same number is no change and writes nothing.
TEST_F(KeyinValuesTest, APresentValueWithFewerDecimalsIsRecountedExactly) {
  struct Case {
    std::int32_t mantissa;
    std::int32_t decimals;  // of the P-code variable
    int field_decimals;
    const char* keyed;
  };
  const Case cases[] = {{1, 0, 5, "1"}, {2, 0, 5, "2"}, {1, 2, 7, "0.01"}, {15, 1, 5, "1.5"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, {c.mantissa, c.decimals}));
    macro_field(7, c.field_decimals, -1e9, 1e9);
    link_.reader = "rdpmacro(0,10000,0)";
    link_.reader_row = qvfunc_row_named(link_.reader);
    link_.writer = "wrpmc(9,100,2,0)";
    link_.writer_row = qvfunc_row_named(link_.writer);
    tovi_sim::pmc_clear_write_log();
    key_in(c.keyed);
    keyin_input(0);
    EXPECT_TRUE(tovi_sim::pmc_write_log().empty()) << c.keyed << " with " << c.field_decimals;
  }
}

// ---- the adding INPUT, summed as decimals ----

namespace ref = decimal_reference;

// The listed sums: a real field read from #510 whose writer takes a PMC
// long adds 0.7 and 0.1 as 8 tenths (80 hundredths, never 79), 0.3 - 0.1 as
// 20; a macro field adds in its decimals; 18 digits are read as typed.
TEST_F(KeyinValuesTest, TheAddingInputSumsDecimalsExactly) {
  struct Case {
    int type;
    int decimals;
    double present;  // #510
    const char* keyed;
    std::int32_t written;  // D100 as a long
  };
  const Case cases[] = {
      {12, 2, 0.7, "0.1", 80},   {12, 2, 0.3, "-0.1", 20},  {13, 2, 0.7, "0.1", 80},
      {12, 3, 1.001, "0.002", 1003}, {12, 2, -0.3, "0.1", -20},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 510, c.present));
    tovi_sim::pmc_set_long(1, kAreaD, kWord, 0);
    real_field(c.type, c.decimals, kMacroReader, "wrpmc(9,100,2,0)");
    key_in(c.keyed);
    keyin_input(1);
    EXPECT_STREQ(crsp, c.keyed);
    EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord)), c.written)
        << c.present << " + " << c.keyed;
  }
  // 2.299999999999999999 is 229 hundredths, read from its digits.
  tovi_sim::pmc_set_long(1, kAreaD, kWord, 0);
  real_field(12, 2, "rdpmc(9,100,2)", "wrpmc(9,100,2,0)");
  key_in("2.299999999999999999");
  keyin_input(0);
  EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord)), 229);
  macro_field(7, 2, -1e9, 1e9);
  key_in("2.299999999999999999");
  keyin_input(0);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 510), 2.29);
  pmc_field(5, 0, 2, -1e9, 1e9, 2);
  key_in("2.299999999999999999");
  keyin_input(0);
  EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord)), 229);
}

// Random present values and keyed numbers (signs, 0 to 8 decimals, values
// near the 32-bit limits) through the adding INPUT of a macro field, of a
// real field with a long writer and of a direct PMC long: each write is the
// digit-string sum cut to the field's decimals, or the INPUT is refused
// with nothing written when that sum lies outside the limits or 32 bits.
TEST_F(KeyinValuesTest, AddingInputMatchesDigitStringSums) {
  ref::Operands ops(148);
  constexpr double kLimit = 2147483647;
  const ref::Number lo = ref::from_text("-2147483647");
  const ref::Number hi = ref::from_text("2147483647");
  const auto in_range = [&](const ref::Number& n) {
    return ref::compare(n, lo) >= 0 && ref::compare(n, hi) <= 0;
  };
  int written = 0;
  for (int i = 0; i < 100000; ++i) {
    const int kind = i % 3;
    const int e = ops.decimals();
    // The present value: what a 32-bit field holds at its decimals (the
    // macro's value has at most 9 digits, as the CNC keeps it).
    std::int64_t present_units = ops.units() % 2147483648;
    if (kind != 2) present_units %= 1000000000;
    const int present_decimals = kind == 2 ? 0 : ops.decimals();
    const std::string present = ref::Operands::text_of(present_units, present_decimals);
    const std::string keyed = ops.text();
    SCOPED_TRACE(std::to_string(kind) + ": " + present + " + " + keyed + " at " +
                 std::to_string(e));
    const ref::Number p = ref::from_text(present);
    const ref::Number k = ref::from_text(keyed);
    ref::Number expected;  // the value written, at the field's decimals
    bool refused = false;
    tovi_sim::pmc_set_long(1, kAreaD, kWord, 0x5A5A5A5A);
    if (kind == 0) {
      // Macro field of data type 7: the present value cut to the field's
      // decimals, the keyed number in units of its last decimal added, the
      // sum cut to whole units.
      ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 510, std::strtod(present.c_str(), nullptr)));
      macro_field(7, e, -kLimit, kLimit);
      const ref::Number base = ref::times_power(ref::rescale(p, e, false), e);
      const ref::Number sum = ref::add(base, ref::times_power(k, e));
      // A present value its field's decimals cannot hold is refused too.
      refused = !in_range(base) || !in_range(sum);
      expected = ref::times_power(ref::rescale(sum, 0, false), -e);
    } else if (kind == 1) {
      // Real field (data type 12) read from #510, written as a PMC long at
      // the field's decimals: the exact sum cut there.
      ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 510, std::strtod(present.c_str(), nullptr)));
      real_field(12, e, kMacroReader, "wrpmc(9,100,2,0)");
      const ref::Number sum = ref::add(p, k);
      // The real that INPUT compares with the present one: no change, no write.
      if (std::strtod(ref::text(sum).c_str(), nullptr) == std::strtod(present.c_str(), nullptr)) {
        continue;
      }
      expected = ref::rescale(sum, e, false);
      refused = !in_range(ref::times_power(ref::rescale(p, e, false), e)) ||
                !in_range(ref::times_power(expected, e));
    } else {
      // Direct PMC long with decimals: the present value is whole units.
      tovi_sim::pmc_set_long(1, kAreaD, kWord, static_cast<std::uint32_t>(present_units));
      pmc_field(5, 0, e, -kLimit, kLimit, 2);
      const ref::Number sum = ref::add(p, ref::times_power(k, e));
      refused = !in_range(sum);
      expected = ref::times_power(ref::rescale(sum, 0, false), -e);
    }
    tovi_sim::pmc_clear_write_log();
    const double macro_before = *tovi_sim::cnc_macro(1, 510);
    const std::uint32_t long_before = tovi_sim::pmc_get_long(1, kAreaD, kWord);
    key_in(keyed);
    keyin_input(1);
    if (refused) {
      ASSERT_STREQ(crsp, "E-LIMIT");
      ASSERT_EQ(*tovi_sim::cnc_macro(1, 510), macro_before);
      ASSERT_EQ(tovi_sim::pmc_get_long(1, kAreaD, kWord), long_before);
      continue;
    }
    ASSERT_STREQ(crsp, keyed.c_str());
    ++written;
    if (kind == 0) {
      ASSERT_EQ(*tovi_sim::cnc_macro(1, 510), std::strtod(ref::text(expected).c_str(), nullptr));
    } else {
      const auto got = static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord));
      ASSERT_EQ(ref::Operands::text_of(got, e), ref::text(expected));
    }
  }
  // Most sums fit: the writes are what the comparison saw.
  EXPECT_GT(written, 50000);
}

// ---- the key-in line editor ----

struct NegateCase {
  const char* name;
  int type;
  int format;
  int decimals;
  const char* keyed;
  const char* line;  // after "-"
};

// "-" after the first character turns the number's sign for the decimal
// and BCD formats, and writes the negated bit pattern for the binary and
// hexadecimal ones; it is a character of its own on the real types and on
// an unsigned long with a positive number.
const NegateCase kNegateCases[] = {
    {"Integer", 5, 0, -1, "12", "-12"},
    {"BackToPositive", 5, 0, -1, "-12", "12"},
    {"KeepsEveryDecimal", 5, 0, 3, "0.005", "-0.005"},
    {"MoreDecimalsThanDigits", 1, 0, 4, "0.0005", "-0.0005"},
    {"FieldDecimals", 5, 0, 2, "1.5", "-1.50"},
    {"NegativeWithDecimals", 5, 0, 2, "-1.25", "1.25"},
    {"EighteenDigitsCutFromTheirDigits", 5, 0, 2, "2.299999999999999999", "-2.29"},
    {"UnsignedLong", 6, 0, 0, "12", "12"},
    {"HexWord", 1, 2, 0, "ff", "FF01"},
    {"BinaryByte", 9, 1, 0, "1", "11111111"},
    {"HexOfAnotherType", 3, 2, 0, "1", "E-TYPE"},
    {"Single", 12, 0, 2, "1.5", "1.5-"},
    {"Double", 13, 0, -1, "25", "25-"},
};

class NegateTest : public KeyinValuesTest, public ::testing::WithParamInterface<NegateCase> {};

TEST_P(NegateTest, MinusAfterANumber) {
  const NegateCase& c = GetParam();
  pmc_field(c.type, c.format, c.decimals, -1e9, 1e9, 2);
  key_in(c.keyed);
  type_keys("-");
  EXPECT_STREQ(crsp, c.line);
  EXPECT_EQ(kidx, static_cast<std::int32_t>(std::strlen(c.line)));
}

INSTANTIATE_TEST_SUITE_P(Cases, NegateTest, ::testing::ValuesIn(kNegateCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The negated text is the value INPUT writes: 0.005 then "-" writes -5
// thousandths, not -10.
TEST_F(KeyinValuesTest, ANegatedEntryWritesTheNegatedValue) {
  pmc_field(5, 0, 3, -9999, 9999, 2);
  type_keys("0.005-");
  keyin_input(0);
  EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, kWord)), -5);
}

TEST_F(KeyinValuesTest, TheLineEditorKeys) {
  pmc_field(5, 0, -1, -9999, 9999, 2);
  // Key 8 on an empty line: nothing to delete, and a NUL at the start.
  text_[0] = 'x';
  keyin_edit(kKeyDelete);
  EXPECT_EQ(kidx, 0);
  EXPECT_EQ(keyin_deleted, 0);
  EXPECT_EQ(text_[0], '\0');
  type_keys("-12");  // a first "-" is a sign
  EXPECT_STREQ(crsp, "-12");
  keyin_edit(kKeyDelete);
  EXPECT_STREQ(crsp, "-1");
  EXPECT_EQ(keyin_deleted, 1);
  // Keys outside 32..122 are dropped, and so is a key beyond the capacity.
  keyin_edit(31);
  keyin_edit(123);
  EXPECT_STREQ(crsp, "-1");
  crss = 3;
  type_keys("45");
  EXPECT_STREQ(crsp, "-14");
  crss = 40;
  keyin_edit(kKeyCan);
  EXPECT_EQ(kidx, 0);
  EXPECT_EQ(keyin_deleted, 1);
  keyin_edit(kKeyCan);
  EXPECT_EQ(keyin_deleted, 0);
  // After an INPUT that wrote its value the next character starts anew.
  type_keys("77");
  keyin_edit(kKeyInput);
  EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaD, kWord), 77u);
  EXPECT_EQ(buf_.value_written, 1);
  type_keys("5");
  EXPECT_STREQ(crsp, "5");
  // A CNC function key empties the line and goes back to the screen loop.
  EXPECT_EQ(mdi_key_dispatch(233), 233);
  EXPECT_EQ(kidx, 0);
}

// SHIFT gives the second legend of the next character key by the machine
// type's table, and is cleared by every character.
TEST_F(KeyinValuesTest, ShiftTakesTheTableOfTheMachineType) {
  const char kept = cnc_mt_type[1];
  struct Case {
    char machine;
    char key;
    char stored;
  } const cases[] = {
      {'M', 'F', '['}, {'M', 'B', ' '}, {'M', 'R', 'R'}, {'M', '5', '5'}, {'T', 'F', ' '},
      {'T', 'I', '['}, {'T', 'C', 'D'}, {'T', 'D', 'D'}, {'M', 'I', ','},
  };
  for (const Case& c : cases) {
    cnc_mt_type[1] = c.machine;
    keyin_reset();
    keyin_edit(kKeyShift);
    EXPECT_EQ(keyin_shift, kKeyInShifted);
    keyin_edit(c.key);
    EXPECT_EQ(keyin_shift, 0);
    keyin_edit(c.key);  // unshifted again
    const char want[] = {c.stored, c.key, '\0'};
    EXPECT_STREQ(crsp, want) << c.machine << c.key;
  }
  keyin_edit(kKeyShift);
  keyin_edit(kKeyShift);  // a second SHIFT takes the first back
  EXPECT_EQ(keyin_shift, 0);
  cnc_mt_type[1] = kept;
}

// The interlock name of the key-in buffer locks key-in while its bit is 1;
// a lower-case area letter reads the byte inverted. A name of no PMC area
// locks it too, with its code.
TEST_F(KeyinValuesTest, TheInterlockSignalLocksKeyIn) {
  pmc_field(5, 0, -1, -9999, 9999, 2);
  struct Case {
    const char* name;
    int bit;
    std::uint8_t byte;  // G3
    int result;
    const char* line;  // after the check
  } const cases[] = {
      {"PC_BG[3]", 0, 0x00, 0, ""},
      {"PC_BG[3]", 0, 0x01, -1, ""},
      {"PC_Bg[3]", 0, 0x00, -1, ""},
      {"PC_Bg[3]", 0, 0x01, 0, ""},
      {"PC_BQ[3]", 0, 0x00, -1, "E-KIND"},
  };
  for (const Case& c : cases) {
    keyin_reset();
    tovi_sim::pmc_set_byte(1, kAreaG, 3, c.byte);
    EXPECT_EQ(keyin_lock_check(c.name, c.bit), c.result) << c.name << " " << int{c.byte};
    EXPECT_STREQ(crsp, c.line) << c.name;
    EXPECT_EQ(qvfunc_err_flag, 0);
  }
  // A locked buffer shows its protect message over the keyed text.
  std::strcpy(buf_.field.word, "PC_BG[3]");
  std::strcpy(buf_.field.label, "LOCKED");
  tovi_sim::pmc_set_byte(1, kAreaG, 3, 0x00);
  keyin_reset();
  type_keys("12");
  tovi_sim::pmc_set_byte(1, kAreaG, 3, 0x01);
  type_keys("3");
  EXPECT_STREQ(crsp, "LOCKED");
  EXPECT_EQ(buf_.message_shown, 1);
  tovi_sim::pmc_set_byte(1, kAreaG, 3, 0x00);
  type_keys("4");  // the message goes with the next key
  EXPECT_STREQ(crsp, "4");
}

// ---- PMC texts ----

struct PmcTextCase {
  const char* name;
  bool fs_part;            // a "qv_rdpmcstring" part on A20 (message 3), else "rdpmcs" on D200
  const char* present;     // PMC bytes there (the message for the part)
  std::uint8_t always_write;
  const char* keyed;
  bool written;
};

// The keyed text is compared with the area's text as it fills the length:
// blanks after a text that ends early, NUL bytes with the always-write
// switch; a part on the message area compares with its PMC message.
const PmcTextCase kPmcTextCases[] = {
    {"FullAreaUnchanged", false, "ABCDEFGH", 0, "ABCDEFGH", false},
    {"ShortTextIsWrittenAgain", false, "AB", 0, "AB", true},
    {"ShortTextWithAlwaysWrite", false, "AB", 1, "AB", false},
    {"OtherText", false, "AB", 0, "AC", true},
    {"MessageUnchanged", true, "OIL LOW", 0, "OIL LOW ", false},
    {"MessageShorterThanTheArea", true, "OIL LOW", 0, "OIL LOW", true},
};

class PmcTextInputTest : public KeyinValuesTest, public ::testing::WithParamInterface<PmcTextCase> {};

TEST_P(PmcTextInputTest, WritesTheTextWhenItDiffers) {
  const PmcTextCase& c = GetParam();
  Qvprmcntl[kQvprmAlwaysWrite] = c.always_write;
  FsParamRow fs{};
  link_.active = 1;
  link_.input_kind = 0;
  link_.interlock_name = "NULL";
  if (c.fs_part) {
    fs.readers[2] = 8;       // length
    fs.readers[4] = kAreaA;  // the message area
    fs.readers[5] = 20;
    fs.readers[6] = 3;  // message of A20.3
    link_.field_record = "qv_rdpmcstring";
    link_.field_row = qvfunc_row_named(link_.field_record);
    link_.parameters = &fs;
    ASSERT_TRUE(tovi_sim::pmc_set_message(tovi_sim::PmcAddress{1, kAreaA, 20, 3}, c.present));
    ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kAreaA, 20, 3, true));
  } else {
    args_.arg[0] = kAreaD;
    args_.arg[1] = 200;
    args_.arg[2] = 8;
    link_.field_record = "rdpmcs(9,200,8)";
    link_.field_row = qvfunc_row_named(link_.field_record);
    link_.parameters = &args_;
    for (int i = 0; i < 8; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 200 + i, 0);
    for (int i = 0; c.present[i] != '\0'; ++i) {
      tovi_sim::pmc_set_byte(1, kAreaD, 200 + i, static_cast<std::uint8_t>(c.present[i]));
    }
  }
  tovi_sim::pmc_clear_write_log();
  key_in(c.keyed);
  keyin_input(0);
  EXPECT_EQ(!tovi_sim::pmc_write_log().empty(), c.written);
  EXPECT_EQ(input_done, 1);
  EXPECT_EQ(buf_.value_written, 1);
  if (c.written && !c.fs_part) {
    for (int i = 0; i < 8; ++i) {
      const std::uint8_t want = i < static_cast<int>(std::strlen(c.keyed)) ? c.keyed[i] : 0;
      EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 200 + i), want) << i;
    }
  }
  if (c.fs_part) {
    ASSERT_TRUE(tovi_sim::pmc_set_bit(1, kAreaA, 20, 3, false));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, PmcTextInputTest, ::testing::ValuesIn(kPmcTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyinValuesTest, APmcTextLongerThanItsAreaIsRefused) {
  link_.active = 1;
  link_.input_kind = 0;
  link_.interlock_name = "NULL";
  args_.arg[0] = kAreaD;
  args_.arg[1] = 200;
  args_.arg[2] = 8;
  link_.field_record = "rdpmcs(9,200,8)";
  link_.field_row = qvfunc_row_named(link_.field_record);
  link_.parameters = &args_;
  key_in("ABCDEFGHI");
  keyin_input(0);
  EXPECT_STREQ(crsp, "E-LEN");
  EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
}

// The path's thousands and the area make the type code of an "rdpmcs"
// field: a path no type code holds is refused like a write the PMC refuses,
// never multiplied past 32 bits nor cut to 16 bits onto unit 0's D200.
TEST_F(KeyinValuesTest, APmcTextOnAPathNoTypeCodeHoldsIsRefused) {
  const struct {
    std::int32_t area;
    std::int32_t path;
  } cases[] = {{545, 65}, {kAreaD, 3000000}, {kAreaD, -2147484}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    link_.active = 1;
    link_.input_kind = 0;
    link_.interlock_name = "NULL";
    args_ = QvFuncArgs{};
    args_.arg[0] = c.area;
    args_.arg[1] = 200;
    args_.arg[2] = 8;
    args_.arg[3] = c.path;
    link_.field_record = "rdpmcs(9,200,8)";
    link_.field_row = qvfunc_row_named(link_.field_record);
    link_.parameters = &args_;
    tovi_sim::pmc_clear_write_log();
    key_in("AB");
    keyin_input(0);
    EXPECT_STREQ(crsp, "E-WRITE");
    EXPECT_TRUE(tovi_sim::pmc_write_log().empty());
  }
}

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
