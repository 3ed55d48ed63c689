// The QV function table: its rows and name lookups, the FuncList rows of the
// bytecode scripts, the dispatch of a call by argument kind and the table's
// own rows.
#include "datafunc/qvfunc_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "base/clock_text.h"
#include "base/script_status.h"
#include "base/sram.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc_fixture.h"
#include "executor/drv_version.h"
#include "executor/power_on_words_internal.h"
#include "parts/parts_qvfuncs.h"
#include "script/script_qvfuncs.h"

namespace {

class QvFuncTableTest : public DataFuncTest {
 protected:
  void TearDown() override {
    if (funclist_tbl != nullptr) f_free(funclist_tbl);
    funclist_tbl = nullptr;
    funclist_count = 0;
    drmTimerSetting.pFuncLinkTable = nullptr;
    DataFuncTest::TearDown();
  }
  static void install_funclist(const std::string& text) {
    install_container(ContainerBuilder().member("FUNCLIST.DAT", text).bytes());
  }
  static bool console_has(const std::string& text) {
    return tovi_sim::console_text().find(text) != std::string::npos;
  }
};

const QvFuncRow& row(const char* name) {
  QvFuncRow out{};
  EXPECT_EQ(get_qvfunc_row(name, &out), 0) << name;
  return *qvfunc_row_of(out.function);
}

// ---- rows and lookups ----------------------------------------------------------------

TEST_F(QvFuncTableTest, RowsAreUniqueAndCallable) {
  std::set<std::string> names;
  std::set<QvFunc> functions;
  for (const QvFuncRow& r : qvfunc_tbl) {
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    EXPECT_TRUE(functions.insert(r.function).second) << r.name;
    EXPECT_NE(r.function, nullptr) << r.name;
    EXPECT_LE(r.argc, kQvFuncArgCount) << r.name;
  }
  EXPECT_EQ(names.size(), 178u);
  EXPECT_STREQ(qvfunc_tbl[0].name, "rdpmacro");
  EXPECT_STREQ(qvfunc_tbl[93].name, "GetDrvVersion");
  EXPECT_STREQ(qvfunc_tbl[177].name, "rdpmcs");
}

// The functions of every row, to see that a refused binding changes nothing.
std::vector<QvFunc> row_functions() {
  std::vector<QvFunc> out;
  for (const QvFuncRow& r : qvfunc_tbl) out.push_back(r.function);
  return out;
}

// The rows whose bodies are script services or parts are bound by the hook
// installation; the bindings name every such row once and no other.
TEST_F(QvFuncTableTest, BindingsOfTheFloorsAboveFillTheirRows) {
  std::set<std::string> bound;
  for (const auto* table : {&script_qvfunc_bindings, &parts_qvfunc_bindings}) {
    for (const QvFuncBinding& b : *table) {
      EXPECT_TRUE(bound.insert(b.name).second) << b.name;
      EXPECT_EQ(find_qvfunc_noflag(b.name), b.function) << b.name;
    }
  }
  EXPECT_EQ(script_qvfunc_bindings.size(), 39u);
  EXPECT_EQ(parts_qvfunc_bindings.size(), 15u);
  // Binding again the same functions is accepted and changes nothing.
  const std::vector<QvFunc> before = row_functions();
  EXPECT_EQ(qvfunc_bind(script_qvfunc_bindings), 0);
  EXPECT_EQ(qvfunc_bind(parts_qvfunc_bindings), 0);
  EXPECT_EQ(row_functions(), before);
}

// A name without a row, a null function and a row that holds another
// function are refused, each counted, and leave the table as it was; the
// good bindings beside them stand.
TEST_F(QvFuncTableTest, BindingsToUnknownOrHeldRowsAreRefused) {
  const std::vector<QvFunc> before = row_functions();
  const QvFuncBinding bindings[] = {
      {"no_such_function", qv_cos}, {"sin", qv_cos},    {"rdpmcs", nullptr},
      {"sin", qv_sin},              {"scroll", qv_scroll}, {nullptr, qv_cos},
  };
  EXPECT_EQ(qvfunc_bind(bindings), 4);
  EXPECT_EQ(row_functions(), before);
  EXPECT_EQ(qvfunc_argc("no_such_function"), 0);
}

// A row that is not bound holds a null function: a call of it is refused
// (the error flag) instead of being made, and binding fills it again.
TEST_F(QvFuncTableTest, AnUnboundRowIsNotCalled) {
  struct Rebind {
    ~Rebind() { qvfunc_bind(script_qvfunc_bindings); }
  } rebind;
  QvFuncRow* sin_row = std::find_if(std::begin(qvfunc_tbl), std::end(qvfunc_tbl),
                                    [](const QvFuncRow& r) { return std::strcmp(r.name, "sin") == 0; });
  ASSERT_NE(sin_row, std::end(qvfunc_tbl));
  sin_row->function = nullptr;
  int error = 0;
  call_text_eval("sin(1)", &error);
  EXPECT_EQ(error, kCallTextFailed);
  EXPECT_EQ(qvfunc_bind(script_qvfunc_bindings), 0);
  EXPECT_EQ(find_qvfunc_noflag("sin"), qv_sin);
}

struct RowFacts {
  const char* name;
  int argc;
  int kind;
  int double_args;
  int task_index;
  QvArgKind arg_kind;
};

class RowFactsTest : public QvFuncTableTest, public ::testing::WithParamInterface<RowFacts> {};

TEST_P(RowFactsTest, RowCarriesItsCountKindAndFlags) {
  const RowFacts& f = GetParam();
  const QvFuncRow& r = row(f.name);
  EXPECT_EQ(r.argc, f.argc);
  EXPECT_EQ(qvfunc_argc(f.name), f.argc);
  EXPECT_EQ(r.result_kind, f.kind);
  EXPECT_EQ(r.double_args, f.double_args);
  EXPECT_EQ(r.task_index_flag, f.task_index);
  EXPECT_EQ(r.arg_kind, f.arg_kind);
  std::uint8_t flag = 99;
  EXPECT_EQ(find_qvfunc(f.name, &flag), r.function);
  EXPECT_EQ(flag, f.task_index);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowFactsTest,
                         ::testing::Values(RowFacts{"wrpmcbr", 10, 6, 0, 0, QvArgKind::kRecord},
                                           RowFacts{"copyval", 12, 6, 0, 0, QvArgKind::kRecord},
                                           RowFacts{"idxwrval", 15, 8, 0, 0, QvArgKind::kRecord},
                                           RowFacts{"msghis", 3, 7, 0, 1, QvArgKind::kRecord},
                                           RowFacts{"setmacval", 2, 6, 1, 0, QvArgKind::kRecord},
                                           RowFacts{"getmacval", 1, 10, 0, 1, QvArgKind::kRecord},
                                           RowFacts{"adcnv", 2, 4, 0, 1, QvArgKind::kRecord},
                                           RowFacts{"rdpmcbr", 10, 5, 0, 0, QvArgKind::kRecord},
                                           RowFacts{"qv_txtmsg", 1, 7, 0, 0, QvArgKind::kPart},
                                           RowFacts{"str_msghis", 2, 6, 0, 0, QvArgKind::kText},
                                           RowFacts{"histOpButton", 4, 6, 0, 0, QvArgKind::kText}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QvFuncTableTest, UnknownNamesGiveTheStandInAndAreNoted) {
  EXPECT_EQ(qvfunc_argc("nosuch"), 0);
  EXPECT_EQ(qvfunc_argc(nullptr), 0);
  // Names compare whole and case-sensitively.
  EXPECT_EQ(qvfunc_argc("RDPMC"), 0);
  EXPECT_EQ(qvfunc_argc("rdpmc "), 0);

  QvFuncRow out{};
  ASSERT_EQ(get_qvfunc_row("nosuch", &out), -1);
  EXPECT_EQ(out.function, illegal_qvfunc);
  EXPECT_STREQ(out.name, "nosuch");
  EXPECT_STREQ(illegal_func_name, "nosuch");
  EXPECT_EQ(out.argc, 0);
  EXPECT_EQ(out.result_kind, kQvResultNone);
  EXPECT_EQ(out.double_args, 0);
  EXPECT_EQ(out.task_index_flag, 0);

  std::uint8_t flag = 7;
  const std::string long_name(40, 'a');
  EXPECT_EQ(find_qvfunc(long_name.c_str(), &flag), illegal_qvfunc);
  EXPECT_EQ(flag, 0);
  EXPECT_EQ(std::string(illegal_func_name), std::string(31, 'a'));  // cut to 31
  EXPECT_EQ(find_qvfunc_noflag("rdpmc"), qv_rdpmc);
  EXPECT_EQ(qvfunc_row_of(illegal_qvfunc), nullptr);
}

TEST_F(QvFuncTableTest, CallingTheStandInStopsTheRuntimeWithTheName) {
  qvtest::in_child([] {
    const QvFunc f = find_qvfunc_noflag("usr_abc");
    tovi_sim::start_task(1, [f] { qvfunc_call(f, QvArgKind::kText, nullptr, 0); });
    ASSERT_EQ(tovi_sim::run_until([] { return console_has("Touch any place"); }, 2000),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::console_text().rfind("Function name is illegal !!\nusr_abc\n", 0), 0u)
        << tovi_sim::console_text();
  });
}

TEST_F(QvFuncTableTest, TextReadersAreKnownByTheirFunction) {
  for (const char* name : {"rdopmsg2", "rdalminfo", "rdprgdir", "rdprgdir2", "rdexecprog"}) {
    EXPECT_EQ(is_text_reader_func(find_qvfunc_noflag(name)), 1) << name;
  }
  EXPECT_EQ(is_text_reader_func(qv_rdopmsg), 0);
  EXPECT_EQ(is_text_reader_func(nullptr), 0);
}

// ---- FuncList rows -------------------------------------------------------------------

TEST_F(QvFuncTableTest, FuncListRowsTakeCodeAndCountFromTheLineAndKindsFromTheTable) {
  install_funclist(
      "1a 3 0 rdparam\n"
      "0x1B 1 0 msghis\n"
      "2 4 1 usrfunc\n"
      "3 2 0 nosuch\n"
      "FFFF 9 0 setmacval\n");
  funclist_dat_read();
  ASSERT_EQ(funclist_count, 5);
  const FuncLinkRow& a = funclist_tbl[0];
  EXPECT_EQ(a.code, 0x1A);
  EXPECT_EQ(a.function, qv_rdparam);
  EXPECT_EQ(a.argc, 3);
  EXPECT_EQ(a.result_kind, 6);
  EXPECT_EQ(a.double_args, 0);
  EXPECT_EQ(a.task_index_flag, 0);
  EXPECT_EQ(funclist_tbl[1].code, 0x1B);
  EXPECT_EQ(funclist_tbl[1].argc, 1);  // the line's count, not the table's 3
  EXPECT_EQ(funclist_tbl[1].task_index_flag, 1);
  // A line that names no function of the table gives an empty row.
  EXPECT_EQ(funclist_tbl[2].function, nullptr);
  EXPECT_EQ(funclist_tbl[2].code, 0);
  EXPECT_EQ(funclist_tbl[2].argc, 0);
  // An unknown name gives the stand-in, which stops the runtime when called.
  EXPECT_EQ(funclist_tbl[3].function, illegal_qvfunc);
  EXPECT_EQ(funclist_tbl[3].result_kind, kQvResultNone);
  EXPECT_EQ(funclist_tbl[4].code, 0xFFFF);
  EXPECT_EQ(funclist_tbl[4].double_args, 1);

  EXPECT_EQ(funclist_code_of(qv_cnc_msghis), 0x1B);
  EXPECT_EQ(funclist_code_of(qv_rdpmc), -1);
  EXPECT_EQ(funclist_code_of(nullptr), -1);
}

TEST_F(QvFuncTableTest, FuncListReadsLongNamesAndOddLinesSafely) {
  const std::string long_name(200, 'n');
  install_funclist("5 1 0 " + long_name + " 6 2 0 rdpmc\n");
  funclist_dat_read();
  ASSERT_EQ(funclist_count, 1);
  EXPECT_EQ(funclist_tbl[0].function, illegal_qvfunc);  // the name cut, unknown
  EXPECT_EQ(std::string(illegal_func_name), std::string(31, 'n'));

  install_funclist("5 1 0 " + long_name + " 6 2 0 rdpmc\n\n7 2\n8 2 0 rdpmc extra words\n");
  funclist_dat_read();
  ASSERT_EQ(funclist_count, 4);
  EXPECT_EQ(funclist_tbl[1].function, illegal_qvfunc);  // empty line
  EXPECT_EQ(funclist_tbl[2].function, illegal_qvfunc);  // no flag and no name
  EXPECT_EQ(funclist_tbl[3].function, qv_rdpmc);

  // Read again: the earlier rows are dropped.
  install_funclist("9 0 0 dum_func\n");
  funclist_dat_read();
  ASSERT_EQ(funclist_count, 1);
  EXPECT_EQ(funclist_tbl[0].function, dum_func);
}

TEST_F(QvFuncTableTest, ManyFuncListRowsGrowTheTable) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += std::to_string(i) + " 2 0 rdpmc\n";
  install_funclist(text);
  funclist_dat_read();
  ASSERT_EQ(funclist_count, 1000);
  EXPECT_EQ(funclist_tbl[999].code, 0x999);
  EXPECT_EQ(funclist_tbl[999].function, qv_rdpmc);
}

TEST_F(QvFuncTableTest, LinkTableRowsTakeCountsAndKindsByCode) {
  install_funclist("10 5 0 getmacval\n11 1 0 msghis\n");
  funclist_dat_read();
  FuncLinkRow link[4] = {{0x11, dum_func, 0, 0, 0, 0},
                         {0x12, dum_func, 7, 1, 1, 1},  // no FuncList row: kept
                         {0x10, dum_func, 0, 0, 0, 0},
                         {0x10, nullptr, 0, 0, 0, 0}};  // the end
  drmTimerSetting.pFuncLinkTable = link;
  copy_funclist_kinds();
  EXPECT_EQ(link[0].argc, 1);
  EXPECT_EQ(link[0].result_kind, kQvResultText);
  EXPECT_EQ(link[0].task_index_flag, 1);
  EXPECT_EQ(link[1].argc, 7);
  EXPECT_EQ(link[1].result_kind, 1);
  EXPECT_EQ(link[2].argc, 5);
  EXPECT_EQ(link[2].result_kind, kQvResultDouble);
  EXPECT_EQ(link[3].argc, 0);             // past the end
  EXPECT_EQ(link[0].function, dum_func);  // the function stays the link table's
}

TEST_F(QvFuncTableTest, MissingFuncListStopsThePowerOn) {
  install_container(ContainerBuilder().member("OTHER.TXT", "x").bytes());
  qvtest::in_child([] {
    tovi_sim::start_task(1, [] { funclist_dat_read(); });
    ASSERT_EQ(tovi_sim::run_until([] { return console_has("Touch any place"); }, 2000),
              tovi_sim::RunStatus::kConditionHeld);
    EXPECT_EQ(tovi_sim::console_text().rfind(
                  "Cannot execute Script because cannot find a file Funclist.Dat.\n", 0),
              0u)
        << tovi_sim::console_text();
  });
}

// ---- calling ---------------------------------------------------------------------------

// Every row is called with no argument, with the argument kinds it does not
// take, and (record rows) with zero and extreme records: none crashes; a
// wrong kind is refused with the row's failure value; a row that reports a
// failure shows its call in bracket form or its name after the code.
TEST_F(QvFuncTableTest, EveryRowAnswersEveryArgumentKind) {
  char text[] = "1_2_some text that is not a number";
  alignas(8) unsigned char part[4096] = {};
  for (const QvFuncRow& r : qvfunc_tbl) {
    SCOPED_TRACE(r.name);
    const std::vector<QvArgKind> kinds = {QvArgKind::kRecord, QvArgKind::kText, QvArgKind::kPart};
    for (int second : {0, 2, INT_MIN}) {
      qvfunc_err_flag = 0;
      qvfunc_call(r.function, r.arg_kind, nullptr, r.task_index_flag != 0 ? 0 : second);
      for (QvArgKind kind : kinds) {
        if (kind == r.arg_kind) continue;
        QvFuncArgs record{};
        void* arg = kind == QvArgKind::kRecord ? static_cast<void*>(&record)
                    : kind == QvArgKind::kText ? static_cast<void*>(text)
                                               : static_cast<void*>(part);
        tovi_sim::console_clear();
        qvfunc_err_flag = 0;
        const QvResult res = qvfunc_call(r.function, kind, arg, second);
        EXPECT_EQ(qvfunc_err_flag, 1);
        EXPECT_EQ(shown(), (std::vector<std::string>{"QVfunc argument is wrong", r.name}));
        const QvResult fail = qvfunc_failure(r.result_kind);
        EXPECT_EQ(res.value, fail.value);
        EXPECT_EQ(res.text, fail.text);
      }
    }
    if (r.arg_kind == QvArgKind::kRecord) {
      QvFuncArgs extreme{};
      for (int i = 0; i < kQvFuncArgCount; ++i) extreme.arg[i] = i % 2 == 0 ? INT_MIN : INT_MAX;
      for (QvFuncArgs args : {QvFuncArgs{}, extreme}) {
        tovi_sim::console_clear();
        qvfunc_err_flag = 0;
        qvfunc_call(r.function, QvArgKind::kRecord, &args, 0);
        // A box names the row: its call in bracket form, "Ret=n name" or the
        // indirect call (a "3" reader names its base reader), after the
        // notification of a result word that could not be written. A row
        // whose code reached its result word shows no box; getpath refuses a
        // selector other than 0 and 1 with the flag alone.
        const auto lines = shown();
        if (qvfunc_err_flag != 0 && std::string(r.name) != "getpath" && !lines.empty()) {
          std::string base = r.name;
          if (base.back() == '3') base.pop_back();
          // Two readers trace under the name of their family.
          if (base == "rdexecprog") base = "rdprogram";
          if (base == "rdprgdir2") base = "rdprgdir";
          // A read that succeeded but could not hand its code over shows
          // the notification alone.
          const std::size_t from =
              lines.size() >= 3 && lines[0] == "QVFunc Result notification" ? 3 : 0;
          bool named = from == lines.size();
          for (std::size_t i = from; i < lines.size(); ++i) {
            named = named || lines[i].find(base) != std::string::npos;
          }
          EXPECT_TRUE(named) << lines[from < lines.size() ? from : 0];
        }
      }
    }
    if (r.arg_kind == QvArgKind::kText) qvfunc_call(r.function, QvArgKind::kText, text, 0);
  }
}

TEST_F(QvFuncTableTest, RowsOfTheRuntimeAnswerWithoutFailure) {
  for (const char* name : {"dum_func", "qv_posabs", "GetQVinfo", "GetDrvVersion"}) {
    qvfunc_call(find_qvfunc_noflag(name), QvArgKind::kRecord, nullptr, 0);
    EXPECT_EQ(qvfunc_err_flag, 0) << name;
  }
  EXPECT_TRUE(tovi_sim::console_text().empty());
  EXPECT_STREQ(qvfunc_call(qv_GetDrvVersion, QvArgKind::kRecord, nullptr, 0).text, GetDrvVersion());
}

TEST_F(QvFuncTableTest, EditionTextEndsWithinItsWord) {
  std::memset(QVEdition, 'E', kQvEditionSize);  // written by another task, unterminated
  EXPECT_EQ(std::string(qv_GetQVinfo(nullptr, 0).text), std::string(kQvEditionSize, 'E'));
  std::memcpy(QVEdition, "Ver5.0", 7);
  EXPECT_STREQ(qv_GetQVinfo(nullptr, 0).text, "Ver5.0");
  std::memset(QVEdition, 0, kQvEditionSize);
}

TEST_F(QvFuncTableTest, PosAbsRequestsTheCncScreenAndAnswersInItsRecord) {
  qv_posabs(nullptr, 0);
  EXPECT_EQ(static_cast<std::uint16_t>(cncscrn_request), 0xF0E8);
  cncscrn_request = 0;
  QvFuncArgs args{};
  args.arg[0] = 5;
  qvfunc_call(qv_posabs, QvArgKind::kRecord, &args, 0);
  EXPECT_EQ(args.arg[0], 232);
  EXPECT_EQ(static_cast<std::uint16_t>(cncscrn_request), 0xF0E8);
}

TEST_F(QvFuncTableTest, SetPropertyDispatchesByKind) {
  QvFuncArgs args{};
  for (std::int32_t kind : {0, 5, -1, 1000}) {
    args.arg[0] = kind;
    EXPECT_EQ(qv_setproperty(&args, 0).value, 999) << kind;
  }
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_TRUE(tovi_sim::console_text().empty());  // nothing changed, nothing shown
  // Kinds 2 and 3 reach the field attributes (type 0 is none of theirs: 103,
  // no box); kind 4 the history body (type 0: 0, no box).
  for (std::int32_t kind : {2, 3}) {
    tovi_sim::console_clear();
    args.arg[0] = kind;
    EXPECT_EQ(qv_setproperty(&args, 0).value, 103) << kind;
    EXPECT_TRUE(tovi_sim::console_text().empty());
  }
  tovi_sim::console_clear();
  args.arg[0] = 4;
  args.arg[1] = 0;
  EXPECT_EQ(qv_setproperty(&args, 0).value, 0);
  EXPECT_TRUE(tovi_sim::console_text().empty());
}

// Kind 1 sets the order of the date fields (arguments 2 to 4: 1 year, 2
// month, 3 day), which the clocks and dates then follow.
TEST_F(QvFuncTableTest, SetPropertyKindOneSetsTheDateOrder) {
  const struct {
    std::int32_t first, second, third;
    std::int32_t result;
    const char* date;  // 2021-02-08 afterwards
  } cases[] = {
      {3, 2, 1, 0, "08/02/2021"},
      {2, 3, 1, 0, "02/08/2021"},
      {1, 1, 2, 100, "2021/02/08"},
      {1, 2, 7, 102, "2021/02/08"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    QV_dateformat[0] = 0;
    QvFuncArgs args{};
    args.arg[0] = 1;
    args.arg[2] = c.first;
    args.arg[3] = c.second;
    args.arg[4] = c.third;
    EXPECT_EQ(qv_setproperty(&args, 0).value, c.result);
    char date[16];
    date_text(date, sizeof date, 2021, 2, 8);
    EXPECT_STREQ(date, c.date);
  }
  QV_dateformat[0] = QV_dateformat[1] = QV_dateformat[2] = 0;
  EXPECT_EQ(qvfunc_err_flag, 0);
  EXPECT_TRUE(tovi_sim::console_text().empty());  // no error box
}

}  // namespace
