// The list of module resets against the state the runtime's objects define:
// every module whose object holds writable data (in .data or .bss, the
// compiler's own symbols aside) has its reset in its floor's table, or a
// reason why what it keeps never needs one.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/module_resets.h"
#include "executor/executor_resets.h"
#include "support/in_child.h"
#include "support/loop_fixture.h"
#include "test_paths.h"
#include "tools/subprocess.h"
#include "tovi_sim.h"

namespace {

// Prefixes of the symbols the compiler and the sanitizers add: guard
// variables of local statics, personality references, the address
// sanitizer's odr indicators and globals, local labels.
constexpr std::string_view kCompilerPrefixes[] = {"_ZGV",    "DW.ref.", "__odr_asan", "__asan",
                                                  "___asan", "__ubsan", "__sancov",   ".L"};

std::string trimmed(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  const std::size_t last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

// The name of the writable datum an nm line (System V format: name, value,
// class, type, size, line, section) defines, or "" for any other line.
std::string writable_datum(std::string_view line) {
  std::vector<std::string> fields;
  for (std::size_t start = 0;;) {
    const std::size_t bar = line.find('|', start);
    fields.push_back(trimmed(line.substr(start, bar - start)));
    if (bar == std::string_view::npos) break;
    start = bar + 1;
  }
  if (fields.size() != 7 || fields[3] != "OBJECT") return "";
  const std::string& section = fields[6];
  const bool writable = (section.starts_with(".data") && !section.starts_with(".data.rel.ro")) ||
                        section.starts_with(".bss") || section.starts_with(".tdata") ||
                        section.starts_with(".tbss");
  if (!writable) return "";
  for (std::string_view prefix : kCompilerPrefixes) {
    if (fields[0].starts_with(prefix)) return "";
  }
  return fields[0];
}

// The module an object of a floor's object library stands for: the path
// after "qv_<floor>_obj.dir/" without ".cpp.o" ("base/archive"), or "".
std::string module_of(std::string_view object) {
  const std::size_t dir = object.find("_obj.dir/");
  if (dir == std::string_view::npos || !object.ends_with(".cpp.o")) return "";
  const std::size_t start = dir + std::string_view("_obj.dir/").size();
  return std::string(
      object.substr(start, object.size() - start - std::string_view(".cpp.o").size()));
}

// Module -> its writable data, from nm's listing of objects ("Symbols from
// <object>:" before the lines of each).
std::map<std::string, std::vector<std::string>> writable_modules(const std::string& listing) {
  std::map<std::string, std::vector<std::string>> modules;
  std::string module;
  constexpr std::string_view kFrom = "Symbols from ";
  for (const std::string& line : qvtest::lines_of(listing)) {
    if (line.starts_with(kFrom)) {
      module =
          module_of(std::string_view(line).substr(kFrom.size(), line.size() - kFrom.size() - 1));
      continue;
    }
    const std::string datum = writable_datum(line);
    if (!module.empty() && !datum.empty()) modules[module].push_back(datum);
  }
  return modules;
}

std::vector<std::string> runtime_objects() {
  return qvtest::lines_of(qvtest::slurp(QV_RUNTIME_OBJECTS));
}

TEST(ModuleResetList, WritableDataIsToldFromConstantsAndCompilerSymbols) {
  const struct {
    const char* line;
    const char* datum;
  } cases[] = {
      {"ArchiveChannel      |0000000000000140|   B  |            OBJECT|00000000000000c0|     "
       "|.bss",
       "ArchiveChannel"},
      {"ZelDatFile|00000000000004a0|D|OBJECT|0000000000000010||.data", "ZelDatFile"},
      {"_ZN12_GLOBAL__N_14keptE|0|b|OBJECT|8||.bss._ZN12_GLOBAL__N_14keptE",
       "_ZN12_GLOBAL__N_14keptE"},
      {"_ZZ4textvE6buffer|0|b|OBJECT|40||.bss", "_ZZ4textvE6buffer"},
      {"qvfunc_tbl|0|D|OBJECT|3000||.data.rel", "qvfunc_tbl"},
      {"tls_word|0|B|OBJECT|4||.tbss", "tls_word"},
      {"kTable|0|d|OBJECT|100||.data.rel.ro.local", ""},
      {"kNames|0|r|OBJECT|10||.rodata", ""},
      {"_ZGVZ4textvE6buffer|0|b|OBJECT|8||.bss", ""},
      {"__odr_asan.ZelDatFile|0|B|OBJECT|1||.bss", ""},
      {"__asan_gen_.1|0|d|OBJECT|10||.data", ""},
      {"DW.ref.__gxx_personality_v0|0|V|OBJECT|8||.data.rel.local.DW.ref.__gxx_personality_v0", ""},
      {".LC0|0|r|NOTYPE|||.rodata.str1.1", ""},
      {"archive_reset|0|T|FUNC|50||.text", ""},
      {"Symbols from x.o:", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(writable_datum(c.line), c.datum) << c.line;

  EXPECT_EQ(module_of("build/CMakeFiles/qv_base_obj.dir/base/archive.cpp.o"), "base/archive");
  EXPECT_EQ(module_of("b/qv_script_obj.dir/script/modules/file_api.cpp.o"),
            "script/modules/file_api");
  EXPECT_EQ(module_of("b/tests/CMakeFiles/x.dir/archive_test.cpp.o"), "");
}

// Every row names a module once, with a reset or with the reason it needs
// none, never both.
TEST(ModuleResetList, EachModuleHasOneRowWithAResetOrAReason) {
  std::set<std::string> seen;
  for (std::span<const ModuleReset> table : runtime_module_resets()) {
    for (const ModuleReset& row : table) {
      SCOPED_TRACE(row.module);
      EXPECT_TRUE(seen.insert(row.module).second) << "listed twice";
      EXPECT_NE(row.reset == nullptr, row.cached == nullptr) << "a reset or a reason, not both";
    }
  }
}

// The objects against the list: a module with writable data and no row
// fails, and so does a row that names no object of the runtime.
TEST(ModuleResetList, EveryModuleWithWritableStateIsListed) {
  const std::vector<std::string> objects = runtime_objects();
  ASSERT_GT(objects.size(), 100u) << QV_RUNTIME_OBJECTS;
  std::vector<std::string> argv = {QV_NM, "-f", "sysv", "--defined-only"};
  argv.insert(argv.end(), objects.begin(), objects.end());
  const qvtest::ProcessResult nm = qvtest::run_process(argv);
  ASSERT_EQ(nm.status, 0) << nm.err;

  std::set<std::string> listed;
  for (std::span<const ModuleReset> table : runtime_module_resets()) {
    for (const ModuleReset& row : table) listed.insert(row.module);
  }
  const std::map<std::string, std::vector<std::string>> stateful = writable_modules(nm.out);
  EXPECT_GT(stateful.size(), 100u);
  for (const auto& [module, data] : stateful) {
    std::string names;
    for (const std::string& d : data) names += " " + d;
    EXPECT_TRUE(listed.contains(module))
        << module << " keeps writable data and has no reset:" << names;
  }
  std::set<std::string> modules;
  for (const std::string& object : objects) modules.insert(module_of(object));
  for (const std::string& module : listed) {
    EXPECT_TRUE(modules.contains(module)) << module << " is listed but is no module of the runtime";
  }
}

// A group set up and run by the screen loop, then every reset of the list in
// its order: the simulated heap holds nothing the runtime allocated. The
// loop parks on task 1 and the child ends with it.
class ModuleResetRunTest : public ScreenLoopFixture {};

TEST_F(ModuleResetRunTest, EveryResetInTurnGivesBackTheHeapOfARunningGroup) {
  load_screens("R 0 1999\n", "1\nMAIN NULL 0 NULL\n1\nMAIN.crt 0 0\n",
               {{"MAIN", "QV2 0\n0 0 0\nD1 MAIN\nD2 MAINDATA\n"}});
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(10), tovi_sim::RunStatus::kConditionHeld);
    ASSERT_EQ(*exit, -100) << "the group runs";
    ASSERT_GT(tovi_sim::heap_used(), 0u);
    runtime_reset_all();
    EXPECT_EQ(tovi_sim::heap_used(), 0u);
  });
}

}  // namespace
