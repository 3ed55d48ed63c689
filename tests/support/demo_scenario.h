// demo_scenario.h - quvane-sim runs the runtime as it ships on the demo's
// screen data, given a second user screen (SETUP) and changed member by
// member for each test; one process per run. The including target defines
// QUVANE_SIM, LIB_DIR, DEMO_DATA_DIR and DEMO_MACHINE.
#ifndef QV_TESTS_SUPPORT_DEMO_SCENARIO_H
#define QV_TESTS_SUPPORT_DEMO_SCENARIO_H

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/text_container.h"
#include "test_paths.h"
#include "tools/qvscript.h"
#include "tools/subprocess.h"

namespace qvtest {

// The demo's environment settings with a second user screen (0x3202, the
// SETUP group, soft-key label "SET").
constexpr char kTwoUserScreens[] =
    "PMC=PMC-0\nSTART=MAIN\nMLT_USED=0\nUSER=2\n"
    "3201\nMAIN\n0051 0056 \n"
    "3202\nSETUP\n0053 0045 0054 \n"
    "-1 0\n-1 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n0\n0\nOPTIONS\n"
    "0 0 0 0 255 -1 -1 -1 0 0\n0\n0\n0\n0\n0\n0\n-1 0 0\n0\n0\n-1 0 0\n0\n0\n0 0 DSP-A\n";

// The same with the signals of the automatic screen change: the requested
// number in R200, the response in R202, request R210.0, acknowledge R210.1,
// key mode R210.2 and the ready bit R210.3.
constexpr char kAutoChangeSignals[] =
    "PMC=PMC-0\nSTART=MAIN\nMLT_USED=0\nUSER=2\n"
    "3201\nMAIN\n0051 0056 \n"
    "3202\nSETUP\n0053 0045 0054 \n"
    "5 200\n5 202\n5 210 0\n5 210 1\n5 210 2\n-1 0 0\n-1 0 0\n-1 0 0\n0\n0\nOPTIONS\n"
    "0 0 0 0 255 -1 -1 -1 0 0\n0\n0\n0\n0\n0\n0\n5 210 3\n0\n0\n-1 0 0\n0\n0\n0 0 DSP-A\n";

// A scenario step expecting the palette index of one pixel of the screen.
inline std::string pixel(int x, int y, int color) {
  return "  - expect: {pixel: {x: " + std::to_string(x) + ", y: " + std::to_string(y) +
         ", color: " + std::to_string(color) + "}}\n";
}

// A member of the demo's screen data as it is stored in the folder.
inline std::string demo_member(const char* file) {
  return slurp(std::filesystem::path(DEMO_DATA_DIR) / file);
}

// The script member "QVScript.Dat" of compiled mruby images: each number
// takes the image image_dir/NAME.mrb (the including target links
// qvscript_lib).
inline std::string ruby_script_member(const std::string& image_dir,
                                      const std::vector<std::pair<int, std::string>>& scripts) {
  std::vector<qvscript::Entry> entries;
  for (const auto& [number, name] : scripts) {
    const std::string image = slurp(image_dir + "/" + name + ".mrb");
    EXPECT_FALSE(image.empty()) << name;
    entries.push_back({static_cast<std::uint16_t>(number),
                       std::vector<std::uint8_t>(image.begin(), image.end())});
  }
  const std::vector<std::uint8_t> member = qvscript::build_member(entries);
  return std::string(member.begin(), member.end());
}

class DemoScenario : public ::testing::Test {
 protected:
  // The demo's members with the second user screen, then the changes (an
  // empty text removes a member).
  std::string container(const TextMembers& changes = {}) {
    TextMembers members = folder_members(DEMO_DATA_DIR);
    members["QVINTENV.DAT"] = kTwoUserScreens;
    for (const auto& [name, text] : changes) {
      if (text.empty()) {
        members.erase(name);
      } else {
        members[name] = text;
      }
    }
    return write_container(members, dir_ / "DATA.MEM");
  }

  // Runs the scenario on the demo's members with the changes, on the demo's
  // machine or another machine file; the folder card() serves as drive B:.
  ProcessResult run(const std::string& scenario, const TextMembers& changes = {},
                    const std::string& machine = DEMO_MACHINE) {
    write_bytes(dir_ / "s.yaml", scenario);
    std::filesystem::create_directories(card());
    std::vector<std::string> args = {QUVANE_SIM,
                                     "--out",
                                     out().string(),
                                     "--data",
                                     container(changes),
                                     "--lib",
                                     LIB_DIR,
                                     "--machine",
                                     machine,
                                     "--scenario",
                                     (dir_ / "s.yaml").string(),
                                     "--drive-b",
                                     card().string()};
    args.insert(args.end(), options_.begin(), options_.end());
    ProcessResult r = run_process(args, {}, 120);
    EXPECT_FALSE(r.timed_out);
    return r;
  }

  std::filesystem::path out() const { return dir_ / "out"; }
  std::filesystem::path card() const { return dir_ / "card"; }
  std::string console() const { return slurp(out() / "console.txt"); }
  std::string pmc_writes() const { return slurp(out() / "pmc-writes.txt"); }

  ScratchDir dir_;
  std::vector<std::string> options_;  // more options of quvane-sim (--strict)
};

}  // namespace qvtest

#endif
