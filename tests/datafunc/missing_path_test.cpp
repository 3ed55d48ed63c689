// A path the CNC lacks: every CNC body that takes a path fails with the code
// of the path switch when the path cannot be selected, and reads and writes
// nothing on the path that stays current in its place. The CNC has two paths;
// every call names path 9 (or one a 16-bit word would wrap onto path 1)
// while path 1, which holds a value for each of them, is current.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/semaphores.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/tool_cache.h"
#include "datafunc_fixture.h"

namespace {

using tovi_sim::CncData;
using tovi_sim::CncItem;
using tovi_sim::CncType;

constexpr std::int32_t kFail32 = -2147483647;
constexpr std::int32_t kFail16 = -32767;
constexpr int kPathCode = 11;

class MissingPathTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    tovi_sim::make_semaphore(kToolCacheSemaphore, 1);
    // Path 1 holds a value for every call below; path 9 does not exist.
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 500, 12));
    ASSERT_TRUE(tovi_sim::cnc_set_macro(1, 101, 3));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_offset(1, 3, 1, 1500));
    ASSERT_TRUE(tovi_sim::cnc_set_axis_value(tovi_sim::CncAxisData::kAbsolute, 1, 1, 4321));
    ASSERT_TRUE(tovi_sim::cnc_set_spindle_speed(1, 1, 1200));
    CncItem p;
    p.number = 6301;
    p.type = CncType::kLong;
    p.values = {77};
    ASSERT_TRUE(tovi_sim::cnc_define(CncData::kParameter, 0, p));
    tovi_sim::CncPrograms progs;
    progs.programs[1234] = {"(FIRST)", "O1234;"};
    ASSERT_TRUE(tovi_sim::cnc_set_programs(1, progs));
    ASSERT_TRUE(tovi_sim::cnc_set_tool_item(1, 1, 1, 55));
    ASSERT_EQ(f_cnc_setpath(1), 0);
    tovi_sim::console_clear();
  }
  void TearDown() override {
    unfetchtool();
    DataFuncTest::TearDown();
  }

  // Path 1 exactly as SetUp left it: nothing was written there.
  static void expect_path1_untouched(const char* text) {
    EXPECT_EQ(tovi_sim::cnc_current_path(), 1) << text;
    EXPECT_EQ(tovi_sim::cnc_macro(1, 500), 12.0) << text;
    EXPECT_EQ(tovi_sim::cnc_macro(1, 101), 3.0) << text;
    EXPECT_EQ(tovi_sim::cnc_tool_offset(1, 3, 1), 1500) << text;
    EXPECT_EQ(tovi_sim::cnc_value(CncData::kParameter, 1, 6301, 0), 77) << text;
    const auto progs = tovi_sim::cnc_programs(1);
    ASSERT_TRUE(progs.has_value());
    EXPECT_EQ(progs->programs.count(1234), 1u) << text;
    EXPECT_EQ(tovi_sim::cnc_tool_item(1, 1, 1), 55) << text;
  }
};

struct MissingPathCase {
  const char* text;
  std::int32_t result;  // what the call gives when its path cannot be selected
};

void PrintTo(const MissingPathCase& c, std::ostream* os) { *os << c.text; }

class MissingPathRowTest : public MissingPathTest,
                           public ::testing::WithParamInterface<MissingPathCase> {};

TEST_P(MissingPathRowTest, FailsWithTheSwitchCodeAndLeavesTheCurrentPathAlone) {
  const MissingPathCase& c = GetParam();
  int error = 0;
  qvfunc_err_flag = 0;
  EXPECT_EQ(call_text_exec(c.text, &error), c.result) << c.text;
  expect_path1_untouched(c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, MissingPathRowTest,
    ::testing::Values(
        // the reader frame and its family
        MissingPathCase{"rdtofs(3,1,9)", kFail32}, MissingPathCase{"rdtofs(3,1,65537)", kFail32},
        MissingPathCase{"rdparam(6301,0,8,9)", kFail32}, MissingPathCase{"acts2(1,9)", 0},
        MissingPathCase{"absolute(1,9)", kFail32}, MissingPathCase{"rdtofs3(3,1,9)", kFail32},
        // macro, setting and program rows
        MissingPathCase{"rdmacro(500,99,0,9)", kFail32},
        MissingPathCase{"wrmacro(500,77,0,99,0,9)", kFail16},
        MissingPathCase{"wrmacro(500,77,0,99,0,-65535)", kFail16},
        MissingPathCase{"wrtofs(3,1,5,99,0,9)", kFail32},
        MissingPathCase{"wrparam(6301,0,8,5,99,0,9)", kFail32},
        MissingPathCase{"progdel(-1,99,0,9)", kFail16},
        MissingPathCase{"progdel(1234,99,0,9)", kFail16},
        // copyval: the destination (kind-X names the path) and the source
        MissingPathCase{"copyval(209,101,7,0,0,201,500,7,0,0,99,0)", 0},
        MissingPathCase{"copyval(201,101,7,0,0,209,500,7,0,0,99,0)", 0},
        // the tool rows: the code of the switch
        MissingPathCase{"fetchtool(1,1,9)", kPathCode}, MissingPathCase{"wrtool(1,1,5,9)", kPathCode},
        MissingPathCase{"deltool(1,1,9)", kPathCode}));

TEST_F(MissingPathTest, TextReadersGiveTheirFailureText) {
  for (const char* text : {"rdopmsg(0,99,0,9)", "rdexecprog(0,99,0,9)", "rdopmsg2(0,-1,99,0,9)"}) {
    int error = 0;
    const QvResult r = call_text_eval(text, &error);
    ASSERT_NE(r.text, nullptr) << text;
    EXPECT_STREQ(r.text, "**") << text;
    expect_path1_untouched(text);
  }
}

}  // namespace
