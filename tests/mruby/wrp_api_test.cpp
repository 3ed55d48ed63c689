// The script module WrpApi: every method called from Ruby (the cases of
// snippets/wrp_api_cases.rb) on the interpreter states of the runtime, with
// the inspect text of its result and the platform calls it made; effects on
// the simulated PMC and CNC, the ComParm record of the second interpreter,
// the script message box record and the module's method list.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/class.h>
#include <mruby/string.h>
#include <mruby/variable.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/call_layer.h"
#include "base/env_settings.h"
#include "base/func_link.h"
#include "base/script_status.h"
#include "datafunc/call_text.h"
#include "datafunc/prog_folders.h"
#include "datafunc/qvfunc_table.h"
#include "executor/screen_loop_internal.h"
#include "executor/task_entry.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_values.h"
#include "test_paths.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

std::vector<std::uint8_t> cases_image() {
  std::ifstream in(std::string(QV_SNIPPET_DIR) + "/wrp_api_cases.mrb", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class WrpApi : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_platform();
    saved_parm_ = drmTimerSetting.pComParm;
    saved_box_ = gpmsgbox;
    saved_opt2_ = intenv_opt.opt2;
    drmTimerSetting.pComParm = &parm_;
    saved_message_ = mrubyExceptionMsg;
    mrubyExceptionMsg = message_;
    gpmsgbox = &box_;
    work_.args[0] = 11;
    work_.args[4] = -5;
    script_work_set(&work_, 0);
    for (int task = 0; task < 2; ++task) {
      ASSERT_EQ(script_state_open(task), 0);
      const std::vector<std::uint8_t> image = cases_image();
      ASSERT_FALSE(image.empty());
      ASSERT_EQ(run_mruby_image(script_mrb_state(task), 1005, image.data(), image.size(), task), 0);
      EXPECT_STREQ(message_, "");
    }
    script_number_set(1009, 1);
    // The optional platform functions are bound afresh, as after power-on,
    // so an earlier run in this process leaves no binding behind (rdalminfo
    // looks its function up); what the runtime prepares once per process (the
    // string slots, the memory-status function) is ready before the cases
    // count platform calls.
    call_layer_unbind();
    script_strings_alloc();
    call("rdmemsize");
    parm_ = {0, -1, 0, 0, 0, 0, 0};
  }

  void TearDown() override {
    for (int task = 0; task < 3; ++task) {
      script_state_close(task);
      script_number_set(0, task);
    }
    script_work_set(nullptr, 0);
    ScriptType = 0;
    MsgBoxUnderSetting = 0;
    msgbox_answer_set(0);
    drmTimerSetting.pComParm = saved_parm_;
    mrubyExceptionMsg = saved_message_;
    gpmsgbox = saved_box_;
    intenv_opt.opt2 = saved_opt2_;
    tovi_sim::reset();
  }

  // A fresh controller that stores the errors of the platform's standard and
  // math functions in task 1's block of _env, where the runtime reads them.
  // The program-folder state lives on the simulated heap: it goes before the
  // heap does.
  static void reset_platform() {
    progpdf_free(kProgPdfAll);
    tovi_sim::reset();
    tovi_sim::set_env(_env, sizeof _env);
  }

  // The inspect text of a case on a task index's interpreter, as a running
  // script calls it.
  std::string call(const std::string& name, int task = 0) {
    mrb_state* mrb = script_mrb_state(task);
    ScriptType = 1;
    const int arena = mrb_gc_arena_save(mrb);
    mrb_value out = mrb_funcall(mrb, mrb_top_self(mrb), "qv_case", 1,
                                mrb_str_new(mrb, name.data(), static_cast<mrb_int>(name.size())));
    EXPECT_EQ(mrb->exc, nullptr) << name;
    mrb->exc = nullptr;
    std::string text = mrb_string_p(out) ? std::string(RSTRING_PTR(out), RSTRING_LEN(out))
                                         : std::string("not a String");
    mrb_gc_arena_restore(mrb, arena);
    ScriptType = 0;
    return text;
  }

  // The names of the platform calls since mark, a run of one name once.
  // The interpreter reads the clock as it runs: f_clock is left out.
  static std::vector<std::string> calls_since(std::size_t mark) {
    const std::vector<std::string> calls = tovi_sim::last_calls();
    std::vector<std::string> names;
    for (std::size_t i = mark < calls.size() ? mark : 0; i < calls.size(); ++i) {
      const std::string name = calls[i].substr(calls[i].find(' ') + 1);
      if (name == "f_clock") continue;
      if (names.empty() || names.back() != name) names.push_back(name);
    }
    return names;
  }

  ComParm parm_ = {0, -1, 0, 0, 0, 0, 0};
  char message_[kMrubyExceptionMsgSize] = {};
  char* saved_message_ = nullptr;
  ScriptWork work_ = {};
  ScriptMsgBox box_ = {};
  ComParm* saved_parm_ = nullptr;
  ScriptMsgBox* saved_box_ = nullptr;
  std::uint8_t saved_opt2_ = 0;
};

std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

// One case: its name in the snippet, the interpreter it runs on, the
// inspect text of its result, the platform calls it made (names, a run of
// one name once) and the ComParm flags it leaves.
struct WrpCase {
  const char* name;
  int task;
  const char* inspect;
  const char* calls;
  std::uint16_t flags;
};

const WrpCase kCases[] = {
#include "wrp_api_cases.inc"
};

TEST_F(WrpApi, EveryMethodFromRuby) {
  for (const WrpCase& c : kCases) {
    SCOPED_TRACE(c.name);
    parm_ = {0, -1, 0, 0, 0, 0, 0};
    box_ = {};
    reset_platform();
    const std::size_t mark = tovi_sim::last_calls().size();
    const std::string inspect = call(c.name, c.task);
    const std::string calls = joined(calls_since(mark));
    const bool same = inspect == c.inspect && calls == c.calls && parm_.flags == c.flags;
    char flags[8];
    std::snprintf(flags, sizeof flags, "0x%X", parm_.flags);
    EXPECT_TRUE(same) << "this run: {\"" << c.name << "\", " << c.task << ", R\"(" << inspect
                      << ")\", \"" << calls << "\", " << flags << "},";
  }
}

// Every method of the checked-in list is defined, no other, and each has a
// case of the table (named by the method, alone or with a suffix).
TEST_F(WrpApi, MethodListMatchesTheCheckedInList) {
  std::ifstream in(std::string(QV_WRP_API_METHOD_LIST));
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) expected.push_back(line);
  }
  ASSERT_EQ(expected.size(), 159u);

  mrb_state* mrb = script_mrb_state(0);
  const mrb_value module = mrb_obj_value(mrb_module_get(mrb, "WrpApi"));
  std::vector<std::string> defined;
  mrb_mt_foreach(
      mrb, mrb_class_ptr(mrb_singleton_class(mrb, module)),
      [](mrb_state* m, mrb_sym name, mrb_method_t, void* out) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(mrb_sym_name(m, name));
        return 0;
      },
      &defined);
  std::vector<std::string> sorted = expected;
  std::sort(sorted.begin(), sorted.end());
  std::sort(defined.begin(), defined.end());
  EXPECT_EQ(defined, sorted);

  for (const std::string& method : expected) {
    const bool covered = std::any_of(std::begin(kCases), std::end(kCases), [&](const WrpCase& c) {
      const std::string name = c.name;
      return name == method || name.rfind(method + "_", 0) == 0;
    });
    EXPECT_TRUE(covered) << method << " has no case";
  }
}

// The special constants keep their bit patterns through the interpreter.
TEST_F(WrpApi, SpecialConstantsKeepTheirBits) {
  mrb_state* mrb = script_mrb_state(0);
  RClass* module = mrb_module_get(mrb, "WrpApi");
  const auto bits = [&](const char* name) {
    const mrb_value v = mrb_const_get(mrb, mrb_obj_value(module), mrb_intern_cstr(mrb, name));
    return std::bit_cast<std::uint64_t>(mrb_float(v));
  };
  EXPECT_EQ(bits("NAN"), 0x7FFFFFFFFFFFFFFFull);
  EXPECT_EQ(bits("HUGE_VAL"), 0x7FF0000000000000ull);
  EXPECT_EQ(bits("PI"), std::bit_cast<std::uint64_t>(3.141592653589793));
}

// PMC writes reach the PMC through the write log; a NaN written to a macro
// variable is stored as the all-ones NaN.
TEST_F(WrpApi, WritesReachThePmcAndTheCnc) {
  tovi_sim::pmc_clear_write_log();
  EXPECT_EQ(call("wrpmcb"), "0");
  EXPECT_EQ(call("wrpmc"), "0");
  const std::vector<tovi_sim::PmcWrite> log = tovi_sim::pmc_write_log();
  std::vector<std::string> lines;
  for (const tovi_sim::PmcWrite& w : log) {
    lines.push_back(tovi_sim::describe_pmc_write(w).substr(tovi_sim::describe_pmc_write(w).find(' ', 5) + 1));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"R200 byte 8", "R202 word 1234"}));

  EXPECT_EQ(call("setmacval"), "0");
  EXPECT_EQ(tovi_sim::cnc_macro(1, 100).value_or(0.0), 12.5);
  EXPECT_EQ(call("setmacval_nan"), "0");
  const std::optional<double> nan = tovi_sim::cnc_macro(1, 101);
  ASSERT_TRUE(nan.has_value());
  EXPECT_EQ(std::bit_cast<std::uint64_t>(*nan), ~0ull);
}

// On the second interpreter a failing twin call leaves the record of its QV
// function, made by the substitute of the script link table.
QvResult failing_substitute(void*, int) {
  drmTimerSetting.pComParm->return_code = 5;
  QvResult r;
  r.value = -7;
  return r;
}

TEST_F(WrpApi, SecondInterpreterRecordsTheSubstitutesFailure) {
  FuncLinkRow rows[] = {{21, find_qvfunc_noflag("rdpmcb"), 5, 8, 0, 0}};
  FuncLinkRow link[] = {{21, failing_substitute, 5, 8, 0, 0}, {0, nullptr, 0, 0, 0, 0}};
  FuncLinkRow* saved_rows = funclist_tbl;
  const std::int16_t saved_count = funclist_count;
  FuncLinkRow* saved_link = drmTimerSetting.pFuncLinkTable;
  funclist_tbl = rows;
  funclist_count = 1;
  drmTimerSetting.pFuncLinkTable = link;

  EXPECT_EQ(call("rdpmcb_idx1", 1), "-7");
  EXPECT_EQ(parm_.flags, 0x800B);
  EXPECT_EQ(parm_.function_number, 21);
  EXPECT_EQ(parm_.script_number, 9);
  // The first interpreter calls the QV function itself and records nothing.
  parm_ = {0, -1, 0, 0, 0, 0, 0};
  EXPECT_EQ(call("rdpmcb_inverted"), "1");
  EXPECT_EQ(parm_.flags, 0);

  funclist_tbl = saved_rows;
  funclist_count = saved_count;
  drmTimerSetting.pFuncLinkTable = saved_link;
}

// The CNC readers of every interpreter take their arguments in the same
// places on the third interpreter (index 2) as on the first: the axis or
// spindle first, the path last. The readers that get the interpreter index
// switch to the path only for index 0; on index 2 they read the current
// path (1). The substitute forms get no index and switch on every
// interpreter. Neither records anything.
TEST_F(WrpApi, ThirdInterpreterPlacesTheCncArgumentsAsTheFirst) {
  ASSERT_EQ(script_state_open(2), 0);
  const std::vector<std::uint8_t> image = cases_image();
  ASSERT_EQ(run_mruby_image(script_mrb_state(2), 1005, image.data(), image.size(), 2), 0);
  const struct {
    const char* name;
    const char* on_first;
    const char* on_third;
  } rows[] = {{"absolute_path2", "888", "777"},      {"absolute_current_path", "777", "777"},
              {"machine_path2", "-4321", "0"},        {"relative_axis1", "-5", "-5"},
              {"acts2_path2", "3000", "3000"},        {"acts2_path1", "1200", "1200"}};
  for (int task : {0, 2}) {
    for (const auto& r : rows) {
      SCOPED_TRACE(std::string(r.name) + " on index " + std::to_string(task));
      tovi_sim::reset();
      ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
      ASSERT_TRUE(tovi_sim::cnc_set_axis_value(tovi_sim::CncAxisData::kAbsolute, 1, 2, 777));
      ASSERT_TRUE(tovi_sim::cnc_set_axis_value(tovi_sim::CncAxisData::kAbsolute, 2, 2, 888));
      ASSERT_TRUE(tovi_sim::cnc_set_axis_value(tovi_sim::CncAxisData::kMachine, 2, 3, -4321));
      ASSERT_TRUE(tovi_sim::cnc_set_axis_value(tovi_sim::CncAxisData::kRelative, 1, 1, -5));
      ASSERT_TRUE(tovi_sim::cnc_set_spindle_speed(1, 1, 1200));
      ASSERT_TRUE(tovi_sim::cnc_set_spindle_speed(2, 1, 3000));
      parm_ = {0, -1, 0, 0, 0, 0, 0};
      EXPECT_EQ(call(r.name, task), task == 0 ? r.on_first : r.on_third);
      EXPECT_EQ(parm_.flags, 0);
      EXPECT_EQ(tovi_sim::cnc_current_path(), 1) << "the current path is kept";
    }
  }
}

// userfunc calls a row that takes a text with the String; a row of another
// form counts as unknown.
TEST_F(WrpApi, UserfuncCallsOnlyTextRows) {
  FuncLinkRow rows[] = {{77, find_qvfunc_noflag("str_msghis"), 2, 6, 0, 0},
                        {78, find_qvfunc_noflag("rdpmcb"), 5, 8, 0, 0}};
  FuncLinkRow* saved_rows = funclist_tbl;
  const std::int16_t saved_count = funclist_count;
  funclist_tbl = rows;
  funclist_count = 2;
  EXPECT_EQ(call("userfunc_unknown"), "120") << "the row answers for itself";
  EXPECT_EQ(call("userfunc_record_row"), "RuntimeError: userfunc error");
  EXPECT_EQ(parm_.flags, 0);
  funclist_tbl = saved_rows;
  funclist_count = saved_count;
}

// A twin calls its row through the checks of the QV function table: a row
// that holds no function (not bound yet) is not called, the twin answers 0
// and the table's error flag is set; bound afterwards, the twin reaches the
// function the row holds now, not the one it held at the twin's first call.
TEST_F(WrpApi, TwinCallsTheFunctionItsRowHoldsNow) {
  QvFuncRow* row = std::find_if(std::begin(qvfunc_tbl), std::end(qvfunc_tbl),
                                [](const QvFuncRow& r) { return std::strcmp(r.name, "clock") == 0; });
  ASSERT_NE(row, std::end(qvfunc_tbl));
  const QvFunc bound = row->function;
  ASSERT_NE(bound, nullptr);
  EXPECT_EQ(call("clock"), "8000");
  row->function = nullptr;
  qvfunc_err_flag = 0;
  EXPECT_EQ(call("clock"), "0");
  EXPECT_EQ(qvfunc_err_flag, 1);
  row->function = [](void*, int) {
    QvResult r;
    r.value = 4242;
    return r;
  };
  qvfunc_err_flag = 0;
  EXPECT_EQ(call("clock"), "4242");
  EXPECT_EQ(qvfunc_err_flag, 0);
  row->function = bound;
}

// MsgBoxShow lays the box out in the record the screen loop draws.
TEST_F(WrpApi, MsgBoxShowFillsTheRecord) {
  intenv_opt.opt2 = 0;
  EXPECT_EQ(call("MsgBoxShow"), "0");
  EXPECT_EQ(box_.state, kMsgBoxToOpen);
  EXPECT_STREQ(box_.screen, "M02");
  EXPECT_STREQ(box_.text[0], "Question");
  EXPECT_EQ(box_.text_len[0], 8);
  EXPECT_STREQ(box_.text[2], "Go on?") << "one line of a compact box on slot 1";
  EXPECT_EQ(box_.icon, 2);
  EXPECT_EQ(box_.script, 0) << "script 12 is not an mruby script of the RBScript list";

  // Numbers past the record, or past the int range, run no script.
  for (const char* name : {"MsgBoxShow_far_script", "MsgBoxShow_huge_script"}) {
    SCOPED_TRACE(name);
    box_ = {};
    EXPECT_EQ(call(name), "0");
    EXPECT_EQ(box_.script, 0);
  }
}

// The screen loop takes an answered box: the answer reaches the answer
// variable and leaves the record, and the box's script runs while the box is
// still answered, so a box it asks for is refused; the box is free after it.
TEST_F(WrpApi, AnsweredBoxStaysPendingWhileItsScriptRuns) {
  std::ifstream in(std::string(QV_SNIPPET_DIR) + "/msgbox_again.mrb", std::ios::binary);
  std::vector<std::uint8_t> image{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
  ASSERT_FALSE(image.empty());
  ScriptCacheNode node{1001, image.data(), static_cast<std::uint32_t>(image.size()), nullptr};
  ScriptCacheNode* saved_cache = g_pScriptCacheList;
  g_pScriptCacheList = &node;
  box_ = {};
  box_.state = kMsgBoxAnswered;
  box_.spare = 1;
  box_.script = 1001;
  EXPECT_TRUE(msgbox_answer_take());
  g_pScriptCacheList = saved_cache;
  mrb_state* mrb = script_mrb_state(0);
  const mrb_value answer = mrb_gv_get(mrb, mrb_intern_lit(mrb, "$answer"));
  const mrb_value again = mrb_gv_get(mrb, mrb_intern_lit(mrb, "$again"));
  ASSERT_TRUE(mrb_float_p(answer));
  EXPECT_EQ(mrb_float(answer), 1.0) << "the script reads the answer";
  ASSERT_TRUE(mrb_fixnum_p(again));
  EXPECT_EQ(mrb_fixnum(again), -1) << "no second box while the first is still answered";
  EXPECT_EQ(box_.state, kMsgBoxNone);
  EXPECT_EQ(box_.spare, 0) << "the spare byte is zero again";
  EXPECT_FALSE(msgbox_answer_take()) << "taken once";
}

// Every integer method given extreme numbers (counts, lengths, addresses and
// indexes past any record) on both interpreters: each answers with its
// result form, nothing raises and nothing is written outside a buffer (the
// sanitizer build runs this).
TEST_F(WrpApi, ExtremeNumbersStayInsideTheBuffers) {
  struct IntMethod {
    const char* name;
    int argc;
  };
  const IntMethod methods[] = {
      {"sysinfo", 2},
      {"rdprgnum", 2},
      {"rdseqnum", 1},
      {"actf", 1},
      {"acts", 1},
      {"absolute", 2},
      {"machine", 2},
      {"relative", 2},
      {"distance", 2},
      {"alarm", 1},
      {"adcnv", 3},
      {"loadtorq", 5},
      {"rdmodal", 6},
      {"rdopmsg", 3},
      {"rdprgdir", 6},
      {"rdexecprog", 4},
      {"rdncstats", 2},
      {"rdalminfo", 6},
      {"msghis", 3},
      {"rdprgdir2", 5},
      {"rdopmsg2", 4},
      {"GetQVinfo", 2},
      {"acts2", 2},
      {"swpath", 2},
      {"rdspload", 1},
      {"fetchtool", 3},
      {"rdtool", 2},
      {"rdproginfo", 2},
      {"skip", 2},
      {"srvdelay", 2},
      {"accdecdly", 2},
      {"statinfo", 2},
      {"rdtofs", 3},
      {"rdzofs", 3},
      {"rdparam", 4},
      {"rdset", 4},
      {"rdpitchr", 2},
      {"diagnoss", 4},
      {"rdgrpid", 2},
      {"rdngrp", 1},
      {"rdntool", 2},
      {"rdlife", 2},
      {"rdcount", 2},
      {"rd1length", 3},
      {"rd2length", 3},
      {"rd1radius", 3},
      {"rd2radius", 3},
      {"t1info", 3},
      {"t2info", 3},
      {"toolnum", 3},
      {"setpath", 1},
      {"getpath", 1},
      {"wrtofs", 6},
      {"wrset", 7},
      {"progdel", 4},
      {"progsrch", 4},
      {"rdmemsize", 1},
      {"absolute2", 2},
      {"relative2", 2},
      {"settimer", 5},
      {"setrdprgtop", 2},
      {"movrlap", 5},
      {"actf3", 1},
      {"absolute3", 2},
      {"machine3", 2},
      {"relative3", 2},
      {"distance3", 2},
      {"skip3", 2},
      {"srvdelay3", 2},
      {"accdecdly3", 2},
      {"rdtofs3", 3},
      {"rdzofs3", 3},
      {"movrlap3", 5},
      {"wrtool", 4},
      {"deltool", 3},
      {"wrparam", 7},
      {"progpdfmain", 4},
      {"progpdf", 10},
      {"putc", 1},
      {"rdpmcb", 5},
      {"rdpmc", 4},
      {"wrpmcb", 6},
      {"wrpmc", 5},
      {"rdpmcbr", 12},
      {"wrpmcbr", 12},
      {"rdpmcreal", 4},
      {"setdecimal", 1},
      {"setmaxlimit", 1},
      {"setminlimit", 1},
      {"setproperty", 12},
      {"swscreen", 6},
      {"rdcursor", 8},
      {"wrcursor", 9},
      {"scroll", 4},
      {"chgtxtmsg", 2},
      {"settenkeypos", 2},
      {"idxrdval", 9},
      {"idxrdvalb", 8},
      {"idxwrval", 15},
      {"idxwrvalb", 13},
      {"idxmvval", 12},
      {"idxwridx", 10},
      {"idxrdvalbr2", 14},
      {"idxwrvalbr2", 14},
      {"wrprojsetting", 8},
      {"rdprojsetting", 8},
      {"rdstr", 7},
      {"wrstr", 8},
      {"set_handler", 5},
      {"set_handlerasync", 5},
      {"remove_handler", 5},
      {"seterrno", 1},
      {"getmacval", 1},
      {"getmacvalstr", 1}};
  const std::int32_t values[] = {2147483647, -2147483647 - 1, -1, 65536, 1000};
  ScriptType = 1;
  for (const int task : {0, 1}) {
    mrb_state* mrb = script_mrb_state(task);
    const mrb_value module = mrb_obj_value(mrb_module_get(mrb, "WrpApi"));
    for (const IntMethod& m : methods) {
      for (const std::int32_t v : values) {
        SCOPED_TRACE(std::string(m.name) + " " + std::to_string(v) + " on " + std::to_string(task));
        const int arena = mrb_gc_arena_save(mrb);
        std::vector<mrb_value> argv(static_cast<std::size_t>(m.argc), mrb_fixnum_value(v));
        const mrb_value out = mrb_funcall_argv(mrb, module, mrb_intern_cstr(mrb, m.name), m.argc,
                                               argv.data());
        EXPECT_EQ(mrb->exc, nullptr);
        mrb->exc = nullptr;
        EXPECT_TRUE(mrb_fixnum_p(out) || mrb_float_p(out) || mrb_string_p(out));
        mrb_gc_arena_restore(mrb, arena);
      }
    }
  }
  ScriptType = 0;
}

// ---- the layout of the script message box ----

class ScriptMsgBoxLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_box_ = gpmsgbox;
    saved_opt2_ = intenv_opt.opt2;
    gpmsgbox = &box_;
  }
  void TearDown() override {
    gpmsgbox = saved_box_;
    intenv_opt.opt2 = saved_opt2_;
    MsgBoxUnderSetting = 0;
    msgbox_answer_set(0);
  }
  std::vector<std::string> slots() const {
    std::vector<std::string> out;
    for (int i = 1; i <= 5; ++i) out.emplace_back(box_.text[i]);
    return out;
  }
  ScriptMsgBox box_ = {};
  ScriptMsgBox* saved_box_ = nullptr;
  std::uint8_t saved_opt2_ = 0;
};

TEST_F(ScriptMsgBoxLayout, CompactAndLargeLayouts) {
  struct Case {
    const char* what;
    std::uint8_t opt2;
    std::string message;
    int type;
    const char* title;
    const char* screen;
    const char* title_text;
    std::vector<std::string> slots;
  };
  const Case cases[] = {
      {"one line, mode 1, type 0: slot 1", 0, "Hello", 0, nullptr, "M00", "",
       {"", "Hello", "", "", ""}},
      {"type 7 counts as 0", 1, "Hello", 7, nullptr, "M00", "", {"Hello", "", "", "", ""}},
      {"31-character title in mode 0: large, cut to 30", 1, "x", 2,
       "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", "M05", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
       {"x", "", "", "", ""}},
      {"third compact line in mode 0: large", 1, "12345678abcdefghXY", 0, nullptr, "M01", "",
       {"12345678abcdefghXY", "", "", "", ""}},
      {"line feeds end compact lines", 1, "ab\ncd", 0, nullptr, "M00", "",
       {"ab", "cd", "", "", ""}},
      {"mode 1 large, two lines: slots 1-2", 0, std::string(70, 'a'), 0, nullptr, "M01",
       "", {"", std::string(40, 'a'), std::string(30, 'a'), "", ""}},
      {"title up to its line feed", 1, "m", 1, "Top\nrest", "M02", "Top", {"m", "", "", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    box_ = {};
    intenv_opt.opt2 = c.opt2;
    ASSERT_EQ(msgbox_layout(c.message.c_str(), c.type, c.title, 0, 0), 0);
    EXPECT_STREQ(box_.screen, c.screen);
    EXPECT_STREQ(box_.text[0], c.title_text);
    EXPECT_EQ(slots(), c.slots);
    EXPECT_EQ(box_.state, kMsgBoxToOpen);
    EXPECT_EQ(MsgBoxUnderSetting, 0);
  }
}

TEST_F(ScriptMsgBoxLayout, SecondRequestWhilePendingIsRefused) {
  ASSERT_EQ(msgbox_layout("first", 1, "T", 1, 1005), 0);
  const ScriptMsgBox before = box_;
  EXPECT_EQ(msgbox_layout("second", 0, nullptr, 0, 0), -1);
  EXPECT_EQ(std::memcmp(&before, &box_, sizeof box_), 0);
  EXPECT_EQ(box_.script, 1005);
  // Once the drawer has freed the record the next box is laid out.
  box_.state = kMsgBoxNone;
  EXPECT_EQ(msgbox_layout("second", 0, nullptr, 9, 0), 0);
  EXPECT_EQ(box_.icon, 0) << "an icon above 4 counts as 0";
  EXPECT_EQ(box_.script, 0);
}

// A script number the record cannot hold runs no script, never the number
// its low bits name.
TEST_F(ScriptMsgBoxLayout, ScriptNumbersPastTheRecordAreNotStored) {
  for (const int number : {66541, 32768, -64531, 999}) {
    SCOPED_TRACE(number);
    box_ = {};
    ASSERT_EQ(msgbox_layout("m", 0, nullptr, 0, number), 0);
    EXPECT_EQ(box_.script, 0);
  }
  box_ = {};
  ASSERT_EQ(msgbox_layout("m", 0, nullptr, 0, 32767), 0);
  EXPECT_EQ(box_.script, 32767);
}

TEST_F(ScriptMsgBoxLayout, LongTextsStayInsideTheirSlots) {
  intenv_opt.opt2 = 0;
  const std::string long_text(300, 'w');
  ASSERT_EQ(msgbox_layout(long_text.c_str(), 3, long_text.c_str(), 0, 0), 0);
  EXPECT_STREQ(box_.screen, "M07");
  EXPECT_EQ(std::string(box_.text[0]), std::string(60, 'w'));
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(std::string(box_.text[i]), std::string(40, 'w')) << i;
}

}  // namespace
