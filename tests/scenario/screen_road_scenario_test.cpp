// Scenario tests of the screen road: after power-on the main loop runs the
// start-up group of the demo's screen data; a function key hands the display
// to the CNC screen and the operator's choice of user screen brings a group
// back; a new CNC alarm shows the CNC's message screen; an F-ROM write request
// of another task ends on the closing screen. quvane-sim runs the runtime as
// it ships, one process per run. The groups show themselves on their display
// signals: R110.0 while MAIN runs, R110.1 while SETUP runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/printed_text.h"
#include "tools/qvcontainer.h"
#include "tools/subprocess.h"

namespace fs = std::filesystem;

namespace {

// The demo's environment settings with a second user screen (0x3202, the
// SETUP group, soft-key label "SET").
constexpr char kTwoUserScreens[] =
    "PMC=PMC-0\nSTART=MAIN\nMLT_USED=0\nUSER=2\n"
    "3201\nMAIN\n0051 0056 \n"
    "3202\nSETUP\n0053 0045 0054 \n"
    "-1 0\n-1 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n-1 0 0\n0\n0\nOPTIONS\n"
    "0 0 0 0 255 -1 -1 -1 0 0\n0\n0\n0\n0\n0\n0\n-1 0 0\n0\n0\n-1 0 0\n0\n0\n0 0 DSP-A\n";

class ScreenRoadScenario : public ::testing::Test {
 protected:
  // The demo's members with the second user screen, then the changes (an
  // empty text removes a member).
  std::string container(const std::map<std::string, std::string>& changes = {}) {
    qvcontainer::Container c;
    std::map<std::string, std::string> members;
    for (const auto& entry : fs::directory_iterator(DEMO_DATA_DIR)) {
      std::string name;
      std::string why;
      EXPECT_TRUE(qvcontainer::normalize_name(entry.path().filename().string(), &name, &why));
      members[name] = qvtest::slurp(entry.path());
    }
    members["QVINTENV.DAT"] = kTwoUserScreens;
    for (const auto& [name, text] : changes) {
      if (text.empty()) {
        members.erase(name);
      } else {
        members[name] = text;
      }
    }
    for (const auto& [name, text] : members) {
      qvcontainer::Member m;
      m.name = name;
      m.data.assign(text.begin(), text.end());
      c.members.push_back(std::move(m));
    }
    const std::vector<std::uint8_t> bytes = qvcontainer::build(c);
    const fs::path path = dir_ / "DATA.MEM";
    qvtest::write_bytes(path, std::string(bytes.begin(), bytes.end()));
    return path.string();
  }

  qvtest::ProcessResult run(const std::string& scenario,
                            const std::map<std::string, std::string>& changes = {}) {
    qvtest::write_bytes(dir_ / "s.yaml", scenario);
    qvtest::ProcessResult r = qvtest::run_process(
        {QUVANE_SIM, "--out", out().string(), "--data", container(changes), "--lib", LIB_DIR,
         "--machine", DEMO_MACHINE, "--scenario", (dir_ / "s.yaml").string()},
        {}, 120);
    EXPECT_FALSE(r.timed_out);
    return r;
  }

  fs::path out() const { return dir_ / "out"; }
  std::string console() const { return qvtest::slurp(out() / "console.txt"); }

  qvtest::ScratchDir dir_;
};

TEST_F(ScreenRoadScenario, PowerOnRunsTheStartUpGroupAndLeavesTheRunReadable) {
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {display_owner: user}\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 1}, {address: \"R110.1\", value: 0}]}\n"
      "  - expect: {pmc_written: {address: \"R110\", byte: 0xFD}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // No error text: the group loaded without a message (after the three
  // starts of the text console, only attribute resets of its redraws).
  EXPECT_EQ(console().substr(0, 15), "\x1b[>5h\x1b[>5h\x1b[>5h");
  EXPECT_EQ(qvtest::printed_text(console()), "");
  // Every PMC write of the run, one a line: power-on resets both display bits,
  // the start-up group sets its own.
  const std::string writes = qvtest::slurp(out() / "pmc-writes.txt");
  EXPECT_NE(writes.find(" 1 R110 byte 0xFC\n"), std::string::npos) << writes;
  EXPECT_NE(writes.find(" 1 R110 byte 0xFD\n"), std::string::npos) << writes;
  EXPECT_TRUE(fs::is_regular_file(out() / "texts.txt"));
}

TEST_F(ScreenRoadScenario, FunctionKeyHandsTheDisplayToTheCncAndTheOperatorsChoiceComesBack) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - fkey: POS\n"
      "  - wait: 100\n"
      // The function key reaches the CNC as its MDI character; the group
      // ended.
      "  - expect: {display_owner: cnc, mdi_putc: 0x4072, current_screen: 0x100}\n"
      "  - expect: {pmc: {address: \"R110.0\", value: 0}}\n"
      "  - shot: cnc.png\n"
      // The operator picks the second user screen: its group runs.
      "  - cnc_screen_done: 0x3202\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: user}\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 0}, {address: \"R110.1\", value: 1}]}\n"
      "  - fkey: PROG\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: cnc, mdi_putc: 0x4074}\n"
      "  - cnc_screen_done: 0x3201\n"
      "  - wait: 100\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 1}, {address: \"R110.1\", value: 0}]}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(out() / "cnc.png"));
}

// A start request of the CNC screen information hands the display over
// before any group runs: code 3 is function key 235 on the current path.
TEST_F(ScreenRoadScenario, AStartRequestShowsTheCncScreenBeforeAnyGroup) {
  const qvtest::ProcessResult r = run(
      "ticks: 1500\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {display_owner: cnc, current_screen: 0x3}\n"
      "  - expect: {pmc: {address: \"R110.0\", value: 0}}\n"
      "  - cnc_screen_done: 0x3201\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: user, pmc: {address: \"R110.0\", value: 1}}\n",
      {{"QVINTENV.DAT", std::string(kTwoUserScreens) + "1\n1 3\n"}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A scenario that expects the runtime to stop after power-on with these
// console lines, in order, before the fatal screen's own text.
std::string stop_scenario(const std::vector<std::string>& lines) {
  std::string text =
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect:\n"
      "      console_sequence:\n";
  for (const std::string& line : lines) text += "        - \"" + line + "\"\n";
  return text + "        - \"Cannot open screen for the above reason\"\n"
                "        - \"Error is detected in \"\n";
}

TEST_F(ScreenRoadScenario, AGroupWithoutItsDefMemberStopsTheRuntime) {
  const qvtest::ProcessResult r =
      run(stop_scenario({"Impossible to open DEF file", "Windows name(Main:)", "intdefmk error"}),
          {{"MAIN.DEF", ""}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A start-up group that "Screen.inf" does not list stops the runtime with the
// state of the group bookkeeping (addresses left out: they differ per run).
TEST_F(ScreenRoadScenario, AGroupWithoutMembersStopsTheRuntimeWithTheStateDump) {
  std::string settings = kTwoUserScreens;
  settings.replace(settings.find("START=MAIN"), 10, "START=NOPE");
  const qvtest::ProcessResult r =
      run(stop_scenario({"Base screen name not found(NOPE).Internal name(Main:NOPE)", "[001] ",
                         " (4e)(4f)(50)(45)(00)", "[009] ", "[013] ", "[021] 0"}),
          {{"QVINTENV.DAT", settings}});
  EXPECT_EQ(r.status, 0) << r.err;
}

TEST_F(ScreenRoadScenario, ANewCncAlarmShowsTheMessageScreenOfPathOne) {
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - cnc: {status: {alarm: 1}}\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: cnc, current_screen: 0x104}\n"
      "  - cnc_screen_done: 0x3201\n"
      "  - wait: 100\n"
      // The alarm is known now: the group runs on.
      "  - expect: {display_owner: user, pmc: {address: \"R110.0\", value: 1}}\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: user}\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// The writer answers only after the runtime has stopped; the closing texts
// come only after the write is done.
TEST_F(ScreenRoadScenario, FromWriteRequestStopsTheScreensAndEndsOnTheClosingScreen) {
  const char kStopped[] =
      "There was a demand to load the MEM file into F-ROM. QUVANE is stopped.\nLoading...\n";
  const char kDone[] =
      "The loading into F-ROM was completed.\n"
      "Turn on power again to activate the new screen data.\n";
  qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - from_write: 400\n"
      "  - wait: 100\n"
      "  - expect: {pmc: {address: \"R110.0\", value: 0}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(console().find(kStopped), std::string::npos) << console();
  EXPECT_EQ(console().find(kDone), std::string::npos) << console();

  r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - from_write: 400\n"
      "  - wait: 600\n"
      "  - expect: {console: \"Push any MDI key to switch to CNC screen\"}\n"
      "  - shot: closing.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string text = console();
  const std::size_t stopped = text.find(kStopped);
  const std::size_t done = text.find(kDone);
  ASSERT_NE(stopped, std::string::npos) << text;
  ASSERT_NE(done, std::string::npos) << text;
  EXPECT_LT(stopped, done);
}

// ---- popups over the settings group ----

// The steps that bring up SETUP from MAIN's screen call.
constexpr char kToSetup[] =
    "  - wait: 300\n"
    "  - tap: {x: 360, y: 430}\n"
    "  - wait: 50\n"
    "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n";

// The combo box's drop-down opens over the screen on a tap, scrolls with its
// down arrow, gives the item of the row tapped to the box's word, and leaves
// the screen exactly as it found it.
TEST_F(ScreenRoadScenario, AComboBoxListIsScrolledChosenFromAndClosedWithTheScreenPutBack) {
  const qvtest::ProcessResult r = run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
                                      "  - shot: before.png\n"
                                      "  - tap: {x: 100, y: 215}\n"
                                      "  - wait: 20\n"
                                      "  - shot: open.png\n"
                                      // The down arrow twice: the cursor, then the top.
                                      "  - tap: {x: 380, y: 250}\n"
                                      "  - wait: 10\n"
                                      "  - tap: {x: 380, y: 250}\n"
                                      "  - wait: 10\n"
                                      "  - expect: {pmc: {address: \"D200\", word: 0}}\n"
                                      // The second row shows the third item.
                                      "  - tap: {x: 300, y: 250}\n"
                                      "  - wait: 20\n"
                                      "  - expect: {pmc: {address: \"D200\", word: 2}}\n"
                                      "  - shot: after.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string before = qvtest::slurp(out() / "before.png");
  ASSERT_FALSE(before.empty());
  EXPECT_NE(qvtest::slurp(out() / "open.png"), before);
  EXPECT_EQ(qvtest::slurp(out() / "after.png"), before);
}

// A function the controller does not offer shows the error box, which waits
// for OK; the screen is put back once OK is released.
TEST_F(ScreenRoadScenario, AnErrorBoxWaitsForOk) {
  const qvtest::ProcessResult r = run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
                                      "  - shot: before.png\n"
                                      "  - tap: {x: 500, y: 430}\n"
                                      "  - wait: 200\n"
                                      "  - expect: {text: \"  not available\"}\n"
                                      "  - shot: box.png\n"
                                      "  - tap: {x: 320, y: 280}\n"
                                      "  - wait: 20\n"
                                      "  - shot: after.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(qvtest::slurp(out() / "box.png"), qvtest::slurp(out() / "before.png"));
  EXPECT_EQ(qvtest::slurp(out() / "after.png"), qvtest::slurp(out() / "before.png"));
}

// An F-ROM write request while the drop-down is open is a pending screen
// change: the list ends at once, nothing is chosen, and the group ends.
TEST_F(ScreenRoadScenario, AComboBoxListEndsAtOnceOnAScreenChange) {
  const qvtest::ProcessResult r = run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
                                      "  - tap: {x: 100, y: 215}\n"
                                      "  - wait: 20\n"
                                      "  - from_write: 400\n"
                                      "  - wait: 50\n"
                                      "  - expect: {pmc: {address: \"R110.1\", value: 0}}\n"
                                      "  - expect: {pmc: {address: \"D200\", word: 0}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
}

}  // namespace
