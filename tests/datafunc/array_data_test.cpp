// Array data: a header and an index block in the PMC (or macro variables)
// describe a table; the rows read and write fields of the selected record.
// Each case asserts what the PMC holds afterwards, the result word and the
// write log: an access outside the described table reads and writes nothing.
#include "datafunc/array_data.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "array_data_fixture.h"
#include "base/env_settings.h"
#include "base/keyin_records.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"
#include "support/decimal_reference.h"

namespace {

TEST_F(ArrayDataTest, SelectedRecordAddressFollowsTheHeader) {
  // (2, 3) of a 3 x 4 table of 6-byte records at D100: D100 + 6 x (1 + 3 x 2).
  tovi_sim::pmc_set_word(1, kAreaD, 142, 4321);
  tovi_sim::pmc_set_byte(1, kAreaD, 145, 200);
  QvFuncArgs a = rd_args(0, 3);
  EXPECT_EQ(qv_idxrdval(&a, 0).value, 4321);
  EXPECT_EQ(result_word(), 0);
  a = rd_args(3, 1);
  EXPECT_EQ(qv_idxrdval(&a, 0).value, 200);
  a = rd_args(3, 0);
  EXPECT_EQ(qv_idxrdval(&a, 0).value, -56);
  a = rd_args(0, 9);
  EXPECT_EQ(qv_idxrdval(&a, 0).value, 0);
  EXPECT_EQ(result_word(), kArrDataType);
}

struct BadCase {
  const char* name;
  Header header;
  std::int16_t i;
  std::int16_t j;
  int code;
};

TEST_F(ArrayDataTest, AccessOutsideTheDescriptorFailsAndTouchesNothing) {
  Header big;
  big.address = 65000;
  big.record_size = 100;
  Header wrong_size;
  wrong_size.record_size = 0;
  Header four_dims;
  four_dims.dims = 4;
  Header bad_kind;
  bad_kind.code = 450;
  Header no_max;
  no_max.max[1] = 0;
  const BadCase cases[] = {
      {"index 0", Header{}, 0, 1, kArrSelIndex},
      {"index past the maximum", Header{}, 4, 1, kArrSelIndex},
      {"second index past the maximum", Header{}, 1, 5, kArrSelIndex},
      {"record past the PMC", big, 3, 4, kArrAddress},
      {"record size 0", wrong_size, 1, 1, kArrRecordSize},
      {"four dimensions", four_dims, 1, 1, kArrDimensions},
      {"kind 4", bad_kind, 1, 1, kArrKind},
      {"maximum 0", no_max, 1, 1, kArrMaxIndex},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(c.name);
    put_header(c.header);
    put_index(c.i, c.j);
    tovi_sim::pmc_clear_write_log();
    QvFuncArgs r = rd_args(0, 3);
    EXPECT_EQ(qv_idxrdval(&r, 0).value, 0);
    EXPECT_EQ(result_word(), c.code);
    // A write of every field type: only the result word is written.
    QvFuncArgs w{};
    std::int32_t v[] = {kD, kHeader, kD, kIndex, 0, 4, 0, 0, 0, 0, 0, 0x55, 0, kAreaD, kResult};
    for (int i = 0; i < 15; ++i) w.arg[i] = v[i];
    EXPECT_EQ(qv_idxwrval(&w, 0).value, c.code & 0xFF);
    EXPECT_EQ(written(), (std::vector<std::string>{"D300 word " + std::to_string(c.code),
                                                    "D300 word " + std::to_string(c.code)}));
  }
  EXPECT_TRUE(shown().empty());
}

TEST_F(ArrayDataTest, ArrayOffsetCarriesIntoTheNextDimension) {
  ArrayInfo info;
  info.dims = 1;
  info.max_index[0] = 3;
  info.offset = 2;
  SelIndex sel;
  DataRef x{kRefPmc, 0, static_cast<std::int16_t>(kAreaD), kIndex};
  put_index(2, 1);
  EXPECT_EQ(array_read_index(x, info, &sel, false), kArrSelIndex);
  info.dims = 2;
  info.max_index[1] = 4;
  ASSERT_EQ(array_read_index(x, info, &sel, false), 0);
  EXPECT_EQ(sel.index[0], 1);
  EXPECT_EQ(sel.index[1], 2);
}

TEST_F(ArrayDataTest, IndexWriteModes) {
  struct Case {
    std::int16_t mode, current, value, written;
  };
  const Case cases[] = {{3, 1, -1, 3}, {3, 3, 1, 1}, {2, 3, 3, 3}, {2, 2, -5, 1}, {1, 0, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " at " << c.current);
    put_index(c.current, 1);
    QvFuncArgs a{};
    std::int32_t v[] = {kD, kHeader, kD, kIndex, c.mode, c.value, 0, 0, kAreaD, kResult};
    for (int i = 0; i < 10; ++i) a.arg[i] = v[i];
    EXPECT_EQ(qv_idxwridx(&a, 0).value, 0);
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, kIndex), c.written);
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, kIndex + 2), 1);
  }
  QvFuncArgs bad{};
  std::int32_t v[] = {kD, kHeader, kD, kIndex, 7, 1, 0, 0, 99, 0};
  for (int i = 0; i < 10; ++i) bad.arg[i] = v[i];
  EXPECT_EQ(qv_idxwridx(&bad, 0).value, kArrIndexMode);
  EXPECT_EQ(shown(), (std::vector<std::string>{"idxwridx[]", "  Return Value = 110",
                                               "  Index Write Mode Error"}));
}

TEST_F(ArrayDataTest, MacroArrayIndexWriteSkipsAZeroValue) {
  for (int n = 500; n < 510; ++n) ASSERT_TRUE(tovi_sim::cnc_set_macro(1, n, 1));
  // Header at #500: code D, data D100, size 6, 2 dimensions 3 x 4; index at #520.
  const double header[] = {kD, kData, 6, 2, 3, 4};
  for (int n = 0; n < 6; ++n) ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500 + n, header[n]));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 520, 2));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 521, 2));
  QvFuncArgs a{};
  std::int32_t v[] = {200, 500, 200, 520, 1, 0, 4, 0, kAreaD, kResult};
  for (int i = 0; i < 10; ++i) a.arg[i] = v[i];
  EXPECT_EQ(qv_idxwridx(&a, 0).value, 0);
  EXPECT_EQ(tovi_sim::cnc_macro(1, 520), 2.0);
  EXPECT_EQ(tovi_sim::cnc_macro(1, 521), 4.0);
}

TEST_F(ArrayDataTest, TypedReadsAndWritesOfMacroVariables) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 12.34));
  DataRef r;
  ASSERT_EQ(dataref_from_code(200, 100, &r), 0);
  std::uint16_t w = 0;
  ASSERT_EQ(ref_read_word(&r, &w), 0);
  EXPECT_EQ(w, 12);
  EXPECT_EQ(r.address, 101);
  DataRef m;
  ASSERT_EQ(dataref_from_code(200, 100, &m), 0);
  ASSERT_EQ(ref_write_op(m, -27, 5), 0);  // add 5 to the macro value
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 100), 17.34);
  DataRef p{kRefPmc, 0, static_cast<std::int16_t>(kAreaD), 0};
  MacroValue v;
  EXPECT_EQ(ref_read_macro(&p, &v), kArrKind);
}

// Values of 1e9 and more come as a mantissa with a negative decimal count
// ({200000000, -1} for 2e9); only {0, -1} is vacant. A long read holds a
// value beyond the long to its range; an addition keeps the magnitude, and
// a sum no pair holds exactly is refused with the value left as it was.
TEST_F(ArrayDataTest, MacroValuesOf1e9AndMoreAreNotVacant) {
  const struct {
    std::int32_t number;
    double held;
    std::int32_t read;  // as a long
  } cases[] = {
      {100, 2e9, 2000000000},         {101, 2147483647.0, 2147483647},
      {102, 3e10, 2147483647},        {103, -3e10, -2147483647 - 1},
      {104, 999999999.0, 999999999},  {105, tovi_sim::cnc_vacant(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, c.number, c.held));
    DataRef r;
    ASSERT_EQ(dataref_from_code(200, c.number, &r), 0);
    std::int32_t l = -1;
    ASSERT_EQ(ref_read_long(&r, &l), 0);
    EXPECT_EQ(l, c.read);
  }
  EXPECT_EQ(macro_value_number(MacroValue{300000000, -2}), 3e10);
  EXPECT_EQ(macro_value_number(MacroValue{200000000, -1}), 2e9);
  EXPECT_EQ(macro_value_number(MacroValue{0, -1}), 0.0);
  DataRef m;
  ASSERT_EQ(dataref_from_code(200, 100, &m), 0);
  ASSERT_EQ(ref_write_op(m, -27, 5), 0);  // add 5 to 2e9
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 100), 2000000005.0);
  ASSERT_EQ(dataref_from_code(200, 102, &m), 0);
  EXPECT_EQ(ref_write_op(m, -27, 5), kArrMacroWrite | 5);  // 30000000005: 11 digits
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 102), 3e10);
  ASSERT_EQ(ref_write_op(m, -27, 0), 0);  // 3e10 itself is {300000000, -2}
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 102), 3e10);
  ASSERT_EQ(dataref_from_code(200, 105, &m), 0);
  ASSERT_EQ(ref_write_op(m, -27, 5), 0);  // vacant counts as 0
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 105), 5.0);
}

TEST_F(ArrayDataTest, WriteWithOperation) {
  DataRef r{kRefPmc, 0, static_cast<std::int16_t>(kAreaD), 200};
  tovi_sim::pmc_set_long(1, kAreaD, 200, 10);
  EXPECT_EQ(ref_write_op(r, -24, 5), 0);
  EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaD, 200), 15u);
  EXPECT_EQ(ref_write_op(r, -4, 5), 0);
  EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaD, 200), 5u);
  EXPECT_EQ(ref_write_op(r, 3, 2), 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 200), 0x0D);
  EXPECT_EQ(ref_write_op(r, 3, 7), kArrBitType);
  EXPECT_EQ(ref_write_op(r, -9, 1), kArrDataType);
}

TEST_F(ArrayDataTest, BitRangeOperations) {
  struct Case {
    std::int32_t op;
    std::uint8_t before;
    std::int32_t count;
    std::int32_t operand;
    std::int64_t result;
    std::uint8_t after;
  };
  const Case cases[] = {
      {12, 0x01, 4, 1, 0x08, 0x01},  // read form: rotate right within 4 bits
      {20, 0x03, 8, 5, 1, 0x03},     // 3 <= 5
      {104, 0x03, 8, 0, 0, 0x03},    // write form: divide by 0 changes nothing
      {101, 0x03, 8, 2, 0, 0x05},    // write form: add
      {111, 0x81, 8, 1, 0, 0x03},    // rotate left by 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    tovi_sim::pmc_set_byte(1, kAreaD, 142, c.before);
    QvFuncArgs a{};
    std::int32_t v[] = {kD, kHeader, kD, kIndex, 0, 0, 0, c.count, c.operand, c.op % 100, 0, 0,
                        kAreaD, kResult};
    for (int i = 0; i < 14; ++i) a.arg[i] = v[i];
    const bool write = c.op >= 100;
    EXPECT_EQ((write ? qv_idxwrvalbr2 : qv_idxrdvalbr2)(&a, 0).value, c.result);
    EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 142), c.after);
    EXPECT_EQ(result_word(), 0);
  }
  QvFuncArgs bad{};
  std::int32_t v[] = {kD, kHeader, kD, kIndex, 0, 0, 0, 33, 0, 0, 0, 0, kAreaD, kResult};
  for (int i = 0; i < 14; ++i) bad.arg[i] = v[i];
  EXPECT_EQ(qv_idxrdvalbr2(&bad, 0).value, 1);
  EXPECT_EQ(result_word(), 131);
}

// The destination index (1, 1) at D20 and the source index (2, 3) at D40 of
// the move tests, each with data offset 0 and data length 2 before it.
void put_move_indices() {
  const std::uint16_t words[] = {0, 2, 1, 1};
  const std::uint16_t source[] = {0, 2, 2, 3};
  for (int i = 0; i < 4; ++i) {
    tovi_sim::pmc_set_word(1, kAreaD, 20 + 2 * i, words[i]);
    tovi_sim::pmc_set_word(1, kAreaD, 40 + 2 * i, source[i]);
  }
}

TEST_F(ArrayDataTest, MoveCopiesUnderItsCondition) {
  // Destination index (1, 1) at D20 with data offset 0 / length 2 before it;
  // source (2, 3) at D40, the same; condition at D60 {w0 = 9, l0 = 0, mode}.
  put_move_indices();
  tovi_sim::pmc_set_word(1, kAreaD, 142, 0xBEEF);
  tovi_sim::pmc_set_word(1, kAreaD, 60, 0);
  tovi_sim::pmc_set_long(1, kAreaD, 62, 0);
  QvFuncArgs a{};
  std::int32_t v[] = {kD, 60, kD, kHeader, kD, 20, kD, kHeader, kD, 40, kAreaD, kResult};
  for (int i = 0; i < 12; ++i) a.arg[i] = v[i];
  tovi_sim::pmc_set_word(1, kAreaD, 66, static_cast<std::uint16_t>(-200));
  EXPECT_EQ(qv_idxmvval(&a, 0).value, kArrCopyRejected);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 100), 0);
  EXPECT_EQ(result_word(), kArrCopyRejected);
  tovi_sim::pmc_set_word(1, kAreaD, 66, static_cast<std::uint16_t>(-100));
  EXPECT_EQ(qv_idxmvval(&a, 0).value, 0);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 100), 0xBEEF);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 102), 0);
  EXPECT_EQ(result_word(), 0);
}

TEST_F(ArrayDataTest, MoveComparesLongsWithTheirSign) {
  // Destination (1, 1) and source (2, 3) as above; the condition record at
  // D60 locates D200 {w0 = D, l0 = 200}, then the mode word and the operand.
  put_move_indices();
  tovi_sim::pmc_set_word(1, kAreaD, 60, kD);
  tovi_sim::pmc_set_long(1, kAreaD, 62, 200);
  QvFuncArgs a{};
  std::int32_t v[] = {kD, 60, kD, kHeader, kD, 20, kD, kHeader, kD, 40, kAreaD, kResult};
  for (int i = 0; i < 12; ++i) a.arg[i] = v[i];
  struct Case {
    std::int16_t mode_word;
    std::int32_t location;
    std::int32_t operand;
    int code;
  };
  const Case cases[] = {
      {-604, 287454020, std::numeric_limits<std::int32_t>::min(), kArrCopyRejected},
      {-504, 287454020, std::numeric_limits<std::int32_t>::min(), 0},
      {-604, -5, 5, 0},
      {-504, -5, 5, kArrCopyRejected},
      {-804, -1, -1, 0},
      {-605, -1, 1, kArrCopyRejected},  // unsigned: 4294967295 > 1
      {-505, -1, 1, 0},
      {-305, -1, -1, 0},
  };
  for (const Case& c : cases) {
    tovi_sim::pmc_set_word(1, kAreaD, 100, 0);
    tovi_sim::pmc_set_word(1, kAreaD, 142, 0xBEEF);
    tovi_sim::pmc_set_word(1, kAreaD, 66, static_cast<std::uint16_t>(c.mode_word));
    tovi_sim::pmc_set_long(1, kAreaD, 68, static_cast<std::uint32_t>(c.operand));
    tovi_sim::pmc_set_long(1, kAreaD, 200, static_cast<std::uint32_t>(c.location));
    EXPECT_EQ(qv_idxmvval(&a, 0).value, c.code) << c.mode_word << " " << c.location;
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 100), c.code == 0 ? 0xBEEF : 0) << c.mode_word;
  }
}

// A condition on two values with decimals compares them as decimals, at
// whatever decimals each pair carries; vacant is 0.
TEST_F(ArrayDataTest, MoveComparesMacroValuesAsDecimals) {
  put_move_indices();
  // The condition in P-code variables from #10010: location (300, #10000),
  // mode -3 (equal) on type 7 with an operand located at (300, #10001).
  const std::int32_t condition[] = {300, 10000, -317, 300, 10001};
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10010 + i, {condition[i], 0}));
  QvFuncArgs a{};
  std::int32_t v[] = {300, 10010, kD, kHeader, kD, 20, kD, kHeader, kD, 40, kAreaD, kResult};
  for (int i = 0; i < 12; ++i) a.arg[i] = v[i];
  struct Case {
    tovi_sim::CncPcode location;
    tovi_sim::CncPcode operand;
    int code;
  };
  const Case cases[] = {{{-744, 2}, {-744000000, 8}, 0},
                        {{196, 9}, {197, 9}, kArrCopyRejected},
                        {{1, 9}, {0, 0}, kArrCopyRejected},
                        {{0, -1}, {0, 5}, 0}};
  for (const Case& c : cases) {
    ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, c.location));
    ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10001, c.operand));
    tovi_sim::pmc_set_word(1, kAreaD, 100, 0);
    tovi_sim::pmc_set_word(1, kAreaD, 142, 0xBEEF);
    EXPECT_EQ(qv_idxmvval(&a, 0).value, c.code) << c.location.mantissa << " " << c.operand.mantissa;
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 100), c.code == 0 ? 0xBEEF : 0);
  }
}

TEST_F(ArrayDataTest, MoveBitConditionRefusesARecordInTheSequentialWordArea) {
  // Mode 0 type 1 tests bit 0 of D80 (set). Under sequential numbering a
  // condition record at an even D address lies in the word area and is
  // refused; one at an odd address is not.
  put_move_indices();
  tovi_sim::pmc_set_byte(1, kAreaD, 80, 0x01);
  const std::int16_t saved_model = pmc_model_code;
  struct Case {
    std::int16_t model;
    std::int32_t record;
    int code;
  };
  for (const Case& c : {Case{1, 600, kArrCopyRejected}, Case{1, 601, 0}, Case{0, 600, 0},
                        Case{1, 602, kArrCopyRejected}, Case{1, 603, 0}}) {
    pmc_model_code = c.model;
    tovi_sim::pmc_set_word(1, kAreaD, c.record, kD);     // w0: a D address
    tovi_sim::pmc_set_long(1, kAreaD, c.record + 2, 80);  // l0: D80
    tovi_sim::pmc_set_word(1, kAreaD, c.record + 6, 1);  // mode 0, type 1
    tovi_sim::pmc_set_byte(1, kAreaD, c.record + 8, 0);  // bit 0
    QvFuncArgs a{};
    std::int32_t v[] = {kD, c.record, kD, kHeader, kD, 20, kD, kHeader, kD, 40, kAreaD, kResult};
    for (int i = 0; i < 12; ++i) a.arg[i] = v[i];
    EXPECT_EQ(qv_idxmvval(&a, 0).value, c.code) << c.model << " D" << c.record;
  }
  pmc_model_code = saved_model;
}

TEST_F(ArrayDataTest, ResultWordTextsAndSplit) {
  EXPECT_EQ(array_result_to_pmc(kAreaD, 310, 0x1FF), 0);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, 310), 0xFF);
  EXPECT_EQ(array_result_to_pmc(kAreaG, 0, 5), 1);
  EXPECT_EQ(array_result_to_pmc(99, 0, 5), 1);
  char t[48];
  array_error_text(0x2FF, t, sizeof t);
  EXPECT_STREQ(t, "PMC_WRPMCRNG Error(255)");
  array_error_text(130, t, sizeof t);
  EXPECT_STREQ(t, "Unknown Error(130)");
  array_error_text(111, t, sizeof t);
  EXPECT_STREQ(t, "Sel PMC Data Error");
  std::int32_t value = 0;
  std::int16_t decimals = 0;
  value_split(12.5, &value, &decimals);
  EXPECT_EQ(value, 125);
  EXPECT_EQ(decimals, 1);
  value_split(-3e9 - 0.5, &value, &decimals);
  EXPECT_EQ(value, -5);
  EXPECT_EQ(decimals, 1);
  value_split(std::numeric_limits<double>::infinity(), &value, &decimals);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(decimals, 0);
  // A real is split from its decimal digits, with the decimals they need.
  struct Split {
    double v;
    std::int32_t value;
    std::int16_t decimals;
  };
  for (const Split& c : {Split{1.005, 1005, 3}, Split{0.07, 7, 2}, Split{2.3, 23, 1},
                         Split{-1.15, -115, 2}, Split{0.1 + 0.2, 300000000, 9},
                         Split{4.35, 435, 2}, Split{123456.789, 123456789, 3},
                         Split{1234567.891, 123456789, 2}}) {
    value_split(c.v, &value, &decimals);
    EXPECT_EQ(value, c.value) << c.v;
    EXPECT_EQ(decimals, c.decimals) << c.v;
  }
}



namespace ref = decimal_reference;

// The "add" follow-up on a macro variable sums as decimals: 0.56 and -8 are
// -7.44, 0.548 and -32 are -31.452, written as those pairs.
TEST_F(ArrayDataTest, TheAddFollowUpSumsMacroValuesAsDecimals) {
  struct Case {
    double present;
    std::int32_t operand;
    double stored;
  };
  const Case cases[] = {{0.56, -8, -7.44},      {0.548, -32, -31.452}, {0.7, 0, 0.7},
                        {-0.1, 1, 0.9},         {99.99, 1, 100.99},    {1.005, -1, 0.005},
                        {0.123456789, 1000, 1000.12345}};
  for (const Case& c : cases) {
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 110, c.present));
    DataRef m;
    ASSERT_EQ(dataref_from_code(200, 110, &m), 0);
    ASSERT_EQ(ref_write_op(m, -27, c.operand), 0);
    EXPECT_EQ(*tovi_sim::cnc_macro(1, 110), c.stored) << c.present << " + " << c.operand;
  }
  // A P-code variable keeps the pair itself.
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, {56, 2}));
  DataRef p;
  ASSERT_EQ(dataref_from_code(300, 10000, &p), 0);
  ASSERT_EQ(ref_write_op(p, -27, -8), 0);
  const auto pair = tovi_sim::cnc_pcode(1, 10000);
  ASSERT_TRUE(pair.has_value());
  EXPECT_EQ(pair->mantissa, -744);
  EXPECT_EQ(pair->decimals, 2);
}

// The pair a split gives for a reference sum: its fewest decimals, cut to
// at most 9 digits; a whole value as a long or with its zeros taken off.
// False when no pair holds it.
bool split_reference(ref::Number n, ref::Number* out) {
  while (n.scale > 0 && n.digits.size() > 1 && n.digits.back() == '0') {
    n.digits.pop_back();
    --n.scale;
  }
  if (n.digits == "0") n.scale = 0;
  while (n.scale > 0 && n.digits.size() > 9) n = ref::rescale(n, n.scale - 1, false);
  std::string mantissa = n.digits;
  while (mantissa.size() > 1 && mantissa.back() == '0' && ref::compare_digits(mantissa, "2147483647") > 0) {
    mantissa.pop_back();
  }
  if (ref::compare_digits(mantissa, "2147483647") > 0) return false;
  *out = n;
  return true;
}

// Random macro values (at most 9 digits, 0 to 8 decimals, some vacant) and
// operands near the long's limits through the "add" follow-up: the variable
// holds the digit-string sum as the split writes it, or keeps its value and
// the write is refused when no pair holds the sum.
TEST_F(ArrayDataTest, TheAddFollowUpMatchesDigitStringSums) {
  ref::Operands ops(4122);
  DataRef m;
  ASSERT_EQ(dataref_from_code(200, 110, &m), 0);
  int refused = 0;
  for (int i = 0; i < 100000; ++i) {
    const bool vacant = ops.below(20) == 0;
    const std::string present =
        vacant ? "0" : ref::Operands::text_of(ops.units() % 1000000000, ops.decimals());
    const auto operand = static_cast<std::int32_t>(ops.units() % 2147483648);
    SCOPED_TRACE(present + " + " + std::to_string(operand));
    const double held = vacant ? tovi_sim::cnc_vacant() : std::strtod(present.c_str(), nullptr);
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 110, held));
    const ref::Number sum = ref::add(ref::from_text(present), ref::from_text(std::to_string(operand)));
    ref::Number split;
    const int rc = ref_write_op(m, -27, operand);
    if (!split_reference(sum, &split)) {
      ASSERT_EQ(rc, kArrMacroWrite | 5);
      ASSERT_EQ(std::bit_cast<std::uint64_t>(*tovi_sim::cnc_macro(1, 110)),
                std::bit_cast<std::uint64_t>(held));
      ++refused;
      continue;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(*tovi_sim::cnc_macro(1, 110), std::strtod(ref::text(split).c_str(), nullptr));
  }
  // The operands near the limits make sums past the long.
  EXPECT_GT(refused, 1000);
}

TEST(KeyInNumberParse, WholeNumbersOnly) {
  struct Case {
    const char* text;
    int rc;
    std::int32_t value;
  } cases[] = {{"-12.9", 0, -12}, {"2147483647", 0, 2147483647}, {"12a", 1, 0},
               {"1e3", 1, 0},     {"2147483648", 1, 0},         {"+5", 1, 0}};
  for (const Case& c : cases) {
    std::int32_t v = 0;
    std::int16_t d = 9;
    EXPECT_EQ(keyin_number_parse(c.text, &v, &d, 4), c.rc) << c.text;
    if (c.rc == 0) {
      EXPECT_EQ(v, c.value) << c.text;
      EXPECT_EQ(d, 0);
    }
  }
  std::int32_t v = 0;
  std::int16_t d = 0;
  EXPECT_EQ(keyin_number_parse("12", &v, &d, 2), 1);
  EXPECT_EQ(keyin_number_parse(std::string(136, '1').c_str(), &v, &d, 4), 1);
}

}  // namespace
