// Macro, setting, program and message QV functions, the indirect functions
// and copyval, called through their call texts against the simulated CNC:
// values read, values written and found on the CNC, each failure with its
// exact error box lines or its code in the result PMC word.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/loop_records.h"
#include "base/signals.h"
#include "datafunc/call_text.h"
#include "datafunc/macro_qvfunc_internal.h"
#include "datafunc/qvfunc_rows.h"
#include "macro_func_fixture.h"

namespace {

// ---- values read and written ----------------------------------------------------------

TEST_F(MacroFuncTest, VariablesAreReadAndWrittenWithTheirDecimals) {
  // The P-code variable holds a mantissa and a decimal count, so {12345, 3} stands for 12.345.
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, CncPcode{12345, 3}));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, -7.75));
  // The first argument of rdpmacro picks the part to read: 0 gives the mantissa and 1 the decimal
  // count. The failure table has 2 refused with the code 0.
  EXPECT_EQ(call("rdpmacro(0,10000)").value, 12345);
  EXPECT_EQ(call("rdpmacro(1,10000)").value, 3);
  // Cut toward zero; the code 0 reaches the result word.
  const Call r = call("rdmacro(100,5,500)");
  EXPECT_EQ(r.value, -7);
  // SetUp put 0x7777 in this word, so a 0 shows that the call stored its code here.
  EXPECT_EQ(result_word(), 0);
  EXPECT_TRUE(r.box.empty());
  // A vacant variable reads 0.
  EXPECT_EQ(call("rdmacro(101,99,0)").value, 0);

  EXPECT_EQ(call("wrpmacro(10001,250,2)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10001), (CncPcode{250, 2}));
  // The mantissa and the decimals arrive as two arguments: 1234 with 2 decimals is stored as
  // 12.34.
  EXPECT_EQ(call("wrmacro(102,1234,2,5,500)").value, 0);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 102), 12.34);
  EXPECT_EQ(result_word(), 0);
  // {0, -1} makes the variable vacant again.
  EXPECT_EQ(call("wrmacro(102,0,-1,99,0)").value, 0);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 102)));
  EXPECT_EQ(qvfunc_err_flag, 0);
}

// The field variants are called directly with filled slots, not through a text. They return a
// mantissa and a decimal count through pointers, so nothing is cut: rdpmacro_field passes on the
// stored pair, while rdmacro_field has to derive one from a double.
TEST_F(MacroFuncTest, FieldVariantsGiveTheValueWithItsOwnDecimals) {
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, CncPcode{-25, 1}));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 1.5));
  QvFuncArgs a{};
  a.arg[1] = 10000;
  std::int32_t m = 0;
  std::int16_t d = 0;
  rdpmacro_field(&a, &m, &d);
  EXPECT_EQ(m, -25);
  EXPECT_EQ(d, 1);
  a = QvFuncArgs{};
  a.arg[0] = 100;
  a.arg[1] = 99;
  rdmacro_field(&a, &m, &d);
  // 1.5 comes back as 150000000 with 8 decimals, since 150000000 / 10^8 = 1.5. A caller has to use
  // the returned count and cannot assume the shortest form, 15 with 1.
  EXPECT_EQ(m, 150000000);
  EXPECT_EQ(d, 8);
  a.arg[0] = 4000;  // no such variable
  rdmacro_field(&a, &m, &d);
  // On a failed read both outputs are overwritten with failure values, so the pair of the previous
  // read does not linger. idrdpmac2_field differs when its block fails: it leaves the outputs
  // alone.
  EXPECT_EQ(m, kQvFail32);
  EXPECT_EQ(d, kQvFail16);
}

TEST_F(MacroFuncTest, SettingsParametersAndProgramsAreWritten) {
  // The arguments are number, axis, length, value, result type and result address. The byte
  // setting is written with length 5, the long parameter below with length 8.
  EXPECT_EQ(call("wrset(3202,0,5,7,5,500)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kSetting, 1, 3202, 0), 7);
  EXPECT_EQ(call("wrparam(6301,0,8,42,5,500)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 6301, 0), 42);
  // A real parameter given as a long is written as a value in its own places.
  EXPECT_EQ(call("wrparam(1320,0,8,5,99,0)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 1320, 0), 5);
  EXPECT_EQ(result_word(), 0);

  // On success progsrch returns the number it found and makes that program the main one, whereas
  // progdel returns 0. The search has to run before the deletion of all programs, or 5678 would be
  // gone.
  EXPECT_EQ(call("progsrch(5678,5,500)").value, 5678);
  EXPECT_EQ(tovi_sim::cnc_programs(1)->main, 5678);
  EXPECT_EQ(call("progdel(1234,5,500)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_programs(1)->programs.count(1234), 0u);
  // The number -1 deletes every program. 5678 is still there at this point, so the empty list
  // afterwards is the work of this call.
  EXPECT_EQ(call("progdel(-1,5,500)").value, 0);
  EXPECT_TRUE(tovi_sim::cnc_programs(1)->programs.empty());
  EXPECT_EQ(qvfunc_err_flag, 0);
}

// An item, axis, offset or decimal count past the CNC's 16-bit fields is
// refused with code 3 before anything is read or written: nothing reaches
// the item whose number its low 16 bits give.
TEST_F(MacroFuncTest, NumbersPastSixteenBitsAreRefusedBeforeAnyWrite) {
  // With ten tool offsets defined, offset 3 exists. A number cut to 16 bits (65539 - 65536 = 3)
  // would therefore find a real item to write, and the write log would show it.
  ASSERT_TRUE(tovi_sim::cnc_set_tool_offset_count(1, 10));
  const struct {
    const char* text;
    std::int32_t fail;
    Lines box;  // for the rows without a result word
  } cases[] = {
      {"wrparam(71837,0,8,42,5,500)", kQvFail32, {}},    // 6301 + 65536
      {"wrparam(71837,0,5,42,5,500)", kQvFail32, {}},
      {"wrparam(6301,65536,8,42,5,500)", kQvFail32, {}},  // axis 0 + 65536
      {"wrset(68738,0,5,7,5,500)", kQvFail32, {}},        // 3202 + 65536
      {"wrset(-62334,0,5,7,5,500)", kQvFail32, {}},       // 3202 - 65536
      {"wrtofs(65539,0,77,5,500)", kQvFail32, {}},        // 3 + 65536
      {"wrtofs(3,65536,77,5,500)", kQvFail32, {}},
      {"wrmacro(100,5,65538,5,500)", kQvFail16, {}},      // 2 decimals + 65536
      {"wrpmacro(10000,5,65538)", kQvFail16, {"wrpmacro[10000_", "   5_65538]", "  Return Value= 3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Log and result word are reset for each row, because the row before has left its code 3 in
    // the word and its pass would otherwise hide a missing store.
    tovi_sim::cnc_clear_write_log();
    tovi_sim::pmc_set_word(1, kAreaR, kResultAddr, 0x7777);
    const Call r = call(c.text);
    EXPECT_EQ(r.value, c.fail);
    EXPECT_EQ(r.error, kCallTextFailed);
    // An empty box marks a row whose text ends in 5,500, so its code goes to R500. wrpmacro has no
    // result arguments and can report only through the box.
    if (c.box.empty()) {
      EXPECT_EQ(result_word(), 3);
    } else {
      EXPECT_EQ(r.box, c.box);
    }
    EXPECT_TRUE(tovi_sim::cnc_write_log().empty());
  }
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 6301, 0), 0);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kSetting, 1, 3202, 0), 0);
}

TEST_F(MacroFuncTest, OperatorMessagesBecomeOneText) {
  ASSERT_TRUE(tovi_sim::cnc_set_messages(
      1, {{2001, 0, "DOOR OPEN"}, {2100, 1, "LUBE LOW"}, {7, 4, "EXT"}}));
  // Slot 0 chooses the layout, slot 1 the message type with -1 for all types, and slot 2 the
  // result type.
  QvFuncArgs a{};
  a.arg[1] = -1;
  a.arg[2] = 99;
  const QvResult r = qv_rdopmsg2(&a, 0);
  // Only message 2001 shows its number. Message 2100, equal to the limit set in SetUp, and the
  // external message 7 get blanks of the same width, which keeps the texts aligned.
  EXPECT_STREQ(r.text, "2001 DOOR OPEN\n     LUBE LOW\n     EXT\n");
  EXPECT_EQ(text_layout_flags, 5);
  a.arg[0] = 1;  // the text starts on a line of its own
  EXPECT_STREQ(qv_rdopmsg2(&a, 0).text, "2001\nDOOR OPEN\n    \nLUBE LOW\n    \nEXT\n");
  a.arg[0] = 0;
  a.arg[1] = 4;  // external messages alone: the text only
  EXPECT_STREQ(qv_rdopmsg2(&a, 0).text, "EXT\n");
  EXPECT_EQ(qvfunc_err_flag, 0);
}

TEST_F(MacroFuncTest, WideMessageListFollowsParameter11931) {
  // Eight messages are more than the narrow list takes, so the two list sizes give different line
  // counts.
  std::vector<tovi_sim::CncOpMessage> many;
  for (int i = 0; i < 8; ++i) many.push_back({static_cast<std::int16_t>(i), 0, "M"});
  ASSERT_TRUE(tovi_sim::cnc_set_messages(1, many));
  QvFuncArgs a{};
  a.arg[1] = -1;
  a.arg[2] = 99;
  // In layout 0 each message takes one line, so counting the line ends counts the messages.
  auto lines = [&] {
    const std::string t = qv_rdopmsg2(&a, 0).text;
    return static_cast<int>(std::count(t.begin(), t.end(), '\n'));
  };
  EXPECT_EQ(lines(), 5);
  // Nothing in this test sets the parameter before this point, and the list stops at five
  // messages. With the bit 0x02 set, the same call returns all eight.
  define(CncData::kParameter, 11931, CncType::kBit, {0x02});
  EXPECT_EQ(lines(), 8);
}

// The argument order differs between the two sides: movrlap takes the axis first and then the
// unit, while cnc_set_overlap takes path, unit, axis. Axis 96 is the highest one accepted; 97
// gives code 101 in the failure table.
TEST_F(MacroFuncTest, ManualOverlapIsReadByUnitAndAxis) {
  ASSERT_TRUE(tovi_sim::cnc_set_overlap(1, 1, 2, -4321));
  ASSERT_TRUE(tovi_sim::cnc_set_overlap(1, 0, 96, 77));
  EXPECT_EQ(call("movrlap(2,1,5,500)").value, -4321);
  EXPECT_EQ(result_word(), 0);
  EXPECT_EQ(call("movrlap(96,0,99,0)").value, 77);
}

TEST_F(MacroFuncTest, OverlapWithItsFigureGivesTheBaseAmount) {
  ASSERT_TRUE(tovi_sim::cnc_set_overlap(1, 1, 3, 250));
  EXPECT_EQ(call("movrlap3(3,1,5,500)").value, 250);
  EXPECT_EQ(result_word(), 0);
  // A refused axis returns 0, which is also a possible overlap amount. Only the code 101 in the
  // result word tells the two apart.
  EXPECT_EQ(call("movrlap3(99,1,5,500)").value, 0);
  EXPECT_EQ(result_word(), 101);
}

TEST_F(MacroFuncTest, PositionOrOverlapWithoutFigureLeavesTheFieldWithoutValue) {
  DataField field{};
  // The mark starts at 1, so the first good read has to clear it actively for the check to pass.
  field.no_value = 1;
  // The position functions report "no value" through this global pointer to the current field, not
  // through their return value.
  cur_data_field = &field;
  ASSERT_TRUE(tovi_sim::cnc_set_position(1, tovi_sim::CncPosition::kAbsolute, 1, 1234));
  EXPECT_EQ(call("absolute3(1)").value, 1234);
  EXPECT_EQ(field.no_value, 0) << "a good read shows the value again";
  call("absolute3(9)");  // axis 9 of 3: the figure read gives code 4
  EXPECT_EQ(field.no_value, 1);
  EXPECT_EQ(field.attr & kFieldHidden, 0) << "no value is not hidden";
  call("relative3(1)");
  EXPECT_EQ(field.no_value, 0);
  // The fault covers the full 16-bit range of the figure data and nothing else. The overlap itself
  // is still read, and just the lookup of its decimals fails with code 4.
  tovi_sim::CncFault f;
  f.data = CncData::kFigure;
  f.first = -32768;
  f.last = 32767;
  f.code = 4;
  tovi_sim::cnc_inject(f);
  call("movrlap3(3,1,99,0)");
  EXPECT_EQ(field.no_value, 1);
  // The first fault has to go before the second is injected, so that code 5 is the only one the
  // next call can meet. That call must turn the mark from 1 back to 0.
  tovi_sim::cnc_clear_faults();
  f.code = 5;
  tovi_sim::cnc_inject(f);
  call("movrlap3(3,1,99,0)");
  EXPECT_EQ(field.no_value, 0) << "other codes leave the field its value";
  tovi_sim::cnc_clear_faults();
  // The pointer refers to a local variable of this test. Left in place, it would dangle once the
  // test returns, and later calls could write through it.
  cur_data_field = nullptr;
}

TEST_F(MacroFuncTest, MachinePositionFigureFollowsParameter3104OfItsPath) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  tovi_sim::CncFigure fig;
  fig.first.fill(4);
  fig.second.fill(2);
  // Path 0 with axis -1 gives all axes of both paths the same figures. The two calls below can
  // then differ only through parameter 3104, which is 0 everywhere except on path 2.
  ASSERT_TRUE(tovi_sim::cnc_set_figure(0, -1, fig));
  define(CncData::kParameter, 3104, CncType::kByte, {0});
  ASSERT_TRUE(tovi_sim::cnc_set_value(CncData::kParameter, 2, 3104, 0, 1));
  DataField field{};
  cur_data_field = &field;
  // The second argument is the path. Path 2 has the parameter at 1 and takes the first figure, 4;
  // path 1 has it at 0 and takes the second, 2. A parameter read on the current path would give 2
  // both times.
  call("machine3(1,2)");
  EXPECT_EQ(field.decimals, 4) << "path 2 shows machine positions in the input unit";
  call("machine3(1,1)");
  EXPECT_EQ(field.decimals, 2);
  cur_data_field = nullptr;
}

TEST_F(MacroFuncTest, IndirectSettingWithCodeFourLeavesTheFieldWithoutValue) {
  // number, axis, length, result type (R), result address, path
  put_block(700, {{2, 3202}, {1, 0}, {1, 5}, {1, kAreaR}, {2, kResultAddr}, {1, 0}});
  tovi_sim::CncFault f;
  f.data = CncData::kSetting;
  f.code = 4;
  tovi_sim::cnc_inject(f);
  DataField field{};
  cur_data_field = &field;
  const Call c = call("idrdset2(109,700)");
  // With a current field, code 4 counts as "no value" and not as a failure: the call returns 0,
  // marks the field, and leaves the error flag and the box alone. The code itself still reaches
  // the result word.
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(field.no_value, 1);
  EXPECT_TRUE(c.box.empty());
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_EQ(result_word(), 4);
  cur_data_field = nullptr;
  // The fault is still active and the block unchanged; only the missing current field turns the
  // same code 4 into a failure value.
  EXPECT_EQ(call("idrdset2(109,700)").value, -2147483647) << "outside a field: a failure";
  tovi_sim::cnc_clear_faults();
}

TEST_F(MacroFuncTest, IndirectMacroFieldsGiveTheirOwnDecimals) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, -12.5));
  // number, result type 99, result address, path
  put_block(100, {{2, 500}, {1, 99}, {2, 0}, {1, 0}});
  std::int32_t value = 0;
  std::int16_t decimals = 0;
  // The start value 5 is not a success code, so the 0 checked below must have been written by the
  // call.
  int error = 5;
  field_read_call("idrdmac(109,100)", &value, &decimals, &error);
  EXPECT_EQ(error, 0);
  // The check divides instead of comparing the mantissa, because the reader chooses the decimal
  // count itself.
  EXPECT_EQ(value / std::pow(10.0, decimals), -12.5);
}

// ---- failures ------------------------------------------------------------------------

struct FailCase {
  const char* text;
  std::int32_t value;
  // The exact lines expected in the error box, including the blank line that ends the "Ret="
  // traces.
  Lines box;
  // The expected qvfunc_err_flag: 1 for most functions, 0 for movrlap, which reports in the box
  // without raising it.
  int flag;
};

// As a parameterized suite, each text runs as its own test with a fresh SetUp, so one failure
// leaves no state for the next.
class MacroFailTest : public MacroFuncTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(MacroFailTest, FailureShowsItsTrace) {
  const FailCase& c = GetParam();
  qvfunc_err_flag = 0;
  // The slots start at zero, and the traces print one slot more than the text gives:
  // rdmacro(5000,99,0) shows as [5000_99_0_0].
  QvFuncArgs args{};
  QvFunc f = nullptr;
  std::uint8_t flag = 0;
  tovi_sim::console_clear();
  // The text is only parsed here and the function is then called directly. The checks thus see the
  // raw return value, box and flag of the function without call_text_exec in between.
  call_text_parse(c.text, &f, &args, kQvFuncArgCount, &flag);
  const QvResult r = f(&args, 0);
  EXPECT_EQ(static_cast<std::int32_t>(r.value), c.value);
  EXPECT_EQ(shown(), c.box);
  EXPECT_EQ(qvfunc_err_flag, c.flag);
}

// A new row needs the failure value of its function: kQvFail16 for wrpmacro, wrmacro and progdel,
// 0 for rdopmsg2 and movrlap, and kQvFail32 for the others here. Result type 99, where the
// function has one, sends the code to the box.
INSTANTIATE_TEST_SUITE_P(
    Texts, MacroFailTest,
    ::testing::Values(
        // Variables that do not exist: code 3, nothing else touched.
        FailCase{"rdpmacro(0,5)", kQvFail32, {"rdpmacro[0_5]", "  Return Value= 3"}, 1},
        FailCase{"rdpmacro(0,-1)", kQvFail32, {"rdpmacro[0_-1]", "  Return Value= 3"}, 1},
        FailCase{"rdpmacro(2,10000)", kQvFail32, {"rdpmacro[2_10000]", "  Return Value= 0"}, 1},
        FailCase{"wrpmacro(5,1,0)", kQvFail16, {"wrpmacro[5_", "   1_0]", "  Return Value= 3"}, 1},
        FailCase{"wrpmacro(10000,1,12)", kQvFail16,
                 {"wrpmacro[10000_", "   1_12]", "  Return Value= 5"}, 1},
        FailCase{"rdmacro(5000,99,0)", kQvFail32, {"Ret=3 rdmacro", "[5000_99_0_0]", ""}, 1},
        FailCase{"rdmacro(2147483647,99,0)", kQvFail32,
                 {"Ret=3 rdmacro", "[2147483647_99_0_0]", ""}, 1},
        FailCase{"wrmacro(0,1,0,99,0)", kQvFail16, {"Ret=3 wrmacro", "[0_1_0_99_0_0]", ""}, 1},
        FailCase{"wrset(9999,0,5,1,99,0)", kQvFail32, {"Ret=3 wrset", "[9999_0_5_1_99_0_0]", ""},
                 1},
        // The information record of an unknown number fails first.
        FailCase{"wrparam(9999,0,8,1,99,0)", kQvFail32,
                 {"Ret=3 wrparam", "[9999_0_8_1_99_0_0]", ""}, 1},
        // A length the record cannot hold never reaches the CNC.
        FailCase{"wrparam(6301,0,400,1,99,0)", kQvFail32,
                 {"Ret=2 wrparam", "[6301_0_400_1_99_0_0]", ""}, 1},
        FailCase{"progsrch(9,99,0)", kQvFail32, {"Ret=5 progsrch", "[9_99_0_0]", ""}, 1},
        FailCase{"progdel(9,99,0)", kQvFail16, {"Ret=5 progdel", "[9_99_0_0]", ""}, 1},
        FailCase{"rdopmsg2(2,0,99,0)", 0, {"Ret=101 rdopmsg2", "[2_0_99_0_0]", ""}, 1},
        FailCase{"rdopmsg2(0,7,99,0)", 0, {"Ret=4 rdopmsg2", "[0_7_99_0_0]", ""}, 1},
        // movrlap shows its own lines and sets no flag.
        FailCase{"movrlap(97,0,99,0)",
                 0,
                 {"Error code=101", "movrlap:Axis number err.", "[97_0_99_0_0]"},
                 0},
        FailCase{"movrlap(1,2,99,0)",
                 0,
                 {"Error code=102", "movrlap:Unit number err.", "[1_2_99_0_0]"},
                 0}));

TEST_F(MacroFuncTest, FailureCodeGoesToTheResultWordWithoutABox) {
  const Call c = call("rdmacro(5000,5,500)");
  EXPECT_EQ(c.value, kQvFail32);
  // The caller still learns of the failure through c.error, although neither the box nor
  // qvfunc_err_flag shows it.
  EXPECT_EQ(c.error, kCallTextFailed);
  EXPECT_EQ(result_word(), 3);
  EXPECT_TRUE(c.box.empty());
  call("movrlap(0,0,5,500)");
  EXPECT_EQ(result_word(), 101);
  EXPECT_EQ(qvfunc_err_flag, 0);
}

TEST_F(MacroFuncTest, ValueOutsideThirtyTwoBitsGivesCode5) {
  // 3e9 lies above 2147483647, the largest 32-bit value. The variable exists and can be read, so
  // code 5 comes from the conversion and differs from code 3 for a missing variable.
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 3e9));
  const Call c = call("rdmacro(100,5,500)");
  EXPECT_EQ(c.value, kQvFail32);
  EXPECT_EQ(result_word(), 5);
}

TEST_F(MacroFuncTest, BusyCncIsRetriedForAboutOneSecond) {
  tovi_sim::CncFault busy;
  busy.data = CncData::kMacro;
  // The fault hits writes only, so it is the write of wrmacro that meets the busy code -1.
  busy.reads = false;
  busy.code = -1;
  busy.ticks = 250;  // two seconds
  tovi_sim::cnc_inject(busy);
  const std::uint32_t start = tovi_sim::clock();
  const Call c = call("wrmacro(100,1,0,99,0)");
  const std::uint32_t spent = tovi_sim::clock() - start;
  EXPECT_EQ(c.value, kQvFail16);
  EXPECT_EQ(c.box, (Lines{"Ret=-1 wrmacro", "[100_1_0_99_0_0]", ""}));
  // 250 ticks being two seconds, a tick is 8 ms. The lower bound of 126 ticks is 1008 ms, and the
  // upper bound of 135 ticks, 1080 ms, keeps the retries from running on until the fault ends.
  EXPECT_GE(spent, 126u);
  EXPECT_LT(spent, 135u);
  // A shorter busy spell is waited out and the write goes through.
  tovi_sim::cnc_clear_faults();
  // 40 ticks are 320 ms, well inside the retry time of about 126 ticks. The longer fault is
  // cleared first because part of its 250 ticks would still be left.
  busy.ticks = 40;
  tovi_sim::cnc_inject(busy);
  EXPECT_EQ(call("wrmacro(100,1,0,99,0)").value, 0);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 100), 1.0);
}

TEST_F(MacroFuncTest, InjectedFaultsOfEachItemGiveTheirCode) {
  struct Case {
    CncData data;
    const char* text;
  } cases[] = {{CncData::kPcode, "rdpmacro(0,10000)"},
               {CncData::kMacro, "rdmacro(100,5,500)"},
               {CncData::kSetting, "wrset(3202,0,5,1,5,500)"},
               {CncData::kParameter, "wrparam(6301,0,6,1,5,500)"},
               {CncData::kProgram, "progsrch(1234,5,500)"},
               {CncData::kProgram, "progdel(-1,5,500)"},
               {CncData::kMessage, "rdopmsg2(0,-1,5,500)"},
               {CncData::kOverlap, "movrlap(1,0,5,500)"}};
  for (const Case& k : cases) {
    // Each pass leaves one fault active, for the item its text uses. The code 6 can then only come
    // from that item.
    tovi_sim::cnc_clear_faults();
    tovi_sim::CncFault f;
    f.data = k.data;
    f.code = 6;
    tovi_sim::cnc_inject(f);
    tovi_sim::pmc_set_word(1, kAreaR, kResultAddr, 0);
    qvfunc_err_flag = 0;
    const Call c = call(k.text);
    // rdpmacro has no result type or address, so its code has to be looked for in the box and not
    // in R500.
    if (std::strncmp(k.text, "rdpmacro", 8) == 0) {
      EXPECT_EQ(c.box, (Lines{"rdpmacro[0_10000]", "  Return Value= 6"}));
    } else {
      EXPECT_EQ(result_word(), 6) << k.text;
      EXPECT_TRUE(c.box.empty()) << k.text;
    }
  }
  // Neither progsrch nor the progdel(-1) that met the fault may have removed a program, so both
  // from SetUp remain.
  EXPECT_EQ(tovi_sim::cnc_programs(1)->programs.size(), 2u);
}

// ---- copyval -------------------------------------------------------------------------

TEST_F(MacroFuncTest, CopyvalCopiesPmcBytesAndStrings) {
  tovi_sim::pmc_set_long(1, kAreaD, 100, 0x11223344);
  // Five arguments describe the destination and the next five the source, each starting with kind,
  // number or address, data type, and decimals or text length; the result type and address end the
  // list. Success returns 1, unlike the writers above, which return 0.
  EXPECT_EQ(call("copyval(109,200,4,0,0,109,100,4,0,0,99,0)").value, 1);
  EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaD, 200), 0x11223344u);
  // A 10-byte source into a 20-byte destination: 10 bytes and 10 zeros.
  for (int i = 0; i < 20; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 300 + i, 0xEE);
  for (int i = 0; i < 10; ++i) tovi_sim::pmc_set_byte(1, kAreaD, 400 + i, 'A' + i);
  EXPECT_EQ(call("copyval(109,300,6,20,0,109,400,6,10,0,5,500)").value, 1);
  // The destination was filled with 0xEE beforehand. Bytes 10 to 19 read 0 only if the copy writes
  // the padding itself.
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(tovi_sim::pmc_get_byte(1, kAreaD, 300 + i), i < 10 ? 'A' + i : 0) << i;
  }
  EXPECT_EQ(result_word(), 0);
}

TEST_F(MacroFuncTest, CopyvalAdjustsDecimalsBetweenVariables) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 1.23));
  // The fourth argument is the destination's decimal count, the ninth the source's; 99 keeps the
  // decimals the value has. With 2 decimals 1.23 arrives whole, and with 0 in the next call it is
  // cut to 1.
  EXPECT_EQ(call("copyval(200,101,7,2,0,200,100,7,99,0,99,0)").value, 1);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), 1.23);
  EXPECT_EQ(call("copyval(200,101,7,0,0,200,100,7,99,0,99,0)").value, 1);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), 1.0);
  // The source value cuts to its own decimals value first.
  EXPECT_EQ(call("copyval(300,10000,7,99,0,200,100,7,1,0,99,0)").value, 1);
  // The source count of 1 cuts 1.23 to 1.2, and the destination's 99 keeps that single decimal,
  // which gives mantissa 12 with 1 decimal.
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10000), (CncPcode{12, 1}));
  // An empty source (#0, or a vacant variable) empties the destination.
  EXPECT_EQ(call("copyval(200,101,7,3,0,200,0,7,3,0,99,0)").value, 1);
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 101)));
  EXPECT_EQ(call("copyval(300,10000,7,3,0,300,10001,7,3,0,99,0)").value, 1);
  // {0, -1} is the empty P-code variable. The copy before left {12, 1} here, so the empty source
  // really overwrote it.
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10000), (CncPcode{0, -1}));
}

TEST_F(MacroFuncTest, CopyvalReadsTheSourceOnItsPath) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(11));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(11, 100, 42));
  // The last two digits of the source kind are the path: 211 is a custom macro variable on path
  // 11. Variable 100 is set on that path alone in this test, so the 42 cannot come from path 1.
  EXPECT_EQ(call("copyval(200,101,7,0,0,211,100,7,0,0,99,0)").value, 1);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), 42.0);
  // copyval has to change the path to read the source and must return to path 1, or calls that
  // follow would work on path 11.
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  EXPECT_EQ(call("copyval(200,101,7,0,0,211,100,7,0,2,5,500)").value, 0);
  EXPECT_EQ(result_word(), 10022);
  // A failed read on another path still selects the current path again.
  EXPECT_EQ(call("copyval(200,101,7,0,0,211,4000,7,0,0,5,500)").value, 0);
  EXPECT_EQ(result_word(), 10043);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
}

struct CopyFail {
  const char* text;
  // The error box lines. With result type 99 they carry the code, so no PMC word is written and
  // the write log can stay empty.
  Lines box;
};
class CopyvalFailTest : public MacroFuncTest, public ::testing::WithParamInterface<CopyFail> {};

TEST_P(CopyvalFailTest, WrongArgumentShowsItsLinesAndCopiesNothing) {
  const CopyFail& c = GetParam();
  tovi_sim::pmc_set_long(1, kAreaD, 200, 0x55555555);
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 101, 9));
  // The log is cleared after the destination is prepared, because that preparation writes to the
  // PMC too and would be counted as a copy.
  tovi_sim::pmc_clear_write_log();
  const Call r = call(c.text);
  EXPECT_EQ(r.value, 0);
  EXPECT_EQ(r.box, c.box);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), 9.0);
}

// In these tests codes 10001 to 10005 come from the destination's arguments, 10022 and 10023 from
// the source's, and 1004x from their combination or from the copy itself. When the copy fails, the
// trace of the inner read or write stands before copyval's own lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, CopyvalFailTest,
    ::testing::Values(
        CopyFail{"copyval(409,200,4,0,0,109,100,4,0,0,99,0)",
                 {"Error code=10001", "copyval:kind-Y type err.", "Effective kind-Y is 1-3."}},
        CopyFail{"copyval(109,200,4,0,0,109,100,8,0,0,99,0)",
                 {"Error code=10023", "copyval:data type error.", "Effective range is 0-6."}},
        CopyFail{"copyval(200,101,7,0,0,109,100,4,0,0,99,0)",
                 {"Error code=10041", "copyval:data type error.", "Illegal combination"}},
        CopyFail{"copyval(200,101,6,0,0,200,100,7,0,0,99,0)",
                 {"Error code=10003", "copyval:data type error.", "Effective type is only 7."}},
        CopyFail{"copyval(109,200,4,1,0,109,100,4,0,0,99,0)",
                 {"Error code=10004", "copyval:decimal point err.", "Effective number is 0."}},
        CopyFail{"copyval(200,101,7,10,0,200,100,7,0,0,99,0)",
                 {"Error code=10004", "copyval:decimal point err.",
                  "Effective range is 0-9,99."}},
        CopyFail{"copyval(109,200,6,81,0,109,100,6,1,0,99,0)",
                 {"Error code=10005", "copyval:string length err.", "Effective range is 1-80."}},
        CopyFail{"copyval(201,101,7,0,1,200,100,7,0,0,99,0)",
                 {"Error code=10002", "copyval:kind-X type error.", "Kind-X is only 0."}},
        // A destination address past the PMC's 16-bit range is refused.
        CopyFail{"copyval(109,65534,4,0,0,109,100,4,0,0,99,0)",
                 {"Ret=3 wrpmc", "[9_65534_2_DATA]", "", "Error code=10042",
                  "copyval:Writing error of", "copy data(PMC)."}},
        // Reading a variable that does not exist: its code, then 10043.
        CopyFail{"copyval(200,101,7,0,0,200,4000,7,0,0,99,0)",
                 {"Ret=3 rdmacro", "[4000_99_0]", "", "Error code=10043",
                  "copyval:Reading error of", "copy data(#CUSTOM)."}}));

TEST_F(MacroFuncTest, CopyvalDigitOverflowIsShown) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 999999999));
  // Two decimals would turn 999999999 into the mantissa 99999999900, which does not fit 32 bits.
  // The lines appear in the box although the call names R500 as its result word.
  const Call c = call("copyval(200,101,7,2,0,200,100,7,0,0,5,500)");
  EXPECT_EQ(c.value, 0);
  EXPECT_EQ(c.box, (Lines{"Error code=10044", "copyval:Digit overflow", "(#CUSTOM,#P-CODE)."}));
  EXPECT_TRUE(tovi_sim::cnc_is_vacant(*tovi_sim::cnc_macro(1, 101)));
}

// ---- indirect functions ------------------------------------------------------------------

TEST_F(MacroFuncTest, IndirectCallsTakeTheirArgumentsFromABlock) {
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 12.5));
  // number (2), result type (1), result address (2), path (1)
  put_block(100, {{2, 100}, {1, kAreaR}, {2, kResultAddr}, {1, 0}});
  // Kind 109 means PMC area 9, which is D. The elements are packed without gaps: the number at
  // D100, the result type at D102, the result address at D103 and the path at D105. 12.5 is cut to
  // 12.
  EXPECT_EQ(call("idrdmac(109,100)").value, 12);
  EXPECT_EQ(result_word(), 0);
  // number, mantissa (4), decimals (1), result type, result address, path
  put_block(200, {{2, 101}, {4, 375}, {1, 1}, {1, 99}, {2, 0}, {1, 0}});
  EXPECT_EQ(call("idwrmac(109,200)").value, 0);
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), 37.5);
  // The flag of slot 2 takes the value and decimals of the call instead.
  EXPECT_EQ(call("idwrmac(109,200,1,-5,0)").value, 0);
  // The block still holds 375 with 1 decimal, so -5.0 shows that the call's pair replaced both.
  // The variable number and the result type still come from the block.
  EXPECT_EQ(*tovi_sim::cnc_macro(1, 101), -5.0);
  // P-code and program blocks start with a four-byte number, custom macro blocks with a two-byte
  // one. A block built with the wrong width shifts every element after it.
  put_block(300, {{4, 10001}, {4, 77}, {1, 2}, {1, 99}, {2, 0}, {1, 0}});
  EXPECT_EQ(call("idwrpmac2(109,300)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10001), (CncPcode{77, 2}));
  put_block(400, {{4, 10001}, {1, 99}, {2, 0}, {1, 0}});
  EXPECT_EQ(call("idrdpmac2(109,400)").value, 0);  // 0.77 cut toward zero
  put_block(500, {{4, 5678}, {1, kAreaR}, {2, kResultAddr}, {1, 0}});
  // The search and the deletion share this block, so the search has to come first while program
  // 5678 still exists.
  EXPECT_EQ(call("idprogsrch(109,500)").value, 5678);
  EXPECT_EQ(call("idprogdel(109,500)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_programs(1)->programs.count(5678), 0u);
  // number, axis, length, value (4), result type, result address, path
  put_block(600, {{2, 3202}, {1, 0}, {1, 5}, {4, 9}, {1, 99}, {2, 0}, {1, 0}});
  EXPECT_EQ(call("idwrset(109,600)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_value(CncData::kSetting, 1, 3202, 0), 9);
  put_block(700, {{2, 3202}, {1, 0}, {1, 5}, {1, 99}, {2, 0}, {1, 0}});
  EXPECT_EQ(call("idrdset2(109,700)").value, 9);
  EXPECT_EQ(qvfunc_err_flag, 0);
}

TEST_F(MacroFuncTest, IndirectPmcBlocksReachThePmcFunctions) {
  // D100 type, D101-D102 address, D103 data type, D104-D107 value.
  put_block(100, {{1, kAreaR}, {2, 300}, {1, 1}, {4, 4660}});
  tovi_sim::pmc_clear_write_log();
  EXPECT_EQ(call("idwrpmc(109,100)").value, 0);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 300), 4660);
  // The read uses the same block as the write, since its type, address and data type come first;
  // the value in D104 to D107 is left out.
  EXPECT_EQ(call("idrdpmc(109,100)").value, 4660);
  // type, address, bit, operation
  put_block(120, {{1, kAreaR}, {2, 301}, {1, 3}, {1, 1}});
  EXPECT_EQ(call("idwrpmcb(109,120)").value, 0);
  EXPECT_TRUE(tovi_sim::pmc_get_bit(1, kAreaR, 301, 3));
  EXPECT_EQ(call("idrdpmcb(109,120)").value, 1);
  // The operation of the call (reset) instead of the block's.
  EXPECT_EQ(call("idwrpmcb(109,120,1,0)").value, 0);
  // The 1 in slot 2 makes the following 0 replace the block's operation, which is still 1. The bit
  // was set just before, so a false here proves the reset.
  EXPECT_FALSE(tovi_sim::pmc_get_bit(1, kAreaR, 301, 3));
}

TEST_F(MacroFuncTest, FailureInsideAnIndirectPmcReadNamesTheIndirectCall) {
  put_block(100, {{1, kAreaR}, {2, 60000}, {1, 0}});
  const Call c = call("idrdpmc(109,100)");
  ASSERT_FALSE(c.box.empty());
  // rfind with position 0 tests for a prefix, so the check covers the name and arguments of the
  // indirect call and leaves the rest of the line open.
  EXPECT_EQ(c.box[0].rfind("idrdpmc[109_100]", 0), 0u) << c.box[0];
  // The mark must be back at 0 even after a failure, or the trace of a later direct call could
  // carry the name of this one.
  EXPECT_EQ(qvfunc_caller_named, 0);
}

TEST_F(MacroFuncTest, MacroBlocksAreCutToIntegers) {
  // Kind 209: the block is custom macro variables 500.. (each cut toward 0).
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 100, 4.25));
  // 100.9 is cut to 100, which holds 4.25 and reads as 4. Rounded to 101, it would name a variable
  // this test never sets.
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, 100.9));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 501, kAreaR));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 502, kResultAddr));
  ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 503, 0));
  EXPECT_EQ(call("idrdmac(209,500)").value, 4);
  EXPECT_EQ(result_word(), 0);
  // P-code blocks the same way.
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10010, CncPcode{1005, 1}));
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10011, CncPcode{99, 0}));
  EXPECT_EQ(call("idrdmac(300,10010)").value, 4);
}

TEST_F(MacroFuncTest, IndirectFieldVariantsGiveThePair) {
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10001, CncPcode{-77, 2}));
  put_block(400, {{4, 10001}, {1, 99}, {2, 0}, {1, 0}});
  QvFuncArgs a{};
  a.arg[0] = 109;
  a.arg[1] = 400;
  std::int32_t m = 1;
  std::int16_t d = 1;
  idrdpmac2_field(&a, &m, &d);
  // The field variant returns the pair -77 with 2 decimals, that is -0.77, where the plain call
  // would cut the value to 0.
  EXPECT_EQ(m, -77);
  EXPECT_EQ(d, 2);
  // A block that fails leaves the outputs.
  a.arg[0] = 409;
  // Values unlike the earlier result let the check tell "left alone" from "written again". Kind
  // 409 fails because its first digit is outside 1 to 3.
  m = 11;
  d = 22;
  idrdpmac2_field(&a, &m, &d);
  EXPECT_EQ(m, 11);
  EXPECT_EQ(d, 22);
}

struct IndirectFail {
  const char* text;
  Lines box;
};
class IndirectFailTest : public MacroFuncTest,
                         public ::testing::WithParamInterface<IndirectFail> {};

TEST_P(IndirectFailTest, FailureShowsTheIndirectCall) {
  const IndirectFail& c = GetParam();
  // Variable 4000 does not exist, so the row that reads this block gets through the block read and
  // fails in the direct function. The other rows fail earlier, on the kind or on reading the
  // block.
  put_block(100, {{2, 4000}, {1, 99}, {2, 0}, {1, 0}});
  const Call r = call(c.text);
  EXPECT_EQ(r.value, kQvFail32);
  EXPECT_EQ(r.error, kCallTextFailed);
  EXPECT_EQ(r.box, c.box);
  EXPECT_EQ(qvfunc_caller_named, 0);
}

// The box lines here end after 26 characters, so long traces lose their tail. The ranges show the
// block size: four variables from 4000 end at 4003, and six bytes from D65534 would run past the
// 16-bit addresses.
INSTANTIATE_TEST_SUITE_P(
    Texts, IndirectFailTest,
    ::testing::Values(
        IndirectFail{"idwrpmc(409,100)",
                     {"Indirect QVfunc error.", "(idwrpmc[409_100])", "Kind is not correct."}},
        IndirectFail{"idrdmac(-109,100)",
                     {"Indirect QVfunc error.", "(idrdmac[-109_100])", "Kind is not correct."}},
        // The direct body's trace names the indirect call.
        IndirectFail{"idrdmac(109,100)", {"Ret=3 idrdmac[109_100]", "[4000_99_0_0]", ""}},
        // A block the PMC does not hold.
        IndirectFail{"idrdmac(109,65534)",
                     {"Indirect QVfunc error.", "pmc_rdpmcrng[9_0_65534_655", "  Return Value= 3"}},
        // A variable block that does not exist.
        IndirectFail{"idrdmac(200,4000)",
                     {"Indirect QVfunc error.", "cnc_rdmacror[4000_4003_40]",
                      "  Return Value= 3"}},
        // Blocks whose last address lies past the 32-bit range.
        IndirectFail{"idrdpmc(109,2147483647)",
                     {"Indirect QVfunc error.", "pmc_rdpmcrng[9_0_214748364", "  Return Value= 3"}},
        IndirectFail{"idrdmac(300,2147483647)",
                     {"Indirect QVfunc error.", "cnc_rdpmacror[2147483647_2",
                      "  Return Value= 3"}}));

}  // namespace
