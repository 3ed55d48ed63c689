// quvane-sim - runs the runtime on the simulated controller with a machine
// file and a scenario, and exits with the outcome:
//   0  every expectation held (also for --help)
//   1  an expectation failed, the run failed (tick budget, deadlock), or
//      console.txt or the battery-backed section could not be saved
//   2  bad arguments or inputs (one line on stderr), nothing was run
// The runtime's threads never end, so the program always leaves with _exit.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "host/machine.h"
#include "host/run_logs.h"
#include "host/runner.h"
#include "host/scenario.h"
#include "tools/host_files.h"
#include "tovi_sim.h"

namespace fs = std::filesystem;

namespace {

constexpr int kExitHeld = 0;
constexpr int kExitFailed = 1;
constexpr int kExitBadInput = 2;
constexpr char kContainerName[] = "QVF0QVDT.MEM";

[[noreturn]] void leave(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  _exit(status);
}

[[noreturn]] void bad_input(const std::string& text) {
  std::fprintf(stderr, "quvane-sim: %s\n", text.c_str());
  leave(kExitBadInput);
}

constexpr char kUsage[] =
    "usage: quvane-sim --data FILE.MEM [--machine M.yaml] [--scenario S.yaml] [--out DIR]\n"
    "                  [--sram FILE] [--drive-a DIR] [--drive-b DIR] [--lib DIR]";

// sram names the battery-backed section's file: loaded before the tasks start,
// saved when the run ends. The drive folders become the drives A: and B:.
struct Options {
  std::string data, machine, scenario, out = "out", sram, drive_a, drive_b, lib;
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
    std::string value;
    bool has_value = false;
    if (const auto eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      has_value = true;
    }
    const auto option = options.find(arg);
    if (option == options.end()) bad_input("unknown argument \"" + arg + "\" (see --help)");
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

// console.txt in the --out folder: the whole console text, written as it
// comes; the simulated controller keeps only its tail in memory.
class ConsoleFile {
 public:
  bool open(const std::string& out_dir, std::string* why) {
    return file_.open((fs::path(out_dir) / "console.txt").string(), why);
  }
  void write(const char* bytes, std::size_t n) {
    if (error_.empty()) file_.write(bytes, n, &error_);
  }
  // Puts the file in place; false with a reason when any write failed.
  bool close(std::string* why) {
    if (error_.empty() && file_.commit(&error_)) return true;
    *why = error_;
    return false;
  }

 private:
  qvfile::OutputFile file_;
  std::string error_;
};

void report(const qvsim::RunReport& r, std::size_t steps) {
  if (r.failed_step == 0) {
    std::fprintf(stderr, "quvane-sim: %zu step%s, all expectations held, tick %u\n", steps,
                 steps == 1 ? "" : "s", r.end_tick);
    return;
  }
  const bool expectation = r.outcome.kind == qvsim::StepOutcome::Kind::kExpectationFailed;
  std::fprintf(stderr, "quvane-sim: %s: step #%zu (line %d, %s): %s\n",
               expectation ? "expectation failed" : "run failed", r.failed_step, r.failed_line,
               r.failed_text.c_str(), r.outcome.message.c_str());
  if (!r.last_calls.empty()) {
    std::fprintf(stderr, "quvane-sim: last platform calls:\n");
    for (const std::string& call : r.last_calls) std::fprintf(stderr, "  %s\n", call.c_str());
  }
  std::fprintf(stderr, "quvane-sim: step #%zu of %zu failed, tick %u\n", r.failed_step, steps,
               r.end_tick);
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = parse_args(argc, argv);

  qvsim::Machine machine;
  qvsim::InputError error;
  if (!opt.machine.empty() && !qvsim::load_machine(opt.machine, &machine, &error)) {
    bad_input(error.text());
  }
  qvsim::Scenario scenario;
  if (!opt.scenario.empty() && !qvsim::load_scenario(opt.scenario, &scenario, &error)) {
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
  if (!tovi_sim::from_map_host_file(kContainerName, opt.data, &why)) {
    bad_input(why.empty() ? opt.data + ": cannot read the screen data" : why);
  }
  qvsim::Runtime runtime;
  if (!qvsim::load_runtime(opt.lib.empty() ? default_lib_dir() : opt.lib, &runtime, &why)) {
    bad_input(why);
  }
  std::error_code ec;
  for (const auto& [letter, dir] : {std::pair{'A', &opt.drive_a}, std::pair{'B', &opt.drive_b}}) {
    if (!dir->empty()) tovi_sim::set_drive(letter, fs::absolute(*dir, ec).string());
  }
  qvsim::apply_machine(machine);
  if (!qvsim::check_scenario(scenario, opt.scenario, {tovi_sim::clock(), scenario.ticks}, &error)) {
    bad_input(error.text());
  }
  fs::create_directories(opt.out, ec);
  if (!fs::is_directory(opt.out, ec)) bad_input(opt.out + ": cannot create the output folder");

  const bool sram = !opt.sram.empty() && runtime.sram != nullptr;
  if (sram) {
    tovi_sim::sram_attach(runtime.sram, tovi_sim::kSramSectionSize);
    if (!tovi_sim::sram_load(opt.sram, &why)) bad_input(why);
  } else if (!opt.sram.empty()) {
    std::fprintf(stderr, "quvane-sim: the runtime has no battery-backed section: %s not used\n",
                 opt.sram.c_str());
  }
  ConsoleFile console;
  if (!console.open(opt.out, &why)) bad_input(why);
  tovi_sim::set_console_echo([&console](const char* bytes, std::size_t n) {
    std::fwrite(bytes, 1, n, stdout);
    if (std::memchr(bytes, '\n', n)) std::fflush(stdout);
    console.write(bytes, n);
  });

  qvsim::Runner runner(scenario.ticks, opt.out);
  runner.start(runtime, machine.standins);
  const qvsim::RunReport result = runner.run(scenario);

  tovi_sim::set_console_echo(nullptr);
  std::fflush(stdout);
  bool saved = console.close(&why);
  if (!saved) std::fprintf(stderr, "quvane-sim: %s\n", why.c_str());
  if (!qvsim::write_run_logs(opt.out, &why)) {
    std::fprintf(stderr, "quvane-sim: %s\n", why.c_str());
    saved = false;
  }
  report(result, scenario.steps.size());
  if (sram && !tovi_sim::sram_save(opt.sram, &why)) {
    std::fprintf(stderr, "quvane-sim: %s\n", why.c_str());
    saved = false;
  }
  leave(result.failed_step == 0 && saved ? kExitHeld : kExitFailed);
}
