// call_text_upper_test.cpp - call texts that name the rows of the parts,
// bound as at task entry: parsed to their bodies, called with their raw text
// or their arguments, and a failure they report.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datafunc/call_text.h"
#include "datafunc/datafunc_fixture.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "parts/parts_qvfuncs.h"

namespace {

using CallTextTest = DataFuncTest;

TEST_F(CallTextTest, ParseFindsABoundRowAndItsFlag) {
  QvFunc f = nullptr;
  QvFuncArgs args{};
  std::uint8_t flag = 9;
  EXPECT_EQ(call_text_parse("msghis(1,2,3)", &f, &args, kQvFuncArgCount, &flag), 3);
  EXPECT_EQ(f, qv_cnc_msghis);
  EXPECT_EQ(flag, 1);
  char raw[kRawArgMax + 1];
  EXPECT_EQ(call_text_split("str_msghis(1_a.txt", &f, raw), -2);
  EXPECT_EQ(f, qv_str_msghis);
}

TEST_F(CallTextTest, RawCallReachesItsRowWithTheText) {
  int error = 0;
  call_text_exec("str_msghis(1_HIST.TXT)", &error);
  EXPECT_EQ(error, 0);  // the raw form leaves the flag alone
  EXPECT_EQ(shown().at(0), "Memory card is not inserted.");
}

TEST_F(CallTextTest, ExecReturnsTheResultOfABoundRow) {
  int error = 0;
  EXPECT_EQ(call_text_exec("setproperty(5,0,0,0,0,0,0,0,0,0,0,0)", &error), 999);
  EXPECT_EQ(error, 0);
}

// A function that reports a failure: -3, and the flag is cleared.
TEST_F(CallTextTest, AReportedFailureComesBackAsItsCode) {
  int error = 0;
  qvfunc_err_flag = 1;  // a stale flag does not count
  EXPECT_EQ(call_text_exec("setproperty(5)", &error), 999);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(call_text_exec("qv_txtmsg(1)", &error), 0);  // a part's source: refused
  EXPECT_EQ(error, -3);
  EXPECT_EQ(qvfunc_err_flag, 0);
}

TEST_F(CallTextTest, MsghisPassesItsSevenArgumentsOn) {
  int error = 0;
  call_text_eval("msghis(1,9,3,4,5,6,7)", &error);
  const std::vector<std::string> lines = shown();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "msghis[1_9_3]");
}

}  // namespace
