// Field reads and writes through call texts: macro variables with their own
// decimals, script results scaled to the field, and the slots in which each
// writer receives the keyed-in value.
#include "datafunc/field_calls_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "base/sram.h"
#include "datafunc/array_data.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc_fixture.h"

namespace {

class FieldCallsTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    kept_qvprm_ = Qvprmcntl[kQvprmStartupTrace];
  }
  void TearDown() override {
    Qvprmcntl[kQvprmStartupTrace] = kept_qvprm_;
    tovi_sim::cnc_set_macro(1, 500, tovi_sim::cnc_vacant());
    DataFuncTest::TearDown();
  }
  std::uint8_t kept_qvprm_ = 0;
};

double all_ones() {
  const std::uint64_t bits = ~std::uint64_t{0};
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

TEST_F(FieldCallsTest, MacroReadsGiveTheirOwnDecimals) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, -12.5));
  std::int32_t value = 0;
  std::int16_t decimals = 3;
  int error = 5;
  field_read_call("rdmacro(500,0,0,0)", &value, &decimals, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(value / std::pow(10.0, decimals), -12.5);
  // A vacant variable: value 0 with no decimals.
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, tovi_sim::cnc_vacant()));
  field_read_call("rdmacro(500,0,0,0)", &value, &decimals, &error);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(decimals, -1);
  // A variable the CNC does not have fails with the flag; with result type
  // 99 no PMC word takes the code, so the box shows it.
  field_read_call("rdmacro(99999,99,0,0)", &value, &decimals, &error);
  EXPECT_EQ(error, -1);
  EXPECT_EQ(qvfunc_err_flag, 1);
  EXPECT_EQ(value, -2147483647);
  EXPECT_EQ(decimals, -32767);
  EXPECT_STREQ(errbox_lines.line[0], "Ret=3 rdmacro");
  // A text without ")" is a parse error and reads nothing.
  qvfunc_err_flag = 0;
  field_read_call("rdmacro(500,0,0,0", &value, &decimals, &error);
  EXPECT_EQ(error, kCallTextSyntax);
}

// An array element read for a field: a macro element with its own decimal
// count, a PMC element in the field's decimals, 0 with 0 decimals when the
// element cannot be read (the code goes to the result word, no box).
TEST_F(FieldCallsTest, ArrayElementsGiveTheirOwnDecimals) {
  // D0: a table of 3 one-variable (or two-byte) records at data; D20: index;
  // D300: the result word.
  const auto table = [](std::int16_t code, std::int32_t data, std::int16_t index) {
    tovi_sim::pmc_set_word(1, kAreaD, 0, static_cast<std::uint16_t>(code));
    tovi_sim::pmc_set_long(1, kAreaD, 2, static_cast<std::uint32_t>(data));
    tovi_sim::pmc_set_word(1, kAreaD, 6, code == 200 ? 1 : 2);
    tovi_sim::pmc_set_word(1, kAreaD, 8, 1);
    tovi_sim::pmc_set_word(1, kAreaD, 10, 3);
    tovi_sim::pmc_set_word(1, kAreaD, 20, static_cast<std::uint16_t>(index));
  };
  const auto read = [](const char* text, std::int16_t decimals_in) {
    std::int32_t value = 99;
    std::int16_t decimals = decimals_in;
    int error = 5;
    field_read_call(text, &value, &decimals, &error);
    EXPECT_EQ(error, 0) << text;
    return std::pair<std::int32_t, std::int16_t>(value, decimals);
  };
  const char* macro_text = "idxrdval(109,0,109,20,0,7,0,9,300)";
  table(200, 600, 2);
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 601, -12.34));
  auto [value, decimals] = read(macro_text, 3);
  EXPECT_EQ(value / std::pow(10.0, decimals), -12.34);
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 601, tovi_sim::cnc_vacant()));
  EXPECT_EQ(read(macro_text, 3), std::make_pair(0, std::int16_t{-1}));
  // A PMC word: the field's decimals, none counted as 0.
  table(109, 100, 3);
  tovi_sim::pmc_set_word(1, kAreaD, 104, 345);
  EXPECT_EQ(read("idxrdval(109,0,109,20,0,2,0,9,300)", 1), std::make_pair(345, std::int16_t{1}));
  EXPECT_EQ(read("idxrdval(109,0,109,20,0,2,0,9,300)", -1), std::make_pair(345, std::int16_t{0}));
  // An index past the table: nothing, the code in the result word only.
  table(109, 100, 4);
  EXPECT_EQ(read("idxrdval(109,0,109,20,0,2,0,9,300)", 2), std::make_pair(0, std::int16_t{0}));
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 300), kArrSelIndex);
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_TRUE(shown().empty());
  // The bit reader is no field form: the decimals stay the field's.
  table(109, 100, 3);
  tovi_sim::pmc_set_byte(1, kAreaD, 104, 0x02);
  EXPECT_EQ(read("idxrdvalb(109,0,109,20,0,1,9,300)", 3), std::make_pair(1, std::int16_t{3}));
}

// The text of a PMC text element: its bytes up to the given length.
TEST_F(FieldCallsTest, ArrayTextElementsReadTheirBytes) {
  tovi_sim::pmc_set_word(1, kAreaD, 0, 109);
  tovi_sim::pmc_set_long(1, kAreaD, 2, 100);
  tovi_sim::pmc_set_word(1, kAreaD, 6, 8);
  tovi_sim::pmc_set_word(1, kAreaD, 8, 1);
  tovi_sim::pmc_set_word(1, kAreaD, 10, 2);
  tovi_sim::pmc_set_word(1, kAreaD, 20, 2);
  const char text[] = "ABCDEFGH";
  for (int i = 0; i < 8; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 108 + i, text[i]);
  QvFuncArgs a{};
  const std::int32_t v[] = {109, 0, 109, 20, 1, 6, 5, kAreaD, 300};
  for (int i = 0; i < 9; ++i) a.arg[i] = v[i];
  EXPECT_STREQ(idxrdval_text(&a), "BCDEF");
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 300), 0);
  a.arg[5] = 2;  // not a text element
  EXPECT_STREQ(idxrdval_text(&a), "");
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 300), kArrDataType);
  a.arg[5] = 6;
  a.arg[0] = 200;  // a macro table has no texts
  tovi_sim::pmc_set_word(1, kAreaD, 0, 200);
  EXPECT_STREQ(idxrdval_text(&a), "");
  EXPECT_TRUE(shown().empty());
}

TEST_F(FieldCallsTest, ScriptResultsScaleRoundAndOverflow) {
  const struct {
    double result;
    std::int16_t decimals_in;
    bool round;
    std::int32_t value;
    std::int16_t decimals;
    int error;
  } cases[] = {
      {1.25, 1, false, 12, 1, 0},
      {1.25, 1, true, 13, 1, 0},
      {-1.25, 1, false, -12, 1, 0},
      {-1.25, 1, true, -13, 1, 0},
      {7.9, 0, false, 7, 0, 0},
      {7.9, -1, false, 7, 0, 0},
      {3e9, 0, false, 2147483647, 0, -1},
      {-3e9, 0, false, 2147483647, 0, -1},
      {2147483647.0, 0, false, 2147483647, 0, 0},
      {std::numeric_limits<double>::quiet_NaN(), 0, false, 2147483647, 0, -1},
      {all_ones(), 2, false, 0, -1, 0},
      // Scaled from the result's decimal digits, never one unit low.
      {2.3, 2, false, 230, 2, 0},
      {0.29, 2, false, 29, 2, 0},
      {-2.3, 2, false, -230, 2, 0},
      {4.35, 2, false, 435, 2, 0},
      {1.001, 3, false, 1001, 3, 0},
      {2.345, 2, true, 235, 2, 0},
      {1.005, 2, true, 101, 2, 0},
      {-1.005, 2, true, -101, 2, 0},
      {1.004, 2, true, 100, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.result << " decimals " << c.decimals_in << " round "
                                    << c.round);
    Qvprmcntl[kQvprmStartupTrace] = c.round ? 0x10 : 0;
    std::int16_t decimals = c.decimals_in;
    int error = 0;
    EXPECT_EQ(script_field_value(c.result, &decimals, &error), c.value);
    EXPECT_EQ(decimals, c.decimals);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(FieldCallsTest, WritersTakeTheValueInTheirSlots) {
  const struct {
    const char* text;
    std::int32_t value;
    std::int16_t decimals;
    std::vector<std::int32_t> slots;  // the first slots of the record
  } cases[] = {
      {"wrpmacro(500,0,0)", 1234, 2, {500, 1234, 2, 0}},
      {"wrmacro(500,0,0,9,100,0)", 1234, 2, {500, 1234, 2, 9, 100, 0}},
      {"wrpmcb(9,100,0,1)", 77, -1, {9, 100, 0, 77}},
      {"wrpmcbr(9,100,3,0,0)", 5, 0, {9, 100, 3, 0, 5}},
      {"wrpmc(9,100,1,0)", 77, 0, {9, 100, 1, 77}},
      {"wrtofs(1,2,0,0)", 300, 3, {1, 2, 300, 0}},
      {"wrparam(1000,0,8,0)", 4, 0, {1000, 0, 8, 4}},
      {"wrset(10,0,5,0)", 1, 0, {10, 0, 5, 1}},
      {"progdel(0,9,100,0)", 1234, 0, {1234, 9, 100, 0}},
      {"progsrch(0,9,100,0)", 12, 0, {12, 9, 100, 0}},
      {"idwrtofs(200,9,0,0)", 15, 0, {200, 9, 1, 15}},
      {"idwrmac(200,9,0,0,0)", 15, 3, {200, 9, 1, 15, 3}},
      {"idwrpmac2(200,9,0,0,0)", 15, 3, {200, 9, 1, 15, 3}},
      {"idwrpmc(200,9,0,0)", 15, 0, {200, 9, 1, 15}},
      {"idwrpmcb(200,9,0,0)", 15, 0, {200, 9, 1, 15}},
      {"idwrset(200,9,0,0)", 15, 0, {200, 9, 1, 15}},
      {"idprogdel(200,9,0,0)", 15, 0, {200, 9, 1, 15}},
      {"idprogsrch(200,9,0,0)", 15, 0, {200, 9, 1, 15}},
      {"idxwrval(1,2,3,4,5,6,7,8,9,10,0,0,0)", 42, 2,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0, 42, 2}},
      {"idxwrvalb(1,2,3,4,5,6,7,8,9,10,0)", 42, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 42}},
      {"idxwrvalbr2(1,2,3,4,5,6,7,8,0)", 42, 2, {1, 2, 3, 4, 5, 6, 7, 8, 42}},
      {"wrcursor(3,0)", 4, 0, {3, 4}},
      {"swscreen(1,2,3,0)", 6, 0, {1, 2, 3, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    QvFunc function = nullptr;
    QvFuncArgs args{};
    ASSERT_EQ(field_write_args(qvfunc_row_named(c.text), c.text, c.value, c.decimals, &function,
                               &args),
              1);
    const std::string name(c.text, std::strchr(c.text, '('));
    EXPECT_EQ(function, find_qvfunc_noflag(name.c_str()));
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      EXPECT_EQ(args.arg[i], c.slots[i]) << "slot " << i;
    }
  }
  QvFunc function = nullptr;
  QvFuncArgs args{};
  EXPECT_EQ(field_write_args(qvfunc_row_named("script(1)"), "script(1)", 5, 0, &function, &args),
            0);
  EXPECT_EQ(
      field_write_args(qvfunc_row_named("wrpmc(9,100"), "wrpmc(9,100", 5, 0, &function, &args),
      kCallTextSyntax);
  int error = 0;
  field_write_call("wrpmc(9,100", 5, 0, &error);
  EXPECT_EQ(error, kCallTextSyntax);
}

// The real writer takes the keyed value as the double it stands for: the
// mantissa over its decimals, the mantissa itself without decimals.
TEST_F(FieldCallsTest, RealWriterTakesTheKeyedValueAsADouble) {
  const struct {
    std::int32_t value;
    std::int16_t decimals;
    double stored;
  } cases[] = {{1234, 2, 12.34}, {-5, 1, -0.5}, {7, 0, 7.0}, {1234, -1, 1234.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " decimals " << c.decimals);
    int error = 0;
    field_write_call("wrpmcreal(9,408,5,0,0)", c.value, c.decimals, &error);
    EXPECT_EQ(error, 0);
    double stored = 0;
    EXPECT_EQ(call_text_read_real("rdpmcreal(9,408,5)", &stored, &error), 0);
    EXPECT_EQ(stored, c.stored);
  }
  EXPECT_TRUE(shown().empty());
}

}  // namespace
