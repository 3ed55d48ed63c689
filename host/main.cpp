// quvane-sim - runs the runtime on the simulated controller with a machine
// file and a scenario (without one: until the runtime waits for the
// operator, then a screenshot), and exits with the outcome:
//   0  every expectation held (also for --help)
//   1  an expectation failed, the run failed (tick budget, deadlock), the
//      run ended with task 1 inside a script that holds the screen (one
//      waiting for the answer to its box or in a debugger window does
//      not), or console.txt or another output could not be written; with
//      --strict also when the runtime wrote a note on the screen data
//   2  bad arguments or inputs (one line on stderr), nothing was run
//   3  every expectation held, but the runtime ended on its fatal error,
//      error or warning screen, which no expectation looked at (its text is
//      printed on stderr)
//   4  the host ran out of memory or could not start a thread (one line)
//   128 + N  the signal N (SIGTERM, SIGINT, SIGHUP) stopped the run (one line)
// Descriptors 0 to 2 are made open and the signals set up first of all
// (tools/host_process.h): a closed stdout never makes a file of the run
// receive the console, and a reader of stdout that left ends nothing.
// The runtime's threads never end, so the program always leaves with _exit.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/end_screen.h"
#include "host/machine.h"
#include "host/progress.h"
#include "host/run_logs.h"
#include "host/runner.h"
#include "host/scenario.h"
#include "tools/host_files.h"
#include "tools/host_process.h"
#include "tools/qvcontainer.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitHeld = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitEndScreen = 3;
constexpr int kExitResources = 4;
constexpr char kContainerName[] = "QVF0QVDT.MEM";
constexpr char kIdleShot[] = "screen.png";  // the screenshot of a run without a scenario
// Text rows of the console: 16-pixel rows of the unit's screen.
constexpr int kConsoleRowHeight = 16;

[[noreturn]] void leave(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

// One line, whatever a file or argument name holds: control bytes as \xHH.
std::string one_line(const std::string& text) {
  std::string line;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b >= 0x20 && b != 0x7F) {
      line += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", b);
      line += hex;
    }
  }
  return line;
}

[[noreturn]] void bad_input(const std::string& text) {
  std::fprintf(stderr, "quvane-sim: %s\n", one_line(text).c_str());
  leave(kExitBadInput);
}

constexpr char kUsage[] =
    "usage: quvane-sim --data FILE.MEM [--machine M.yaml] [--scenario S.yaml] [--out DIR]\n"
    "                  [--sram FILE] [--drive-a DIR] [--drive-b DIR] [--lib DIR] [--strict]";

// sram names the battery-backed section's file, mapped over the section
// before the tasks start: every write is in it when made. The drive folders
// become the drives A: and B:.
struct Options {
  std::string data, machine, scenario, out = "out", sram, drive_a, drive_b, lib;
  bool strict = false;  // a note on the screen data fails the run
};

Options parse_args(int argc, char** argv) {
  Options o;
  const std::map<std::string, std::string Options::*> options = {
      {"--data", &Options::data},         {"--machine", &Options::machine},
      {"--scenario", &Options::scenario}, {"--out", &Options::out},
      {"--sram", &Options::sram},         {"--drive-a", &Options::drive_a},
      {"--drive-b", &Options::drive_b},   {"--lib", &Options::lib},
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::printf("%s\n", kUsage);
      leave(kExitHeld);
    }
    if (arg == "--strict") {
      o.strict = true;
      continue;
    }
    std::string value;
    bool has_value = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    const auto option = options.find(arg);
    if (option == options.end())
      bad_input("unknown argument " + qvsim::excerpt(arg) + " (see --help)");
    if (!has_value) {
      if (i + 1 >= argc) bad_input(arg + " needs a value");
      value = argv[++i];
    }
    if (value.empty()) bad_input(arg + " needs a value");
    o.*(option->second) = value;
  }
  if (o.data.empty()) bad_input("--data FILE.MEM is required (see --help)");
  return o;
}

// <folder of the executable>/../lib, where the build puts the runtime.
std::string default_lib_dir() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return "../lib";
  return (exe.parent_path().parent_path() / "lib").string();
}

// The folder of path must exist, so that a file there can be saved at the end
// (found now, not after the run).
void check_folder_of(const std::string& path) {
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && !fs::is_directory(folder, ec)) {
    bad_input(path + ": the folder " + folder.string() + " does not exist");
  }
}

void print_last_calls(const qvsim::RunReport& r) {
  if (r.last_calls.empty()) return;
  std::fprintf(stderr, "quvane-sim: last platform calls:\n");
  for (const std::string& call : r.last_calls) std::fprintf(stderr, "  %s\n", call.c_str());
}

void print_failed_shot(const qvsim::RunReport& r) {
  if (r.failed_shot_saved) {
    std::fprintf(stderr, "quvane-sim: the screen at that moment is in %s\n", r.failed_shot.c_str());
  } else {
    std::fprintf(stderr, "quvane-sim: the screen at that moment is not saved: %s\n",
                 r.failed_shot.c_str());
  }
}

void report(const qvsim::RunReport& r, std::size_t steps, bool scenario, const std::string& out) {
  if (r.failed_step == 0 && r.script_holds_screen()) {
    // The steps passed on a screen that takes no input: a failure all the same.
    std::fprintf(stderr,
                 "quvane-sim: run failed: the run ended at tick %u with task 1 inside %s, so "
                 "the screen takes no touch or key\n",
                 r.end_tick, r.script_at_end.c_str());
    print_failed_shot(r);
    return;
  }
  if (r.failed_step == 0) {
    // A script waiting for the operator's answer leaves the screen usable.
    if (!r.script_at_end.empty()) {
      std::fprintf(stderr, "quvane-sim: the run ended at tick %u with task 1 in %s\n", r.end_tick,
                   r.script_at_end.c_str());
    }
    if (scenario) {
      std::fprintf(stderr, "quvane-sim: %zu step%s, all expectations held, tick %u\n", steps,
                   steps == 1 ? "" : "s", r.end_tick);
    } else {
      std::fprintf(stderr,
                   "quvane-sim: the runtime waits for the operator at tick %u; the screen is in "
                   "%s, the console, PMC writes, texts and graphics calls in console.txt, "
                   "pmc-writes.txt, texts.txt and draws.txt beside it\n",
                   r.end_tick, (fs::path(out) / kIdleShot).c_str());
    }
    return;
  }
  const bool expectation = r.outcome.kind == qvsim::StepOutcome::Kind::kExpectationFailed;
  if (scenario) {
    std::fprintf(stderr, "quvane-sim: %s: step #%zu (line %d, %s): %s\n",
                 expectation ? "expectation failed" : "run failed", r.failed_step, r.failed_line,
                 r.failed_text.c_str(), r.outcome.message.c_str());
  } else {
    std::fprintf(stderr, "quvane-sim: run failed: %s\n", r.outcome.message.c_str());
  }
  // Named whatever failed, unless the failure named it already.
  if (!r.script_at_end.empty() && r.outcome.message.find(r.script_at_end) == std::string::npos) {
    std::fprintf(stderr, "quvane-sim: the run ended at tick %u with task 1 inside %s\n", r.end_tick,
                 r.script_at_end.c_str());
  }
  print_last_calls(r);
  print_failed_shot(r);
  if (scenario) {
    std::fprintf(stderr, "quvane-sim: step #%zu of %zu failed, tick %u\n", r.failed_step, steps,
                 r.end_tick);
  }
}

// The fatal error, error or warning screen the run ended on when no
// expectation of the scenario looked at it: printed, and true.
bool report_end_screen(const qvsim::Scenario& scenario) {
  if (tovi_sim::video_mode() != tovi_sim::kVideoConsole) return false;
  const std::optional<qvsim::EndScreen> screen = qvsim::find_end_screen(
      tovi_sim::console_lines(), tovi_sim::console_dropped_lines(), tovi_sim::console_page_line(),
      tovi_sim::screen_height() / kConsoleRowHeight);
  if (!screen) return false;
  for (const qvsim::ScenarioStep& s : scenario.steps) {
    for (const std::string& line : screen->kept) {
      if (s.step->reads_console_line(line)) return false;
    }
  }
  std::fprintf(stderr, "quvane-sim: the runtime ended on its %s, which no expectation looked at:\n",
               screen->kind.c_str());
  for (const std::string& line : screen->shown) std::fprintf(stderr, "  %s\n", line.c_str());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  qvfile::start_program("quvane-sim", kExitResources);
  const Options opt = parse_args(argc, argv);

  qvsim::Machine machine;
  qvsim::InputError error;
  if (!opt.machine.empty() && !qvsim::load_machine(opt.machine, &machine, &error)) {
    bad_input(error.text());
  }
  const bool has_scenario = !opt.scenario.empty();
  qvsim::Scenario scenario = qvsim::idle_scenario(kIdleShot);
  if (has_scenario && !qvsim::load_scenario(opt.scenario, &scenario, &error)) {
    bad_input(error.text());
  }
  for (const std::string* drive : {&opt.drive_a, &opt.drive_b}) {
    std::error_code ec;
    if (!drive->empty() && !fs::is_directory(*drive, ec)) bad_input(*drive + ": not a folder");
  }
  std::string why;
  if (!opt.sram.empty()) {
    check_folder_of(opt.sram);
    if (!qvfile::replaceable(opt.sram, &why)) bad_input(why);
  }
  // The container's directory as qvpack list reads it: a file that is no
  // container is refused here, not found out by the runtime.
  std::vector<qvcontainer::Entry> entries;
  if (!qvcontainer::read_directory(opt.data, &entries, &why)) bad_input(why);
  qvsim::apply_machine(machine);
  if (!tovi_sim::from_map_host_file(kContainerName, opt.data, &why)) bad_input(why);
  qvsim::Runtime runtime;
  if (!qvsim::load_runtime(opt.lib.empty() ? default_lib_dir() : opt.lib, &runtime, &why)) {
    bad_input(why);
  }
  std::error_code ec;
  std::string drive_folders;
  for (const auto& [letter, dir] : {std::pair{'A', &opt.drive_a}, std::pair{'B', &opt.drive_b}}) {
    if (dir->empty()) continue;
    tovi_sim::set_drive(letter, fs::absolute(*dir, ec).string());
    drive_folders += letter;
  }
  const qvsim::RunLimits limits{tovi_sim::clock(), scenario.ticks, tovi_sim::screen_width(),
                                tovi_sim::screen_height(), drive_folders};
  if (!qvsim::check_scenario(scenario, opt.scenario, limits, &error)) bad_input(error.text());
  const bool sram = !opt.sram.empty() && runtime.sram != nullptr;
  if (sram) {
    tovi_sim::sram_attach(runtime.sram, tovi_sim::kSramSectionSize);
    if (!tovi_sim::sram_map(opt.sram, &why)) bad_input(why);
  } else if (!opt.sram.empty()) {
    std::fprintf(stderr, "quvane-sim: the runtime has no battery-backed section: %s not used\n",
                 opt.sram.c_str());
  }
  fs::create_directories(opt.out, ec);
  if (!fs::is_directory(opt.out, ec)) bad_input(opt.out + ": cannot create the output folder");
  // The screens an earlier run saved under the names this run saves would
  // read as this run's when it fails before it comes to them.
  std::vector<std::string> shots = {qvsim::kFailedShot};
  for (const qvsim::ScenarioStep& s : scenario.steps) {
    if (std::string name = s.step->out_file(); !name.empty()) shots.push_back(std::move(name));
  }
  // Only regular files go: a link or folder at such a name stays, and the
  // shot refuses it as it would any other.
  for (const std::string& name : shots) {
    const fs::path stale = fs::path(opt.out) / name;
    if (!fs::is_regular_file(fs::symlink_status(stale, ec))) continue;
    if (fs::remove(stale, ec); ec) bad_input(stale.string() + ": cannot remove it");
  }
  // The temporaries a killed run left of the files this run writes go too
  // (".NAME.XXXXXXXX.tmp", regular files only).
  std::vector<std::string> prefixes;
  for (const std::string& name : shots) prefixes.push_back("." + name + ".");
  for (const char* name : {"console.txt", "pmc-writes.txt", "texts.txt", "draws.txt"}) {
    prefixes.push_back("." + std::string(name) + ".");
  }
  for (const fs::directory_entry& e : fs::directory_iterator(opt.out, ec)) {
    const std::string name = e.path().filename().string();
    const bool left = std::any_of(prefixes.begin(), prefixes.end(), [&name](const std::string& p) {
      return qvfile::is_temp_name(name, p);
    });
    if (left && e.is_regular_file(ec) && !e.is_symlink(ec)) fs::remove(e.path(), ec);
  }

  qvsim::ConsoleFile console;
  if (!console.open((fs::path(opt.out) / "console.txt").string(), &why)) bad_input(why);
  qvsim::ConsoleEcho printer(stdout);
  tovi_sim::set_console_echo([&console, &printer](const char* bytes, std::size_t n) {
    printer.write(bytes, n);
    console.write(bytes, n);
  });

  qvsim::Runner runner(scenario.ticks, opt.out);
  std::optional<qvsim::Progress> progress;
  if (isatty(STDERR_FILENO)) {
    progress.emplace(stderr);
    runner.on_progress(
        [&progress](std::uint64_t used, std::uint32_t budget) { progress->update(used, budget); });
  }
  // A script that ends on an exception shows only its number in the error
  // box: the exception's class, message and line go into the run's log.
  std::size_t data_notes = 0;
  runner.on_script_error(
      [&data_notes](std::uint32_t tick, const char* what, const std::string& text) {
        if (std::strcmp(what, qvsim::kScreenDataNote) == 0) ++data_notes;
        std::fprintf(stderr, "quvane-sim: tick %u: %s: %s\n", tick, what,
                     one_line(tovi_sim::sjis_utf8(text)).c_str());
      });
  runner.start(runtime, machine.standins);
  const qvsim::RunReport result = runner.run(scenario);
  if (progress) progress->done();

  tovi_sim::set_console_echo(nullptr);
  printer.finish();
  bool saved = console.close(&why);
  if (!saved) std::fprintf(stderr, "quvane-sim: %s\n", why.c_str());
  std::vector<std::string> failed_logs;
  if (!qvsim::write_run_logs(opt.out, &failed_logs)) {
    for (const std::string& f : failed_logs) std::fprintf(stderr, "quvane-sim: %s\n", f.c_str());
    saved = false;
  }
  report(result, scenario.steps.size(), has_scenario, opt.out);
  const bool end_screen = report_end_screen(scenario);
  const bool strict_failed = opt.strict && data_notes != 0;
  if (strict_failed) {
    std::fprintf(stderr, "quvane-sim: run failed: --strict: %zu note%s on the screen data above\n",
                 data_notes, data_notes == 1 ? "" : "s");
  }
  if (result.failed_step != 0 || result.script_holds_screen() || !saved || strict_failed) {
    leave(kExitFailed);
  }
  leave(end_screen ? kExitEndScreen : kExitHeld);
}
