// Field reads and writes through call texts: macro variables with their own
// decimals, script results scaled to the field, and the slots in which each
// writer receives the keyed-in value.
#include "datafunc/field_calls_internal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "base/sram.h"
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
  EXPECT_DOUBLE_EQ(value / std::pow(10.0, decimals), -12.5);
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
    ASSERT_EQ(field_write_args(c.text, c.value, c.decimals, &function, &args), 1);
    const std::string name(c.text, std::strchr(c.text, '('));
    EXPECT_EQ(function, find_qvfunc_noflag(name.c_str()));
    for (std::size_t i = 0; i < c.slots.size(); ++i) {
      EXPECT_EQ(args.arg[i], c.slots[i]) << "slot " << i;
    }
  }
  QvFunc function = nullptr;
  QvFuncArgs args{};
  EXPECT_EQ(field_write_args("script(1)", 5, 0, &function, &args), 0);
  EXPECT_EQ(field_write_args("wrpmc(9,100", 5, 0, &function, &args), kCallTextSyntax);
  int error = 0;
  field_write_call("wrpmc(9,100", 5, 0, &error);
  EXPECT_EQ(error, kCallTextSyntax);
}

}  // namespace
