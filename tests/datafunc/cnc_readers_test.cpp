// The CNC status and position readers through call texts against the
// simulated CNC: the values they read, the traces of each failure, the path
// switch of screen data and the return code of the other interpreters.
#include "datafunc/cnc_readers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/helpers.h"
#include "base/script_status.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "datafunc_fixture.h"

namespace {

using tovi_sim::CncPosition;
using tovi_sim::CncRunValue;

// Every reader is driven through a call text, as screen data would do it, and is observed from
// four sides: the result, the box on the console, the words written to the PMC and the log of
// platform calls.
class CncReadersTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    // Path 1 and path 2 hold different values, so a read shows which it saw.
    for (int path = 1; path <= 2; ++path) {
      // The thousands digit names the path and the rest the datum: absolute position of axis 3 on
      // path 2 is 2000 + 13 = 2013. Relative positions and the A/D value are negative, -1031 and
      // -1006 on path 1, so the sign is tested along the way.
      const int base = path * 1000;
      tovi_sim::cnc_set_position(path, CncPosition::kAbsolute, 1, base + 11);
      tovi_sim::cnc_set_position(path, CncPosition::kAbsolute, 3, base + 13);
      tovi_sim::cnc_set_position(path, CncPosition::kMachine, 2, base + 22);
      tovi_sim::cnc_set_position(path, CncPosition::kRelative, 1, -(base + 31));
      tovi_sim::cnc_set_position(path, CncPosition::kDistance, 1, base + 41);
      tovi_sim::cnc_set_run_value(path, CncRunValue::kSpindleSpeed, base + 1);
      tovi_sim::cnc_set_run_value(path, CncRunValue::kFeed, base + 2);
      tovi_sim::cnc_set_run_value(path, CncRunValue::kSequence, base + 3);
      tovi_sim::cnc_set_run_value(path, CncRunValue::kProgram, base + 4);
      tovi_sim::cnc_set_run_value(path, CncRunValue::kMainProgram, base + 5);
      tovi_sim::cnc_set_adcnv(path, 1, 5, static_cast<std::int16_t>(-base - 6));
      tovi_sim::CncStatus st;
      // Mode 1 is one of the modes in which distance shows its value, so distance can be read
      // without further setup. The alarm number equals the path number, which lets alarm tell the
      // paths apart.
      st.mode = 1;
      st.run = 3;
      st.alarm = static_cast<std::int16_t>(path);
      tovi_sim::cnc_set_status(path, st);
    }
    tovi_sim::console_clear();
    // Cleared after all data is set, so that writes() holds only what the test itself causes.
    tovi_sim::pmc_clear_write_log();
  }
  // Undoes the global state a test may leave. The two pointers can refer to a DataField or ComParm
  // that belongs to the test and is about to disappear, and a fault that was injected but never
  // hit would otherwise strike in a later test.
  void TearDown() override {
    reader_frame_reset();
    cur_data_field = nullptr;
    drmTimerSetting.pComParm = nullptr;
    tovi_sim::cnc_clear_faults();
    DataFuncTest::TearDown();
  }

  // Keeps the whole QvResult and not just a number, because sysinfo, rdncstats and rdmodal answer
  // with a text.
  struct Eval {
    int error = 0;  // 0, or the call-text code
    QvResult result;
    std::vector<std::string> lines;
  };
  // The console is emptied first and read last, so the lines are those of this one evaluation.
  static Eval eval(const char* text) {
    tovi_sim::console_clear();
    Eval e;
    e.result = call_text_eval(text, &e.error);
    e.lines = shown();
    return e;
  }
  // Makes the next call of one simulated function fail, once. Path 0 lets the fault hit whichever
  // path is being read, while a path number restricts it to reads on that path.
  static void fail_next(const char* call, std::int16_t code, int path = 0) {
    tovi_sim::CncCallFault f;
    f.call = call;
    f.code = code;
    f.calls = 1;
    f.path = path;
    tovi_sim::cnc_inject_call(f);
  }
  // Calls of a platform function so far (of the last ones the simulation keeps).
  static int calls_of(const char* name) {
    int n = 0;
    for (const std::string& line : tovi_sim::last_calls()) {
      if (line.find(name) != std::string::npos) ++n;
    }
    return n;
  }
  static int setpath_calls() { return calls_of("f_cnc_setpath"); }
};

// ---- values ---------------------------------------------------------------------------

struct ValueCase {
  // As with the other rows, a last argument beyond the row's own names the path: absolute(3,2) is
  // axis 3 on path 2.
  const char* text;
  std::int64_t value;
};

class ReaderValueTest : public CncReadersTest, public ::testing::WithParamInterface<ValueCase> {};

// The final check matters for the cases that read path 2: after them path 1 must be selected
// again.
TEST_P(ReaderValueTest, ReadsTheValueOfTheRequestedPath) {
  const ValueCase& c = GetParam();
  const Eval e = eval(c.text);
  EXPECT_EQ(e.error, 0);
  EXPECT_EQ(e.result.value, c.value);
  EXPECT_TRUE(e.lines.empty());
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
}

// machine(2,0) names path 0 and reads 1022, so 0 stands for the current path. rdprgnum(0) gives
// the running program and rdprgnum(1) the main program, 1004 and 1005 on path 1. adcnv(0,0) was
// never set and reads 0.
INSTANTIATE_TEST_SUITE_P(
    Rows, ReaderValueTest,
    ::testing::Values(ValueCase{"absolute(1)", 1011}, ValueCase{"absolute(3,2)", 2013},
                      ValueCase{"machine(2,0)", 1022}, ValueCase{"machine(2,2)", 2022},
                      ValueCase{"relative(1)", -1031}, ValueCase{"relative(1,2)", -2031},
                      ValueCase{"distance(1)", 1041}, ValueCase{"distance(1,2)", 2041},
                      ValueCase{"acts", 1001}, ValueCase{"acts(2)", 2001},
                      ValueCase{"actf()", 1002}, ValueCase{"actf(2)", 2002},
                      ValueCase{"rdseqnum", 1003}, ValueCase{"rdseqnum(2)", 2003},
                      ValueCase{"rdprgnum(0)", 1004}, ValueCase{"rdprgnum(1,2)", 2005},
                      ValueCase{"adcnv(1,5)", -1006}, ValueCase{"adcnv(1,5,2)", -2006},
                      ValueCase{"adcnv(0,0)", 0}, ValueCase{"alarm", 1}, ValueCase{"alarm(2)", 2}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Path 2 is made current to separate two cases that look alike. A text without arguments reads
// path 1 regardless, while acts(0) or absolute(1) passes a record whose path is 0 and therefore
// follows the current path. Path 2 has to be current again after the path 1 reads.
TEST_F(CncReadersTest, RowsWithoutArgumentsReadPathOneWhateverPathIsCurrent) {
  ASSERT_EQ(f_cnc_setpath(2), 0);
  EXPECT_EQ(eval("alarm").result.value, 1);
  EXPECT_EQ(eval("acts").result.value, 1001);
  EXPECT_EQ(eval("actf()").result.value, 1002);
  EXPECT_EQ(eval("rdseqnum").result.value, 1003);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 2);
  // With an argument record, path 0 keeps the current path.
  EXPECT_EQ(eval("acts(0)").result.value, 2001);
  EXPECT_EQ(eval("absolute(1)").result.value, 2011);
}

// The count of f_cnc_setpath calls shows the switching itself, which the value alone cannot: 0
// before, 2 after a read on path 2, 4 after a failing one, and still 4 when the path asked for is
// already current.
TEST_F(CncReadersTest, ScreenDataSwitchesToThePathAndBack) {
  EXPECT_EQ(setpath_calls(), 0);
  EXPECT_EQ(eval("absolute(1,2)").result.value, 2011);
  EXPECT_EQ(setpath_calls(), 2);  // to path 2 and back to 1
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  // A failing read switches back too.
  fail_next("absolute", 5, 2);
  EXPECT_EQ(eval("absolute(1,2)").error, kCallTextFailed);
  EXPECT_EQ(setpath_calls(), 4);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  // The current path is not selected again.
  EXPECT_EQ(eval("absolute(1,1)").result.value, 1011);
  EXPECT_EQ(setpath_calls(), 4);
}

// ---- loadtorq -----------------------------------------------------------------------------

struct LoadCase {
  // datum is the raw number the CNC reports. The arguments of loadtorq are kind, axis, the
  // full-scale value and the number of decimals.
  int kind;
  std::int16_t datum;
  const char* text;
  std::int64_t value;
};

// The load is set for axis 2 on path 1 in each case, so all texts name axis 2.
class LoadTest : public CncReadersTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadTest, ScalesTheLoadOfItsKind) {
  const LoadCase& c = GetParam();
  ASSERT_TRUE(tovi_sim::cnc_set_load(1, c.kind, 2, c.datum));
  const Eval e = eval(c.text);
  EXPECT_EQ(e.error, 0);
  EXPECT_EQ(e.result.value, c.value);
}

// Kind 0 gives (|datum| x full scale x 10^decimals + 3641) / 7282, rounded by adding half the
// divisor: 3641 with scale 1 gives 7282 / 7282 = 1, while 3640 gives 0. With 3 decimals 3640 gives
// 3643641 / 7282 = 500. Kind 1 ignores the full scale and counts 16384 as 100. Kind 2 returns
// |datum| unscaled, 55 for -55. A result above 2147483647 is held at that value.
INSTANTIATE_TEST_SUITE_P(
    Kinds, LoadTest,
    ::testing::Values(LoadCase{0, 7282, "loadtorq(0,2,100,0)", 100},
                      LoadCase{0, -7282, "loadtorq(0,2,100,1)", 1000},  // |datum|
                      LoadCase{0, 3640, "loadtorq(0,2,1,0)", 0},        // (3640 + 3641) / 7282
                      LoadCase{0, 3641, "loadtorq(0,2,1,0)", 1},
                      LoadCase{0, 3640, "loadtorq(0,2,1,7)", 500},      // decimals 7 are 3
                      LoadCase{1, 16384, "loadtorq(1,2,5,0)", 100},
                      LoadCase{1, 164, "loadtorq(1,2,0,2)", 100},  // (100 x 164 x 100 + 8192) / 16384
                      LoadCase{2, -55, "loadtorq(2,2,9,3)", 55},
                      LoadCase{0, 32767, "loadtorq(0,2,2147483647,3)", 2147483647}),  // clamped
    [](const auto& info) { return "case" + std::to_string(info.index); });

// ---- texts ------------------------------------------------------------------------------

struct TextCase {
  // The text is compared with its blanks, so the leading one in " M" is part of the expected
  // answer.
  const char* text;
  const char* result;
};

class SysinfoTest : public CncReadersTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(SysinfoTest, EachItemHasItsOwnText) {
  const TextCase& c = GetParam();
  const Eval e = eval(c.text);
  EXPECT_EQ(e.error, 0);
  EXPECT_STREQ(e.result.text, c.result);
}

INSTANTIATE_TEST_SUITE_P(Items, SysinfoTest,
                         ::testing::Values(TextCase{"sysinfo(0)", "31"}, TextCase{"sysinfo(1)", " M"},
                                           TextCase{"sysinfo(2)", "Q001"},
                                           TextCase{"sysinfo(3)", "01.0"},
                                           TextCase{"sysinfo(4)", "03"}),
                         [](const auto& info) { return "item" + std::to_string(info.index); });

// Both pointers are fetched before either is compared. If the items shared one buffer, the second
// call would overwrite the first text and series would read "31".
TEST_F(CncReadersTest, SysinfoTextsOfDifferentItemsStayApart) {
  const char* series = cnc_sysinfo(2, 0, 0);
  const char* type = cnc_sysinfo(0, 0, 0);
  EXPECT_STREQ(series, "Q001");
  EXPECT_STREQ(type, "31");
}

// One status, the item asked for, and the two things that come out: the text and the layout flags
// that decide the colours.
struct StatsCase {
  tovi_sim::CncStatus status;
  int item;
  const char* text;
  std::int16_t layout;
};

// Builds a status in which a single field differs from the default, chosen through a pointer to
// member, so each case depends on that field alone.
tovi_sim::CncStatus status_with(std::int16_t tovi_sim::CncStatus::*field, std::int16_t v) {
  tovi_sim::CncStatus st;
  st.*field = v;
  return st;
}

class NcstatsTest : public CncReadersTest, public ::testing::WithParamInterface<StatsCase> {};

// The colours come back through the global text_layout_flags and not through the result, so it is
// read right after the evaluation.
TEST_P(NcstatsTest, ShowsTheStateTextAndSwapsColoursForAnEmergencyOrAlarm) {
  const StatsCase& c = GetParam();
  ASSERT_TRUE(tovi_sim::cnc_set_status(1, c.status));
  const std::string text = "rdncstats(" + std::to_string(c.item) + ")";
  const Eval e = eval(text.c_str());
  EXPECT_EQ(e.error, 0);
  EXPECT_STREQ(e.result.text, c.text);
  EXPECT_EQ(text_layout_flags, c.layout);
  EXPECT_TRUE(e.lines.empty());
}

using S = tovi_sim::CncStatus;
// Items 0 to 5 pick mode, run, motion, mstb, emergency and alarm. A value beyond an item's table
// shows "...", as mode 12 and alarm 9 do. Only a nonzero emergency or alarm swaps the colours in
// these cases, and alarm 9 does so even though it has no text of its own. The last case sets mode
// 9 but asks for item 1, which must still show run 0.
INSTANTIATE_TEST_SUITE_P(
    Items, NcstatsTest,
    ::testing::Values(StatsCase{status_with(&S::mode, 0), 0, "MDI", 0},
                      StatsCase{status_with(&S::mode, 11), 0, "TEST", 0},
                      StatsCase{status_with(&S::mode, 12), 0, "...", 0},
                      StatsCase{status_with(&S::run, 4), 1, "MSTR", 0},
                      StatsCase{status_with(&S::motion, 2), 2, "DWL", 0},
                      StatsCase{status_with(&S::mstb, 1), 3, "FIN", 0},
                      StatsCase{status_with(&S::emergency, 0), 4, "*******", 0},
                      StatsCase{status_with(&S::emergency, 3), 4, "-WAIT -", kLayoutSwapColours},
                      StatsCase{status_with(&S::alarm, 0), 5, "***", 0},
                      StatsCase{status_with(&S::alarm, 8), 5, "PMC", kLayoutSwapColours},
                      StatsCase{status_with(&S::alarm, 9), 5, "...", kLayoutSwapColours},
                      StatsCase{status_with(&S::mode, 9), 1, "****", 0}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A bad item is a real failure: "**", the error code and a box of three lines, made of the code
// with the name, the item and path in brackets, and an empty line. A path that is not given prints
// as 0.
TEST_F(CncReadersTest, NcstatsBadItemShowsTheThreeLineTrace) {
  for (const char* text : {"rdncstats(6)", "rdncstats(-1,2)"}) {
    SCOPED_TRACE(text);
    const Eval e = eval(text);
    EXPECT_EQ(e.error, kCallTextFailed);
    EXPECT_STREQ(e.result.text, "**");
  }
  EXPECT_EQ(eval("rdncstats(6)").lines,
            (std::vector<std::string>{"Ret=3 rdncstats", "[6_0]", ""}));
  EXPECT_EQ(eval("rdncstats(-1,2)").lines,
            (std::vector<std::string>{"Ret=3 rdncstats", "[-1_2]", ""}));
  // Called by an indirect function, the trace names the caller.
  copy_text(qvfunc_caller_name, kQvCallerNameSize, "idrdx[101_5]");
  qvfunc_caller_named = 1;
  EXPECT_EQ(eval("rdncstats(7)").lines,
            (std::vector<std::string>{"Ret=3 idrdx[101_5]", "[7_0]", ""}));
}

// A failed status read is treated differently from a bad item: the text becomes "..." and the call
// succeeds, so the screen shows no box. Item 5 is used because it could swap the colours, and with
// no status to judge by it must not.
TEST_F(CncReadersTest, NcstatsStatusFailureGivesAStableTextWithoutABox) {
  fail_next("statinfo", 6);
  const Eval e = eval("rdncstats(5)");
  EXPECT_EQ(e.error, 0);
  EXPECT_STREQ(e.result.text, "...");
  EXPECT_TRUE(e.lines.empty());
  EXPECT_EQ(text_layout_flags, 0);
}

// ---- rdmodal ------------------------------------------------------------------------------

struct CommandCase {
  // flag carries the point and minus bits and the mark defined below. decimals says how far the
  // point moves, and a negative count appends zeros instead.
  char letter;
  std::int16_t flag;
  std::int32_t value;
  std::int32_t decimals;
  const char* call;
  const char* text;
};

class CommandTextTest : public CncReadersTest, public ::testing::WithParamInterface<CommandCase> {};

// All cases use index 112, so storing type 0 is enough. The 1 in cnc_set_command is the active
// block, which the call text names as block 0.
TEST_P(CommandTextTest, FormatsTheCommandedValue) {
  const CommandCase& c = GetParam();
  // Index 112 asks for command type 0, index 100 for type 1 (of the active block).
  ASSERT_TRUE(tovi_sim::cnc_set_command(1, 0, 1, {c.letter, c.flag, c.value, c.decimals}));
  const Eval e = eval(c.call);
  EXPECT_EQ(e.error, 0);
  EXPECT_STREQ(e.result.text, c.text);
  EXPECT_TRUE(e.lines.empty());
}

// The sign is a bit of its own, so the number is shown by its size alone. 0x8000 does not fit a
// positive 16-bit number, hence the cast.
constexpr std::int16_t kPoint = 0x10;
constexpr std::int16_t kMinus = 0x20;
constexpr std::int16_t kFlagged = static_cast<std::int16_t>(0x8000);

// The point is placed by count: 123 with 1 decimal gives 12.3, 5 with 3 decimals is padded to
// 0.005, and 5 with -2 becomes 500 with a point at the end. Without the point bit the decimals are
// ignored. A third call argument whose low byte is 1 shows the value only if it is flagged, so 257
// acts like 1, whereas 2 shows it in either case.
INSTANTIATE_TEST_SUITE_P(
    Values, CommandTextTest,
    ::testing::Values(
        CommandCase{'X', kPoint | kMinus, 123, 1, "rdmodal(112,0,0,99,0)", "X-12.3"},
        CommandCase{'X', 0, 123, 1, "rdmodal(112,0,0,99,0)", "X123"},  // no point flag
        CommandCase{'F', kPoint, 5, 3, "rdmodal(112,0,0,99,0)", "F0.005"},
        CommandCase{'F', kPoint, 5, -2, "rdmodal(112,0,0,99,0)", "F500."},
        CommandCase{'S', kPoint, 1200, 0, "rdmodal(112,0,0,99,0)", "S1200."},
        CommandCase{'S', kPoint, -7, 1, "rdmodal(112,0,0,99,0)", "S0.7"},  // |value|
        CommandCase{'T', kPoint, 0, 2, "rdmodal(112,0,0,99,0)", "T0.00"},
        CommandCase{'X', kPoint, 5, -60, "rdmodal(112,0,0,99,0)",
                    "X500000000000000000000000000000000000000"},  // 40 characters at most
        CommandCase{'M', 0, 3, 0, "rdmodal(112,0,1,99,0)", ""},             // not flagged
        CommandCase{'M', kFlagged, 3, 0, "rdmodal(112,0,1,99,0)", "M3"},    // flagged
        CommandCase{'M', 0, 3, 0, "rdmodal(112,0,257,99,0)", ""},           // low byte 1
        CommandCase{'M', 0, 3, 0, "rdmodal(112,0,2,99,0)", "M3"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The block in the call is one less than the block stored: 0 reads block 1 and 1 reads block 2.
// Index 350 is type 350 - 200 = 150. The mark for a flagged G code is 0x80 here, not the 0x8000 of
// commands, and a last argument of 2 reads path 2.
TEST_F(CncReadersTest, ModalGcodeTextsByIndexAndBlock) {
  ASSERT_TRUE(tovi_sim::cnc_set_gcode(1, 1, 1, {0x80, "G17"}));
  ASSERT_TRUE(tovi_sim::cnc_set_gcode(1, 1, 2, {0, "G18"}));
  ASSERT_TRUE(tovi_sim::cnc_set_gcode(1, 150, 1, {0, "G54.1"}));
  ASSERT_TRUE(tovi_sim::cnc_set_gcode(2, 1, 1, {0, "G19"}));
  EXPECT_STREQ(eval("rdmodal(1,0,0,99,0)").result.text, "G17");
  EXPECT_STREQ(eval("rdmodal(1,1,0,99,0)").result.text, "G18");   // block 1: the next block
  EXPECT_STREQ(eval("rdmodal(1,1,1,99,0)").result.text, "");      // not flagged
  EXPECT_STREQ(eval("rdmodal(1,0,1,99,0)").result.text, "G17");   // flagged
  EXPECT_STREQ(eval("rdmodal(350,0,0,99,0)").result.text, "G54.1");  // type 150
  EXPECT_STREQ(eval("rdmodal(1,0,0,99,0,2)").result.text, "G19");
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
}

// The last two arguments name a result word, area code 9 being D here, at address 200. Success is
// reported there as well, with exactly one write of 0, so the PMC can tell a finished read from
// one that has not run.
TEST_F(CncReadersTest, ModalSuccessWritesZeroToTheResultWord) {
  const Eval e = eval("rdmodal(1,0,0,9,200)");
  EXPECT_EQ(e.error, 0);
  const auto w = writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].area, kAreaD);
  EXPECT_EQ(w[0].address, 200u);
  EXPECT_EQ(w[0].value, 0u);
}

// Index 400 and index -1 belong to no table. This is no failed call text: the error code stays 0,
// "-" is shown with the dashes layout, and code 3 goes to the result word only.
TEST_F(CncReadersTest, ModalIndexOutsideTheTablesShowsDashesAndReportsCode3) {
  for (const char* text : {"rdmodal(400,0,0,9,200)", "rdmodal(-1,0,0,9,200)"}) {
    SCOPED_TRACE(text);
    // Log and layout flags are global, so both are reset for each text; otherwise the second pass
    // could succeed on what the first one left.
    tovi_sim::pmc_clear_write_log();
    text_layout_flags = 0;
    const Eval e = eval(text);
    EXPECT_EQ(e.error, 0);
    EXPECT_STREQ(e.result.text, "-");
    EXPECT_EQ(text_layout_flags, kLayoutDashes);
    EXPECT_TRUE(e.lines.empty());
    const auto w = writes();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0].address, 200u);
    EXPECT_EQ(w[0].value, 3u);
  }
}

// The bracket of the trace holds type, block, result area, address and path. It shows the values
// sent to the CNC, so index 150 appears as 99 and block 0 as 1.
TEST_F(CncReadersTest, ModalIndex150AsksForCommandType99) {
  // Type 99 does not exist: the CNC answers 4, and with type code 99 nothing
  // reaches the PMC, so the trace shows.
  const Eval e = eval("rdmodal(150,0,0,99,0)");
  EXPECT_EQ(e.error, kCallTextFailed);
  EXPECT_STREQ(e.result.text, "**");
  EXPECT_EQ(e.lines, (std::vector<std::string>{"Ret=4 rdmodal", "[99_1_99_0_0]", ""}));
  EXPECT_TRUE(writes().empty());
}

// Block 2 is neither 0 nor 1 and is refused with the code 4 before the CNC is asked, which the
// count of 0 calls proves. The trace shows the block as given, 2, since it was never converted.
TEST_F(CncReadersTest, ModalBadBlockFailsWithoutAPlatformCall) {
  const Eval e = eval("rdmodal(1,2,0,99,0)");
  EXPECT_EQ(e.error, kCallTextFailed);
  EXPECT_EQ(e.lines, (std::vector<std::string>{"Ret=4 rdmodal", "[1_2_99_0_0]", ""}));
  EXPECT_EQ(calls_of("f_cnc_rdgcode"), 0);
}

// Where a failure is reported depends on the result word. With area 9 the code 5 goes to the PMC
// and no box is raised, though the error code and "**" remain.
TEST_F(CncReadersTest, ModalFailureDeliveredToThePmcRaisesNoBox) {
  fail_next("rdgcode", 5);
  const Eval e = eval("rdmodal(1,0,0,9,200)");
  EXPECT_EQ(e.error, kCallTextFailed);  // the flag is still set
  EXPECT_STREQ(e.result.text, "**");
  EXPECT_TRUE(e.lines.empty());
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0].value, 5u);

  // Area 99 delivers nothing, so the same code has to show as a box. Index 100 is command type 1,
  // and the last 1 in the bracket is the path from the call.
  fail_next("rdcommand", 5);
  EXPECT_EQ(eval("rdmodal(100,0,0,99,0,1)").lines,
            (std::vector<std::string>{"Ret=5 rdmodal", "[1_1_99_0_1]", ""}));
}

// Busy is delivered like any other code; -1 written as a 16-bit word is 0xFFFF.
TEST_F(CncReadersTest, ModalBusyFailsWithoutABox) {
  fail_next("rdgcode", -1);
  const Eval e = eval("rdmodal(1,0,0,9,200)");
  EXPECT_EQ(e.error, kCallTextFailed);
  EXPECT_STREQ(e.result.text, "**");
  EXPECT_TRUE(e.lines.empty());
  ASSERT_EQ(writes().size(), 1u);
  EXPECT_EQ(writes()[0].value, 0xFFFFu);
}

// ---- failures ---------------------------------------------------------------------------

struct FailCase {
  // call is the name of the simulated function behind the row, which can differ from the row's
  // name: alarm reads through alarm2.
  const char* text;
  const char* call;  // the simulated function that fails
  std::int16_t code;
  std::int64_t value;                // the failure value (texts: "**")
  std::vector<std::string> lines;  // the box
};

class ReaderFailureTest : public CncReadersTest, public ::testing::WithParamInterface<FailCase> {};

// The fault is not tied to a path, so it also hits machine(1,2), which reads on path 2 and must
// return to path 1 after failing.
TEST_P(ReaderFailureTest, ShowsTheTraceAndGivesTheFailureValue) {
  const FailCase& c = GetParam();
  fail_next(c.call, c.code);
  const Eval e = eval(c.text);
  EXPECT_EQ(e.error, kCallTextFailed);
  EXPECT_EQ(e.result.value, c.value);
  EXPECT_EQ(e.lines, c.lines);
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
}

// A text row leaves the numeric value at 0 even when it fails; its failure shows in the text and
// the error code.
constexpr std::int64_t kText = 0;  // a text row's value through a call text

// Points where the rows differ: distance fails with 0 and not with kQvFail32, adcnv and loadtorq
// use the 16-bit value, and busy raises no box except for loadtorq, which prints -1. Most traces
// omit the path, so actf(2) prints actf[], but loadtorq adds it as the last number.
INSTANTIATE_TEST_SUITE_P(
    Codes, ReaderFailureTest,
    ::testing::Values(
        FailCase{"absolute(2)", "absolute", 5, kQvFail32, {"absolute[2]", "  Return Value= 5"}},
        FailCase{"machine(1,2)", "machine", 6, kQvFail32, {"machine[1]", "  Return Value= 6"}},
        FailCase{"relative(3)", "relative", 2, kQvFail32, {"relative[3]", "  Return Value= 2"}},
        FailCase{"relative(3)", "relative", -1, kQvFail32, {}},  // busy: no box
        FailCase{"distance(1)", "distance", 5, 0, {"distance[1]", "  Return Value= 5"}},
        FailCase{"acts", "acts", 5, kQvFail32, {"acts[]", "  Return Value= 5"}},
        FailCase{"actf(2)", "actf", 7, kQvFail32, {"actf[]", "  Return Value= 7"}},
        FailCase{"rdseqnum", "rdseqnum", 5, kQvFail32, {"rdseqnum[]", "  Return Value= 5"}},
        FailCase{"alarm", "alarm2", 6, kQvFail32, {"alarm[]", "  Return Value= 6"}},
        FailCase{"alarm", "alarm2", -1, kQvFail32, {}},
        FailCase{"rdprgnum(1)", "rdprgnum", 5, kQvFail32, {"rdprgnum[1]", "  Return Value= 5"}},
        FailCase{"adcnv(1,5)", "adcnv", 5, kQvFail16, {"adcnv[1_5]", "  Return Value= 5"}},
        FailCase{"adcnv(1,5)", "adcnv", -1, kQvFail16, {}},
        FailCase{"loadtorq(0,1,100,0)", "loadtorq", 5, kQvFail16,
                 {"loadtorq[0_1_100_0_0]", "  Return Value= 5"}},
        FailCase{"loadtorq(0,1,100,0)", "loadtorq", -1, kQvFail16,  // busy shows too
                 {"loadtorq[0_1_100_0_0]", "  Return Value= -1"}},
        FailCase{"sysinfo(2)", "sysinfo", 5, kText, {"sysinfo[2]", "  Return Value= 5"}}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// These codes come from the simulated CNC's own checks and not from an injected fault, so they
// show that the arguments really reach the platform call.
TEST_F(CncReadersTest, PlatformRefusalsShowTheirCodes) {
  // Axis 4 of a 3-axis path, and an A/D type the CNC does not have: code 4.
  EXPECT_EQ(eval("absolute(4)").lines,
            (std::vector<std::string>{"absolute[4]", "  Return Value= 4"}));
  EXPECT_EQ(eval("adcnv(10,0)").lines, (std::vector<std::string>{"adcnv[10_0]", "  Return Value= 4"}));
  EXPECT_EQ(eval("loadtorq(0,9,1,1)").lines,
            (std::vector<std::string>{"loadtorq[0_9_1_1_0]", "  Return Value= 4"}));
}

// The platform read succeeds and only then does the selector turn out to have no value. The box
// therefore prints 0, the code of the read, although the call as a whole has failed.
TEST_F(CncReadersTest, BadSelectorOrItemAfterAGoodReadReportsCode0) {
  Eval e = eval("rdprgnum(2)");
  EXPECT_EQ(e.error, kCallTextFailed);
  EXPECT_EQ(e.result.value, kQvFail32);
  EXPECT_EQ(e.lines, (std::vector<std::string>{"rdprgnum[2]", "  Return Value= 0"}));
  e = eval("sysinfo(5)");
  EXPECT_EQ(e.error, kCallTextFailed);
  EXPECT_STREQ(e.result.text, "**");
  EXPECT_EQ(e.lines, (std::vector<std::string>{"sysinfo[5]", "  Return Value= 0"}));
}

// ---- distance to go and its field ------------------------------------------------------

// The field shows no value (its no-value flag) outside MDI, MEM, INC and RMT;
// the hidden bit that the screen data gave the field stays as it is.
TEST_F(CncReadersTest, DistanceShowsOnlyInModesThatMoveByProgramOrIncrement) {
  // The mode decides: 0, 1, 8 and 10 show the distance, while 3, 4, 5 and 9 give 0 with the
  // no-value mark. distance and distance3 must behave alike.
  DataField field{};
  cur_data_field = &field;
  for (const char* call : {"distance(1)", "distance3(1)"}) {
    // Runs with the top attribute bit clear and set, so both clearing it and setting it by mistake
    // would be caught.
    for (std::uint8_t attr : {std::uint8_t{0x00}, std::uint8_t{0x80}}) {
      const std::string trace = std::string(call) + " attr " + std::to_string(attr);
      for (std::int16_t mode : {0, 1, 8, 10}) {
        tovi_sim::cnc_set_status(1, status_with(&S::mode, mode));
        field.attr = attr;
        // Preset to the opposite of what is expected, here and in the second loop; otherwise a
        // reader that never touched the flag would pass.
        field.no_value = 1;
        EXPECT_EQ(eval(call).result.value, 1041) << trace << " mode " << mode;
        EXPECT_EQ(field.no_value, 0) << trace << " mode " << mode;
        EXPECT_EQ(field.attr & 0x80, attr) << trace << " mode " << mode;
      }
      for (std::int16_t mode : {3, 4, 5, 9}) {
        tovi_sim::cnc_set_status(1, status_with(&S::mode, mode));
        field.attr = attr;
        field.no_value = 0;
        const Eval e = eval(call);
        EXPECT_EQ(e.error, 0) << trace << " mode " << mode;
        EXPECT_EQ(e.result.value, 0) << trace << " mode " << mode;
        EXPECT_EQ(field.no_value, 1) << trace << " mode " << mode;
        EXPECT_EQ(field.attr & 0x80, attr) << trace << " mode " << mode;
      }
    }
  }
  // A failing status read leaves the field without a value too, and shows nothing.
  tovi_sim::cnc_set_status(1, status_with(&S::mode, 1));
  // The mode is one that would show the value, so only the failed status read can be the reason
  // for the missing one.
  fail_next("statinfo", 5);
  field.attr = 0;
  field.no_value = 0;
  const Eval e = eval("distance(1)");
  EXPECT_EQ(e.error, 0);
  EXPECT_EQ(e.result.value, 0);
  EXPECT_EQ(field.no_value, 1);
  EXPECT_EQ(field.attr, 0);
  const auto calls = tovi_sim::last_calls();
  ASSERT_FALSE(calls.empty());
  // The status read is the last platform call, so after its failure the position is not read at
  // all.
  EXPECT_NE(calls.back().find("f_cnc_statinfo"), std::string::npos) << calls.back();
  cur_data_field = nullptr;
}

// Without a current field there is nothing to mark, and the reader must not go through the null
// pointer; in mode 1 it returns the distance as usual.
TEST_F(CncReadersTest, DistanceOutsideAFieldRefreshStillReads) {
  EXPECT_EQ(cur_data_field, nullptr);
  EXPECT_EQ(eval("distance(1)").result.value, 1041);
}

// ---- the other interpreters ----------------------------------------------------------------

struct TaskCase {
  // row is called directly with args as its record. In each case the last argument asks for path
  // 2, yet value is the datum of path 1.
  QvFunc row;
  std::vector<std::int32_t> args;
  const char* call;  // failing simulated function
  std::int64_t value;
  std::int64_t failed;
};

class InterpreterTest : public CncReadersTest, public ::testing::WithParamInterface<TaskCase> {
 protected:
  // 77 is neither the 0 of a good read nor the injected 6, so each check proves that the return
  // code was written, or left alone. The record is a member, and the base TearDown clears the
  // pointer to it.
  void SetUp() override {
    CncReadersTest::SetUp();
    parm_.return_code = 77;
    drmTimerSetting.pComParm = &parm_;
  }
  // Bypasses the call text so that the task can be chosen; the tests use 0 for screen data and 1
  // and 2 for the other interpreters. Unused arguments are 0, and the failure flag is cleared
  // because it is global and would carry over from an earlier call.
  QvResult call(int task) {
    QvFuncArgs a{};
    for (std::size_t i = 0; i < GetParam().args.size(); ++i) a.arg[i] = GetParam().args[i];
    tovi_sim::console_clear();
    qvfunc_err_flag = 0;
    return qvfunc_call(GetParam().row, QvArgKind::kRecord, &a, task);
  }
  ComParm parm_{};
};

// For tasks 1 and 2 the return code in the record is the only report: a failing read stores 6
// there, sets no flag and opens no box. The path argument is ignored, which the count of 0
// f_cnc_setpath calls confirms. Task 0 is the reverse and must not touch the record.
TEST_P(InterpreterTest, StoresTheReturnCodeWithoutBoxOrPathSwitch) {
  const TaskCase& c = GetParam();
  for (int task : {1, 2}) {
    SCOPED_TRACE(task);
    parm_.return_code = 77;
    EXPECT_EQ(call(task).value, c.value);  // path 2 asked: path 1 read
    EXPECT_EQ(parm_.return_code, 0);
    EXPECT_EQ(setpath_calls(), 0);

    fail_next(c.call, 6);
    EXPECT_EQ(call(task).value, c.failed);
    EXPECT_EQ(parm_.return_code, 6);
    EXPECT_EQ(qvfunc_err_flag, 0);
    EXPECT_TRUE(shown().empty());
  }
  // Screen data leaves the record alone.
  parm_.return_code = 77;
  call(0);
  EXPECT_EQ(parm_.return_code, 77);
}

// Rows fail with the same values as for screen data, distance again with 0. The loadtorq case
// reads 0 because no load was set for it, so only its failure value tells success and failure
// apart.
INSTANTIATE_TEST_SUITE_P(
    Rows, InterpreterTest,
    ::testing::Values(TaskCase{qv_cnc_absolute, {1, 2}, "absolute", 1011, kQvFail32},
                      TaskCase{qv_cnc_machine, {2, 2}, "machine", 1022, kQvFail32},
                      TaskCase{qv_cnc_relative, {1, 2}, "relative", -1031, kQvFail32},
                      TaskCase{qv_cnc_distance, {1, 2}, "distance", 1041, 0},
                      TaskCase{qv_cnc_acts, {2}, "acts", 1001, kQvFail32},
                      TaskCase{qv_cnc_actf, {2}, "actf", 1002, kQvFail32},
                      TaskCase{qv_cnc_rdseqnum, {2}, "rdseqnum", 1003, kQvFail32},
                      TaskCase{qv_cnc_rdprgnum, {1, 2}, "rdprgnum", 1005, kQvFail32},
                      TaskCase{qv_cnc_alarm, {2}, "alarm2", 1, kQvFail32},
                      TaskCase{qv_cnc_adcnv, {1, 5, 2}, "adcnv", -1006, kQvFail16},
                      TaskCase{qv_cnc_loadtorq, {2, 1, 0, 0, 2}, "loadtorq", 0, kQvFail16}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// The last argument of these functions is the task and the one before it the path. rdncstats(0)
// shows "MEM" because SetUp chose mode 1, and its 0 replaces the 3 left by the bad item before it.
// As with screen data, sysinfo item 9 fails after a good read, so the text is "**" while the
// stored code is 0.
TEST_F(CncReadersTest, TextReadersStoreTheirCodeForTheOtherInterpreters) {
  ComParm parm{};
  drmTimerSetting.pComParm = &parm;
  EXPECT_STREQ(cnc_rdncstats(6, 0, 1), "**");
  EXPECT_EQ(parm.return_code, 3);
  EXPECT_STREQ(cnc_rdncstats(0, 0, 2), "MEM");
  EXPECT_EQ(parm.return_code, 0);
  EXPECT_STREQ(cnc_rdmodal(1, 5, 0, 99, 0, 0, 1), "**");
  EXPECT_EQ(parm.return_code, 4);
  EXPECT_STREQ(cnc_sysinfo(9, 0, 2), "**");
  EXPECT_EQ(parm.return_code, 0);
  fail_next("sysinfo", 5);
  EXPECT_STREQ(cnc_sysinfo(0, 0, 2), "**");
  EXPECT_EQ(parm.return_code, 5);
  EXPECT_TRUE(shown().empty());
  // A busy modal read sets the failure flag for every interpreter.
  fail_next("rdgcode", -1);
  qvfunc_err_flag = 0;
  EXPECT_STREQ(cnc_rdmodal(1, 0, 0, 99, 0, 0, 2), "**");
  EXPECT_EQ(qvfunc_err_flag, 1);
  EXPECT_EQ(parm.return_code, -1);
}

}  // namespace
