// A run killed at any moment keeps everything written before the kill: the
// demo's message log 0 (written by the stand-in of the log task from the bits
// of R420) grows by one entry every few ticks; runs are killed with SIGKILL
// as soon as their battery-backed file shows a given number of entries, and
// every entry in the file must then be the one a run that was not killed
// wrote, and console.txt must hold the start of that run's console. Other
// runs are killed at random moments from their start, and the next run must
// power on with what they left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/sram.h"
#include "support/demo_scenario.h"

namespace {

namespace fs = std::filesystem;

// The demo's controller with the writer of message log 0.
constexpr char kMachine[] =
    "epoch: 1797206400\n"
    "pmc:\n"
    "  values:\n"
    "    - {address: \"R110\", byte: 0x01}\n"
    "standins:\n"
    "  background: {edition: \"Ver5.0\", driver_version: \"09.7\", data_version: \"2.8\"}\n"
    "  message_logs:\n"
    "    - {log: 0, signals: \"R420\", bits: 8, first_message: 1, numbering: 1}\n";
constexpr int kEntries = 120;

// Log 0 in the battery-backed file: its newest index, then its entries.
constexpr std::size_t kLog0 = QV_SRAM_LOGBLOCK_OFF;
constexpr std::size_t kNewestAt = 14;
constexpr std::size_t kEntriesAt = 28;
constexpr std::size_t kEntryBytes = 12;
constexpr char kLogMarker[] = "QVSIMLOG";

struct Entry {
  std::int32_t start = 0;
  std::int32_t end = 0;
  std::uint16_t message = 0;
};

// The entries of log 0 in the bytes of the file; empty before the writer set
// the log up.
std::vector<Entry> log_entries(const std::string& bytes) {
  if (bytes.size() != QV_SRAM_SIZE ||
      std::memcmp(bytes.data() + kLog0, kLogMarker, sizeof kLogMarker - 1) != 0) {
    return {};
  }
  std::int16_t newest = 0;
  std::memcpy(&newest, bytes.data() + kLog0 + kNewestAt, sizeof newest);
  std::vector<Entry> entries;
  for (int k = 0; k <= newest; ++k) {
    const char* e = bytes.data() + kLog0 + kEntriesAt + kEntryBytes * static_cast<std::size_t>(k);
    Entry entry;
    std::memcpy(&entry.start, e, 4);
    std::memcpy(&entry.end, e + 4, 4);
    std::memcpy(&entry.message, e + 8, 2);
    entries.push_back(entry);
  }
  return entries;
}

// The entries kept are the first of the reference's; the newest may still be
// active (no end time yet).
void expect_entries_of(const std::vector<Entry>& kept, const std::vector<Entry>& reference) {
  ASSERT_LE(kept.size(), reference.size());
  for (std::size_t k = 0; k < kept.size(); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(kept[k].start, reference[k].start);
    EXPECT_EQ(kept[k].message, reference[k].message);
    if (k + 2 < kept.size()) {
      EXPECT_EQ(kept[k].end, reference[k].end);
    } else {
      EXPECT_TRUE(kept[k].end == 0 || kept[k].end == reference[k].end) << kept[k].end;
    }
  }
}

class KilledRun : public qvtest::DemoScenario {
 protected:
  // The scenario: after power-on, bit k % 8 of R420 alone comes on for entry
  // k, four ticks apart.
  static std::string scenario() {
    std::string s = "ticks: 4000\nsteps:\n  - at: 1400\n";
    for (int k = 0; k < kEntries; ++k) {
      s += "  - pmc: {address: \"R420\", byte: " + std::to_string(1 << (k % 8)) + "}\n";
      s += "  - wait: 4\n";
    }
    return s + "  - pmc: {address: \"R420\", byte: 0}\n  - wait: 4\n";
  }

  // One run of the scenario text on the battery-backed file name.bin (made
  // when missing); poll is asked all along whether to kill it.
  qvtest::ProcessResult run_polled(const std::string& name, const std::string& steps,
                                   const std::function<bool()>& poll) {
    const fs::path out = dir_ / (name + "_out");
    qvtest::write_bytes(dir_ / (name + ".yaml"), steps);
    qvtest::write_bytes(dir_ / "m.yaml", kMachine);
    return qvtest::run_process(
        {QUVANE_SIM, "--out", out.string(), "--data", data_, "--lib", LIB_DIR, "--machine",
         (dir_ / "m.yaml").string(), "--scenario", (dir_ / (name + ".yaml")).string(), "--sram",
         (dir_ / (name + ".bin")).string()},
        {}, 120, poll);
  }

  // One run with a fresh battery-backed file; kill_when sees the file.
  qvtest::ProcessResult run_with(const std::string& name,
                                 const std::function<bool(const std::string&)>& kill_when) {
    const fs::path sram = dir_ / (name + ".bin");
    std::function<bool()> poll;
    if (kill_when) {
      poll = [sram, kill_when] {
        std::error_code ec;
        return fs::exists(sram, ec) && kill_when(qvtest::slurp(sram));
      };
    }
    return run_polled(name, scenario(), poll);
  }

  std::string data_ = container();
};

TEST_F(KilledRun, KeepsEveryLogEntryAndConsoleLineWrittenBeforeTheKill) {
  const qvtest::ProcessResult whole = run_with("whole", {});
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::vector<Entry> reference = log_entries(qvtest::slurp(dir_ / "whole.bin"));
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kEntries));
  const std::string console = qvtest::slurp(dir_ / "whole_out" / "console.txt");

  for (const int kill_at : {1, 6, 31, 77, 118}) {
    SCOPED_TRACE(kill_at);
    const std::string name = "killed" + std::to_string(kill_at);
    // On a loaded machine the run can end between two looks at its file;
    // such a run was never killed, so it is run again afresh.
    qvtest::ProcessResult r;
    for (int attempt = 0; attempt < 5 && !r.killed; ++attempt) {
      fs::remove(dir_ / (name + ".bin"));
      fs::remove_all(dir_ / (name + "_out"));
      r = run_with(name, [kill_at](const std::string& bytes) {
        return log_entries(bytes).size() >= static_cast<std::size_t>(kill_at);
      });
      if (!r.killed) {
        ASSERT_EQ(r.status, 0) << r.err;
      }
    }
    ASSERT_TRUE(r.killed) << "five runs ended before entry " << kill_at << " was in their file; "
                          << r.err;
    const std::string bytes = qvtest::slurp(dir_ / (name + ".bin"));
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(QV_SRAM_SIZE));
    const std::vector<Entry> kept = log_entries(bytes);
    ASSERT_GE(kept.size(), static_cast<std::size_t>(kill_at));
    expect_entries_of(kept, reference);
    // The console as far as it came, in the file the README names.
    const fs::path killed_console = dir_ / (name + "_out") / "console.txt";
    ASSERT_TRUE(fs::is_regular_file(killed_console));
    const std::string shown = qvtest::slurp(killed_console);
    EXPECT_EQ(console.compare(0, shown.size(), shown), 0) << shown;
  }
}

// Kills at random moments from the start of a run, before its first tick too
// (while the battery-backed file is made): whatever the moment, the file is
// missing or whole, its entries are the first of the whole run's, and the
// next run powers on with it, refused neither for its size nor for a lock of
// the killed run, and keeps every entry. The seed is printed.
TEST_F(KilledRun, AtRandomMomentsNeverLeavesTheSectionRefusedOrAnEntryLost) {
  const auto started = std::chrono::steady_clock::now();
  const qvtest::ProcessResult whole = run_with("whole", {});
  const auto whole_time = std::chrono::steady_clock::now() - started;
  ASSERT_EQ(whole.status, 0) << whole.err;
  const std::vector<Entry> reference = log_entries(qvtest::slurp(dir_ / "whole.bin"));
  ASSERT_EQ(reference.size(), static_cast<std::size_t>(kEntries));

  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  constexpr int kKills = 8;
  for (int k = 0; k < kKills; ++k) {
    // Half of the kills come in the first tenth of a run, where it starts.
    const auto span = k % 2 == 0 ? whole_time / 10 : whole_time;
    const auto after = std::chrono::duration_cast<std::chrono::microseconds>(span) *
                       std::uniform_real_distribution<double>(0, 1)(random);
    SCOPED_TRACE("kill " + std::to_string(k) + " after " + std::to_string(after.count()) + " us");
    const std::string name = "random" + std::to_string(k);
    const auto start = std::chrono::steady_clock::now();
    const qvtest::ProcessResult r =
        run_polled(name, scenario(), [&] { return std::chrono::steady_clock::now() - start >= after; });
    if (!r.killed) {
      ASSERT_EQ(r.status, 0) << r.err;
    }
    const fs::path sram = dir_ / (name + ".bin");
    std::vector<Entry> kept;
    if (fs::exists(sram)) {
      const std::string bytes = qvtest::slurp(sram);
      ASSERT_EQ(bytes.size(), static_cast<std::size_t>(QV_SRAM_SIZE));
      kept = log_entries(bytes);
      expect_entries_of(kept, reference);
    }
    // The next power-on, with no new entry to write.
    const qvtest::ProcessResult next = run_polled(name, "ticks: 1500\nsteps:\n  - at: 1450\n", {});
    ASSERT_EQ(next.status, 0) << next.err;
    const std::vector<Entry> after_power_on = log_entries(qvtest::slurp(sram));
    ASSERT_GE(after_power_on.size(), kept.size());
    for (std::size_t e = 0; e < kept.size(); ++e) {
      EXPECT_EQ(after_power_on[e].start, kept[e].start) << e;
      EXPECT_EQ(after_power_on[e].message, kept[e].message) << e;
    }
  }
}

}  // namespace
