// array_data_upper_test.cpp - the array data rows of the cursor focus and the
// key-in field: the cursor record of the group the executor runs, read and
// written through the rows, and a keyed number stored in a P-code variable.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>

#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/screen_group_rows.h"
#include "datafunc/array_data.h"
#include "datafunc/array_data_fixture.h"
#include "executor/cursor_focus_internal.h"

namespace {

class CursorRowsTest : public ArrayDataTest {
 protected:
  void SetUp() override {
    ArrayDataTest::SetUp();
    saved_tbl_ = screen_grp_tbl;
    saved_cnt_ = screen_grp_cnt;
    std::snprintf(groups_[0].name, sizeof groups_[0].name, "MAIN");
    std::snprintf(groups_[1].name, sizeof groups_[1].name, "SUB");
    groups_[0].focus.part = 5;
    groups_[0].focus.member_pos = 2;
    screen_grp_tbl = groups_;
    screen_grp_cnt = 2;
    cur_group_set("MAIN", 3);
    focus_cursor_order = 7;
    focus_flags = 0;
    focus_request = {};
  }
  void TearDown() override {
    cur_group_set("", 0);
    screen_grp_tbl = saved_tbl_;
    screen_grp_cnt = saved_cnt_;
    loop_records_reset();
    crsp = nullptr;
    kidx = 0;
    ArrayDataTest::TearDown();
  }
  ScreenGroup groups_[2] = {};
  ScreenGroup* saved_tbl_ = nullptr;
  std::int16_t saved_cnt_ = 0;
};

QvFuncArgs cursor_args(std::initializer_list<std::int32_t> v) {
  QvFuncArgs a{};
  int i = 0;
  for (std::int32_t x : v) a.arg[i++] = x;
  return a;
}

TEST_F(CursorRowsTest, ReadCursorKinds) {
  // Index (2, 3) of a 3 x 4 array is record 2 + 3 x (3 - 1) = 8.
  struct Case {
    std::int32_t kind, value, expected;
  } cases[] = {{1, 42, 42},       {2, 0, 5},        {3, 0, 7},  {4, 0, 8},
               {4, 3, 10},        {5, 0, 12},       {6, 0, 20005}, {7, 0, 20012},
               {8, 42, 0},        {0, 42, 0}};
  for (const Case& c : cases) {
    QvFuncArgs a = cursor_args({c.kind, c.value, kD, kHeader, kD, kIndex, kAreaD, kResult});
    EXPECT_EQ(qv_rdcursor(&a, 0).value, c.expected) << c.kind << " " << c.value;
    EXPECT_EQ(result_word(), 0);
  }
  // A count that leads past the 32-bit range selects no record.
  for (std::int32_t value : {INT32_MAX, INT32_MAX - 6}) {
    QvFuncArgs a = cursor_args({4, value, kD, kHeader, kD, kIndex, kAreaD, kResult});
    EXPECT_EQ(qv_rdcursor(&a, 0).value, 0) << value;
    EXPECT_EQ(result_word(), 105) << value;
  }
  QvFuncArgs last = cursor_args({4, INT32_MAX - 7, kD, kHeader, kD, kIndex, kAreaD, kResult});
  EXPECT_EQ(qv_rdcursor(&last, 0).value, INT32_MAX);
  groups_[0].focus.part = 0;  // no focused part counts as the first
  QvFuncArgs a = cursor_args({7, 0, kD, kHeader, kD, kIndex, kAreaD, kResult});
  EXPECT_EQ(qv_rdcursor(&a, 0).value, 20008);
  put_index(0, 1);
  EXPECT_EQ(qv_rdcursor(&a, 0).value, 0);
  EXPECT_EQ(result_word(), 105);
  cur_group_set("NONE", 1);  // no group of that name: no cursor record
  a.arg[0] = 6;
  EXPECT_EQ(qv_rdcursor(&a, 0).value, 0);
}

TEST_F(CursorRowsTest, WriteCursorRequests) {
  auto wr = [](std::int32_t mode, std::int32_t value, std::int32_t width = 0) {
    QvFuncArgs a = cursor_args({mode, value, 0, 0, 0, 0, kAreaD, kResult, width});
    return qv_wrcursor(&a, 0).value;
  };
  focus_flags = kFocusFunctionRan;
  EXPECT_EQ(wr(1, 20003, 3), 116);
  EXPECT_EQ(result_word(), 116);
  for (std::int32_t mode : {7, 201, -1, 1207}) EXPECT_EQ(wr(mode, 20003), 0) << mode;
  EXPECT_EQ(focus_flags, kFocusFunctionRan);

  // Position 2 is not below the group count: the current group's row 0.
  EXPECT_EQ(wr(1, 20003), 0);
  EXPECT_EQ(focus_flags, kFocusFunctionRan | kFocusRequest | kFocusAfterFunction |
                             kFocusRequestByPart | kFocusValueGiven);
  EXPECT_EQ(focus_request.position, 2);
  EXPECT_EQ(focus_request.group, 0);
  EXPECT_EQ(focus_request.number, 3);
  EXPECT_EQ(focus_request.value, 20003);
  // A request waits: nothing more is taken.
  EXPECT_EQ(wr(1, 10009), 0);
  EXPECT_EQ(focus_request.value, 20003);

  // Mode 4 names a cursor order: no position; a refresh pass asks for a redraw.
  focus_flags = kFocusPassRuns | kFocusRequestByPart;
  EXPECT_EQ(wr(4, 10009), 0);
  EXPECT_EQ(focus_flags, kFocusPassRuns | kFocusRequest | kFocusRedrawWanted | kFocusValueGiven);
  EXPECT_EQ(focus_request.position, 0);
  EXPECT_EQ(focus_request.group, 1);
  EXPECT_EQ(focus_request.number, 9);

  // Request once: the same pending value does nothing, another one requests.
  focus_flags = kFocusFunctionRan | kFocusValueGiven;
  EXPECT_EQ(wr(1001, 10009), 0);
  EXPECT_EQ(focus_flags, kFocusFunctionRan | kFocusValueGiven);
  EXPECT_EQ(wr(1001, 10008), 0);
  EXPECT_NE(focus_flags & kFocusRequest, 0);
  EXPECT_EQ(focus_request.value, 10008);

  // Mode 2 with a focus present only notes the value; without enabling bits nothing.
  focus_flags = kFocusFunctionRan;
  EXPECT_EQ(wr(2, 5), 0);
  EXPECT_EQ(focus_flags, kFocusFunctionRan | kFocusValueGiven);
  EXPECT_EQ(focus_request.value, 5);
  focus_flags = 0;
  EXPECT_EQ(wr(1, 7), 0);
  EXPECT_EQ(focus_flags, 0);
}

TEST_F(CursorRowsTest, KeyInNumberIntoPcodeVariable) {
  ASSERT_TRUE(tovi_sim::cnc_set_pcode(1, 10000, tovi_sim::CncPcode{7, 2}));
  auto wr = [](std::int32_t code, std::int32_t type, std::int32_t end) {
    QvFuncArgs a = cursor_args({code, 10000, type, 0, end, kAreaD, kResult});
    return qv_wrkeyindata(&a, 0).value;
  };
  EXPECT_EQ(wr(300, 4, 0), 114);  // no key-in buffer
  EXPECT_EQ(result_word(), 114);
  char text[32] = "";
  crsp = text;
  kidx = 0;
  EXPECT_EQ(wr(300, 4, 0), 0);  // empty: nothing written
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10000), (tovi_sim::CncPcode{7, 2}));

  std::snprintf(text, sizeof text, "-12.9");
  kidx = 5;
  EXPECT_EQ(wr(300, 2, 0), 106);
  EXPECT_EQ(wr(200, 4, 0), 100);
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10000), (tovi_sim::CncPcode{7, 2}));
  EXPECT_EQ(wr(300, 4, 0), 0);
  EXPECT_EQ(tovi_sim::cnc_pcode(1, 10000), (tovi_sim::CncPcode{-12, 0}));
  EXPECT_EQ(kidx, 5);
  EXPECT_EQ(wr(300, 4, 2), 0);  // end mode 2 resets the key-in
  EXPECT_EQ(kidx, 0);
  EXPECT_STREQ(text, "");

  std::snprintf(text, sizeof text, "12a");
  kidx = 3;
  EXPECT_EQ(wr(300, 4, 0), 115);
  EXPECT_EQ(result_word(), 115);
  EXPECT_TRUE(shown().empty());
  // Not handed to a result word: the box.
  QvFuncArgs a = cursor_args({300, 10000, 4, 0, 0, kQvNoResultPmc, 0});
  EXPECT_EQ(qv_wrkeyindata(&a, 0).value, 115);
  ASSERT_FALSE(shown().empty());
  EXPECT_EQ(shown().at(0), "wrkeyindata[]");
}

}  // namespace
