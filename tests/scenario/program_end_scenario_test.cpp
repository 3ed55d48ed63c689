// quvane-sim as a service manager, a wrapper or a shell may start and end it:
// standard descriptors closed, a reader of stdout that leaves, a signal, a
// memory limit. The demo's message history (history_machine.yaml) is the
// saved state: a battery-backed file holding a log, exported to B: by the
// HIST group's OUT switch.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/demo_scenario.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

// The PMC writes a message bit on and off: each change is an entry of the log.
std::string fill_scenario(int changes) {
  std::string s = "ticks: " + std::to_string(200 + changes * 12) + "\nsteps:\n  - wait: 100\n";
  for (int i = 0; i < changes; ++i) {
    s += "  - pmc: {address: \"R420\", byte: " + std::to_string(i & 1) + "}\n  - wait: 10\n";
  }
  return s;
}

// The PMC asks for HIST; OUT exports the log to B: `exports` times.
std::string export_scenario(int exports) {
  std::string s =
      "ticks: 3000\nsteps:\n  - wait: 100\n  - pmc: {address: \"R200\", word: 12804}\n"
      "  - pmc: {address: \"R210.0\", value: 1}\n  - wait: 50\n";
  for (int i = 0; i < exports; ++i) s += "  - tap: {x: 600, y: 430}\n  - wait: 25\n";
  return s;
}

constexpr std::uintmax_t kSectionBytes = 19884;

class ProgramEndScenario : public qvtest::DemoScenario {
 protected:
  void SetUp() override {
    data_ = container({{"QVINTENV.DAT", qvtest::demo_member("QVintenv.dat")}});
  }

  // quvane-sim on the history machine with the scenario, the battery file
  // sram and drive B: card(), started as setup says.
  qvtest::ProcessResult run_history(const std::string& scenario, const fs::path& sram,
                                    const qvtest::ChildSetup& setup = {}) {
    qvtest::write_bytes(dir_ / "s.yaml", scenario);
    fs::create_directories(card());
    qvtest::ProcessResult r = qvtest::run_child(
        {QUVANE_SIM, "--out", out().string(), "--data", data_, "--lib", LIB_DIR, "--machine",
         std::string(DEMO_DATA_DIR) + "/../history_machine.yaml", "--scenario",
         (dir_ / "s.yaml").string(), "--drive-b", card().string(), "--sram", sram.string()},
        setup);
    EXPECT_FALSE(r.timed_out);
    return r;
  }

  // A battery file whose log holds `changes` entries.
  fs::path filled_battery(int changes) {
    const fs::path sram = dir_ / "filled.bin";
    const qvtest::ProcessResult r = run_history(fill_scenario(changes), sram);
    EXPECT_EQ(r.status, 0) << r.err;
    fs::remove_all(out());
    return sram;
  }

  // The files in a folder with their bytes.
  static std::map<std::string, std::string> files_in(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      files[e.path().filename().string()] = qvtest::slurp(e.path());
    }
    return files;
  }

  static std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> left;
    for (const auto& [name, bytes] : files_in(folder)) {
      if (name.ends_with(".tmp") || name.ends_with(".TMP")) left.push_back(name);
    }
    return left;
  }

  // Battery file, card and --out folder made anew from the filled battery.
  void fresh_run_folders(const fs::path& filled, const fs::path& sram) {
    fs::remove_all(card());
    fs::remove_all(out());
    fs::copy_file(filled, sram, fs::copy_options::overwrite_existing);
  }

  std::string data_;
};

// With stdout, stderr or stdin closed the battery file is not among the
// descriptors 0 to 2: it ends byte for byte as after a run with them open,
// and the export of its log is whole.
TEST_F(ProgramEndScenario, ClosedStandardDescriptorsLeaveTheBatteryFileAsOpenOnesDo) {
  const fs::path filled = filled_battery(60);
  const fs::path sram = dir_ / "s.bin";
  fresh_run_folders(filled, sram);
  qvtest::ProcessResult r = run_history(export_scenario(1), sram);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string battery = qvtest::slurp(sram);
  const std::map<std::string, std::string> exported = files_in(card());
  ASSERT_EQ(exported.size(), 1u);
  ASSERT_GT(exported.begin()->second.size(), 1000u) << "60 entries of the log";

  const struct {
    const char* what;
    std::vector<int> closed;
  } cases[] = {{"stdout closed", {1}},
               {"stderr closed", {2}},
               {"stdin closed", {0}},
               {"all three closed", {0, 1, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_run_folders(filled, sram);
    r = run_history(export_scenario(1), sram, {.closed = c.closed});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(qvtest::slurp(sram) == battery) << "the battery file changed";
    EXPECT_EQ(files_in(card()), exported);
    EXPECT_TRUE(fs::exists(out() / "draws.txt"));
  }
}

// A reader of stdout that leaves after one byte ends nothing: every step
// runs, both exports and every log are written, and one line on stderr says
// that the console went on into console.txt only.
TEST_F(ProgramEndScenario, AReaderOfStdoutThatLeavesEndsNoRun) {
  const fs::path filled = filled_battery(20);
  const fs::path sram = dir_ / "s.bin";
  fresh_run_folders(filled, sram);
  qvtest::ProcessResult r = run_history(export_scenario(2), sram);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::map<std::string, std::string> exported = files_in(card());
  ASSERT_EQ(exported.size(), 2u);
  const std::string battery = qvtest::slurp(sram);

  fresh_run_folders(filled, sram);
  r = run_history(export_scenario(2), sram, {.reader_leaves = true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find(", all expectations held,"), std::string::npos) << r.err;
  const std::string note =
      "quvane-sim: the console is no longer printed on stdout: Broken pipe (console.txt keeps "
      "it)\n";
  const std::size_t at = r.err.find(note);
  EXPECT_EQ(r.err.find(note, at == std::string::npos ? 0 : at + 1), std::string::npos)
      << "at most once: " << r.err;
  EXPECT_EQ(files_in(card()), exported);
  EXPECT_TRUE(qvtest::slurp(sram) == battery);
  for (const char* log : {"console.txt", "pmc-writes.txt", "texts.txt", "draws.txt"}) {
    EXPECT_TRUE(fs::exists(out() / log)) << log;
  }
}

// SIGTERM, SIGINT or SIGHUP while the runtime writes its log into the
// battery file: one line, 128 + the signal, the file whole (the next run
// takes it) and no temporary left.
TEST_F(ProgramEndScenario, ASignalDuringTheBatteryFilesWritesEndsWithALineAndTheFileWhole) {
  const struct {
    int signal;
    const char* line;
  } cases[] = {{SIGTERM, "quvane-sim: stopped by SIGTERM"},
               {SIGINT, "quvane-sim: stopped by SIGINT"},
               {SIGHUP, "quvane-sim: stopped by SIGHUP"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    fs::remove_all(dir_ / "sram");
    fs::remove_all(out());
    fs::create_directories(dir_ / "sram");
    const fs::path sram = dir_ / "sram" / "SRAM.BIN";
    std::error_code ec;
    // Once the run is under way (console.txt is made after the file is
    // mapped) and the runtime has written into the file.
    const auto under_way = [&] {
      if (!fs::exists(out() / "console.txt", ec)) return false;
      const std::string bytes = qvtest::slurp(sram);
      return std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
    };
    qvtest::ProcessResult r =
        run_history(fill_scenario(3000), sram, {.signal_when = under_way, .signal = c.signal});
    ASSERT_TRUE(r.killed) << r.err;
    EXPECT_EQ(r.status, 128 + c.signal) << r.err;
    EXPECT_TRUE(r.err.ends_with(std::string(c.line) + "\n")) << r.err;
    EXPECT_EQ(fs::file_size(sram), kSectionBytes);
    EXPECT_EQ(temporaries(dir_ / "sram"), std::vector<std::string>{});
    EXPECT_EQ(temporaries(out()), std::vector<std::string>{});
    r = run_history(export_scenario(1), sram);
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// Under a memory limit (`ulimit -v`) at several sizes a run either holds or
// ends with a line of its own and a documented status (2 nothing run, 1 a
// task ended by the exception, 4 the host out of memory or without a
// thread), never on an abort; the battery file stays whole and no temporary
// is left. The sanitizers reserve more address space than any such limit.
TEST_F(ProgramEndScenario, UnderAMemoryLimitARunEndsWithALineAndItsDocumentedStatus) {
  if (kSanitized) GTEST_SKIP() << "the address sanitizer cannot run under a memory limit";
  const fs::path filled = filled_battery(60);
  const fs::path sram = dir_ / "s.bin";
  for (const std::uint64_t mib : {16, 24, 32, 40, 48, 56, 64, 1024}) {
    SCOPED_TRACE(std::to_string(mib) + " MiB");
    fresh_run_folders(filled, sram);
    const qvtest::ProcessResult r =
        run_history(export_scenario(1), sram, {.memory_limit = mib << 20});
    EXPECT_TRUE(r.status == 0 || r.status == 1 || r.status == 2 || r.status == 4) << r.err;
    if (r.status != 0) {
      ASSERT_FALSE(r.err.empty());
      EXPECT_EQ(qvtest::lines_of(r.err).back().rfind("quvane-sim: ", 0), 0u) << r.err;
    }
    if (r.status == 4) {
      EXPECT_TRUE(r.err.ends_with("quvane-sim: out of memory (a memory limit, ulimit -v, may be "
                                  "too low)\n") ||
                  r.err.find("quvane-sim: cannot start a thread: ") != std::string::npos)
          << r.err;
    }
    if (mib == 1024) {
      EXPECT_EQ(r.status, 0) << r.err;
    }
    EXPECT_EQ(fs::file_size(sram), kSectionBytes);
    EXPECT_EQ(temporaries(dir_.path()), std::vector<std::string>{});
    if (fs::exists(out())) {
      EXPECT_EQ(temporaries(out()), std::vector<std::string>{});
    }
  }
}

}  // namespace
