// The list of module resets against the state the runtime's objects define:
// every module whose object holds writable data (in .data or .bss, the
// compiler's own symbols aside) has its reset in its floor's table, or a
// reason why what it keeps never needs one.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/module_resets.h"
#include "base/script_status.h"
#include "base/startup_config.h"
#include "executor/executor_resets.h"
#include "executor/main_task_internal.h"
#include "host/machine.h"
#include "host/standins.h"
#include "script/runners.h"
#include "script/script_values.h"
#include "support/in_child.h"
#include "support/loop_fixture.h"
#include "support/text_container.h"
#include "test_paths.h"
#include "tools/subprocess.h"
#include "tovi_sim.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/lsan_interface.h>
#endif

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
// fails, and so does a row that names no object of the runtime or one whose
// object keeps no writable data (a reset or reason of state long gone).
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
    EXPECT_TRUE(!modules.contains(module) || stateful.contains(module))
        << module << " is listed but keeps no writable data";
  }
}

// A group set up and run by the screen loop, then every reset of the list in
// its order: the simulated heap holds nothing the runtime allocated. The
// loop parks on task 1 and the child ends with it.
class ModuleResetRunTest : public ScreenLoopFixture {};

// The writable data of the modules that have a reset, each with the address
// and size it has in this program: the modules' data by the runtime's objects,
// placed by the program's own symbol table (nm of the program's file, moved by
// where runtime_reset_all lies).
struct PlacedDatum {
  std::string module;
  std::string name;
  std::uintptr_t address = 0;
  std::size_t size = 0;
};

std::vector<PlacedDatum> reset_module_data(std::string* error) {
  std::set<std::string> with_reset;
  for (std::span<const ModuleReset> table : runtime_module_resets()) {
    for (const ModuleReset& row : table) {
      if (row.reset != nullptr) with_reset.insert(row.module);
    }
  }
  std::vector<std::string> argv = {QV_NM, "-f", "sysv", "--defined-only"};
  const std::vector<std::string> objects = runtime_objects();
  argv.insert(argv.end(), objects.begin(), objects.end());
  const qvtest::ProcessResult by_object = qvtest::run_process(argv);
  const qvtest::ProcessResult own = qvtest::run_process(
      {QV_NM, "-f", "sysv", "--defined-only", std::filesystem::read_symlink("/proc/self/exe")});
  if (by_object.status != 0 || own.status != 0) {
    *error = by_object.err + own.err;
    return {};
  }
  // Name -> value and size of every object symbol of this program (a local
  // name two modules define is placed at each of its places).
  std::multimap<std::string, std::pair<std::uintptr_t, std::size_t>> placed;
  std::uintptr_t anchor = 0;
  for (const std::string& line : qvtest::lines_of(own.out)) {
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
      const std::size_t bar = line.find('|', start);
      fields.push_back(trimmed(std::string_view(line).substr(start, bar - start)));
      if (bar == std::string::npos) break;
      start = bar + 1;
    }
    if (fields.size() != 7 || fields[1].empty()) continue;
    const std::uintptr_t value = std::stoull(fields[1], nullptr, 16);
    if (fields[0] == "_Z17runtime_reset_allv") anchor = value;
    if (fields[3] != "OBJECT" || fields[4].empty()) continue;
    placed.emplace(fields[0], std::make_pair(value, std::stoull(fields[4], nullptr, 16)));
  }
  if (anchor == 0) {
    *error = "runtime_reset_all is not in the program's symbol table";
    return {};
  }
  const std::uintptr_t shift = reinterpret_cast<std::uintptr_t>(&runtime_reset_all) - anchor;
  std::vector<PlacedDatum> out;
  for (const auto& [module, data] : writable_modules(by_object.out)) {
    if (!with_reset.contains(module)) continue;
    for (const std::string& name : data) {
      const auto [first, last] = placed.equal_range(name);
      for (auto it = first; it != last; ++it) {
        out.push_back({module, name, it->second.first + shift, it->second.second});
      }
    }
  }
  return out;
}

// What a reset left: every pointer-sized word of the data of the modules with
// a reset that points into a heap block (one still held or one given back),
// as "module datum+offset (address, in a block at start)".
std::vector<std::string> heap_pointers_left(const std::vector<PlacedDatum>& data) {
  std::vector<std::string> left;
#if defined(__SANITIZE_ADDRESS__)
  for (const PlacedDatum& d : data) {
    for (std::size_t at = 0; at + sizeof(void*) <= d.size; at += sizeof(void*)) {
      auto* word = reinterpret_cast<void* const*>(d.address + at);
      if (__asan_region_is_poisoned(const_cast<void**>(word), sizeof(void*)) != nullptr) continue;
      void* value = *word;
      if (value == nullptr) continue;
      void* region = nullptr;
      std::size_t region_size = 0;
      const char* kind = __asan_locate_address(value, nullptr, 0, &region, &region_size);
      const auto at_value = reinterpret_cast<std::uintptr_t>(value);
      const auto start = reinterpret_cast<std::uintptr_t>(region);
      // Inside the block (or at its end): not padding that only looks like
      // an address.
      if (kind != nullptr && std::string_view(kind) == "heap" && at_value >= start &&
          at_value <= start + region_size) {
        char where[64];
        std::snprintf(where, sizeof where, " (%p, in a block at %p)", value, region);
        left.push_back(d.module + " " + d.name + "+" + std::to_string(at) + where);
      }
    }
  }
#else
  (void)data;
#endif
  return left;
}

// The demo's screen data with a seventh group, KINDS, whose screen holds the
// rows the demo's screens have none of: a switched-text field row (M1) and a
// switched-attribute field row (M2) over two fields of its ".crt" member.
constexpr char kKindsGroup[] = "KINDS NULL 0 NULL\n1\nKINDS.crt 0 0\n";
constexpr char kKindsScreenRow[] = "KINDS NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
constexpr char kKindsDef[] = "QV2 0\n0 0 0\nD1 KINDS\nD2 KINDSDATA\n";
constexpr char kKindsCrt[] =
    "0 0 0 0 0 0 0 0 0 0 0 0 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "F 0 10 20 0 7 0 mfld[0] 2 8 0 0 0 0 0 NULL -1 0 0 0 0 0 80 16\n"
    "F 0 10 40 0 7 0 WVAL[2] 2 1 0 0 0 0 0 NULL -1 0 0 0 0 0 48 16\n";
constexpr char kKindsMcd[] =
    "1 3 1 2 0 0 0 0 0 0\n"
    "M1 mfld[0] \"default text\" BVAL[0] -1 \"idle\" 3 0 \"off\" 3 1 \"on\"\n"
    "M2 WVAL[2] BVAL[1] -1 1 0 1 2 5 6\n";

// KINDS's row of the automatic-change list, which a screen-number request
// looks up.
constexpr char kKindsAutochgRow[] = "KINDS 12807 0 0 0 639 479\n";

// A list of "N" then a row a screen (the automatic-change list, the screen
// count and cache list) with one more row.
std::string with_screen_row(const std::string& text, const std::string& row) {
  std::vector<std::string> lines = qvtest::lines_of(text);
  std::string out = std::to_string(std::stoi(lines.at(0)) + 1) + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) out += lines[i] + "\n";
  return out + row;
}

// A list of groups ("N" then the group blocks, then one row a screen) with
// one more group and its screen row.
std::string with_group(const std::string& text, const std::string& group,
                       const std::string& row) {
  std::vector<std::string> lines = qvtest::lines_of(text);
  const int groups = std::stoi(lines.at(0));
  std::size_t at = 1;
  for (int g = 0; g < groups; ++g) at += 2 + static_cast<std::size_t>(std::stoi(lines.at(at + 1)));
  std::string out = std::to_string(groups + 1) + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (i == at) out += group;
    out += lines[i] + "\n";
  }
  if (at >= lines.size()) out += group;
  return out + row;
}

// The groups the test asks for after power-on has shown MAIN, each by its
// screen number as a QV function asks; the popup group of the message box
// last, as it shows over the group before it.
struct DemoGroup {
  const char* name;
  std::int32_t number;
  bool popup;
};
constexpr DemoGroup kRequestedGroups[] = {{"SETUP", 12802, false}, {"FOLDERS", 12805, false},
                                          {"HIST", 12804, false},  {"SHEET", 12806, false},
                                          {"KINDS", 12807, false}, {"M02", 12803, true}};
// Power-on waits for the background task (its status or 7500 ticks) and
// runs the start-up script before the first group shows.
constexpr std::uint32_t kPowerOnTicks = 20000;

TEST_F(ModuleResetRunTest, EveryResetInTurnGivesBackTheHeapOfARunningGroup) {
  load_screens("R 0 1999\n", "1\nMAIN NULL 0 NULL\n1\nMAIN.crt 0 0\n",
               {{"MAIN", "QV2 0\n0 0 0\nD1 MAIN\nD2 MAINDATA\n"}});
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(10), tovi_sim::RunStatus::kConditionHeld);
    ASSERT_EQ(*exit, -100) << "the group runs";
    ASSERT_GT(tovi_sim::heap_used(), 0u);
    // The fixture's own names, cache and watch bytes are taken back first.
    SWwatch = nullptr;
    Cache = nullptr;
    scrn_name = nullptr;
    runtime_reset_all();
    EXPECT_EQ(tovi_sim::heap_used(), 0u);
  });
}


// The demo's screen data (its script data and KINDS added) on the demo's
// machine, powered on as task 1 ships (the start-up script included), every
// group then shown in turn by the main loop, each asked for by its screen
// number as a QV function asks, the interpreters opened; then every reset of
// the list: the simulated heap is empty, no interpreter is open and no datum
// of a module with a reset points into the heap.
TEST_F(ModuleResetRunTest, EveryDemoGroupRunThenTheResetsLeaveNoBlockNoStateAndNoPointer) {
  std::string error;
  const std::vector<PlacedDatum> data = reset_module_data(&error);
  ASSERT_EQ(error, "");
  ASSERT_GT(data.size(), 200u);
#if !defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the pointers are told by the address sanitizer's map of the heap";
#endif
  qvtest::TextMembers members = qvtest::folder_members(DEMO_MEMBERS_DIR);
  members["SCREEN.INF"] = with_group(members.at("SCREEN.INF"), kKindsGroup, kKindsScreenRow);
  members["AUTOCHG.TXT"] = with_screen_row(members.at("AUTOCHG.TXT"), kKindsAutochgRow);
  members["SCREEN2.INF"] = with_screen_row(members.at("SCREEN2.INF"), "KINDS 0\n");
  members["KINDS.DEF"] = kKindsDef;
  members["KINDS.CRT"] = kKindsCrt;
  members["KINDS.MCD"] = kKindsMcd;

  qvtest::in_child([&] {
    // The fixture's tables are given back: power-on allocates its own.
    screen_tables_release();
    tovi_sim::release();
    ContainerBuilder container;
    for (const auto& [name, text] : members) container.member(name, text);
    install_container(container.bytes());
    qvsim::Machine machine;
    qvsim::InputError machine_error;
    ASSERT_TRUE(qvsim::load_machine(DEMO_MACHINE, &machine, &machine_error)) << machine_error.text();
    qvsim::apply_machine(machine);
    ASSERT_TRUE(tovi_sim::set_touch_ring(&drmTplQue));
    // The other tasks' words, as the host's stand-ins write them into the
    // runtime's exported words (this program's own, exported dynamically).
    qvsim::start_standins(machine.standins, nullptr,
                          [](void*, const char* name) { return dlsym(RTLD_DEFAULT, name); });
    // Task 1 as it ships: the power-on sequence, its start-up script, then
    // the main loop on the start group.
    tovi_sim::start_task(1, [] { main_task_body(); });
    const auto shows = [](const char* group, bool popup) {
      return [group, popup] {
        const std::int16_t index = scrn_name_index(group);
        return (popup || std::strcmp(ent_CRT, group) == 0) && index >= 0 && ScreenFlg != nullptr &&
               ScreenFlg[index] == 1;
      };
    };
    ASSERT_EQ(tovi_sim::run_until(shows("MAIN", false), kPowerOnTicks), tovi_sim::RunStatus::kConditionHeld)
        << "power-on never showed MAIN; the console: " << tovi_sim::console_text();
    for (const DemoGroup& g : kRequestedGroups) {
      swscreen_value = kSwscreenByNumber | g.number;
      swscreen_pending = 1;
      ASSERT_EQ(tovi_sim::run_until(shows(g.name, g.popup), 2000), tovi_sim::RunStatus::kConditionHeld)
          << g.name << " never showed; the console: " << tovi_sim::console_text();
      ASSERT_EQ(tovi_sim::run_for(20), tovi_sim::RunStatus::kConditionHeld);
    }
    EXPECT_NE(keyin_link, nullptr) << "SETUP's input fields link the key-in line";
    EXPECT_NE(field_attr_list[scrn_name_index("KINDS")].records, nullptr);
    EXPECT_NE(SWwatch, nullptr) << "power-on's watch bytes";
    EXPECT_NE(drmTimerSetting.pExeQue, nullptr) << "the start-up script's handler pool";
    EXPECT_NE(script_work_get(0), nullptr) << "the script work block";
    for (int slot = 0; slot < 3; ++slot) {
      if (script_mrb_state(slot) == nullptr) {
        ASSERT_EQ(e_mrb_init(slot, slot), 0) << slot;
      }
    }
    ASSERT_GT(tovi_sim::heap_used(), 0u);

    runtime_reset_all();
    EXPECT_EQ(tovi_sim::heap_used(), 0u) << "bytes the resets left on the heap";
#if defined(__SANITIZE_ADDRESS__)
    // A block whose holder was freed around it: the leak check prints where
    // each was allocated.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0)
        << "blocks nothing points to any more (where each was allocated is printed above)";
#endif
    for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(script_mrb_state(slot), nullptr) << slot;
    for (const std::string& left : heap_pointers_left(data)) {
      ADD_FAILURE() << left << " still points into the heap";
    }
  });
}

}  // namespace
