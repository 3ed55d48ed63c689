// The QV function table: its rows and name lookups, the FuncList rows of the
// bytecode scripts, the dispatch of a call by argument kind and the table's
// own rows, with the rows of the script services and the parts bound as at
// task entry.
#include "datafunc/qvfunc_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "base/clock_text.h"
#include "base/data_notes.h"
#include "base/script_status.h"
#include "base/sram.h"
#include "base/version_texts.h"
#include "datafunc/call_text.h"
#include "datafunc/datafunc_fixture.h"
#include "datafunc/qvfunc_rows.h"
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
  // Counted from the list itself, so that a row added there needs no number
  // changed here.
#define QV_COUNT_ROW(...) +1
  constexpr std::size_t kListed = 0 QV_FUNC_ROWS(QV_COUNT_ROW);
#undef QV_COUNT_ROW
  EXPECT_EQ(names.size(), kListed);
  EXPECT_STREQ(qvfunc_tbl[0].name, "rdpmacro");
  EXPECT_STREQ(qvfunc_tbl[93].name, "GetDrvVersion");
  EXPECT_STREQ(qvfunc_tbl[kListed - 1].name, "rdpmcs");
}

// Each id is the place of its row, and the names known at compile time are
// the rows' names.
TEST_F(QvFuncTableTest, RowIdsAreThePlacesOfTheirRows) {
  for (int i = 0; i < kQvFuncRows; ++i) {
    const auto id = static_cast<QvRowId>(i);
    EXPECT_EQ(qvfunc_row(id), &qvfunc_tbl[i]);
    EXPECT_STREQ(kQvRowNames[id], qvfunc_tbl[i].name);
  }
  EXPECT_EQ(qvfunc_row(kQvRow_rdpmacro), qvfunc_row_named("rdpmacro"));
  EXPECT_EQ(qvfunc_row(kQvRow_GetDrvVersion), qvfunc_row_named("GetDrvVersion"));
  EXPECT_EQ(qvfunc_row(kQvRow_rdpmcs), qvfunc_row_named("rdpmcs"));
  EXPECT_EQ(qvfunc_row(kQvRow_errno), qvfunc_row_named("errno"));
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
      const char* name = qvfunc_row(b.row)->name;
      EXPECT_TRUE(bound.insert(name).second) << name;
      EXPECT_EQ(find_qvfunc_noflag(name), b.function) << name;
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

// An id past the table, a null function and a row that holds another
// function are refused, each counted, and leave the table as it was; the
// good bindings beside them stand.
TEST_F(QvFuncTableTest, BindingsToUnknownOrHeldRowsAreRefused) {
  const std::vector<QvFunc> before = row_functions();
  const QvFuncBinding bindings[] = {
      {kQvRowEnd, qv_cos},  {kQvRow_sin, qv_cos},       {kQvRow_rdpmcs, nullptr},
      {kQvRow_sin, qv_sin}, {kQvRow_scroll, qv_scroll}, {static_cast<QvRowId>(255), qv_cos},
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

// ---- row facts ----------------------------------------------------------------------

// A name of a list that callers compare over its own length: every row whose
// name begins with it is on the list; an exact entry names its row only.
struct Listed {
  const char* name;
  bool exact = false;
};

std::set<std::string> rows_listed(std::initializer_list<Listed> list) {
  std::set<std::string> out;
  for (const QvFuncRow& r : qvfunc_tbl) {
    const std::string_view name(r.name);
    for (const Listed& l : list) {
      if (l.exact ? name == l.name : name.starts_with(l.name)) out.insert(r.name);
    }
  }
  return out;
}

std::set<std::string> rows_flagged(QvRowFlag flag) {
  std::set<std::string> out;
  for (const QvFuncRow& r : qvfunc_tbl) {
    if (qvfunc_row_has(&r, flag)) out.insert(r.name);
  }
  return out;
}

using Slots = std::tuple<int, int, int>;  // value, decimals, take-the-value
using Pmc = std::tuple<int, int, int, QvPmcArgKind>;

// Every fact of the rows is what the lists of the key-in line, the field
// reads and writes, the data fields, the ready check, the text readers and
// sequential addressing name, and no row holds a fact no list gives it.
TEST_F(QvFuncTableTest, RowFactsAreTheListsOfTheirCallers) {
  constexpr bool kExact = true;
  const std::map<QvRowFlag, std::set<std::string>> lists = {
      {kQvScaledReader, rows_listed({{"rdpmacro"}, {"rdmacro"}, {"idrdmac"}, {"idrdpmac2"},
                                     {"idxrdval"}})},
      {kQvRunsScript, rows_listed({{"script"}})},
      {kQvBcdReader, rows_listed({{"rdpmacro"}, {"rdmacro"}, {"idrdmac"}, {"idrdpmac2"},
                                  {"rdpmc"}, {"idxrdval"}})},
      {kQvBcdWriter, rows_listed({{"wrpmacro"}, {"wrmacro"}, {"idwrmac"}, {"idwrpmac2"},
                                  {"wrpmc", kExact}})},
      {kQvForcedWriter, rows_listed({{"wrpmcbr", kExact}, {"idxwrvalbr2", kExact}})},
      {kQvPairWriter, rows_listed({{"wrpmacro", kExact}, {"wrmacro", kExact}, {"idwrmac", kExact},
                                   {"idwrpmac2", kExact}, {"idxwrval", kExact},
                                   {"script", kExact}})},
      {kQvTextReader, rows_listed({{"rdopmsg2", kExact}, {"rdalminfo", kExact},
                                   {"rdprgdir", kExact}, {"rdprgdir2", kExact},
                                   {"rdexecprog", kExact}})},
      {kQvWindowedTextReader, rows_listed({{"rdalminfo", kExact}, {"rdopmsg2", kExact}})},
      {kQvIndirectReader, rows_listed({{"idrdtofs2"}, {"idrdmac"}, {"idrdset2"}, {"idrdpmac2"},
                                       {"idrdpmc"}, {"idrdpmcb"}})},
      {kQvRealReader, rows_listed({{"rdpmcreal", kExact}})},
      {kQvRealWriter, rows_listed({{"wrpmcreal", kExact}})},
      {kQvPmcNumberField, rows_listed({{"rdpmc", kExact}})},
      {kQvPmcTextField, rows_listed({{"qv_rdpmcstring", kExact}, {"rdpmcs", kExact}})},
      {kQvMaskedText, rows_listed({{"rdpmcs", kExact}})},
      {kQvAlwaysRead, rows_listed({{"qv_rdpmcstring", kExact}})},
      {kQvImageLamp, rows_listed({{"qv_imglamp", kExact}})},
      {kQvTextMessage, rows_listed({{"qv_txtmsg", kExact}})},
      {kQvScriptVarWriter, rows_listed({{"setmacval", kExact}})},
      {kQvStringReader, rows_listed({{"rdstr", kExact}})},
      {kQvStringWriter, rows_listed({{"wrstr", kExact}})},
  };
  std::uint32_t all = 0;
  for (const auto& [flag, names] : lists) {
    EXPECT_EQ(rows_flagged(flag), names) << "flag " << flag;
    all |= flag;
  }
  // The readers that give their own decimal count, and the call texts that
  // fields rebuild to read them.
  const std::set<std::string> own_decimals = {"rdpmacro", "rdmacro", "idrdmac", "idrdpmac2",
                                              "idxrdval"};
  const std::map<std::string, int> rebuilt = {{"rdpmacro", 3}, {"rdmacro", 4},   {"idrdmac", 2},
                                              {"idrdpmac2", 2}, {"idxrdval", 9}, {"script", 15}};
  // The writers of fixed slots, each by its own name.
  const std::map<std::string, Slots> writers = {
      {"wrpmacro", {1, 2, -1}},  {"wrpmcbr", {4, -1, -1}},    {"wrpmcb", {3, -1, -1}},
      {"wrpmc", {3, -1, -1}},    {"wrtofs", {2, -1, -1}},     {"wrparam", {3, -1, -1}},
      {"wrset", {3, -1, -1}},    {"wrmacro", {1, 2, -1}},     {"progdel", {0, -1, -1}},
      {"progsrch", {0, -1, -1}}, {"idwrtofs", {3, -1, 2}},    {"idwrmac", {3, 4, 2}},
      {"idprogdel", {3, -1, 2}}, {"idprogsrch", {3, -1, 2}},  {"idwrset", {3, -1, 2}},
      {"idwrpmac2", {3, 4, 2}},  {"idwrpmc", {3, -1, 2}},     {"idwrpmcb", {3, -1, 2}},
      {"idxwrvalbr2", {8, -1, -1}}, {"idxwrvalb", {10, -1, -1}}, {"idxwrval", {11, 12, -1}},
      {"wrcursor", {1, -1, -1}}, {"swscreen", {3, -1, -1}},
  };
  // The PMC addresses that sequential addressing converts in the traces
  // (type, address, bit, kind); a trace needs all the row's arguments.
  constexpr auto kArea = QvPmcArgKind::kArea;
  constexpr auto kKind = QvPmcArgKind::kKindCode;
  constexpr auto kBit = QvPmcArgKind::kAreaBit;
  constexpr auto kNoBit = QvPmcArgKind::kAreaNoBit;
  std::map<std::string, std::vector<Pmc>> pmc = {
      {"wrtofs", {{4, 5, 0, kArea}}},
      {"wrset", {{5, 6, 0, kArea}}},
      {"rdmacro", {{2, 3, 0, kArea}}},
      {"wrmacro", {{4, 5, 0, kArea}}},
      {"rdmodal", {{4, 5, 0, kArea}}},
      {"rdopmsg", {{2, 3, 0, kArea}}},
      {"rdprgdir", {{4, 5, 0, kArea}}},
      {"progdel", {{2, 3, 0, kArea}}},
      {"progsrch", {{2, 3, 0, kArea}}},
      {"rdexecprog", {{2, 3, 0, kArea}}},
      {"wrpmcb", {{1, 2, 3, kBit}}},
      {"rdpmc", {{1, 2, 0, kNoBit}}},
      {"wrpmc", {{1, 2, 0, kNoBit}}},
      {"rdpmcb", {{1, 2, 3, kBit}}},
      {"settimer", {{2, 3, 0, kNoBit}, {4, 5, 0, kArea}}},
      {"rdalminfo", {{4, 5, 0, kArea}}},
      {"copyval", {{1, 2, 0, kKind}, {6, 7, 0, kKind}, {11, 12, 0, kArea}}},
      {"idxrdval", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {8, 9, 0, kArea}}},
      {"idxwrval", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {8, 9, 0, kKind}, {14, 15, 0, kArea}}},
      {"idxrdvalb", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {7, 8, 0, kArea}}},
      {"idxwrvalb", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {7, 8, 0, kKind}, {12, 13, 0, kArea}}},
      {"idxmvval",
       {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {5, 6, 0, kKind}, {7, 8, 0, kKind}, {9, 10, 0, kKind},
        {11, 12, 0, kArea}}},
      {"idxwridx", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {9, 10, 0, kArea}}},
      {"rdopmsg2", {{3, 4, 0, kArea}}},
      {"rdprgdir2", {{3, 4, 0, kArea}}},
      {"movrlap", {{3, 4, 0, kArea}}},
      {"wrpmcbr", {{1, 2, 3, kBit}, {7, 8, 0, kNoBit}, {9, 10, 0, kArea}}},
      {"rdpmcbr", {{1, 2, 3, kBit}, {7, 8, 0, kNoBit}, {9, 10, 0, kArea}}},
      {"idxwrvalbr2", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {13, 14, 0, kArea}}},
      {"idxrdvalbr2", {{1, 2, 0, kKind}, {3, 4, 0, kKind}, {13, 14, 0, kArea}}},
      {"wrcursor", {{3, 4, 0, kKind}, {5, 6, 0, kKind}, {7, 8, 0, kArea}}},
      {"rdcursor", {{3, 4, 0, kKind}, {5, 6, 0, kKind}, {7, 8, 0, kArea}}},
      {"swscreen", {{2, 3, 0, kKind}, {5, 6, 0, kArea}}},
  };
  for (const char* name : {"idrdtofs2", "idwrtofs", "idrdmac", "idwrmac", "idprogdel",
                           "idprogsrch", "idrdset2", "idwrset", "idrdpmac2", "idwrpmac2",
                           "idrdpmcb", "idwrpmcb", "idrdpmc", "idwrpmc"}) {
    pmc[name] = {{1, 2, 0, kKind}};
  }
  std::size_t pairs = 0;
  for (const QvFuncRow& r : qvfunc_tbl) {
    const QvRowFacts& f = r.facts;
    EXPECT_EQ(f.flags & ~all, 0) << r.name;
    EXPECT_EQ(f.field_read != nullptr, own_decimals.count(r.name) == 1) << r.name;
    // Only the array reader reads a text field through a text adapter.
    EXPECT_EQ(f.text_read != nullptr, std::string_view(r.name) == "idxrdval") << r.name;
    EXPECT_EQ(f.rebuilt_argc, rebuilt.count(r.name) != 0 ? rebuilt.at(r.name) : 0) << r.name;
    const Slots slots{f.value_slot, f.decimals_slot, f.take_slot};
    const Slots listed = writers.count(r.name) != 0 ? writers.at(r.name) : Slots(-1, -1, -1);
    EXPECT_EQ(slots, listed) << r.name;
    // A real keyed value goes to a writer of decimals, or to a script, as a pair.
    const bool script = std::string_view(r.name) == "script";
    EXPECT_EQ(qvfunc_row_has(&r, kQvPairWriter), f.decimals_slot >= 0 || script) << r.name;
    std::vector<Pmc> got;
    for (const QvPmcArg& a : f.pmc_args) {
      got.emplace_back(a.type_pos, a.address_pos, a.bit_pos, a.kind);
      EXPECT_LE(a.address_pos, r.argc) << r.name;
    }
    EXPECT_EQ(got, pmc.count(r.name) != 0 ? pmc.at(r.name) : std::vector<Pmc>{}) << r.name;
    pairs += got.size();
  }
  EXPECT_EQ(pairs, 80u);
}

// A field's reader or writer is the row its call text names, never a row
// whose name begins that name: "idwrpmcb" is not "idwrpmc", "wrpmcbr" not
// "wrpmc" (which would drop its forced write), "scriptasync" not "script".
TEST_F(QvFuncTableTest, ACallTextNamesItsOwnRowNotOneItsNameBeginsWith) {
  struct Case {
    const char* text;
    const char* row;
  };
  const Case cases[] = {
      {"idwrpmcb(109,100)", "idwrpmcb"},
      {"idwrpmc(109,100)", "idwrpmc"},
      {"wrpmcbr(9,100,0,5,1,0,9,102,99,0)", "wrpmcbr"},
      {"wrpmcb(9,100,3,1)", "wrpmcb"},
      {"wrpmcreal(9,100,5,1.5,0)", "wrpmcreal"},
      {"rdpmcs(9,200,8)", "rdpmcs"},
      {"idxrdvalb", "idxrdvalb"},
      {"scriptasync(1)", "scriptasync"},
  };
  for (const Case& c : cases) {
    const QvFuncRow* r = qvfunc_row_named(c.text);
    ASSERT_NE(r, nullptr) << c.text;
    EXPECT_STREQ(r->name, c.row) << c.text;
  }
  EXPECT_TRUE(qvfunc_row_has(qvfunc_row_named("wrpmcbr(1)"), kQvForcedWriter));
  EXPECT_FALSE(qvfunc_row_has(qvfunc_row_named("scriptasync(1)"), kQvPairWriter));
  // A name that only begins like a row, or no text, names no row; nor does
  // a row's name followed by "[" or a blank, as the call reads the name
  // before "(" whole.
  for (const char* text : {"wrpmcx(1)", "idwrpm(1)", "rdpmcbrr", "", "(1)", "idxwrvalbr2[1_2]",
                           "idrdpmcb (109,100)"}) {
    EXPECT_EQ(qvfunc_row_named(text), nullptr) << text;
  }
  EXPECT_EQ(qvfunc_row_named(nullptr), nullptr);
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

// A number past its 16 bits never stands for its low bits: the row names no
// function and the host is told which line.
TEST_F(QvFuncTableTest, FuncListNumbersPastSixteenBitsAreNotedAndNameNoFunction) {
  struct Case {
    const char* line;
    int code;
  };
  const Case cases[] = {
      {"10006 1 0 rdpmc\n", 0},        // the code: 0x10006 cut would be 6
      {"6 65537 0 rdpmc\n", 6},        // the argument count: 1 when cut
      {"6 1 65536 rdpmc\n", 6},        // the flag: 0 when cut
      {"6 -1 0 rdpmc\n", 6},           // a negative count in an unsigned field
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    data_notes_reset();
    install_funclist(std::string("1a 3 0 rdparam\n") + c.line);
    funclist_dat_read();
    ASSERT_EQ(funclist_count, 2);
    EXPECT_EQ(funclist_tbl[0].function, qv_rdparam);
    EXPECT_EQ(funclist_tbl[1].code, c.code);
    EXPECT_NE(funclist_tbl[1].function, qv_rdpmc);
    ASSERT_EQ(QvDataNoteCount, 1u);
    EXPECT_EQ(std::string(QvDataNoteText[0]),
              "FuncList.Dat line 2: a number does not fit its 16 bits; the row names no function");
  }
  data_notes_reset();
  install_funclist("6 65535 0 rdpmc\n");  // at the edge: taken whole
  funclist_dat_read();
  EXPECT_EQ(funclist_tbl[0].argc, -1);
  EXPECT_EQ(funclist_tbl[0].function, qv_rdpmc);
  EXPECT_EQ(QvDataNoteCount, 0u);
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

// A FuncList row carries the facts of its row, and a link table row those of
// its own function's row, whatever row its code names.
TEST_F(QvFuncTableTest, FunctionLinkRowsCarryTheirFunctionsFacts) {
  install_funclist("10 2 0 setmacval\n11 6 0 rdstr\n12 5 0 wrpmcreal\n13 3 0 rdpmc\n");
  funclist_dat_read();
  ASSERT_EQ(funclist_count, 4);
  EXPECT_EQ(funclist_tbl[0].flags, kQvScriptVarWriter);
  EXPECT_EQ(funclist_tbl[1].flags, kQvStringReader);
  EXPECT_EQ(funclist_tbl[2].flags, kQvRealWriter);
  EXPECT_EQ(funclist_tbl[3].flags, qvfunc_row(kQvRow_rdpmc)->facts.flags);
  FuncLinkRow link[3] = {{0x10, qvfunc_row(kQvRow_wrstr)->function, 0, 0, 0, 0},
                         {0x11, dum_func, 0, 0, 0, 0, kQvStringReader},
                         {0x10, nullptr, 0, 0, 0, 0}};  // the end
  drmTimerSetting.pFuncLinkTable = link;
  copy_funclist_kinds();
  EXPECT_EQ(link[0].flags, kQvStringWriter);  // code 0x10 is setmacval's
  EXPECT_EQ(link[1].flags, 0u);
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
