// The alarm, operator-message, executing-program and program-directory
// readers against the simulated CNC: the texts they return, the code in the
// result word, the directory cache and the page position.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdint>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/loop_records.h"
#include "base/text_conv.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"
#include "datafunc_fixture.h"

namespace {

// Word in the D area where the readers under test leave their result code. Calls that pass area 99
// instead are checked by their text alone.
constexpr int kResult = 300;

std::int16_t result_word() {
  return static_cast<std::int16_t>(tovi_sim::pmc_get_word(1, kAreaD, kResult));
}

// Arguments not listed stay zero through the value initialisation. The list must not be longer
// than the arg array, since the loop does not check it. A null text becomes "(null)", so it can be
// told from an empty text and never reaches the std::string constructor.
std::string call(QvFunc f, std::vector<std::int32_t> values) {
  QvFuncArgs a{};
  for (std::size_t i = 0; i < values.size(); ++i) a.arg[i] = values[i];
  const char* t = f(&a, 0).text;
  return t != nullptr ? t : "(null)";
}

tovi_sim::CncAlarm alarm(std::int32_t number, std::int16_t type, std::int16_t axis,
                         const char* message) {
  tovi_sim::CncAlarm a;
  a.number = number;
  a.type = type;
  a.axis = axis;
  a.message = message;
  return a;
}

class DirReadersTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    // A value no test expects, so a later 0 in the result word proves that the reader wrote it.
    tovi_sim::pmc_set_word(1, kAreaD, kResult, 0x7777);
  }
  void TearDown() override {
    // Moves the directory page far back, so the position one test reached does not carry over into
    // the next.
    call(qv_setrdprgtop, {-20000, 1});
    text_conv_reset();
    // A test may have pointed this at a DataField on its own stack, which is gone by now.
    cur_data_field = nullptr;
    reader_frame_reset();
    DataFuncTest::TearDown();
  }

  // Replaces the program directory of path 1. Each body is "O;" plus the number, so its length
  // follows from the number: program 12 holds "O;12", 4 characters. A failed ASSERT here leaves
  // only this helper, not the calling test.
  static void programs(std::initializer_list<std::pair<std::int32_t, const char*>> list) {
    tovi_sim::CncPrograms p;
    for (const auto& [n, comment] : list) p.programs[n] = {comment, "O;" + std::to_string(n)};
    ASSERT_TRUE(tovi_sim::cnc_set_programs(1, p));
  }
};

TEST_F(DirReadersTest, AlarmListsByKind) {
  // The axis letters come from this per-axis parameter: alarm 1001 on axis 2 is listed as "1001Y",
  // while axis 0 adds no letter.
  tovi_sim::CncItem letters;
  letters.number = 1020;
  letters.per_axis = true;
  letters.values = {'X', 'Y', 'Z'};
  ASSERT_TRUE(tovi_sim::cnc_define(tovi_sim::CncData::kParameter, 0, letters));
  ASSERT_TRUE(tovi_sim::cnc_set_alarms(1, {alarm(1001, 4, 2, "OVER TRAVEL"),
                                           alarm(3002, 3, 0, "PROGRAM"),
                                           alarm(4, 15, 0, "EXTERNAL")}));
  struct Case {
    std::int32_t kind, type, count;
    const char* text;
    std::int16_t layout;
  };
  // Type 99 lists all three alarms, 98 leaves out the type 15 one and 3 keeps only its own type. A
  // count of 0 still delivers one record.
  const Case cases[] = {
      {0, 99, 5, "1001Y 3002 0004 ", 0x400},
      {1, 99, 5, "OT1001 OVER TRAVEL\nPS3002 PROGRAM\nEX0004 EXTERNAL\n", 4},
      {1, 98, 5, "OT1001 OVER TRAVEL\nPS3002 PROGRAM\n", 4},
      {1, 99, 0, "OT1001 OVER TRAVEL\n", 4},
      {1, 3, 5, "PS3002 PROGRAM\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Cleared for each row, so the layout compared below comes from this call and not from the row
    // before.
    text_layout_flags = 0;
    EXPECT_EQ(call(qv_rdalminfo, {c.kind, c.type, c.count, kAreaD, kResult, 0}), c.text);
    EXPECT_EQ(text_layout_flags, c.layout);
    EXPECT_EQ(result_word(), 0);
  }
  // A bad kind, and the wrapped kinds outside a field refresh: code 3.
  for (const std::int32_t kind : {3, 101, 102}) {
    EXPECT_EQ(call(qv_rdalminfo, {kind, 99, 5, kAreaD, kResult, 0}), "");
    EXPECT_EQ(result_word(), 3);
  }
  // A refused read keeps the code in the result word.
  tovi_sim::CncFault fault;
  fault.data = tovi_sim::CncData::kAlarm;
  fault.code = 4;
  tovi_sim::cnc_inject(fault);
  EXPECT_EQ(call(qv_rdalminfo, {1, 99, 5, kAreaD, kResult, 0}), "");
  // The injected code 4 arrives as 5 here, so the reader does not hand the code on unchanged. The
  // text is empty, not the "**" of the directory readers.
  EXPECT_EQ(result_word(), 5);
  EXPECT_TRUE(shown().empty());
}

TEST_F(DirReadersTest, AlarmsOfEveryPathWithTheirNames) {
  ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
  ASSERT_TRUE(tovi_sim::cnc_set_alarms(1, {alarm(1001, 4, 0, "A")}));
  ASSERT_TRUE(tovi_sim::cnc_set_alarms(2, {alarm(2002, 3, 0, "B"), alarm(2003, 3, 0, "C")}));
  // Kind 2 puts the path heading before each alarm, so PATH02 appears twice.
  EXPECT_EQ(call(qv_rdalminfo, {2, 99, 10, 99, 0, 0}),
            "PATH01\nOT1001 A\nPATH02\nPS2002 B\nPATH02\nPS2003 C\n");
  // The last argument picks path 2; the current path must still be 1 after the read.
  EXPECT_EQ(call(qv_rdalminfo, {1, 99, 10, 99, 0, 2}), "PS2002 B\nPS2003 C\n");
  EXPECT_EQ(tovi_sim::cnc_current_path(), 1);
  // The count bounds the records over all paths.
  EXPECT_EQ(call(qv_rdalminfo, {2, 99, 2, 99, 0, 0}), "PATH01\nOT1001 A\nPATH02\nPS2002 B\n");
}

TEST_F(DirReadersTest, WrappedAlarmsFollowTheFieldWidth) {
  DataField field{};
  field.size = 20;
  cur_data_field = &field;
  ASSERT_TRUE(tovi_sim::cnc_set_alarms(
      1, {alarm(1001, 4, 0, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"), alarm(7, 0, 0, "ONE\nTWO")}));
  // Width 20, prefix "OT1001 " (type text + 4 = 6, one blank more): 13
  // characters a line, continuation lines indented by 7.
  EXPECT_EQ(call(qv_rdalminfo, {101, 99, 5, 99, 0, 0}),
            "OT1001 ABCDEFGHIJKLM\n       NOPQRSTUVWXYZ\n"
            "SW0007 ONE\n       TWO\n");
  // The 7-character prefix is already wider than the field, yet it is still written, without any
  // message text.
  field.size = 4;  // no room for message characters
  EXPECT_EQ(call(qv_rdalminfo, {101, 99, 1, 99, 0, 0}), "OT1001 \n");
}

TEST_F(DirReadersTest, OperatorMessageAndExecutingProgram) {
  ASSERT_TRUE(tovi_sim::cnc_set_messages(1, {{5, 0, "DOOR OPEN"}}));
  EXPECT_EQ(call(qv_rdopmsg, {0, kAreaD, kResult, 0}), "5 DOOR OPEN");
  EXPECT_EQ(result_word(), 0);
  // A number equal to the limit is already left out of the text, while 5 above is shown.
  ASSERT_TRUE(tovi_sim::cnc_set_messages(1, {{static_cast<std::int16_t>(opmsg_number_limit), 0,
                                              "LATE"}}));
  EXPECT_EQ(call(qv_rdopmsg, {0, kAreaD, kResult, 0}), "LATE");
  ASSERT_TRUE(tovi_sim::cnc_set_messages(1, {}));
  EXPECT_EQ(call(qv_rdopmsg, {0, kAreaD, kResult, 0}), "");
  EXPECT_EQ(call(qv_rdopmsg, {1, kAreaD, kResult, 0}), "**");
  EXPECT_EQ(result_word(), 4);
  EXPECT_EQ(qvfunc_err_flag, 1);

  tovi_sim::CncPrograms p;
  p.executing = "N1 G00;\nN2 G01;\nN3 M30;\nN4;";
  ASSERT_TRUE(tovi_sim::cnc_set_programs(1, p));
  // The first argument is the number of blocks to skip: 2 starts at N3, and 9 goes past the four
  // blocks and gives an empty text.
  EXPECT_EQ(call(qv_rdexecprog, {2, 99, 0, 0}), "N3 M30;\nN4;");
  EXPECT_EQ(text_layout_flags, 0x11);
  EXPECT_EQ(call(qv_rdexecprog, {9, 99, 0, 0}), "");
  EXPECT_EQ(call(qv_rdexecprog, {0, 99, 0, 0}), p.executing);
}

TEST_F(DirReadersTest, ProgramDirectoryByNumberIsCachedUntilThePageMoves) {
  programs({{1, "(A)"}, {2, "(B)"}, {12, "(C)"}, {40, "(D)"}});
  struct Case {
    std::int32_t kind, first, last;
    const char* text;
  };
  // Each row uses another kind because every kind keeps its own text. Both ends of the range are
  // included, and kind 2 adds the program size, 4 for "O;12".
  const Case cases[] = {
      {0, 1, 12, "O0001 O0002 O0012"},
      {1, 2, 40, "O0002 (B)\nO0012 (C)\nO0040 (D)"},
      {2, 12, 12, "O0012 (C) 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(call(qv_rdprgdir, {c.kind, c.first, c.last, kAreaD, kResult, 0}), c.text);
    EXPECT_EQ(result_word(), 0);
  }
  // The second call of a kind returns the kept text whatever its range.
  EXPECT_EQ(call(qv_rdprgdir, {0, 40, 40, kAreaD, kResult, 0}), "O0001 O0002 O0012");
  // A move by 0 leaves the page where it is but still drops the kept text, so the next call reads
  // its own range.
  call(qv_setrdprgtop, {0, 0});
  EXPECT_EQ(call(qv_rdprgdir, {0, 40, 40, kAreaD, kResult, 0}), "O0040");
  // A range past the last program lists nothing and keeps nothing.
  clear_prgdir_names();
  EXPECT_EQ(call(qv_rdprgdir, {0, 41, 9999, kAreaD, kResult, 0}), "");
  EXPECT_EQ(result_word(), 0);
  EXPECT_EQ(prgdir_names[0][0], nullptr);
  // A kind outside 0..2: code 3.
  EXPECT_EQ(call(qv_rdprgdir, {3, 1, 9999, kAreaD, kResult, 0}), "**");
  EXPECT_EQ(result_word(), 3);
}

TEST_F(DirReadersTest, ProgramDirectoryEmptyAndFailing) {
  programs({});
  EXPECT_EQ(call(qv_rdprgdir, {1, 1, 9999, kAreaD, kResult, 0}), "");
  EXPECT_EQ(call(qv_rdprgdir2, {1, 5, kAreaD, kResult, 0}), "");
  EXPECT_EQ(result_word(), 0);
  programs({{1, "(A)"}});
  tovi_sim::CncFault fault;
  fault.data = tovi_sim::CncData::kDirectory;
  fault.code = 5;
  tovi_sim::cnc_inject(fault);
  EXPECT_EQ(call(qv_rdprgdir2, {1, 5, kAreaD, kResult, 0}), "**");
  EXPECT_EQ(result_word(), 5);
  EXPECT_EQ(qvfunc_err_flag, 1);
}

// First above last still asks the CNC, which refuses a count below 1 with
// its length code; a count past 16 bits is refused with the number code,
// unasked. Nothing is listed or kept.
TEST_F(DirReadersTest, ProgramDirectoryWithFirstAboveLastDeliversTheCodeOfTheRequest) {
  programs({{1, "(A)"}, {2, "(B)"}});
  struct Case {
    std::int32_t first, last;
    std::int16_t code;
    bool asked;
  };
  // Counted as last - first + 1, the rows give 0, -98, a value far outside 32 bits, and -39998.
  // The last one is below -32768 and would turn positive if cut to 16 bits.
  const Case cases[] = {{2, 1, 2, true},
                        {100, 1, 2, true},
                        {INT32_MAX, INT32_MIN, 3, false},
                        {40000, 1, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    // A kept text would be returned without a request and would also spoil the null check below.
    clear_prgdir_names();
    EXPECT_EQ(call(qv_rdprgdir, {0, c.first, c.last, kAreaD, kResult, 0}), "**");
    EXPECT_EQ(result_word(), c.code);
    // The calls after the reader's read of the current path.
    const std::vector<std::string> calls = tovi_sim::last_calls();
    const auto named = [](const char* name) {
      return [name](const std::string& x) { return x.find(name) != std::string::npos; };
    };
    // Searched from the newest call backwards, so the path read found belongs to this row and not
    // to an earlier one.
    const auto path_read = std::find_if(calls.rbegin(), calls.rend(), named("f_cnc_getpath"));
    ASSERT_NE(path_read, calls.rend());
    // In reverse order this range holds just the calls made after that path read.
    const bool asked = std::any_of(calls.rbegin(), path_read, named("f_cnc_rdprogdir2"));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(prgdir_names[0][0], nullptr);
  }
}

TEST_F(DirReadersTest, PagedDirectoryFollowsItsTopAndFallsBackFromThePastEnd) {
  std::initializer_list<std::pair<std::int32_t, const char*>> list = {
      {1, "(A)"}, {2, "(B)"}, {12, "(C)"}, {40, "(D)"}, {41, "(E)"}};
  programs(list);
  EXPECT_EQ(call(qv_rdprgdir2, {0, 2, kAreaD, kResult, 0}), "O0001 O0002");
  // The move is relative and counts programs, not pages: the top goes from 0 to 2, then to 4,
  // where only program 41 is left.
  call(qv_setrdprgtop, {2, 0});
  EXPECT_EQ(call(qv_rdprgdir2, {0, 2, kAreaD, kResult, 0}), "O0012 O0040");
  call(qv_setrdprgtop, {2, 0});
  EXPECT_EQ(call(qv_rdprgdir2, {0, 2, kAreaD, kResult, 0}), "O0041");  // the last page
  call(qv_setrdprgtop, {2, 0});  // past the end: back to the last page shown
  EXPECT_EQ(call(qv_rdprgdir2, {0, 2, kAreaD, kResult, 0}), "O0041");
  // One back from top 4 is 3, which lists 40 and 41. This also shows that the fallback reset the
  // top itself: from 6 the move would end at 5, still past the end.
  call(qv_setrdprgtop, {-1, 0});
  EXPECT_EQ(call(qv_rdprgdir2, {1, 2, kAreaD, kResult, 0}), "O0040 (D)\nO0041 (E)");
  // Plain addition would bring the top back to 3 and list O0040; the moves are bounded, so the
  // page ends at the first program.
  call(qv_setrdprgtop, {20000, 0});
  call(qv_setrdprgtop, {-20000, 0});
  EXPECT_EQ(call(qv_rdprgdir2, {0, 1, kAreaD, kResult, 0}), "O0001");
  // Script interpreters do not move the page.
  QvFuncArgs a{};
  a.arg[0] = 3;
  // The second argument is 1 here, where call() passes 0. Had the move by 3 counted, the next read
  // would give O0040.
  qv_setrdprgtop(&a, 1);
  EXPECT_EQ(call(qv_rdprgdir2, {0, 1, kAreaD, kResult, 0}), "O0001");
}

}  // namespace
