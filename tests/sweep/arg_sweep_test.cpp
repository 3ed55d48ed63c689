// arg_sweep_test.cpp - every QV function row and every script method called
// with each argument position in turn at its extremes while the other
// arguments hold valid values, on a two-path controller whose current path
// is 1 while the valid calls name path 2 wherever they take a path. A call
// passes when no sanitizer report, crash or escaped exception comes, the
// simulated heap and the interpreter's heap are back at their level
// afterwards, no PMC write and no CNC change lands on an item or a path that
// neither the valid call nor the extreme value names (so a path the CNC
// lacks changes nothing, on no path), and no file of the drives but the
// valid one is made, changed or removed.
#include <gtest/gtest.h>
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "base/error_box.h"
#include "base/func_link.h"
#include "base/script_status.h"
#include "base/text_conv.h"
#include "datafunc/call_text.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/tool_cache.h"
#include "datafunc/var_names.h"
#include "executor/task_entry.h"
#include "script/bytecode.h"
#include "script/modules/module_util.h"
#include "script/runners.h"
#include "script/script_modules.h"
#include "script/script_values.h"
#include "support/script_task_zero.h"
#include "tools/subprocess.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr std::int32_t kIntExtremes[] = {INT32_MIN, -65537, -1, 0, 65535, 65536, INT32_MAX};
constexpr double kRealExtremes[] = {std::numeric_limits<double>::quiet_NaN(),
                                    std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(), 1e308, -1e308};

// Valid arguments of each row taking an argument record of integers (a row
// not listed takes zeros).
const std::map<std::string, std::vector<std::int32_t>> kValidArgs = {
    {"rdpmacro", {1}},
    {"rdmacro", {500, 0, 0}},
    {"idrdmac", {109, 100}},
    {"idrdpmac2", {109, 400}},
    {"idxrdval", {109, 0, 109, 20, 0, 7, 0, 9, 300}},
    {"wrpmcb", {9, 100, 0, 1}},
    {"wrpmc", {5, 111, 0, 1, 0}},
    {"rdpmcb", {3, 10, 11}},
    {"rdpmc", {9, 202, 1}},
    {"wrpmcbr", {9, 100, 3, 0, 0}},
    {"rdpmcbr", {3, 10, 4, 8, 150, 17, 0, 0, 99, 0}},
    {"wrpmacro", {10000, 5, 0, 0}},
    {"wrmacro", {510, 0, 0, 99, 0}},
    {"tsw_mdi", {0}},
    {"script", {1}},
    {"scriptasync", {1005}},
    {"getpath", {0}},
    {"setpath", {9}},
    {"swpath", {1, 0}},
    {"idxwrval", {109, 0, 109, 20, 0, 7, 0, 0, 0, 0, 0, 0, 9, 300, 0}},
    {"idxrdvalb", {109, 0, 109, 20, 0, 1, 9, 300}},
    {"idxwrvalb", {109, 0, 109, 20, 0, 1, 1, 0, 9, 300, 0, 0, 0}},
    {"idxmvval", {109, 0, 109, 20, 0, 1, 109, 40, 109, 60, 0, 0}},
    {"idxwridx", {109, 0, 109, 20, 0, 1, 1, 1, 9, 300}},
    {"idxwrvalbr2", {109, 0, 109, 2, 0, 0, 0, 0, 0, 0, 0, 0, 9, 500}},
    {"idxrdvalbr2", {109, 0, 109, 2, 0, 0, 0, 0, 0, 0, 0, 0, 9, 500}},
    {"rdseqnum", {2}},
    {"actf", {2}},
    {"acts", {2}},
    {"alarm", {2}},
    {"rdngrp", {2}},
    {"sysinfo", {0}},
    {"rdproginfo", {0}},
    {"rdprgnum", {0}},
    {"absolute", {1}},
    {"machine", {2, 0}},
    {"relative", {1}},
    {"absolute2", {2}},
    {"relative2", {1}},
    {"distance", {1}},
    {"skip", {3}},
    {"srvdelay", {1}},
    {"accdecdly", {2}},
    {"statinfo", {0}},
    {"rdtofs", {3, 1}},
    {"rdzofs", {1, 2}},
    {"rdparam", {6301, 0, 8}},
    {"rdset", {3216, 0, 6}},
    {"rdpitchr", {5}},
    {"diagnoss", {300, 2, 6}},
    {"adcnv", {1, 5}},
    {"rdgrpid", {13}},
    {"rdntool", {1}},
    {"rdlife", {1}},
    {"rdcount", {1}},
    {"rd1length", {1, 2}},
    {"rd2length", {1, 1}},
    {"rd1radius", {1, 1}},
    {"rd2radius", {1, 2}},
    {"t1info", {1, 1}},
    {"t2info", {1, 1}},
    {"toolnum", {1, 1}},
    {"dum_func", {}},
    {"qv_posabs", {}},
    {"loadtorq", {0, 2, 100, 0}},
    {"wrtofs", {1, 2, 0, 0}},
    {"wrparam", {1000, 0, 8, 5, 99, 0, 0}},
    {"wrset", {10, 0, 8, 5, 99, 0, 0}},
    {"rdmodal", {112, 0, 0, 99, 0}},
    {"rdopmsg", {1, 9, 460}},
    {"progdel", {100, 99, 0, 0}},
    {"rdprgdir", {1, 5, 9, 462, 0}},
    {"progsrch", {100, 99, 0, 0}},
    {"rdexecprog", {9, 462, 0}},
    {"rdncstats", {6}},
    {"rdmemsize", {0}},
    {"idrdtofs2", {109, 100}},
    {"idrdset2", {109, 700}},
    {"idrdpmc", {109, 100}},
    {"idrdpmcb", {109, 120}},
    {"idwrtofs", {200, 9, 0, 0}},
    {"idwrmac", {200, 9, 0, 0, 0}},
    {"idprogdel", {200, 9, 0, 0}},
    {"idprogsrch", {200, 9, 0, 0}},
    {"idwrset", {200, 9, 0, 0}},
    {"idwrpmac2", {200, 9, 0, 0, 0}},
    {"idwrpmc", {200, 9, 0, 0}},
    {"idwrpmcb", {200, 9, 0, 0}},
    {"GetDrvVersion", {}},
    {"settimer", {0, 5, 100, 5, 200}},
    {"msghis", {1, 2, 3}},
    {"rdalminfo", {1, 99, 10, 9, 460, 0}},
    {"rdprgdir2", {1, 5, 9, 462, 0}},
    {"setrdprgtop", {0}},
    {"copyval", {109, 200, 4, 0, 0, 109, 100, 4, 0, 0, 99, 0}},
    {"movrlap", {2, 1, 5, 500}},
    {"rdopmsg2", {2, 0, 99, 0}},
    {"wrkeyindata", {109, 100, 0, 0, 1, 9, 300}},
    {"setproperty", {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"GetQVinfo", {0, 9, 460}},
    {"wrcursor", {3, 0}},
    {"rdcursor", {4, 1, 109, 0, 109, 20, 9, 300}},
    {"swscreen", {1, 2, 3, 0}},
    {"acts2", {1}},
    {"absolute3", {1}},
    {"relative3", {1}},
    {"machine3", {1, 2}},
    {"distance3", {1}},
    {"skip3", {1}},
    {"srvdelay3", {1}},
    {"accdecdly3", {1}},
    {"movrlap3", {3, 1, 5, 500}},
    {"rdtofs3", {1, 1}},
    {"rdzofs3", {1, 1}},
    {"actf3", {}},
    {"getmacval", {100}},
    {"setdecimal", {2}},
    {"setminlimit", {-100}},
    {"setmaxlimit", {100}},
    {"errno", {}},
    {"seterrno", {0}},
    {"set_handler", {1, 1, 0, 0, 0}},
    {"set_handlerasync", {1005, 1, 0, 0, 0}},
    {"remove_handler", {1, 1, 0, 0, 0}},
    {"rdspload", {1}},
    {"clock", {}},
    {"sleep", {0}},
    {"putc", {65}},
    {"settenkeypos", {100, 100}},
    {"fetchtool", {5, 10}},
    {"rdtool", {5, 1}},
    {"unfetchtool", {}},
    {"wrtool", {3, 12, 70000}},
    {"deltool", {10, 5}},
    {"scroll", {1, 0, 1, 1}},
    {"chgtxtmsg", {0, 0}},
    {"progpdfmain", {12, 9, 468, 0}},
    {"progpdf", {2, 21, -1, 0, 0, 0, 0, 9, 470, 0}},
    {"rdpmcreal", {9, 100, 5}},
    {"wrpmcreal", {9, 100, 5, 0, 0}},
    {"wrprojsetting", {1, 0, 0, 0, 0, 0, 0}},
    {"rdprojsetting", {1, 9, 460, 0, 0, 0, 0}},
    {"wrstr", {105, 300, 0, 4, 0, 9, 460, 1}},
    {"rdstr", {105, 300, 0, 4, 9, 460, 1}},
    {"rdpmcs", {9, 100, 4}},
};

// Rows whose valid calls change CNC data on the path they name: the sweep
// must find that argument, or their extremes would not show a change that
// lands on another path.
const std::set<std::string> kPathWriters = {"wrmacro", "wrpmacro", "wrparam", "wrset", "wrtofs",
                                            "progdel", "progsrch", "wrtool",  "deltool"};

// Calls that wait as long as an argument says: the wait itself is the
// specified behaviour, so their waiting argument keeps its valid value.
const std::set<std::string> kWaitsFor = {"sleep", "WrpApi.sleep"};

// Where a PMC write landed.
using WriteKey = std::tuple<int, int, std::uint32_t>;  // unit, area, byte address

std::set<WriteKey> writes_now() {
  std::set<WriteKey> out;
  for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) out.insert({w.unit, w.area, w.address});
  return out;
}

// The path current during the sweep, and the one the valid calls name.
constexpr int kCurrentPath = 1;
constexpr int kNamedPath = 2;

// What the valid call of a row or method writes: its PMC items, its CNC
// changes, and the paths a change may land on (those of its changes, and the
// current path when it names no path).
struct Named {
  std::set<WriteKey> pmc;
  std::vector<tovi_sim::CncWrite> cnc;
  std::set<int> paths;
};


// The current path back to 1 after a call that selected another (setpath,
// swpath).
void keep_current_path() {
  if (tovi_sim::cnc_current_path() != kCurrentPath) {
    ASSERT_EQ(f_cnc_setpath(kCurrentPath), 0);
  }
}

// What the call just made wrote; takes_path: it has a path argument (set
// to path 2).
Named named_now(bool takes_path) {
  Named n{writes_now(), tovi_sim::cnc_write_log(), {}};
  for (const tovi_sim::CncWrite& w : n.cnc) n.paths.insert(w.path);
  n.paths.insert(takes_path ? kNamedPath : kCurrentPath);
  return n;
}

// The CNC data the valid calls change, on both paths: parameters 1 and
// 1000, settings 1 and 10, programs 1 and 100. The programs come back
// before every call, so that each delete has one to delete.
void define_cnc_items() {
  for (tovi_sim::CncData table : {tovi_sim::CncData::kParameter, tovi_sim::CncData::kSetting}) {
    for (int number : {1, 10, 1000}) {
      tovi_sim::CncItem item;
      item.number = number;
      item.type = tovi_sim::CncType::kLong;
      item.values = {0};
      ASSERT_TRUE(tovi_sim::cnc_define(table, 0, item));
    }
  }
}
void seed_programs() {
  tovi_sim::CncPrograms programs;
  programs.programs[1].text = "O0001\nM30\n";
  programs.programs[100].text = "O0100\nM30\n";
  ASSERT_TRUE(tovi_sim::cnc_set_programs(0, programs));
}

// Before each call: the write logs empty and the programs back.
void clear_write_logs() {
  tovi_sim::pmc_clear_write_log();
  tovi_sim::cnc_clear_write_log();
  seed_programs();
}

// Whether the CNC changes of a call with `value` in place of the valid one
// all moved from the current path onto path 2: then that argument names the
// path.
bool moved_to_named_path(const std::vector<tovi_sim::CncWrite>& valid) {
  const std::vector<tovi_sim::CncWrite> now = tovi_sim::cnc_write_log();
  const auto on = [](const std::vector<tovi_sim::CncWrite>& log, int path) {
    return !log.empty() && std::all_of(log.begin(), log.end(), [&](const tovi_sim::CncWrite& w) { return w.path == path; });
  };
  return on(valid, kCurrentPath) && on(now, kNamedPath);
}

// A CNC change is named when it lands on a path the valid call's changes
// land on (or on the current path when the extreme 0 is in a path position,
// path 0 being the current one), and the valid call makes the same change
// from the same number or of the same name, or the extreme value lies among
// its numbers (or is -1 and the change is of every number).
void expect_named_cnc_writes(const Named& valid, std::int64_t extreme, bool current_named) {
  for (const tovi_sim::CncWrite& w : tovi_sim::cnc_write_log()) {
    const bool path = valid.paths.count(w.path) != 0 || (current_named && w.path == kCurrentPath);
    EXPECT_TRUE(path) << "CNC change on a path the call did not name: " << tovi_sim::describe_cnc_write(w)
                      << " with extreme " << extreme;
    const bool same = std::any_of(valid.cnc.begin(), valid.cnc.end(), [&](const tovi_sim::CncWrite& v) {
      return v.function == w.function && (v.path == w.path || current_named) &&
             (w.name.empty() ? v.first == w.first : v.name == w.name);
    });
    // -1 names every program (progdel's delete all).
    const bool every = extreme == -1 && w.first == 0 && w.last == INT32_MAX;
    const bool by_extreme = w.name.empty() && ((extreme >= w.first && extreme <= w.last) || every);
    EXPECT_TRUE(same || by_extreme) << "CNC change the call did not name: " << tovi_sim::describe_cnc_write(w)
                                    << " with extreme " << extreme;
  }
}

// A write is named when the valid call writes the same item, when it lies in
// the 256 bytes from the extreme value on, when the extreme value is a bit
// number counted on from an address the valid call writes, or when the valid
// call writes that address and the extreme value names its area or unit.
void expect_named_writes(const std::set<WriteKey>& valid, std::int64_t extreme) {
  std::set<std::int64_t> valid_addresses;
  for (const WriteKey& k : valid) valid_addresses.insert(std::get<2>(k));
  for (const WriteKey& k : writes_now()) {
    const auto [unit, area, address] = k;
    const std::int64_t at = address;
    const bool named = valid.count(k) != 0 || (extreme >= 0 && at >= extreme && at - extreme < 256) ||
                       (extreme >= 0 && valid_addresses.count(at - extreme / 8) != 0) ||
                       (valid_addresses.count(at) != 0 &&
                        (area == extreme % 1000 || unit == extreme || unit == extreme / 1000));
    EXPECT_TRUE(named) << "PMC write of unit " << unit << " area " << area << " byte " << address
                       << " with extreme " << extreme;
  }
}

// The entries of the drives' folders with the size and a hash of each
// file's bytes, the valid file name of the script methods left out (the
// valid calls make, change and remove it).
std::map<std::string, std::pair<std::uintmax_t, std::size_t>> drive_entries(const fs::path& root) {
  std::map<std::string, std::pair<std::uintmax_t, std::size_t>> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    std::string name = e.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (name == "SWEEP.TXT") continue;
    std::pair<std::uintmax_t, std::size_t> what{0, 0};
    if (e.is_regular_file()) {
      std::ifstream in(e.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      what = {bytes.size(), std::hash<std::string>{}(bytes)};
    }
    out[fs::relative(e.path(), root).string()] = what;
  }
  return out;
}

// Drops what calls keep on purpose for later ones: the tool cache of
// fetchtool, the program names of the directory readers, and the requests
// scriptasync queues for the receiving task (which frees them).
void drop_kept_state() {
  unfetchtool();
  clear_prgdir_names();
  while (ScriptAsyncNode* node = task2_param_inf.first) {
    task2_param_inf.first = node->next;
    f_free(node);
  }
  task2_param_inf.last = nullptr;
}

class ArgSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    std::memset(_env, 0, sizeof _env);
    tovi_sim::set_env(_env, sizeof _env);
    sliinit(0);
    ASSERT_TRUE(tovi_sim::cnc_set_paths(2));
    define_cnc_items();
    seed_programs();
    fs::create_directories(root_.path() / "A");
    fs::create_directories(root_.path() / "B");
    tovi_sim::set_drive('A', (root_.path() / "A").string());
    tovi_sim::set_drive('B', (root_.path() / "B").string());
    ASSERT_TRUE(task0_.open());
  }
  void TearDown() override {
    task0_.close();
    drop_kept_state();
    free_var_buffers();
    qvfunc_err_flag = 0;
    errbox_lines = {};
    std::memset(_env, 0, sizeof _env);
    tovi_sim::reset();
  }

  qvtest::ScratchDir root_;
  ScriptTaskZero task0_;
};

// ---- QV function rows ----

QvFuncArgs valid_args(const QvFuncRow& r) {
  QvFuncArgs a{};
  const auto it = kValidArgs.find(r.name);
  if (it == kValidArgs.end()) return a;
  for (std::size_t i = 0; i < it->second.size() && i < std::size(a.arg); ++i) a.arg[i] = it->second[i];
  return a;
}

// One call of a row on task index 0 with the heap level, the writes and
// the drives checked against the valid call's.
void call_row(const QvFuncRow& r, QvFuncArgs args, const Named& valid, std::int64_t extreme,
              bool current_named, const fs::path& drives) {
  clear_write_logs();
  drop_kept_state();
  const auto files = drive_entries(drives);
  const std::size_t level = tovi_sim::heap_used();
  qvfunc_err_flag = 0;
  qvfunc_call(r.function, QvArgKind::kRecord, &args, 0);
  drop_kept_state();
  keep_current_path();
  EXPECT_EQ(tovi_sim::heap_used(), level) << "heap";
  expect_named_writes(valid.pmc, extreme);
  expect_named_cnc_writes(valid, extreme, current_named);
  EXPECT_EQ(drive_entries(drives), files) << "drive files";
}

// The valid call of a row, with 2 in every argument that names the CNC path
// (found by moving the valid call's changes), and what it writes.
QvFuncArgs row_valid_call(const QvFuncRow& r, std::set<int>* path_positions, Named* named) {
  QvFuncArgs valid = valid_args(r);
  clear_write_logs();
  qvfunc_call(r.function, QvArgKind::kRecord, &valid, 0);
  keep_current_path();
  const std::vector<tovi_sim::CncWrite> first = tovi_sim::cnc_write_log();
  for (int p = 0; p < kQvFuncArgCount && !first.empty(); ++p) {
    QvFuncArgs a = valid;
    a.arg[p] = kNamedPath;
    clear_write_logs();
    qvfunc_call(r.function, QvArgKind::kRecord, &a, 0);
    keep_current_path();
    if (moved_to_named_path(first)) path_positions->insert(p);
  }
  for (int p : *path_positions) valid.arg[p] = kNamedPath;
  drop_kept_state();
  clear_write_logs();
  qvfunc_call(r.function, QvArgKind::kRecord, &valid, 0);
  keep_current_path();
  *named = named_now(!path_positions->empty());
  return valid;
}

void put_double(QvFuncArgs* a, int n, double v) {
  const auto bits = std::bit_cast<std::uint64_t>(v);
  a->arg[2 * n] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits));
  a->arg[2 * n + 1] = static_cast<std::int32_t>(static_cast<std::uint32_t>(bits >> 32));
}

TEST_F(ArgSweep, EveryQvFunctionRowTakesExtremesInEachPosition) {
  char long_text[4097];
  std::memset(long_text, '9', sizeof long_text - 1);
  long_text[sizeof long_text - 1] = '\0';
  for (const QvFuncRow& r : qvfunc_tbl) {
    SCOPED_TRACE(r.name);
    if (r.arg_kind == QvArgKind::kPart) continue;  // their records come from the ".crt" loader
    if (r.arg_kind == QvArgKind::kText) {
      for (const char* t : std::array<const char*, 4>{"", "1_2_3", "-2147483648_2147483647_65536_-65537", long_text}) {
        char text[4097];
        std::strcpy(text, t);
        const std::size_t level = tovi_sim::heap_used();
        qvfunc_call(r.function, QvArgKind::kText, text, 0);
        EXPECT_EQ(tovi_sim::heap_used(), level) << t;
      }
      continue;
    }
    if (r.double_args != 0) {
      for (int n = 0; n < std::max<int>(r.argc, 1); ++n) {
        for (double x : kRealExtremes) {
          QvFuncArgs a{};
          for (int k = 0; k < r.argc; ++k) put_double(&a, k, 1.0);
          put_double(&a, n, x);
          call_row(r, a, Named{{}, {}, {kCurrentPath}}, -1, false, root_.path());
        }
      }
      continue;
    }
    // The valid call first: what it writes is named, what it keeps is kept.
    std::set<int> path_positions;
    Named named;
    const QvFuncArgs valid = row_valid_call(r, &path_positions, &named);
    if (kPathWriters.count(r.name) != 0) {
      EXPECT_FALSE(path_positions.empty()) << "no path argument found";
    }
    for (int p = 0; p < kQvFuncArgCount; ++p) {
      if (p == 0 && kWaitsFor.count(r.name) != 0) continue;
      for (std::int32_t x : kIntExtremes) {
        SCOPED_TRACE(testing::Message() << "argument " << p << " = " << x);
        QvFuncArgs a = valid;
        a.arg[p] = x;
        call_row(r, a, named, x, x == 0 && path_positions.count(p) != 0, root_.path());
      }
    }
  }
}

// ---- script methods ----

struct Method {
  std::string module;
  const ScriptMethodRow* row;
};

std::vector<Method> every_method() {
  std::vector<Method> out;
  for (const ScriptMethodRow* row = wrp_api_methods(); row->function != nullptr; ++row) {
    out.push_back({"WrpApi", row});
  }
  for (const wrp::ModuleTable* t : wrp_module_tables()) {
    for (const ScriptMethodRow& row : t->rows) {
      if (row.function != nullptr) out.push_back({t->name, &row});
    }
  }
  return out;
}

// The extreme values of a script argument, kept alive across the calls.
class ScriptValues {
 public:
  explicit ScriptValues(mrb_state* mrb) : mrb_(mrb) {
    for (std::int32_t x : kIntExtremes) add(mrb_fixnum_value(x));
    for (double x : kRealExtremes) add(mrb_float_value(mrb, x));
    add(mrb_str_new(mrb, std::string(4096, 'A').data(), 4096));
    add(mrb_str_new(mrb, "", 0));
    add(mrb_ary_new(mrb));
    mrb_value big = mrb_ary_new_capa(mrb, 65537);
    for (int i = 0; i < 65537; ++i) mrb_ary_push(mrb, big, mrb_fixnum_value(i % 3));
    add(big);
    add(mrb_nil_value());
    add(mrb_symbol_value(mrb_intern_cstr(mrb, "wrong")));
    // Candidates of a valid argument, in the order they are tried.
    valid_ = {mrb_fixnum_value(1), mrb_str_new_cstr(mrb, "A:\\SWEEP.TXT"),
              mrb_ary_new_from_values(mrb, 4, std::array{mrb_fixnum_value(0), mrb_fixnum_value(1),
                                                         mrb_fixnum_value(2), mrb_fixnum_value(3)}
                                                  .data()),
              mrb_float_value(mrb, 1.0)};
    for (mrb_value v : valid_) mrb_gc_register(mrb, v);
  }
  ~ScriptValues() {
    for (mrb_value v : extremes_) mrb_gc_unregister(mrb_, v);
    for (mrb_value v : valid_) mrb_gc_unregister(mrb_, v);
  }
  const std::vector<mrb_value>& extremes() const { return extremes_; }
  const std::vector<mrb_value>& valid() const { return valid_; }

 private:
  void add(mrb_value v) {
    mrb_gc_register(mrb_, v);
    extremes_.push_back(v);
  }
  mrb_state* mrb_;
  std::vector<mrb_value> extremes_;
  std::vector<mrb_value> valid_;
};

// Calls the method with the arguments; the class name of the exception it
// raised and its message ("" when none).
std::string call_method(mrb_state* mrb, const Method& m, const std::vector<mrb_value>& args) {
  const int arena = mrb_gc_arena_save(mrb);
  const mrb_value module = mrb_obj_value(mrb_module_get(mrb, m.module.c_str()));
  mrb_funcall_argv(mrb, module, mrb_intern_cstr(mrb, m.row->name), static_cast<mrb_int>(args.size()),
                   args.data());
  std::string raised;
  if (mrb->exc != nullptr) {
    const mrb_value exc = mrb_obj_value(mrb->exc);
    raised = std::string(mrb_obj_classname(mrb, exc)) + ": ";
    const mrb_value text = mrb_funcall(mrb, exc, "message", 0);
    if (mrb_string_p(text)) raised += std::string(RSTRING_PTR(text), RSTRING_LEN(text));
    mrb->exc = nullptr;
  }
  mrb_gc_arena_restore(mrb, arena);
  return raised;
}

bool type_error(const std::string& raised) { return raised.rfind("TypeError", 0) == 0; }

// The arguments a method reads, from the count its argument check names
// when it is given none or too many (the method tables declare any count).
int probe_arity(mrb_state* mrb, const Method& m, mrb_value one) {
  for (std::size_t given : {std::size_t{0}, std::size_t{16}}) {
    const std::string raised = call_method(mrb, m, std::vector<mrb_value>(given, one));
    const std::size_t at = raised.find("expected ");
    if (raised.rfind("ArgumentError", 0) != 0 || at == std::string::npos) continue;
    char* end = nullptr;
    const long min = std::strtol(raised.c_str() + at + 9, &end, 10);
    if (std::strncmp(end, "..", 2) == 0) return static_cast<int>(std::strtol(end + 2, nullptr, 10));
    return static_cast<int>(*end == '+' ? min + 1 : min);
  }
  return 0;
}

// Valid arguments of a method: for each position the first candidate whose
// call gets past that position's type check.
std::vector<mrb_value> probe_valid(mrb_state* mrb, const Method& m, int count,
                                   const ScriptValues& values) {
  std::vector<mrb_value> args(static_cast<std::size_t>(count), values.valid()[0]);
  for (int i = 0; i < count; ++i) {
    const std::string first = call_method(mrb, m, args);
    if (!type_error(first)) continue;
    for (std::size_t c = 1; c < values.valid().size(); ++c) {
      args[static_cast<std::size_t>(i)] = values.valid()[c];
      const std::string r = call_method(mrb, m, args);
      if (!type_error(r) || r != first) break;
      args[static_cast<std::size_t>(i)] = values.valid()[0];
    }
  }
  return args;
}

// The valid arguments of a method with 2 in every integer argument that
// names the CNC path (found by moving the valid call's changes), and what
// the valid call writes.
std::vector<mrb_value> method_valid_call(mrb_state* mrb, const Method& m, std::vector<mrb_value> valid,
                                         std::set<int>* path_positions, Named* named) {
  clear_write_logs();
  call_method(mrb, m, valid);
  keep_current_path();
  const std::vector<tovi_sim::CncWrite> first = tovi_sim::cnc_write_log();
  for (std::size_t p = 0; p < valid.size() && !first.empty(); ++p) {
    if (!mrb_fixnum_p(valid[p])) continue;
    std::vector<mrb_value> args = valid;
    args[p] = mrb_fixnum_value(kNamedPath);
    clear_write_logs();
    call_method(mrb, m, args);
    keep_current_path();
    if (moved_to_named_path(first)) path_positions->insert(static_cast<int>(p));
  }
  for (int p : *path_positions) valid[static_cast<std::size_t>(p)] = mrb_fixnum_value(kNamedPath);
  drop_kept_state();
  clear_write_logs();
  call_method(mrb, m, valid);
  keep_current_path();
  *named = named_now(!path_positions->empty());
  return valid;
}

TEST_F(ArgSweep, EveryScriptMethodTakesExtremesInEachPosition) {
  mrb_state* mrb = script_mrb_state(0);
  ASSERT_NE(mrb, nullptr);
  const ScriptValues values(mrb);
  for (const Method& m : every_method()) {
    const std::string name = m.module + "." + m.row->name;
    SCOPED_TRACE(name);
    const int count = probe_arity(mrb, m, values.valid()[0]);
    std::set<int> path_positions;
    Named named;
    const std::vector<mrb_value> valid =
        method_valid_call(mrb, m, probe_valid(mrb, m, count, values), &path_positions, &named);
    mrb_full_gc(mrb);
    for (int p = 0; p < count; ++p) {
      if (p == 0 && kWaitsFor.count(name) != 0) continue;
      for (std::size_t e = 0; e < values.extremes().size(); ++e) {
        SCOPED_TRACE(testing::Message() << "argument " << p << ", extreme " << e);
        std::vector<mrb_value> args = valid;
        args[static_cast<std::size_t>(p)] = values.extremes()[e];
        drop_kept_state();
        const auto files = drive_entries(root_.path());
        const std::size_t level = tovi_sim::heap_used();
        const std::size_t mrb_level = script_mrb_memory_used(mrb);
        clear_write_logs();
        const std::string raised = call_method(mrb, m, args);
        EXPECT_EQ(raised.find("emory"), std::string::npos) << raised;
        drop_kept_state();
        keep_current_path();
        mrb_full_gc(mrb);
        EXPECT_EQ(tovi_sim::heap_used(), level) << "heap";
        EXPECT_EQ(script_mrb_memory_used(mrb), mrb_level) << "interpreter heap";
        const std::int64_t extreme =
            e < std::size(kIntExtremes) ? kIntExtremes[e] : std::int64_t{-1};
        expect_named_writes(named.pmc, extreme);
        expect_named_cnc_writes(named, extreme, extreme == 0 && path_positions.count(p) != 0);
        EXPECT_EQ(drive_entries(root_.path()), files) << "drive files";
      }
    }
  }
}

}  // namespace
