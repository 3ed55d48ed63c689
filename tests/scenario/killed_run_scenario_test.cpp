// A run killed at any moment keeps everything written before the kill: the
// demo's message log 0 (written by the stand-in of the log task from the bits
// of R420) grows by one entry every few ticks; runs are killed with SIGKILL
// as soon as their battery-backed file shows a given number of entries, and
// every entry in the file must then be the one a run that was not killed
// wrote, and console.txt must hold the start of that run's console.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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

  // One run with a fresh battery-backed file; kill_when sees the file.
  qvtest::ProcessResult run_with(const std::string& name,
                                 const std::function<bool(const std::string&)>& kill_when) {
    const fs::path sram = dir_ / (name + ".bin");
    const fs::path out = dir_ / (name + "_out");
    qvtest::write_bytes(dir_ / "s.yaml", scenario());
    qvtest::write_bytes(dir_ / "m.yaml", kMachine);
    std::function<bool()> poll;
    if (kill_when) {
      poll = [sram, kill_when] {
        std::error_code ec;
        return fs::exists(sram, ec) && kill_when(qvtest::slurp(sram));
      };
    }
    return qvtest::run_process(
        {QUVANE_SIM, "--out", out.string(), "--data", data_, "--lib", LIB_DIR, "--machine",
         (dir_ / "m.yaml").string(), "--scenario", (dir_ / "s.yaml").string(), "--sram",
         sram.string()},
        {}, 120, poll);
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
    const qvtest::ProcessResult r = run_with(name, [kill_at](const std::string& bytes) {
      return log_entries(bytes).size() >= static_cast<std::size_t>(kill_at);
    });
    ASSERT_TRUE(r.killed) << "the run ended before entry " << kill_at << " was in its file; "
                          << r.err;
    const std::string bytes = qvtest::slurp(dir_ / (name + ".bin"));
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(QV_SRAM_SIZE));
    const std::vector<Entry> kept = log_entries(bytes);
    ASSERT_GE(kept.size(), static_cast<std::size_t>(kill_at));
    ASSERT_LE(kept.size(), reference.size());
    for (std::size_t k = 0; k < kept.size(); ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(kept[k].start, reference[k].start);
      EXPECT_EQ(kept[k].message, reference[k].message);
      // The newest entries may still be active (no end time yet).
      if (k + 2 < kept.size()) {
        EXPECT_EQ(kept[k].end, reference[k].end);
      } else {
        EXPECT_TRUE(kept[k].end == 0 || kept[k].end == reference[k].end) << kept[k].end;
      }
    }
    // The console as far as it came, in the file the README names.
    const fs::path killed_console = dir_ / (name + "_out") / "console.txt";
    ASSERT_TRUE(fs::is_regular_file(killed_console));
    const std::string shown = qvtest::slurp(killed_console);
    EXPECT_EQ(console.compare(0, shown.size(), shown), 0) << shown;
  }
}

}  // namespace
