// The program-folder browsers ("progpdf"), the main-program name
// ("progpdfmain") and the screen requests of "swscreen" against the
// simulated CNC's program store and the screen loop's request words, each
// field read in the member turns of the executor's group run.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/data_field_record.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/startup_config.h"
#include "datafunc/prog_folders.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/datafunc_fixture.h"
#include "datafunc/reader_frame.h"
#include "executor/group_lookup_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/screen_tables_internal.h"

namespace {

constexpr int kResult = 300;
constexpr const char* kPath1 = "//CNC_MEM/USER/PATH1/";

std::int16_t result_word() {
  return static_cast<std::int16_t>(tovi_sim::pmc_get_word(1, kAreaD, kResult));
}

class ProgFoldersTest : public DataFuncTest {
 protected:
  void SetUp() override {
    DataFuncTest::SetUp();
    tovi_sim::pmc_set_word(1, kAreaD, kResult, 0x7777);
    field = DataField{};
    field.size = 20;
    field.row_count = 3;
    field.field_class = kFieldRead;
    cur_data_field = &field;
    refresh(0);
    for (int i = 1; i <= 7; ++i) {
      tovi_sim::CncFolderProgram p;
      p.text = "O000" + std::to_string(i) + "\nM30\n";
      p.comment = i == 1 ? "FIRST" : "";
      ASSERT_TRUE(tovi_sim::cnc_set_folder_program(std::string(kPath1) + "O000" + std::to_string(i), p));
    }
    ASSERT_TRUE(tovi_sim::cnc_add_folder(std::string(kPath1) + "SUB/"));
  }
  void TearDown() override {
    progpdf_reset();
    cur_data_field = nullptr;
    text_layout_flags = 0;
    text_selected_lines = {0, 0};
    grp_member_turn_reset(0);
    setup_member_pos = -1;
    crsp = nullptr;
    kidx = 0;
    loop_records_reset();
    DataFuncTest::TearDown();
  }

  // A refresh of member position p in its own turn.
  static void refresh(int p) {
    grp_member_turn_reset(1);
    grp_member_turn_next();
    setup_member_pos = static_cast<std::int16_t>(p);
  }
  // A switch action of member position p (no field).
  void operate_at(int p) {
    setup_member_pos = -1;
    grp_member_turns.operating = static_cast<std::int16_t>(p);
    cur_data_field = nullptr;
  }
  void back_to_field() {
    refresh(0);
    cur_data_field = &field;
  }

  static std::string call(QvFunc f, std::vector<std::int32_t> values) {
    QvFuncArgs a{};
    for (std::size_t i = 0; i < values.size(); ++i) a.arg[i] = values[i];
    const char* t = f(&a, 0).text;
    return t != nullptr ? t : "(null)";
  }
  // progpdf (c, k, p1..p5) with its code into D300.
  static std::string pdf(std::int32_t c, std::int32_t k, std::vector<std::int32_t> p = {}) {
    std::vector<std::int32_t> v{c, k};
    for (std::size_t i = 0; i < 5; ++i) v.push_back(i < p.size() ? p[i] : 0);
    v.push_back(9);
    v.push_back(kResult);
    return call(qv_progpdf, v);
  }
  // An operation by a switch of position 0, then the list as the field shows it.
  std::string operate(std::int32_t k, std::int32_t p1) {
    operate_at(0);
    pdf(2, k, {p1});
    const std::int16_t code = result_word();
    back_to_field();
    const std::string list = pdf(1, 2, {1008, 3012});
    tovi_sim::pmc_set_word(1, kAreaD, kResult, static_cast<std::uint16_t>(code));
    return list;
  }

  DataField field{};
};

TEST_F(ProgFoldersTest, MainProgramNameForms) {
  tovi_sim::CncFolderProgram p;
  p.text = "O12\nM30\n";
  ASSERT_TRUE(tovi_sim::cnc_set_folder_program(std::string(kPath1) + "O12", p));
  ASSERT_EQ(f_cnc_pdf_slctmain("//CNC_MEM/USER/PATH1/O12"), 0);
  field.size = 40;
  struct Case {
    std::int32_t selector;
    const char* text;
    std::int16_t code;
  };
  const Case cases[] = {
      {10, "O0012", 0},
      {11, "PATH1/O0012", 0},
      {12, "USER/PATH1/O0012", 0},
      {13, "//CNC_MEM/USER/PATH1/O0012", 0},
      {0, "O0012", 0},
      {3, "//CNC_MEM/USER/PATH1/O0012", 0},
      {5, "", 101},
      {14, "", 101},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(qv_progpdfmain, {c.selector, 9, kResult, 0}), c.text) << c.selector;
    EXPECT_EQ(result_word(), c.code) << c.selector;
    EXPECT_EQ(text_layout_flags, 5);
  }
  // Longer than the field: the last characters with '~' first, or (bit 1 of
  // the attribute byte) the first ones with '~' last.
  field.size = 8;
  EXPECT_EQ(call(qv_progpdfmain, {13, 9, kResult, 0}), "~1/O0012");
  field.size = 9;
  EXPECT_EQ(call(qv_progpdfmain, {13, 9, kResult, 0}), "~H1/O0012");
  field.attr = 0x02;
  EXPECT_EQ(call(qv_progpdfmain, {13, 9, kResult, 0}), "//CNC_ME~");
  // Not this field's turn: the text is kept.
  setup_member_pos = 1;
  EXPECT_EQ(call(qv_progpdfmain, {10, 9, kResult, 0}), "");
  EXPECT_NE(field.attr2 & kFieldSkipRedraw, 0);
  // A script outside a refresh reads at once and cuts nothing.
  cur_data_field = nullptr;
  setup_member_pos = -1;
  EXPECT_EQ(call(qv_progpdfmain, {10, 9, kResult, 0}), "O0012");
}

// A refused read of the program name gives the empty text and no code:
// result word 0, and no box when the code has nowhere to go.
TEST_F(ProgFoldersTest, MainProgramNameReadThatFailsGivesTheEmptyTextAndNoCode) {
  tovi_sim::CncFolderProgram p;
  p.text = "O12\nM30\n";
  ASSERT_TRUE(tovi_sim::cnc_set_folder_program(std::string(kPath1) + "O12", p));
  ASSERT_EQ(f_cnc_pdf_slctmain("//CNC_MEM/USER/PATH1/O12"), 0);
  for (const char* name : {"f_cnc_exeprgname2", "f_cnc_pdf_rdmain"}) {
    SCOPED_TRACE(name);
    tovi_sim::CallFault f;
    f.call = name;
    f.code = 5;
    f.calls = 1;
    tovi_sim::inject_call_fault(f);
    const std::int32_t selector = std::string(name) == "f_cnc_pdf_rdmain" ? 10 : 0;
    EXPECT_EQ(call(qv_progpdfmain, {selector, 9, kResult, 0}), "");
    EXPECT_EQ(result_word(), 0);
    tovi_sim::inject_call_fault(f);
    tovi_sim::console_clear();
    EXPECT_EQ(call(qv_progpdfmain, {selector, 99, kResult, 0}), "");
    EXPECT_TRUE(shown().empty()) << shown().back();
    EXPECT_EQ(call(qv_progpdfmain, {selector, 9, kResult, 0}), "O0012");
  }
}

TEST_F(ProgFoldersTest, FolderListPagesAndColumns) {
  // Name (8) and comment (12) on one line; folders take the line with their name.
  EXPECT_EQ(pdf(1, 2, {1008, 3012}),
            "SUB/                \n"
            "O0001   (FIRST     )\n"
            "O0002   (          )\n");
  EXPECT_EQ(result_word(), 0);
  EXPECT_EQ(text_layout_flags, 5);
  EXPECT_EQ(text_selected_lines.first, 1);
  EXPECT_EQ(operate(20, 1), "O0003   (          )\nO0004   (          )\nO0005   (          )\n");
  EXPECT_EQ(operate(20, 1), "O0006   (          )\nO0007   (          )\n");
  // Past the last page: the last page stays.
  EXPECT_EQ(operate(20, 1), "O0006   (          )\nO0007   (          )\n");
  EXPECT_EQ(operate(20, -1), "O0003   (          )\nO0004   (          )\nO0005   (          )\n");
  operate(20, -1);
  // Backwards from the first page: the first entry stays 0.
  EXPECT_EQ(operate(20, -1).substr(0, 5), "SUB/ ");
  EXPECT_EQ(operate(20, 7), "SUB/                \nO0001   (FIRST     )\nO0002   (          )\n");
  EXPECT_EQ(result_word(), 201);
}

// The browser's state, its page of entries and its texts are held on the
// controller's heap (where the allocation fault walks reach them), and all of
// it goes back with the release.
TEST_F(ProgFoldersTest, StateLivesOnTheControllersHeap) {
  progpdf_free(kProgPdfAll);
  const std::size_t before = tovi_sim::heap_used();
  EXPECT_EQ(pdf(1, 2, {1008, 3012}).substr(0, 5), "SUB/ ");
  EXPECT_GT(tovi_sim::heap_used(), before);
  progpdf_free(kProgPdfAll);
  EXPECT_EQ(tovi_sim::heap_used(), before);
}

TEST_F(ProgFoldersTest, ColumnLayouts) {
  struct Case {
    std::vector<std::int32_t> columns;
    int rows;
    std::int16_t width;
    const char* text;
    std::int16_t code;
  };
  const Case cases[] = {
      // A negative column starts a second line of each entry: a page of
      // four rows holds two entries.
      {{1008, -13010},
       4,
       20,
       "SUB/                \n\n"
       "O0001   \n (FIRST   )\n",
       0},
      // One blank before a name of 15; a folder's name takes the rest of the line.
      {{11015}, 2, 20, " SUB/               \n O0001          \n", 0},
      // Without the blank, on the first line after the name of 8: cut at the field.
      {{1008, 1015}, 2, 20, "SUB/               ~\nO0001   O0001      ~\n", 0},
      // Sizes right-aligned, with and without their unit (10 bytes a program).
      {{1008, 5110, 5608}, 2, 30, "SUB/                          \nO0001     10[BYTE]      10\n", 0},
      {{1008, 9910}, 3, 20, "", 202},
      {{1001}, 3, 20, "", 201},
      {{1008, 3012, 1000010}, 3, 20, "", 203},
      {{1008}, 0, 20, "", 200},
  };
  for (const Case& c : cases) {
    progpdf_free(kProgPdfAll);
    field.row_count = static_cast<std::uint8_t>(c.rows);
    field.size = static_cast<std::uint8_t>(c.width);
    EXPECT_EQ(pdf(1, 2, c.columns), c.text) << c.columns[0] << " " << c.columns.size();
    EXPECT_EQ(result_word(), c.code) << c.columns[0] << " " << c.columns.size();
  }
  // Two lines an entry: the selection covers both.
  progpdf_free(kProgPdfAll);
  field.row_count = 4;
  field.size = 20;
  pdf(1, 2, {1008, -13010});
  EXPECT_EQ(text_selected_lines.first, 1);
  EXPECT_EQ(text_selected_lines.count, 2);
}

TEST_F(ProgFoldersTest, SelectionEnterLeaveMainAndDelete) {
  pdf(1, 2, {1008, 3012});
  // Enter SUB (the first line), then back to the parent.
  EXPECT_EQ(operate(22, 1), "");
  EXPECT_EQ(result_word(), 0);
  char folder[212] = {};
  ASSERT_EQ(f_cnc_rdpdf_curdir(1, folder), 0);
  EXPECT_STREQ(folder, "//CNC_MEM/USER/PATH1/SUB/");
  EXPECT_EQ(operate(22, -1).substr(0, 4), "SUB/");
  ASSERT_EQ(f_cnc_rdpdf_curdir(1, folder), 0);
  EXPECT_STREQ(folder, kPath1);
  // Down two lines and past the page onto the next one.
  operate(21, 1);
  operate(21, 1);
  EXPECT_EQ(text_selected_lines.first, 3);
  operate(21, 1);
  EXPECT_EQ(text_selected_lines.first, 1);
  // O0003 becomes the main program.
  operate(22, 1);
  EXPECT_EQ(result_word(), 0);
  EXPECT_EQ(tovi_sim::cnc_main_folder_program(), "//CNC_MEM/USER/PATH1/O0003");
  // Deleted: the page closes up.
  EXPECT_EQ(operate(22, 2), "O0004   (          )\nO0005   (          )\nO0006   (          )\n");
  EXPECT_FALSE(tovi_sim::cnc_folder_program("//CNC_MEM/USER/PATH1/O0003").has_value());
  // A program gone behind the browser's back: selection refused with 12.
  ASSERT_EQ(f_cnc_pdf_del("//CNC_MEM/USER/PATH1/O0004"), 0);
  operate(22, 1);
  EXPECT_EQ(result_word(), 12);
  // Selection off: nothing drawn selected; on again at the first line.
  operate(21, 99);
  EXPECT_EQ(text_selected_lines.first, 0);
  operate(21, 0);
  EXPECT_EQ(text_selected_lines.first, 1);
  // At the drive's top, leaving does nothing.
  ASSERT_EQ(f_cnc_wrpdf_curdir(1, "//CNC_MEM/"), 0);
  operate(22, -1);
  EXPECT_EQ(result_word(), 0);
  ASSERT_EQ(f_cnc_rdpdf_curdir(1, folder), 0);
  EXPECT_STREQ(folder, "//CNC_MEM/");
}

TEST_F(ProgFoldersTest, FolderThatDoesNotExistIsRefused) {
  pdf(1, 2, {1008, 3012});
  // SUB is removed after the page was shown: entering it is refused.
  ASSERT_EQ(f_cnc_pdf_del("//CNC_MEM/USER/PATH1/SUB/"), 0);
  operate_at(0);
  pdf(2, 22, {1});
  EXPECT_EQ(result_word(), 12);
  char folder[212] = {};
  ASSERT_EQ(f_cnc_rdpdf_curdir(1, folder), 0);
  EXPECT_STREQ(folder, kPath1);
}

TEST_F(ProgFoldersTest, EmptyFolderListsNothing) {
  ASSERT_TRUE(tovi_sim::cnc_add_folder("//CNC_MEM/USER/EMPTY/"));
  ASSERT_EQ(f_cnc_wrpdf_curdir(1, "//CNC_MEM/USER/EMPTY/"), 0);
  EXPECT_EQ(pdf(1, 2, {1008}), "");
  EXPECT_EQ(result_word(), 0);
  EXPECT_EQ(text_selected_lines.first, 0);
  EXPECT_EQ(operate(20, 1), "");
  operate_at(0);
  pdf(2, 22, {1});
  EXPECT_EQ(result_word(), 210);
}

TEST_F(ProgFoldersTest, SearchForKeyedName) {
  pdf(1, 2, {1008, 3012});
  char keyed[36] = "O5";
  crsp = keyed;
  kidx = 2;
  EXPECT_EQ(operate(22, 3), "O0003   (          )\nO0004   (          )\nO0005   (          )\n");
  EXPECT_EQ(result_word(), 0);
  EXPECT_EQ(text_selected_lines.first, 3);
  std::strcpy(keyed, "SUB/");
  kidx = 4;
  EXPECT_EQ(operate(22, 3).substr(0, 4), "SUB/");
  EXPECT_EQ(text_selected_lines.first, 1);
  std::strcpy(keyed, "O99");
  kidx = 3;
  operate(22, 3);
  EXPECT_EQ(result_word(), 210);
  crsp = nullptr;
  kidx = 0;
  operate(22, 3);
  EXPECT_EQ(result_word(), 210);
}

TEST_F(ProgFoldersTest, DrivesInformationAndNames) {
  ASSERT_TRUE(tovi_sim::cnc_add_folder("//DATA_SV/"));
  field.row_count = 4;
  EXPECT_EQ(pdf(1, 1), "CNC_MEM\nDATA_SV\n");
  EXPECT_EQ(text_selected_lines.first, 1);
  // A field below 12 characters cuts the names.
  progpdf_free(kProgPdfAll);
  field.size = 5;
  EXPECT_EQ(pdf(1, 1), "CNC_M\nDATA_\n");
  operate_at(0);
  pdf(2, 11, {1});
  pdf(2, 12, {1});
  EXPECT_EQ(result_word(), 0);
  char folder[212] = {};
  ASSERT_EQ(f_cnc_rdpdf_curdir(1, folder), 0);
  EXPECT_STREQ(folder, "//DATA_SV/");
  back_to_field();
  EXPECT_EQ(pdf(1, 4, {1}), "DATA_SV");
  ASSERT_EQ(f_cnc_wrpdf_curdir(1, kPath1), 0);
  // The folder text after the drive name, from the slash that follows it.
  EXPECT_EQ(pdf(1, 4, {2}), "/USER/PATH1/");
  ASSERT_EQ(f_cnc_wrpdf_curdir(1, "//DATA_SV/"), 0);
  EXPECT_EQ(pdf(1, 4, {2}), "/");
  ASSERT_EQ(f_cnc_wrpdf_curdir(1, kPath1), 0);
  // Used bytes (7 programs of 10 bytes), free programs.
  EXPECT_EQ(pdf(1, 3, {61}), "70[BYTE]");
  EXPECT_EQ(pdf(1, 3, {66}), "70");
  EXPECT_EQ(pdf(1, 3, {80}), "7");
  EXPECT_EQ(pdf(1, 3, {90}), "993");
  EXPECT_EQ(pdf(1, 3, {64}), "");
  EXPECT_EQ(result_word(), 201);
  EXPECT_EQ(pdf(1, 4, {3}), "");
  EXPECT_EQ(result_word(), 201);
}

TEST_F(ProgFoldersTest, CommandsTurnsAndRelease) {
  struct Case {
    std::int32_t c, k;
    std::vector<std::int32_t> p;
    std::int16_t code;
  };
  const Case cases[] = {
      {3, 1, {}, 101}, {1, 9, {}, 102}, {2, 13, {1}, 102}, {2, 30, {0}, 201}, {2, 31, {-1, 55}, 55},
  };
  for (const Case& c : cases) {
    pdf(c.c, c.k, c.p);
    EXPECT_EQ(result_word(), c.code) << c.c << "," << c.k;
  }
  // Another position's turn: the field keeps its text.
  pdf(1, 2, {1008});
  setup_member_pos = 1;
  EXPECT_EQ(pdf(1, 2, {1008}), "");
  EXPECT_NE(field.attr2 & kFieldSkipRedraw, 0);
  // A code that cannot be handed over shows the box.
  refresh(0);
  tovi_sim::console_clear();
  call(qv_progpdf, {3, 1, 0, 0, 0, 0, 0, 99, 0, 0});
  EXPECT_EQ(shown(), (std::vector<std::string>{"progpdf[3_1_0_", "0_0_0_", "0_99_0_0]", "  Return Value= 101"}));
  // Release of all, twice; then a fresh start.
  operate_at(0);
  pdf(2, 30, {-1, 0});
  pdf(2, 30, {-1, 0});
  back_to_field();
  EXPECT_EQ(pdf(1, 2, {1008}).substr(0, 4), "SUB/");
}

// ---- swscreen ----

class SwscreenTest : public ProgFoldersTest {};

TEST_F(SwscreenTest, RequestsByKind) {
  AutoChgRow rows[1] = {};
  std::strcpy(rows[0].name, "FOLDERS");
  rows[0].cnc_scrn_no = 12805;
  autochg_tbl = rows;
  autochg_cnt = 1;
  tovi_sim::pmc_set_word(1, kAreaD, 400, 0);
  struct Case {
    std::int32_t kind, ref_code, ref_address, value;
    std::int32_t stored;  // long at D400 before the call
    std::int64_t result;
    std::int32_t request;  // 0: none
  };
  const Case cases[] = {
      {0, 109, 400, 0, 150123, 0, 50123},
      {0, 109, 400, 0, 12, 0, 12 + 0x20000000},
      {0, 109, 400, 77, 0, 0, 77 + 0x20000000},
      {3, 109, 400, 0, 12805, 0, 12805 + 0x40000000},
      {1, 109, 400, 12805, 0, 0, 12805 + 0x20000000},
      {1, 109, 400, 12899, 0, 140, 0},
      {1, 109, 400, 112899, 0, 0, 12899},
      {5, 0, 0, 0, 0, 4321, 0},
      {5, 0, 0, 11, 0, 141, 0},
      {6, 0, 0, 0, 0, 106, 0},
      {0, 450, 0, 0, 0, 100, 0},
  };
  for (const Case& c : cases) {
    swscreen_pending = 0;
    swscreen_value = 0;
    scrn_param_block[1] = 5;
    scrn_param_block[11] = 4321;
    tovi_sim::pmc_set_long(1, kAreaD, 400, static_cast<std::uint32_t>(c.stored));
    QvFuncArgs a{};
    const std::int32_t v[] = {c.kind, c.ref_code, c.ref_address, c.value, 9, kResult};
    std::memcpy(a.arg, v, sizeof v);
    const QvResult r = qv_swscreen(&a, 0);
    EXPECT_EQ(r.value, c.result) << c.kind << " " << c.value;
    EXPECT_EQ(swscreen_pending, c.request != 0 ? 1 : 0) << c.kind << " " << c.value;
    EXPECT_EQ(swscreen_value, c.request) << c.kind << " " << c.value;
    // Kind 1 writes its value into the reference.
    if (c.kind == 1) {
      EXPECT_EQ(static_cast<std::int32_t>(tovi_sim::pmc_get_long(1, kAreaD, 400)), c.value);
    }
    if ((c.request & 0x20000000) != 0) {
      EXPECT_EQ(scrn_param_block[0], c.request & 0xFFFF);
      EXPECT_EQ(scrn_param_block[1], 0);
    }
  }
  autochg_tbl = nullptr;
  autochg_cnt = 0;
}

// A kind or reference code past 16 bits is refused with 100 before the
// reference is read or written: never cut to kind 1 or to area G (code 100).
TEST_F(SwscreenTest, ArgumentsPastSixteenBitsAreRefused) {
  const std::int32_t cases[][4] = {
      {1, 65636, 400, 12805},   // G400 by its low 16 bits
      {65537, 109, 400, 12805},  // kind 1 by its low 16 bits
      {1, -65427, 400, 12805},  // 109 - 65536
  };
  for (const auto& v : cases) {
    SCOPED_TRACE(v[1]);
    swscreen_pending = 0;
    tovi_sim::pmc_set_long(1, kAreaG, 400, 0);
    tovi_sim::pmc_set_long(1, kAreaD, 400, 0);
    QvFuncArgs a{};
    const std::int32_t args[] = {v[0], v[1], v[2], v[3], 9, kResult};
    std::memcpy(a.arg, args, sizeof args);
    EXPECT_EQ(qv_swscreen(&a, 0).value, 100);
    EXPECT_EQ(swscreen_pending, 0);
    EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaG, 400), 0u);
    EXPECT_EQ(tovi_sim::pmc_get_long(1, kAreaD, 400), 0u);
    EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, kResult), 100);
  }
  // A result area past 16 bits is not area 9: the code is not delivered.
  QvFuncArgs a{};
  const std::int32_t w[] = {7, 0, 0, 0, 65545, kResult};
  std::memcpy(a.arg, w, sizeof w);
  tovi_sim::pmc_set_word(1, kAreaD, kResult, 0);
  tovi_sim::console_clear();
  EXPECT_EQ(qv_swscreen(&a, 0).value, 1);
  EXPECT_EQ(tovi_sim::pmc_get_word(1, kAreaD, kResult), 0);
  EXPECT_EQ(shown(), (std::vector<std::string>{"swscreen[7_0_0", "  _0_65545_" + std::to_string(kResult) + "]",
                                               "  Return Value= 142"}));
}

TEST_F(SwscreenTest, UndeliveredCodeShowsTheBox) {
  QvFuncArgs a{};
  const std::int32_t v[] = {5, 0, 0, 0, 99, 5};
  std::memcpy(a.arg, v, sizeof v);
  tovi_sim::console_clear();
  EXPECT_EQ(qv_swscreen(&a, 0).value, 1);
  EXPECT_EQ(shown(), (std::vector<std::string>{"swscreen[5_0_0", "  _0_99_5]", "  Return Value= 142"}));
  tovi_sim::console_clear();
  const std::int32_t w[] = {7, 0, 0, 0, 99, 0};
  std::memcpy(a.arg, w, sizeof w);
  EXPECT_EQ(qv_swscreen(&a, 0).value, 1);
  EXPECT_EQ(shown().at(2), "  Return Value= 106");
}

}  // namespace
