// Every file quvane-sim writes, run under a small file-size limit
// (RLIMIT_FSIZE) set in the child with SIGXFSZ at its default: quvane-sim
// ignores the signal, so a write past the limit fails into the writer's own
// error path - a named line, the runtime's own code for its card writes - and
// leaves no temporary: a new battery-backed file, a screenshot, a history
// export of the runtime and a script's write to the card.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/demo_scenario.h"
#include "test_paths.h"

namespace {

namespace fs = std::filesystem;

class FileLimitScenario : public qvtest::DemoScenario {
 protected:
  // quvane-sim on the demo's members with the changes, under the limit.
  qvtest::ProcessResult run_limited(std::uint64_t limit, const std::string& scenario,
                                    const qvtest::TextMembers& changes,
                                    const std::string& machine,
                                    const std::vector<std::string>& extra = {}) {
    qvtest::write_bytes(dir_ / "s.yaml", scenario);
    fs::create_directories(card());
    std::vector<std::string> argv{QUVANE_SIM,  "--out",     out().string(), "--data",
                                  container(changes), "--lib", LIB_DIR, "--machine",
                                  machine,     "--scenario", (dir_ / "s.yaml").string(),
                                  "--drive-b", card().string()};
    argv.insert(argv.end(), extra.begin(), extra.end());
    qvtest::ProcessResult r = qvtest::run_process(argv, {}, 120, {}, limit);
    EXPECT_FALSE(r.timed_out);
    return r;
  }

  // The names in a folder that a failed write could have left: the
  // temporaries of the host's files (".NAME.XXXXXXXX.tmp") and of the
  // runtime's card writes ("QVTnnnnn.TMP").
  static std::vector<std::string> temporaries(const fs::path& folder) {
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::directory_iterator(folder)) {
      const std::string name = e.path().filename().string();
      if (name.ends_with(".tmp") || name.ends_with(".TMP")) left.push_back(name);
    }
    return left;
  }

  static bool has_line_ending(const std::string& text, const std::string& end) {
    for (const std::string& line : qvtest::lines_of(text)) {
      if (line.ends_with(end)) return true;
    }
    return false;
  }

  static constexpr char kTooLarge[] = ": write error: File too large";
};

// The battery-backed file is made whole before the run: one line, exit 2,
// no file and no temporary.
TEST_F(FileLimitScenario, ANewBatteryFilePastTheLimitIsBadInput) {
  fs::create_directories(dir_ / "sram");
  const std::string sram = (dir_ / "sram" / "SRAM.BIN").string();
  const qvtest::ProcessResult r =
      run_limited(4096, "steps:\n  - wait: 1\n", {}, DEMO_MACHINE, {"--sram", sram});
  EXPECT_EQ(r.status, 2) << r.err;
  EXPECT_EQ(r.err, "quvane-sim: " + sram + kTooLarge + "\n");
  EXPECT_TRUE(fs::is_empty(dir_ / "sram"));
}

// A screenshot past the limit fails its step with the file named; neither
// it nor the screen of the failure leaves a temporary.
TEST_F(FileLimitScenario, AScreenshotPastTheLimitFailsItsStep) {
  const qvtest::ProcessResult r =
      run_limited(4096, "steps:\n  - wait: 300\n  - shot: big.png\n", {}, DEMO_MACHINE);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("screenshot not written: " + (out() / "big.png").string() + kTooLarge),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(out() / "big.png"));
  EXPECT_EQ(temporaries(out()), std::vector<std::string>{});
}

// The history export of HIST (its OUT switch) past the limit: the runtime's
// message of a write that failed, no file and no "QVT*.TMP" on the card.
// The run's logs, written at its end, are past the limit too: each is named.
TEST_F(FileLimitScenario, AHistoryExportPastTheLimitShowsTheWriteFailure) {
  std::string steps = "ticks: 3000\nsteps:\n  - wait: 100\n";
  for (const char* bits : {"0x01", "0x03", "0x07", "0x0F", "0x1F", "0x3F", "0x7F"}) {
    steps += "  - pmc: {address: \"R420\", byte: " + std::string(bits) + "}\n  - wait: 125\n";
  }
  steps +=
      "  - pmc: {address: \"R200\", word: 12804}\n"
      "  - pmc: {address: \"R210.0\", value: 1}\n"
      "  - wait: 50\n"
      "  - tap: {x: 600, y: 430}\n"
      "  - wait: 25\n"
      "  - expect: {text: {text: \"The file cannot be created because \"}}\n"
      "  - expect: {file: {drive: B, name: \"HIST00.TXT\", exists: false}}\n";
  const qvtest::ProcessResult r =
      run_limited(512, steps, {{"QVINTENV.DAT", qvtest::demo_member("QVintenv.dat")}},
                  std::string(DEMO_DATA_DIR) + "/../history_machine.yaml");
  EXPECT_NE(r.err.find(", all expectations held,"), std::string::npos) << r.err;
  EXPECT_TRUE(has_line_ending(r.err, kTooLarge)) << r.err;
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_TRUE(fs::is_empty(card())) << temporaries(card()).size();
  EXPECT_EQ(temporaries(out()), std::vector<std::string>{});
}

// A script's write to the card past the limit: the write takes what fits
// and the next answers the code of a full card (28); the file keeps what
// was written.
TEST_F(FileLimitScenario, AScriptsCardWritePastTheLimitAnswersItsCode) {
  const std::string member = qvtest::ruby_script_member(
      QV_RUBY_IMAGE_DIR, {{1002, "1002"}, {1003, "1003"}, {1004, "1004"}, {1005, "card_writer"}});
  const qvtest::ProcessResult r = run_limited(
      2048,
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 80, y: 250}\n"  // script(1005)
      "  - wait: 50\n"
      "  - expect: {console: \"wrote 2048 then -1 28\"}\n",
      {{"QVSCRIPT.DAT", member}}, DEMO_MACHINE);
  EXPECT_NE(r.err.find(", all expectations held,"), std::string::npos) << r.err;
  EXPECT_NE(r.status, 153) << r.err;
  EXPECT_EQ(fs::file_size(card() / "BIG.TXT"), 2048u);
  EXPECT_EQ(temporaries(card()), std::vector<std::string>{});
  EXPECT_EQ(temporaries(out()), std::vector<std::string>{});
}

}  // namespace
