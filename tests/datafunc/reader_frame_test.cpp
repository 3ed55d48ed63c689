// The reader frame: the CNC path switch, the delivery of a return code into a
// PMC word, the three-line error text, the two-line failure trace and the
// return code for the other interpreters.
#include "datafunc/reader_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/helpers.h"
#include "base/script_status.h"
#include "datafunc_fixture.h"

namespace {

// Runs the reader frame against a simulated CNC and PMC and checks what it leaves behind. The
// fixture gives the CNC three paths and empties the console and the PMC write log, so a test can
// compare whole logs instead of searching them. Tests call the frame's functions, then read the
// simulator's current path, the logged writes, the shown lines or qvfunc_err_flag. That state is
// global, so tear-down resets the frame before the base fixture takes down the rest.
class ReaderFrameTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without path
    // 3.
    ASSERT_TRUE(tovi_sim::cnc_set_paths(3));
    tovi_sim::console_clear();
    tovi_sim::pmc_clear_write_log();
  }
  void TearDown() override {
    reader_frame_reset();
    // The return code test points this at a record on its own stack, which is gone by now; the
    // pointer must not outlive it.
    drmTimerSetting.pComParm = nullptr;
    DataFuncTest::TearDown();
  }
  // ASSERT_EQ needs a void function, and its failure leaves this helper alone: the calling test
  // records the failure but carries on.
  static void select(int path) { ASSERT_EQ(f_cnc_setpath(static_cast<std::int16_t>(path)), 0); }
};

// ---- the path switch -----------------------------------------------------------------

struct PathCase {
  int current;
  int requested;
  int selected;  // current path between enter and leave
};

class PathSwitchTest : public ReaderFrameTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(PathSwitchTest, SelectsTheRequestedPathAndBringsTheOldOneBack) {
  const PathCase& c = GetParam();
  select(c.current);
  {
    // The inner block matters: the scope's destructor brings the old path back at the closing
    // brace, before the last check reads it.
    const CncPathScope scope(c.requested);
    EXPECT_EQ(scope.code(), 0);
    EXPECT_EQ(scope.saved(), c.current);
    EXPECT_EQ(tovi_sim::cnc_current_path(), c.selected);
  }
  EXPECT_EQ(tovi_sim::cnc_current_path(), c.current);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathSwitchTest,
                         ::testing::Values(PathCase{1, 0, 1},   // 0 keeps the current path
                                           PathCase{2, 0, 2}, PathCase{1, 3, 3},
                                           PathCase{3, 1, 1},   // back to 3 afterwards
                                           PathCase{2, 2, 2}));  // already there

// A path the CNC lacks, and one that a 16-bit word would carry wrapped onto
// a path it has (65537 onto 1, -65534 onto 2), is not selected: the scope
// gives the CNC's path code and the current path stays.
TEST_F(ReaderFrameTest, APathTheCncLacksIsNotSelectedAndGivesItsCode) {
  // A path the CNC lacks gives its path code; one past the 16-bit field its
  // number code.
  for (const std::int32_t path : {7, -1, 65537, -65534, 2147483647}) {
    // Starting on 2 exposes 65537 if it wrapped, since the path would change to 1. For -65534 the
    // wrapped path is 2 itself, so there the code 3 is what tells a refusal from a selection.
    // Likewise 2147483647 would wrap to -1 and give 11 instead of 3.
    select(2);
    {
      const CncPathScope scope(path);
      EXPECT_EQ(scope.code(), path == 7 || path == -1 ? 11 : 3) << path;
      EXPECT_EQ(scope.saved(), 2) << path;
      EXPECT_EQ(tovi_sim::cnc_current_path(), 2) << path;
    }
    EXPECT_EQ(tovi_sim::cnc_current_path(), 2) << path;
  }
  const CncPathScope one(1);
  EXPECT_EQ(one.code(), 0);
  const CncPathScope keep(0);
  EXPECT_EQ(keep.code(), 0);
}

TEST_F(ReaderFrameTest, AScopeOfPathZeroOrTheCurrentPathOrNoSwitchSelectsNothing) {
  select(2);
  {
    const CncPathScope zero(0);
    const CncPathScope same(2);
    // Path 3 exists, so it is the false argument that keeps it from being selected; the scope
    // still reports 0.
    const CncPathScope other_task(3, false);
    EXPECT_EQ(other_task.code(), 0);
    EXPECT_EQ(tovi_sim::cnc_current_path(), 2);
  }
  EXPECT_EQ(tovi_sim::cnc_current_path(), 2);
}

// ---- return code into a PMC word -----------------------------------------------------------

TEST_F(ReaderFrameTest, ResultToPmcWritesTheCodeAsASignedWord) {
  EXPECT_EQ(qvfunc_result_to_pmc(-3, kAreaD, 100, 0), 0);
  const auto w = writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].area, kAreaD);
  EXPECT_EQ(w[0].address, 100u);
  EXPECT_EQ(w[0].data_type, 1);
  // -3 in 16 bits is 65536 - 3 = 65533, or 0xFFFD.
  EXPECT_EQ(w[0].value, 0xFFFDu);
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_TRUE(shown().empty());
}

TEST_F(ReaderFrameTest, ResultToPmcSelectsTheUnitInTheThousands) {
  ASSERT_TRUE(tovi_sim::pmc_define_unit(2, tovi_sim::PmcUnitSpec{}));
  // The area code carries the unit: 2000 + kAreaD is split into unit 2 and the plain area.
  EXPECT_EQ(qvfunc_result_to_pmc(7, 2000 + kAreaD, 10, 0), 0);
  const auto w = writes();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].unit, 2);
  EXPECT_EQ(w[0].value, 7u);
}

TEST_F(ReaderFrameTest, ResultToPmcWithTypeCode99WritesNothing) {
  // The result 1 also stands for a failed write; the clear error flag and the empty console tell
  // the two apart.
  EXPECT_EQ(qvfunc_result_to_pmc(3, kQvNoResultPmc, 100, 0), 1);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_TRUE(shown().empty());
}

TEST_F(ReaderFrameTest, ResultToPmcWriteFailureShowsTheNotificationOnInterpreterZeroOnly) {
  tovi_sim::PmcFault fault;
  fault.area = kAreaD;
  fault.code = 6;
  tovi_sim::pmc_inject(fault);
  // The silent call goes first, because interpreter 0 sets the flag and fills the console. The
  // injected fault holds for both calls.
  EXPECT_EQ(qvfunc_result_to_pmc(3, kAreaD, 100, 1), 1);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(qvfunc_err_flag, 0);

  EXPECT_EQ(qvfunc_result_to_pmc(3, kAreaD, 100, 0), 1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"QVFunc Result notification", "PMC Writing Ret = 6",
                                               "pmc=9, address=100"}));
  EXPECT_EQ(qvfunc_err_flag, 1);
  EXPECT_TRUE(writes().empty());
}

// ---- error texts -----------------------------------------------------------------------------

TEST_F(ReaderFrameTest, ErrorTextSplitsTheArgumentsOverTwoLinesAndDropsTheRest) {
  // 26 + 26 + 8 = 60 characters against two lines of 26, so the eight c's have no place.
  const std::string args = std::string(26, 'a') + std::string(26, 'b') + std::string(8, 'c');
  char l1[kErrBoxLineSize];
  char l2[kErrBoxLineSize];
  char l3[kErrBoxLineSize];
  qvfunc_error_text(3, "rdncstats", args.c_str(), l1, l2, l3);
  EXPECT_STREQ(l1, "Ret=3 rdncstats");
  EXPECT_EQ(std::string(l2), std::string(26, 'a'));
  EXPECT_EQ(std::string(l3), std::string(26, 'b'));

  qvfunc_error_text(-1, "x", "[6_0]", l1, l2, l3);
  EXPECT_STREQ(l1, "Ret=-1 x");
  EXPECT_STREQ(l2, "[6_0]");
  EXPECT_STREQ(l3, "");
}

TEST_F(ReaderFrameTest, ErrorTextCutsALongNameAndTakesTheCodeAs16Bits) {
  char l1[kErrBoxLineSize];
  char l2[kErrBoxLineSize];
  char l3[kErrBoxLineSize];
  const std::string name(100, 'n');
  // 65541 keeps its low 16 bits, 5. "Ret=5 " takes 6 characters and 20 of the name follow, 26 in
  // all, as long as a full argument line.
  qvfunc_error_text(65536 + 5, name.c_str(), "", l1, l2, l3);
  EXPECT_EQ(std::string(l1), "Ret=5 " + std::string(20, 'n'));
}

TEST_F(ReaderFrameTest, ErrorBoxShowsThreeLinesAndSetsTheFlag) {
  qvfunc_error_box(4, qvfunc_trace_name("rdmodal"), "[0_1_99_0_0]");
  EXPECT_EQ(shown(), (std::vector<std::string>{"Ret=4 rdmodal", "[0_1_99_0_0]", ""}));
  EXPECT_EQ(qvfunc_err_flag, 1);
}

TEST_F(ReaderFrameTest, TraceNameIsTheCallersWhileItIsNamed) {
  copy_text(qvfunc_caller_name, kQvCallerNameSize, "idrdpmc[109_100]");
  // A stored caller name is not enough; it replaces the reader's own name once qvfunc_caller_named
  // is set.
  EXPECT_STREQ(qvfunc_trace_name("rdncstats"), "rdncstats");
  qvfunc_caller_named = 1;
  EXPECT_STREQ(qvfunc_trace_name("rdncstats"), "idrdpmc[109_100]");
}

// ---- the two-line failure trace -------------------------------------------------------------

struct FailBoxCase {
  int rc;
  bool show_busy;
  std::vector<std::string> lines;
};

class FailBoxTest : public ReaderFrameTest, public ::testing::WithParamInterface<FailBoxCase> {};

TEST_P(FailBoxTest, SetsTheFlagAndShowsTheCallUnlessBusy) {
  const FailBoxCase& c = GetParam();
  qvfunc_fail_box("distance[2]", c.rc, c.show_busy);
  // The flag is set even in the case that shows no lines: code -1 with show_busy false.
  EXPECT_EQ(qvfunc_err_flag, 1);
  EXPECT_EQ(shown(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, FailBoxTest,
    ::testing::Values(FailBoxCase{5, false, {"distance[2]", "  Return Value= 5"}},
                      FailBoxCase{-1, false, {}},
                      FailBoxCase{-1, true, {"distance[2]", "  Return Value= -1"}}));

// ---- the other interpreters -----------------------------------------------------------------

TEST_F(ReaderFrameTest, StoreRcFillsTheScriptStatusReturnCode) {
  qvfunc_store_rc(7);  // no record: nothing happens
  ComParm parm{};
  // A value other than the initial 0 makes the storing of 0 below visible.
  parm.return_code = 99;
  drmTimerSetting.pComParm = &parm;
  qvfunc_store_rc(0);
  EXPECT_EQ(parm.return_code, 0);
  qvfunc_store_rc(-1);
  EXPECT_EQ(parm.return_code, -1);
}

}  // namespace
