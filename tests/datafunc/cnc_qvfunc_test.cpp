// CNC QV functions and the tool cache through call texts against the
// simulated CNC: the value each row reads on the path it names, the failure
// codes with their exact traces, the busy CNC, the current field's decimals,
// no-value flag and input limits, the CNC clock setter, and the tool cache
// filled and dropped under semaphore 254.
#include "datafunc/cnc_qvfunc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/semaphores.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/tool_cache.h"
#include "datafunc_fixture.h"
#include "tovi.h"

namespace {

using tovi_sim::CncAxisData;
using tovi_sim::CncData;
using tovi_sim::CncType;

// The rows fail with one of two values, each one above the smallest number of its width:
// -2147483648 + 1 for the 32-bit rows and -32768 + 1 for the 16-bit ones. Which of them a row uses
// is fixed by the tables below; rdpitchr, statinfo, getpath and setpath are the 16-bit rows there.
constexpr std::int64_t kFail32 = -2147483647;
constexpr std::int64_t kFail16 = -32767;

// What one call text left behind: its value, the error code given back through the pointer, and
// the console lines, which call() clears beforehand so that they belong to this call alone.
struct Outcome {
  std::int64_t value;
  int error;
  std::vector<std::string> lines;
};

// Stores one item in a CNC table. An entry for path 0 serves a path that has no entry of its own,
// while an entry for a numbered path wins there: 6301 reads 123456 on path 1 and 654321 on path 2.
// ASSERT_TRUE returns from this helper only, so a refused item marks the test as failed but the
// caller still goes on.
void define(CncData table, int path, int number, CncType type, std::vector<std::int32_t> values,
            bool per_axis = false, int decimals = 0) {
  tovi_sim::CncItem item;
  item.number = number;
  item.type = type;
  item.per_axis = per_axis;
  item.values = std::move(values);
  item.decimals = decimals;
  ASSERT_TRUE(tovi_sim::cnc_define(table, path, item));
}

class CncQvFuncTest : public DataFuncTest {
 protected:
  // The order counts: the base fixture comes first, path 2 is created before machine() stores data
  // on it, and semaphore 254 exists with count 1 before a test can call a cache function that
  // waits for it. The console is cleared last, so nothing printed by the setup reaches a trace
  // comparison.
  void SetUp() override {
    DataFuncTest::SetUp();
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    tovi_sim::make_semaphore(kToolCacheSemaphore, 1);
    machine();
    tovi_sim::console_clear();
  }
  // The cache block is released while the simulated heap and semaphore are still up, hence before
  // the base TearDown. cur_data_field may still point to a DataField on the stack of a test that
  // ended early at an ASSERT, so it is reset here as well.
  void TearDown() override {
    unfetchtool();
    cur_data_field = nullptr;
    DataFuncTest::TearDown();
  }

  // Two paths with different data, so that a read on the wrong path shows.
  static void machine() {
    // Life 100 and count 7, then one row for each tool: number, the two lengths, the two radii and
    // the two infos. So rd1length(1,2) takes 31 from the second row and t2info(1,1) takes 8 from
    // the first. Every number differs within a group's row, so a reader that picks the wrong
    // column fails.
    tovi_sim::CncLifeGroup g1{100, 7, {{12, 3, 4, 5, 6, 7, 8}, {13, 31, 41, 51, 61, 71, 81}}};
    tovi_sim::CncLifeGroup g2{200, 9, {{22, 0, 0, 0, 0, 0, 0}}};
    ASSERT_TRUE(tovi_sim::cnc_set_life_groups(1, {g1}));
    // The same group is stored twice to give path 2 a group count of 2 against 1 on path 1, which
    // is what rdngrp and rdngrp(2) tell apart.
    ASSERT_TRUE(tovi_sim::cnc_set_life_groups(2, {g2, g2}));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_offset(1, 3, 1, 1500));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_offset(2, 3, 1, 2500));
    ASSERT_TRUE(tovi_sim::cnc_set_work_offset(1, 1, 2, -12000));
    // Axis 2 holds 777 on path 1 and 888 on path 2; the other kinds of axis data get values of
    // their own, so a reader that asks for the wrong kind shows up as well.
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(CncAxisData::kAbsolute, 1, 2, 777));
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(CncAxisData::kAbsolute, 2, 2, 888));
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(CncAxisData::kRelative, 1, 1, -5));
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(CncAxisData::kSkip, 1, 3, 9));
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(CncAxisData::kServoDelay, 1, 1, 11));
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(CncAxisData::kAccDecDelay, 1, 2, 12));
    ASSERT_TRUE(tovi_sim::cnc_set_pitch(1, 5, -3));
    ASSERT_TRUE(tovi_sim::cnc_set_spindle_load(1, 1, 55));
    ASSERT_TRUE(tovi_sim::cnc_set_spindle_speed(1, 1, 1200));
    ASSERT_TRUE(tovi_sim::cnc_set_spindle_speed(2, 1, 3000));
    // The path 0 entry is what path 1 sees; the path 2 entry hides it there.
    define(CncData::kParameter, 0, 6301, CncType::kLong, {123456});
    define(CncData::kParameter, 2, 6301, CncType::kLong, {654321});
    // One real value for each of the three axes, with 3 decimals: 1500 stands for 1.500. There is
    // no fourth value, which is why rdparam(1320,4,12) fails with code 4.
    define(CncData::kParameter, 0, 1320, CncType::kReal, {1500, -2250, 0}, true, 3);
    // Bit 7 is set on purpose: read as a signed byte, 0x81 is 129 - 256 = -127, the value the read
    // table expects.
    define(CncData::kParameter, 0, 3111, CncType::kBit, {0x81});
    define(CncData::kSetting, 0, 3216, CncType::kWord, {7});
    // A word for each axis. The tests read it with lengths 6 and 8, and length 7 is refused with
    // code 2; the negative middle value shows that the word is sign-extended.
    define(CncData::kDiagnosis, 0, 300, CncType::kWord, {5, -6, 7}, true);
    define(CncData::kDiagnosis, 0, 301, CncType::kByte, {-3});
    tovi_sim::CncStatus st;
    // Mode, alarm and edit get different values, so statinfo(0), statinfo(5) and statinfo(6)
    // cannot be swapped without a test failing.
    st.mode = 1;
    st.alarm = 2;
    st.edit = 4;
    ASSERT_TRUE(tovi_sim::cnc_set_status(1, st));
    ASSERT_TRUE(tovi_sim::cnc_set_program_info(1, {5, 395, 1024, 4096}));
  }

  // Runs one call text and collects all three results. The members of the braced return value are
  // evaluated from left to right after the call has finished, so shown() sees the complete trace.
  static Outcome call(const char* text) {
    tovi_sim::console_clear();
    int error = 0;
    const std::int64_t value = call_text_exec(text, &error);
    return {value, error, shown()};
  }
};

// ---- every reader on the path it names --------------------------------------------------

struct ReadCase {
  // An argument after the row's own ones names the path, as in toolnum(1,1,2), where 1,1 picks
  // group and tool and 2 the path. Without it these cases read path 1, the current one.
  const char* text;
  std::int64_t value;
};

// Each case is a test of its own with a fresh SetUp, so no case depends on what an earlier one
// read or changed.
class CncReadTest : public CncQvFuncTest, public ::testing::WithParamInterface<ReadCase> {};

// A good read must leave three things alone: the error code, the console and the current path. The
// last check matters for the cases that name path 2, since a reader that forgot to switch back
// would make later reads see the wrong path.
TEST_P(CncReadTest, ReadsTheDatumAndLeavesThePathAsItWas) {
  const ReadCase& c = GetParam();
  const Outcome o = call(c.text);
  EXPECT_EQ(o.value, c.value) << c.text;
  EXPECT_EQ(o.error, 0) << c.text;
  EXPECT_TRUE(o.lines.empty()) << c.text << ": " << (o.lines.empty() ? "" : o.lines[0]);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1) << c.text;
}

// Zeros in this table are results too: rdtofs(4,0) and rdpitchr(6) name entries the setup never
// filled and read 0 instead of failing. getpath(0) gives the current path and getpath(1) the
// number of paths; getpath(0,0,2) answers 2 because the call itself runs on path 2.
// rdset(3216,0,8) reads the same word as length 6 does.
INSTANTIATE_TEST_SUITE_P(
    Rows, CncReadTest,
    ::testing::Values(
        ReadCase{"toolnum(1,1)", 12}, ReadCase{"toolnum(1,2)", 13}, ReadCase{"toolnum(1,1,2)", 22},
        ReadCase{"t1info(1,1)", 7}, ReadCase{"t2info(1,1)", 8}, ReadCase{"rd1length(1,2)", 31},
        ReadCase{"rd2length(1,1)", 4}, ReadCase{"rd1radius(1,1)", 5},
        ReadCase{"rd2radius(1,2)", 61}, ReadCase{"rdcount(1)", 7}, ReadCase{"rdlife(1)", 100},
        ReadCase{"rdlife(1,2)", 200}, ReadCase{"rdntool(1)", 2}, ReadCase{"rdgrpid(13)", 1},
        ReadCase{"rdngrp", 1}, ReadCase{"rdngrp(2)", 2}, ReadCase{"rdzofs(1,2)", -12000},
        ReadCase{"rdtofs(3,1)", 1500}, ReadCase{"rdtofs(3,1,2)", 2500}, ReadCase{"rdtofs(4,0)", 0},
        ReadCase{"accdecdly(2)", 12}, ReadCase{"srvdelay(1)", 11}, ReadCase{"skip(3)", 9},
        ReadCase{"relative2(1)", -5}, ReadCase{"absolute2(2)", 777},
        ReadCase{"absolute2(2,2)", 888}, ReadCase{"rdpitchr(5)", -3}, ReadCase{"rdpitchr(6)", 0},
        ReadCase{"diagnoss(300,2,6)", -6}, ReadCase{"diagnoss(300,3,8)", 7},
        ReadCase{"diagnoss(301,0,5)", -3}, ReadCase{"rdspload(1)", 55}, ReadCase{"statinfo(0)", 1},
        ReadCase{"statinfo(5)", 2}, ReadCase{"statinfo(6)", 4}, ReadCase{"rdproginfo(0)", 5},
        ReadCase{"rdproginfo(1)", 395}, ReadCase{"rdproginfo(2)", 1024},
        ReadCase{"rdproginfo(3)", 4096}, ReadCase{"rdparam(6301,0,8)", 123456},
        ReadCase{"rdparam(6301,0,8,2)", 654321}, ReadCase{"rdparam(1320,2,12)", -2250},
        ReadCase{"rdparam(1320,1,9)", 1500}, ReadCase{"rdparam(3111,0,5)", -127},
        ReadCase{"rdset(3216,0,6)", 7}, ReadCase{"rdset(3216,0,8)", 7}, ReadCase{"acts2(1)", 1200},
        ReadCase{"acts2(1,2)", 3000}, ReadCase{"getpath(0)", 1}, ReadCase{"getpath(1)", 2},
        ReadCase{"getpath(0,0,2)", 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- failures: codes and traces ------------------------------------------------------------

struct FailCase {
  // The expected box is two lines: the function name with its arguments joined by underscores,
  // then the platform code. An empty vector means the row fails without a box.
  const char* text;
  std::int64_t value;
  std::vector<std::string> lines;
};

class CncFailTest : public CncQvFuncTest, public ::testing::WithParamInterface<FailCase> {};

// Failures have to restore the path as well; toolnum(3,1,2) is the case here that fails while path
// 2 is selected.
TEST_P(CncFailTest, FailsWithItsValueFlagAndTrace) {
  const FailCase& c = GetParam();
  const Outcome o = call(c.text);
  EXPECT_EQ(o.value, c.value) << c.text;
  EXPECT_EQ(o.error, kCallTextFailed) << c.text;
  EXPECT_EQ(o.lines, c.lines) << c.text;
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1) << c.text;
}

// Reading the codes in this table: 3 answers a number that does not exist, 4 an axis, type or
// spindle that does not, 2 a length that does not fit the item, and 11 a path beyond the two
// configured. Code 0 appears for selectors such as statinfo(7), which have no value to pick. The
// path argument stays out of the trace, so toolnum(3,1,2) prints the same as toolnum(3,1).
// getpath(2) fails with its value and flag only.
INSTANTIATE_TEST_SUITE_P(
    Rows, CncFailTest,
    ::testing::Values(
        FailCase{"toolnum(3,1)", kFail32, {"toolnum[3_1]", "  Return Value= 3"}},
        FailCase{"toolnum(1,9)", kFail32, {"toolnum[1_9]", "  Return Value= 3"}},
        FailCase{"toolnum(3,1,2)", kFail32, {"toolnum[3_1]", "  Return Value= 3"}},
        FailCase{"rdcount(0)", kFail32, {"rdcount[0]", "  Return Value= 3"}},
        FailCase{"rdgrpid(99)", kFail32, {"rdgrpid[99]", "  Return Value= 3"}},
        FailCase{"rdtofs(65,0)", kFail32, {"rdtofs[65_0]", "  Return Value= 3"}},
        FailCase{"rdtofs(1,4)", kFail32, {"rdtofs[1_4]", "  Return Value= 4"}},
        FailCase{"rdzofs(7,1)", kFail32, {"rdzofs[7_1]", "  Return Value= 3"}},
        FailCase{"rdzofs(1,4)", kFail32, {"rdzofs[1_4]", "  Return Value= 4"}},
        FailCase{"absolute2(0)", kFail32, {"absolute2[0]", "  Return Value= 4"}},
        FailCase{"skip(33)", kFail32, {"skip[33]", "  Return Value= 4"}},
        FailCase{"relative2(4)", kFail32, {"relative2[4]", "  Return Value= 4"}},
        FailCase{"srvdelay(-2)", kFail32, {"srvdelay[-2]", "  Return Value= 4"}},
        // An axis past 16 bits never reaches the CNC (as axis 4464): code 3.
        FailCase{"accdecdly(70000)", kFail32, {"accdecdly[70000]", "  Return Value= 3"}},
        FailCase{"rdpitchr(1024)", kFail16, {"rdpitchr[1024]", "  Return Value= 3"}},
        FailCase{"rdpitchr(-1)", kFail16, {"rdpitchr[-1]", "  Return Value= 3"}},
        FailCase{"diagnoss(999,0,8)", kFail32, {"diagnoss[999_0_8]", "  Return Value= 3"}},
        FailCase{"diagnoss(300,4,6)", kFail32, {"diagnoss[300_4_6]", "  Return Value= 4"}},
        FailCase{"diagnoss(300,1,7)", kFail32, {"diagnoss[300_1_7]", "  Return Value= 2"}},
        FailCase{"rdspload(2)", kFail32, {"rdspload[2]", "  Return Value= 4"}},
        FailCase{"statinfo(7)", kFail16, {"statinfo[7]", "  Return Value= 0"}},
        FailCase{"statinfo(-1)", kFail16, {"statinfo[-1]", "  Return Value= 0"}},
        FailCase{"rdproginfo(4)", kFail32, {"rdproginfo[4]", "  Return Value= 0"}},
        FailCase{"rdparam(9999,0,8)", kFail32, {"rdparam[9999_0_8]", "  Return Value= 3"}},
        FailCase{"rdparam(1320,4,12)", kFail32, {"rdparam[1320_4_12]", "  Return Value= 4"}},
        FailCase{"rdparam(1320,1,6)", kFail32, {"rdparam[1320_1_6]", "  Return Value= 2"}},
        FailCase{"rdset(3216,0,30000)", kFail32, {"rdset[3216_0_30000]", "  Return Value= 2"}},
        FailCase{"getpath(2)", kFail16, {}},
        FailCase{"setpath(3)", kFail16, {"setpath[3]", "  Return Value= 11"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Each platform code a row may answer reaches its trace; busy (-1) shows none.
struct InjectedCase {
  // The data kind and number choose which platform read the fault hits. The text has to be a call
  // that succeeds without the fault, because the test repeats it to prove the fault is gone.
  CncData data;
  std::int32_t number;
  const char* text;
  std::int64_t value;
  const char* trace;
};

class CncInjectedTest : public CncQvFuncTest, public ::testing::WithParamInterface<InjectedCase> {};

// The same text runs twice for each code, first into the fault and then on the untouched data.
// That shows both how the code is reported and that one failure leaves nothing behind that would
// spoil the next read.
TEST_P(CncInjectedTest, InjectedCodeIsShownAndBusyIsNot) {
  const InjectedCase& c = GetParam();
  for (const std::int16_t code : {5, 2, 11, -1}) {
    tovi_sim::CncFault f;
    f.data = c.data;
    // Limits the fault to a single number, and calls = 1 below ends it after one hit; a longer
    // fault would still be active at the second call and break its check.
    f.first = f.last = c.number;
    f.code = code;
    f.calls = 1;
    tovi_sim::cnc_inject(f);
    const Outcome o = call(c.text);
    EXPECT_EQ(o.value, c.value) << c.text << " code " << code;
    EXPECT_EQ(o.error, kCallTextFailed) << c.text;
    // For toolnum(1,1) code 5 gives "toolnum[1_1]" and "  Return Value= 5", whereas -1 gives no
    // line at all. Value and flag are the same in both cases, so busy differs only in the missing
    // box.
    const std::vector<std::string> lines =
        code == -1 ? std::vector<std::string>{}
                   : std::vector<std::string>{c.trace, "  Return Value= " + std::to_string(code)};
    EXPECT_EQ(o.lines, lines) << c.text;
    // The fault was spent: the next call reads again.
    EXPECT_EQ(call(c.text).error, 0) << c.text;
  }
}

// The number is whatever the platform call is keyed by: the group, the offset, the axis or the
// item number. It is 0 for rdngrp and rdproginfo, which pass none; the 2 of rdproginfo(2) is only
// a selector within the record read.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CncInjectedTest,
    ::testing::Values(
        InjectedCase{CncData::kToolLife, 1, "toolnum(1,1)", kFail32, "toolnum[1_1]"},
        InjectedCase{CncData::kToolLife, 1, "rdlife(1)", kFail32, "rdlife[1]"},
        InjectedCase{CncData::kToolLife, 0, "rdngrp", kFail32, "rdngrp[]"},
        InjectedCase{CncData::kToolOffset, 3, "rdtofs(3,1)", kFail32, "rdtofs[3_1]"},
        InjectedCase{CncData::kWorkOffset, 1, "rdzofs(1,2)", kFail32, "rdzofs[1_2]"},
        InjectedCase{CncData::kAxisData, 2, "absolute2(2)", kFail32, "absolute2[2]"},
        InjectedCase{CncData::kAxisData, 3, "skip(3)", kFail32, "skip[3]"},
        InjectedCase{CncData::kPitch, 5, "rdpitchr(5)", kFail16, "rdpitchr[5]"},
        InjectedCase{CncData::kSpindle, 1, "rdspload(1)", kFail32, "rdspload[1]"},
        InjectedCase{CncData::kDiagnosis, 300, "diagnoss(300,1,6)", kFail32, "diagnoss[300_1_6]"},
        InjectedCase{CncData::kParameter, 6301, "rdparam(6301,0,8)", kFail32, "rdparam[6301_0_8]"},
        InjectedCase{CncData::kSetting, 3216, "rdset(3216,0,6)", kFail32, "rdset[3216_0_6]"},
        InjectedCase{CncData::kProgramInfo, 0, "rdproginfo(2)", kFail32, "rdproginfo[2]"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// acts2 departs from the other rows: a refused spindle gives 0 with no error code and no box, and
// the current field is told to show no value. The good read after it must clear that mark,
// otherwise the field would stay blank once the spindle answers.
TEST_F(CncQvFuncTest, SpindleSpeedFailureGivesZeroAndNoValueWithoutBox) {
  DataField field{};
  cur_data_field = &field;
  Outcome o = call("acts2(2)");
  EXPECT_EQ(o.value, 0);
  EXPECT_EQ(o.error, 0);
  EXPECT_TRUE(o.lines.empty());
  EXPECT_EQ(field.no_value, 1);
  o = call("acts2(1)");
  EXPECT_EQ(o.value, 1200);
  EXPECT_EQ(field.no_value, 0);
  cur_data_field = nullptr;
  EXPECT_EQ(call("acts2(3)").value, 0);  // outside a field refresh: nothing to mark
}

// ---- parameters, settings and the current field ------------------------------------------

TEST_F(CncQvFuncTest, PairLengthReadsGiveTheFieldItsDecimals) {
  // Item 1320 was defined with 3 decimals and the field starts with 0. Length 8 returns the number
  // alone; length 12 also copies the 3 into the field and sets kFieldDecimalsSet, so both the
  // count and the bit are checked after each read.
  DataField field{};
  field.decimals = 0;
  cur_data_field = &field;
  EXPECT_EQ(call("rdparam(1320,1,8)").value, 1500);
  EXPECT_EQ(field.decimals, 0) << "length 8 reads the pair but keeps the field's decimals";
  EXPECT_EQ(field.attr & kFieldDecimalsSet, 0);
  EXPECT_EQ(call("rdparam(1320,1,12)").value, 1500);
  EXPECT_EQ(field.decimals, 3);
  EXPECT_NE(field.attr & kFieldDecimalsSet, 0);
  // A script calls the same body with no field: the value only.
  cur_data_field = nullptr;
  EXPECT_EQ(call("rdparam(1320,2,12)").value, -2250);
}

// Code 4 has two outcomes. With no current field, as in the failure table, rdparam on a missing
// axis gives kFail32, the flag and a box; with one, it gives 0 and sets no_value, and the call
// counts as successful.
TEST_F(CncQvFuncTest, CodeFourInsideAFieldShowsNoValueWithoutBox) {
  DataField field{};
  cur_data_field = &field;
  Outcome o = call("rdparam(1320,5,12)");  // axis 5 of 3: code 4
  EXPECT_EQ(o.value, 0);
  EXPECT_EQ(o.error, 0);
  EXPECT_TRUE(o.lines.empty());
  EXPECT_EQ(field.no_value, 1);
  EXPECT_EQ(field.attr & kFieldHidden, 0) << "no value is not hidden";
  // A different row, on a setting instead of a parameter, clears the mark, so no_value follows the
  // latest read of the field and not the row that set it.
  o = call("rdset(3216,0,6)");
  EXPECT_EQ(o.value, 7);
  EXPECT_EQ(field.no_value, 0) << "the next good read shows the value again";
}

// The accepted counts start at -1: -2 changes neither the count nor the attribute, while -1 is
// stored and sets the attribute bit. Since get_field_decimal also answers -1 when there is no
// current field, that result alone does not tell the two situations apart.
TEST_F(CncQvFuncTest, DecimalCountOfTheField) {
  EXPECT_EQ(get_field_decimal(), -1);
  call("setdecimal(2)");  // no field: nothing
  DataField field{};
  field.decimals = 1;
  cur_data_field = &field;
  EXPECT_EQ(get_field_decimal(), 1);
  call("setdecimal(-2)");
  EXPECT_EQ(field.decimals, 1);
  // The attribute is still 0, so a refused count does not claim that the decimals were set.
  EXPECT_EQ(field.attr, 0);
  call("setdecimal(-1)");
  EXPECT_EQ(field.decimals, -1);
  EXPECT_EQ(field.attr, kFieldDecimalsSet);
  EXPECT_EQ(get_field_decimal(), -1);
  // A count past 16 bits is no count: never the 4 of its low 16 bits.
  call("setdecimal(65540)");
  EXPECT_EQ(field.decimals, -1);
  // The count that 65540 must not turn into (65540 - 65536 = 4) is itself valid, so the refusal
  // just above comes from the full number and not from the 4.
  call("setdecimal(4)");
  EXPECT_EQ(field.decimals, 4);
}

// ---- the runtime's memory ----------------------------------------------------------------

// rdmemsize answers the platform's memory status of the simulated heap: the
// bytes it holds, its size, the bytes still free; another kind 0, a kind
// whose low 16 bits name one among them.
TEST_F(CncQvFuncTest, MemorySizeIsWhatTheHeapHolds) {
  // 1 << 20 is 1048576 bytes, set before the allocation so that all three answers refer to the
  // same heap.
  constexpr std::size_t kHeap = 1 << 20;
  tovi_sim::set_heap_size(kHeap);
  void* block = f_malloc(4000);
  ASSERT_NE(block, nullptr);
  // The bytes in use are read back instead of assumed to be 4000, because the heap may count more
  // than the size asked for. The expected free space is then kHeap - used.
  const std::size_t used = tovi_sim::heap_used();
  ASSERT_GE(used, 4000u);
  // Kinds 65536 and 65537 have 0 and 1 in their low 16 bits; they must give 0, not the answers of
  // kinds 0 and 1.
  const struct {
    std::int32_t kind;
    std::size_t value;
  } rows[] = {{0, used}, {1, kHeap}, {2, kHeap - used}, {3, 0}, {-1, 0}, {65536, 0}, {65537, 0}};
  for (const auto& r : rows) {
    // The row's body is called directly with a zeroed argument record, so kinds such as 65536
    // reach it without passing through the text parser.
    QvFuncArgs args = {};
    args.arg[0] = r.kind;
    EXPECT_EQ(qv_rdmemsize(&args, 0).value, static_cast<std::int64_t>(r.value)) << "kind " << r.kind;
  }
  // The block goes back before the heap size is changed again, so no allocation of this test is
  // left over from the smaller heap.
  f_free(block);
  tovi_sim::set_heap_size(tovi_sim::kDefaultHeapSize);
}

// ---- the CNC clock -------------------------------------------------------------------------

struct TimerCase {
  // The arguments are kind, source area and address, then result area and address. Area code 5 is
  // the R area here: the source bytes lie from R100 and the result word at R200.
  const char* text;
  std::vector<std::uint8_t> source;  // R100..
  std::int64_t code;
  tovi_sim::CncClock clock;  // afterwards
};

class SetTimerTest : public CncQvFuncTest, public ::testing::WithParamInterface<TimerCase> {};

// The code is delivered twice, as the value of the call and as a word in the PMC, and the two must
// agree. A rejected setting is therefore no failed call text: the error code stays 0 and no box
// appears.
TEST_P(SetTimerTest, WritesTheClockAndDeliversTheCode) {
  const TimerCase& c = GetParam();
  for (std::size_t i = 0; i < c.source.size(); ++i) {
    tovi_sim::pmc_set_byte(1, kAreaR, 100 + static_cast<std::uint32_t>(i), c.source[i]);
  }
  // A pattern that is none of the expected codes. Without it, a delivered 0 could not be told from
  // a result word that was never written.
  tovi_sim::pmc_set_word(1, kAreaR, 200, 0x7777);
  const Outcome o = call(c.text);
  EXPECT_EQ(o.value, c.code);
  EXPECT_EQ(o.error, 0) << "settimer never sets the flag";
  EXPECT_TRUE(o.lines.empty());
  EXPECT_EQ(tovi_sim::cnc_clock(), c.clock);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaR, 200), static_cast<std::uint16_t>(c.code));
}

// The simulated clock as it stands before a test sets it; rejected settings must leave it exactly
// so.
const tovi_sim::CncClock kClock0{};

// Kind 0 takes three date bytes, kind 1 three time bytes and kind 2 all six. A date alone leaves
// the time at 0:00:00, and a time alone keeps 2000-01-01. The year byte splits at 87: 87 becomes
// 1987, while 0 becomes 2000 and 24 becomes 2024. 29 February passes in 2024 and 2000 but gives
// code 5 in 2023, and hour 24 or minute 60 is refused too.
INSTANTIATE_TEST_SUITE_P(
    Sources, SetTimerTest,
    ::testing::Values(
        TimerCase{"settimer(0,5,100,5,200)", {24, 2, 29}, 0, {2024, 2, 29, 0, 0, 0}},
        TimerCase{"settimer(0,5,100,5,200)", {23, 2, 29}, 5, kClock0},
        TimerCase{"settimer(0,5,100,5,200)", {0, 2, 29}, 0, {2000, 2, 29, 0, 0, 0}},
        TimerCase{"settimer(0,5,100,5,200)", {87, 1, 1}, 0, {1987, 1, 1, 0, 0, 0}},
        TimerCase{"settimer(0,5,100,5,200)", {86, 1, 1}, 5, kClock0},  // 2086
        TimerCase{"settimer(0,5,100,5,200)", {124, 4, 31}, 5, kClock0},
        TimerCase{"settimer(1,5,100,5,200)", {23, 59, 59}, 0, {2000, 1, 1, 23, 59, 59}},
        TimerCase{"settimer(1,5,100,5,200)", {24, 0, 0}, 5, kClock0},
        TimerCase{"settimer(2,5,100,5,200)", {26, 12, 31, 8, 30, 5}, 0, {2026, 12, 31, 8, 30, 5}},
        TimerCase{"settimer(2,5,100,5,200)", {26, 12, 31, 8, 60, 5}, 5, kClock0},
        TimerCase{"settimer(2,5,65534,5,200)", {}, 5, kClock0}),  // past the PMC's addresses
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Result area 99 means that no result word is written, so the code needs another way out and
// appears as a box; note the blank after the closing bracket of this trace. The rejected date
// 2023-02-29 is the first example, and even then the error code stays 0.
TEST_F(CncQvFuncTest, SetTimerTracesUndeliveredCodesAndRetriesABusyClock) {
  tovi_sim::pmc_set_byte(1, kAreaR, 100, 23);
  tovi_sim::pmc_set_byte(1, kAreaR, 101, 2);
  tovi_sim::pmc_set_byte(1, kAreaR, 102, 29);
  Outcome o = call("settimer(0,5,100,99,0)");
  EXPECT_EQ(o.value, 5);
  EXPECT_EQ(o.lines, (std::vector<std::string>{"settimer[0_5_100_99_0] ", "  Return Value= 5"}));
  EXPECT_EQ(o.error, 0);
  // A busy CNC is asked again until it answers.
  tovi_sim::pmc_set_byte(1, kAreaR, 100, 25);
  tovi_sim::pmc_set_byte(1, kAreaR, 101, 3);
  tovi_sim::pmc_set_byte(1, kAreaR, 102, 1);
  // Twenty busy answers in a row are bridged within one call, which ends with 0 and the new date,
  // year byte 25 giving 2025.
  tovi_sim::CncFault busy;
  busy.data = CncData::kClock;
  busy.calls = 20;
  tovi_sim::cnc_inject(busy);
  o = call("settimer(0,5,100,99,0)");
  EXPECT_EQ(o.value, 0);
  EXPECT_TRUE(o.lines.empty());
  EXPECT_EQ(tovi_sim::cnc_clock().year, 2025);
  // Busy for more than 125 ticks: -1, shown as its code (no result word).
  tovi_sim::pmc_set_byte(1, kAreaR, 100, 10);
  tovi_sim::pmc_set_byte(1, kAreaR, 101, 20);
  tovi_sim::pmc_set_byte(1, kAreaR, 102, 30);
  // From here the fault lasts by time instead of by number of calls. 1000 ticks is far beyond the
  // 125 the setter is willing to wait, so the CNC never answers in time.
  busy.calls = 0;
  busy.ticks = 1000;
  tovi_sim::cnc_inject(busy);
  // The simulated clock is measured around the call: at least 125 ticks shows that the setter kept
  // asking, at most 130 that it gives up soon after its limit.
  const std::uint32_t start = tovi_sim::clock();
  o = call("settimer(1,5,100,99,0)");
  EXPECT_EQ(o.value, -1);
  EXPECT_GE(tovi_sim::clock() - start, 125u);
  EXPECT_LE(tovi_sim::clock() - start, 130u);
  EXPECT_EQ(o.lines, (std::vector<std::string>{"settimer[1_5_100_99_0] ", "  Return Value= -1"}));
}

// Kind 3 is outside 0 to 2. It gives code 3 instead of the 5 used for bad data, and the clock
// keeps its start value.
TEST_F(CncQvFuncTest, SetTimerOfAnotherKindGivesThree) {
  EXPECT_EQ(call("settimer(3,5,100,5,200)").value, 3);
  EXPECT_EQ(tovi_sim::cnc_clock(), kClock0);
}

// ---- the tool cache ---------------------------------------------------------------------------

class ToolCacheTest : public CncQvFuncTest {
 protected:
  // Each value is derived from the tool number, so a wrong record or item is visible at once: tool
  // 5 holds 1005, -5 and 500 in items 1, 12 and 20. Path 2 has only three tools, and its tool 2
  // holds 2002 where path 1 has 1002. The semaphore log is cleared last, so traces start with the
  // test's own calls.
  void SetUp() override {
    CncQvFuncTest::SetUp();
    // Tools 1..11 with their number in item 1, item 12 and custom item 20.
    ASSERT_TRUE(tovi_sim::cnc_set_tool_count(1, 11));
    for (int t = 1; t <= 11; ++t) {
      ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, t, 1, 1000 + t));
      ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, t, 12, -t));
      ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, t, 20, 100 * t));
    }
    // 200 and 60000 lie above the signed ranges of a byte and a word. Sign extension would turn
    // them into -56 and -5536, so reading them back unchanged shows that they are treated as
    // unsigned.
    ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, 5, 5, 200));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, 5, 7, 60000));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, 5, 60, -9));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_count(2, 3));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_item(2, 2, 1, 2002));
    tovi_sim::semaphore_log_clear();
    tovi_sim::console_clear();
  }

  // The waits and signals of semaphore 254: "w" and "s" with the count after.
  static std::string sem_trace() {
    // A complete pair reads "w0 s1 ": the wait takes the count from 1 to 0 and the signal gives it
    // back. Events of other semaphores are left out.
    std::string out;
    for (const tovi_sim::SemEvent& e : tovi_sim::semaphore_log()) {
      if (e.number != kToolCacheSemaphore) continue;
      out += (e.signal ? "s" : "w") + std::to_string(e.count) + " ";
    }
    return out;
  }
};

// Asking for ten tools from number 5 finds only 5 to 11, so read is 7 while asked stays 10. rdtool
// answers from this block alone: tools 4 and 12 lie outside it and give 0. Selectors are not
// always item numbers; 31 returns what was stored as item 20, and 29 what was stored as item 60.
TEST_F(ToolCacheTest, FetchFillsThePickedFieldsUnderTheSemaphore) {
  EXPECT_EQ(call("rdtool(5,1)").value, 0) << "nothing cached yet";
  Outcome o = call("fetchtool(5,10)");
  EXPECT_EQ(o.value, 0);
  EXPECT_TRUE(o.lines.empty());
  ASSERT_NE(pToolMngTable, nullptr);
  EXPECT_EQ(pToolMngTable->first, 5);
  EXPECT_EQ(pToolMngTable->asked, 10);
  EXPECT_EQ(pToolMngTable->read, 7) << "the CNC has tools up to 11";
  EXPECT_EQ(call("rdtool(5,1)").value, 1005);
  EXPECT_EQ(call("rdtool(5,12)").value, -5);
  EXPECT_EQ(call("rdtool(5,31)").value, 500);
  EXPECT_EQ(call("rdtool(5,5)").value, 200);
  EXPECT_EQ(call("rdtool(5,7)").value, 60000);
  EXPECT_EQ(call("rdtool(5,29)").value, -9);
  EXPECT_EQ(call("rdtool(5,25)").value, 0) << "selectors 20..28 read 0";
  EXPECT_EQ(call("rdtool(5,71)").value, 0);
  EXPECT_EQ(call("rdtool(11,1)").value, 1011);
  EXPECT_EQ(call("rdtool(12,1)").value, 0) << "past the records read";
  EXPECT_EQ(call("rdtool(4,1)").value, 0);
  std::string each_call;  // one rdtool before, the fetch, eleven rdtool after
  // Thirteen pairs, because rdtool takes the semaphore even when nothing is cached, the tool is
  // outside the block or the selector is unknown.
  for (int i = 0; i < 13; ++i) each_call += "w0 s1 ";
  EXPECT_EQ(sem_trace(), each_call);
  // The same count reuses the block; the contents follow the CNC.
  void* block = pToolMngTable;
  ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, 2, 1, 4242));
  // Starting at tool 2 the CNC can fill all ten records, 2 to 11. The pointer stays the same, so a
  // repeated fetch of equal size does not allocate again, and 4242 proves that the data was read
  // anew.
  EXPECT_EQ(call("fetchtool(2,10)").value, 0);
  EXPECT_EQ(static_cast<void*>(pToolMngTable), block);
  EXPECT_EQ(call("rdtool(2,1)").value, 4242);
  EXPECT_EQ(pToolMngTable->read, 10);
  // Another path's tools.
  EXPECT_EQ(call("fetchtool(1,3,2)").value, 0);
  EXPECT_EQ(call("rdtool(2,1)").value, 2002);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  tovi_sim::semaphore_log_clear();
  call("unfetchtool");
  EXPECT_EQ(pToolMngTable, nullptr);
  EXPECT_EQ(sem_trace(), "w0 s1 ");
  EXPECT_EQ(call("rdtool(2,1)").value, 0);
}

// A failed fetch must not leave the old block in place, or rdtool would go on answering with
// outdated tools. The semaphore count is checked as well: if a failure path kept the semaphore,
// the next cache call would wait for a signal that never comes.
TEST_F(ToolCacheTest, FailedFetchDropsTheCacheAndSignalsBeforeTheBox) {
  ASSERT_EQ(call("fetchtool(5,10)").value, 0);
  tovi_sim::semaphore_log_clear();
  Outcome o = call("fetchtool(5,0)");
  EXPECT_EQ(o.value, 2);
  EXPECT_EQ(o.error, kCallTextFailed);
  EXPECT_EQ(o.lines, (std::vector<std::string>{"fetchtool[5_0]", "  Return Value= 2"}));
  EXPECT_EQ(pToolMngTable, nullptr);
  EXPECT_EQ(sem_trace(), "w0 s1 ");
  EXPECT_EQ(tovi_sim::semaphore_count(kToolCacheSemaphore), 1);
  EXPECT_EQ(call("fetchtool(5,40000)").value, 2) << "more than a 16-bit count";
  EXPECT_EQ(call("fetchtool(12,1)").lines,
            (std::vector<std::string>{"fetchtool[12_1]", "  Return Value= 3"}));
  EXPECT_EQ(pToolMngTable, nullptr);
  // A shortage of memory gives -6.
  tovi_sim::fail_nth_allocation(1);
  EXPECT_EQ(call("fetchtool(1,2)").value, -6);
  tovi_sim::fail_nth_allocation(0);
  EXPECT_EQ(pToolMngTable, nullptr);
  // Busy: the flag but no box.
  tovi_sim::CncFault busy;
  busy.data = CncData::kToolManagement;
  busy.calls = 1;
  tovi_sim::cnc_inject(busy);
  // Unlike wrtool and settimer, fetchtool does not ask a busy CNC again: a single busy answer ends
  // it with -1.
  o = call("fetchtool(1,2)");
  EXPECT_EQ(o.value, -1);
  EXPECT_EQ(o.error, kCallTextFailed);
  EXPECT_TRUE(o.lines.empty());
  EXPECT_EQ(tovi_sim::semaphore_count(kToolCacheSemaphore), 1);
}

// Each item is cut to its own width on the way out. Item 12 has 16 bits, so 70000 becomes 70000 -
// 65536 = 4464; item 5 has 8 bits, so 511 becomes 255; item 25 keeps -70000 whole. The value is
// cut, but a wrong tool is refused with code 3 and a wrong item with code 4.
TEST_F(ToolCacheTest, WritesGoToTheCncInTheItemsWidth) {
  Outcome o = call("wrtool(3,12,70000)");
  EXPECT_EQ(o.value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 3, 12), 4464) << "the low 16 bits";
  EXPECT_EQ(call("wrtool(3,5,511)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 3, 5), 255);
  EXPECT_EQ(call("wrtool(3,25,-70000)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 3, 25), -70000);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 4, 12), -4) << "the neighbour is untouched";
  EXPECT_EQ(call("wrtool(2,1,77,2)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(2, 2, 1), 77);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 2, 1), 1002);
  o = call("wrtool(12,1,5)");
  EXPECT_EQ(o.value, 3);
  EXPECT_EQ(o.lines, (std::vector<std::string>{"wrtool[12_1_5]", "  Return Value= 3"}));
  o = call("wrtool(1,90,5)");
  EXPECT_EQ(o.lines, (std::vector<std::string>{"wrtool[1_90_5]", "  Return Value= 4"}));
  // Busy for a while: asked again until it answers.
  tovi_sim::CncFault busy;
  busy.data = CncData::kToolManagement;
  // Thirty busy answers are all retried inside the one call, so the script sees only the final 0.
  busy.calls = 30;
  tovi_sim::cnc_inject(busy);
  o = call("wrtool(1,1,99)");
  EXPECT_EQ(o.value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 1, 1), 99);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
}

// Tool numbers and counts past the CNC's 16 bits are numbers it does not
// have: never wrapped onto the tools whose low bits they share.
TEST_F(ToolCacheTest, NumbersPastSixteenBitsReachNoTool) {
  // Each number here would name something real if cut to 16 bits, apart from -2147483648, whose
  // low half is 0: 65539 is 3 + 65536 and 65546 is 10 + 65536. The checks after the loop read
  // exactly those tools and items, 3, 10 and 1, and expect their setup values.
  const struct {
    const char* text;
    const char* trace;
  } cases[] = {
      {"wrtool(65539,1,5)", "wrtool[65539_1_5]"},
      {"wrtool(-2147483648,1,5)", "wrtool[-2147483648_1_5]"},
      {"deltool(65546,1)", "deltool[65546_1]"},
      {"deltool(10,65537)", "deltool[10_65537]"},
      {"fetchtool(65539,2)", "fetchtool[65539_2]"},
      {"wrtool(1,65537,9)", "wrtool[1_65537_9]"},  // item 1 + 65536
      {"wrtool(1,-65524,9)", "wrtool[1_-65524_9]"},  // item 12 - 65536
  };
  for (const auto& c : cases) {
    const Outcome o = call(c.text);
    EXPECT_EQ(o.value, 3) << c.text;
    EXPECT_EQ(o.lines, (std::vector<std::string>{c.trace, "  Return Value= 3"}));
  }
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 3, 1), 1003);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 10, 1), 1010);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 1, 1), 1001);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 1, 12), -1);
  EXPECT_EQ(pToolMngTable, nullptr);
}

// Five records are asked for from tool 10 but only 10 and 11 exist; the call still succeeds and
// clears those two, and tool 9 shows that nothing before the start is touched. Start 0 and count 0
// have different codes, 3 and 2.
TEST_F(ToolCacheTest, DeletionClearsTheRecordsOfThePath) {
  Outcome o = call("deltool(10,5)");
  EXPECT_EQ(o.value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 10, 1), 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 11, 1), 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 9, 1), 1009);
  o = call("deltool(0,1)");
  EXPECT_EQ(o.lines, (std::vector<std::string>{"deltool[0_1]", "  Return Value= 3"}));
  o = call("deltool(1,0)");
  EXPECT_EQ(o.lines, (std::vector<std::string>{"deltool[1_0]", "  Return Value= 2"}));
  EXPECT_EQ(call("deltool(2,1,2)").value, 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(2, 2, 1), 0);
  EXPECT_EQ(tovi_sim::cnc_tool_item(1, 2, 1), 1002);
}

// ---- the simulated CNC's own records -----------------------------------------------------------

TEST_F(CncQvFuncTest, AxisRecordsNeverPassTheirLength) {
  // 0xAB marks bytes that must not be written. An axis record is 4 bytes of head and 4 for each
  // axis, so axis -1, which asks for all three, needs 4 + 3 x 4 = 16; a length of 12 is refused
  // with nothing stored at offset 4.
  unsigned char rec[16];
  std::memset(rec, 0xAB, sizeof rec);
  EXPECT_EQ(f_cnc_absolute(-1, 12, rec), 2) << "room for two of three axes";
  EXPECT_EQ(rec[4], 0xAB);
  ASSERT_EQ(f_cnc_absolute(-1, 16, rec), 0);
  std::memset(rec, 0xAB, sizeof rec);
  // Pitch values are single bytes from offset 6, so entries 5 and 6 fill the 8 bytes exactly and
  // byte 8 must keep its mark. Entries 5 to 7 would need 9 bytes and get code 2.
  ASSERT_EQ(f_cnc_rdpitchr(5, 6, 8, rec), 0);
  EXPECT_EQ(static_cast<std::int8_t>(rec[6]), -3);
  EXPECT_EQ(rec[8], 0xAB);
  EXPECT_EQ(f_cnc_rdpitchr(5, 7, 8, rec), 2) << "three values do not fit";
  // n goes in as the number of records wanted and comes back as the number read. Each record takes
  // 220 bytes, so with two read the byte at 2 x 220 = 440 is the first that must remain 0xAB.
  std::int16_t n = 3;
  std::vector<unsigned char> records(3 * 220 + 1, 0xAB);
  ASSERT_EQ(f_cnc_rdtool_f2(63, &n, records.data()), 0);
  EXPECT_EQ(n, 2) << "tools 63 and 64 of the default 64";
  EXPECT_EQ(records[2 * 220], 0xAB);
}

}  // namespace
