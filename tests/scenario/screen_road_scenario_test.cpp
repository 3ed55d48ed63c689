// Scenario tests of the screen road: after power-on the main loop runs the
// start-up group of the demo's screen data; a function key hands the display
// to the CNC screen and the operator's choice of user screen brings a group
// back; a new CNC alarm shows the CNC's message screen; an F-ROM write request
// of another task ends on the closing screen; switches write their PMC bits
// and the buttons and lamps of MAIN's ".mcd" member follow them; the PMC
// asks for screens by their CNC screen numbers and for CNC screens in key
// mode, and learns from the focus word which input holds the focus.
// quvane-sim runs the runtime as it ships, one process per run. The groups
// show themselves on their display signals: R110.0 while MAIN runs, R110.1
// while SETUP runs, R110.3 while FOLDERS runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "loaders/def_reader.h"
#include "support/demo_scenario.h"
#include "support/draw_log.h"
#include "support/printed_text.h"
#include "test_paths.h"

namespace fs = std::filesystem;

namespace {

using qvtest::demo_member;
using qvtest::kAutoChangeSignals;
using qvtest::kTwoUserScreens;
using qvtest::pixel;
using qvtest::Draw;
using qvtest::read_draws;
using qvtest::Rect;

class ScreenRoadScenario : public qvtest::DemoScenario {};

TEST_F(ScreenRoadScenario, PowerOnRunsTheStartUpGroupAndLeavesTheRunReadable) {
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {display_owner: user}\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 1}, {address: \"R110.1\", value: 0}]}\n"
      "  - expect: {pmc_written: {address: \"R110\", byte: 0xF1}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // No error text: the group loaded without a message (after the three
  // starts of the text console, only attribute resets of its redraws).
  EXPECT_EQ(console().substr(0, 15), "\x1b[>5h\x1b[>5h\x1b[>5h");
  EXPECT_EQ(qvtest::printed_text(console()), "");
  // Every PMC write of the run, one a line: power-on resets the display bits
  // of MAIN, SETUP, FOLDERS and HIST, the start-up group sets its own.
  const std::string writes = qvtest::slurp(out() / "pmc-writes.txt");
  EXPECT_NE(writes.find(" 1 R110 byte 0xFC\n"), std::string::npos) << writes;
  EXPECT_NE(writes.find(" 1 R110 byte 0xF4\n"), std::string::npos) << writes;
  EXPECT_NE(writes.find(" 1 R110 byte 0xF0\n"), std::string::npos) << writes;
  EXPECT_NE(writes.find(" 1 R110 byte 0xF1\n"), std::string::npos) << writes;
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

// A key that nothing on the screen takes is used up at once: POS pressed
// after it still hands the display to the CNC.
TEST_F(ScreenRoadScenario, AKeyFollowedByPosHandsTheDisplayToTheCnc) {
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - key: INPUT\n"
      "  - wait: 20\n"
      "  - fkey: POS\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: cnc, mdi_putc: 0x4072, current_screen: 0x100}\n");
  EXPECT_EQ(r.status, 0) << r.err;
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

// ---- switches, buttons and lamps of the demo's MAIN group ----

// MAIN's places: the momentary switch of R100.0 with its button, the
// alternate switch of R100.1 with its button, the screen call of SETUP, and
// the lamps of R100.0, R100.1, R101 (colour set by its lowest bit) and R102
// (colour set by its value range).
constexpr Rect kMomentaryButton{20, 400, 139, 459};
constexpr Rect kAlternateButton{160, 400, 279, 459};
constexpr Rect kLamp1000{300, 240, 339, 279};
constexpr Rect kLamp1001{380, 240, 419, 279};

// Palette indexes of the demo's part members and colour sets.
constexpr int kReleased = 73;  // button face and lamp released or off
constexpr int kPressed = 28;   // button face pressed, first colour set
constexpr int kLampOn = 252;   // lamp on, second colour set
constexpr int kThirdSet = 224;

// A probe inside a part's face, clear of its frame and label.
std::string face(const Rect& r, int color) { return pixel(r.x1 + 5, r.y1 + 5, color); }
std::string lamp(const Rect& r, int color) {
  return pixel((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2, color);
}

// The tick of the first write of R100 at or after from whose value is value.
std::uint32_t r100_write_tick(const std::string& writes, std::uint32_t from, unsigned value) {
  std::istringstream lines(writes);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::uint32_t tick = 0;
    int unit = 0;
    std::string address, width, text;
    in >> tick >> unit >> address >> width >> text;
    if (tick >= from && address == "R100" && std::stoul(text, nullptr, 16) == value) return tick;
  }
  return 0;
}

// Power-on draws MAIN with its buttons released and its lamps off; then, with
// nothing changing, the idle passes draw nothing more but the clock.
TEST_F(ScreenRoadScenario, PowerOnDrawsTheStartUpGroupWithItsButtonsAndLamps) {
  const qvtest::ProcessResult r =
      run("ticks: 1000\nsteps:\n  - wait: 300\n" + pixel(400, 20, 2) +  // the title bar
          face(kMomentaryButton, kReleased) + face(kAlternateButton, kReleased) +
          lamp(kLamp1000, kReleased) + lamp(kLamp1001, kReleased) + "  - wait: 200\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Draw> draws = read_draws(qvtest::slurp(out() / "draws.txt"));
  int first = 0;
  for (const Draw& d : draws) {
    if (!d.has_point || d.is_clock()) continue;
    if (d.tick <= 1300) {
      ++first;
    } else {
      ADD_FAILURE() << "idle pass drew at tick " << d.tick << ": " << d.call;
    }
  }
  EXPECT_GT(first, 0);
}

// MAIN's clock shows the controller's date and time at (496, 12) in the date
// order of the battery-backed section: read once before midnight and once
// after it.
TEST_F(ScreenRoadScenario, TheClockShowsTheControllersDateAndTimeAsTheyChange) {
  // 20 s before midnight of 2026-12-14 at tick 0; power-on starts at 8 s.
  std::string machine = qvtest::slurp(DEMO_MACHINE);
  const std::string epoch = "epoch: 1797206400";
  ASSERT_NE(machine.find(epoch), std::string::npos);
  machine.replace(machine.find(epoch), epoch.size(), "epoch: 1797206380");
  qvtest::write_bytes(dir_ / "machine.yaml", machine);
  const qvtest::ProcessResult r =
      run("ticks: 2500\n"
          "steps:\n"
          "  - at: 1300\n"
          "  - expect: {text: {text: \"2026/12/13 23:59\", x: 496, y: 12}}\n"
          "  - at: 2600\n"
          "  - expect: {text: {text: \"2026/12/14 00:00\", x: 496, y: 12}}\n",
          {}, (dir_ / "machine.yaml").string());
  EXPECT_EQ(r.status, 0) << r.err;
}

// A button and a lamp bound to R100.0 follow the bit when another task (the
// ladder) writes it: pressed and on, then released and off.
TEST_F(ScreenRoadScenario, ButtonAndLampFollowTheirBitWrittenByTheLadder) {
  std::string scenario = "ticks: 1000\nsteps:\n  - wait: 300\n";
  for (const int bit : {1, 0, 1, 0}) {
    scenario += "  - pmc: {address: \"R100.0\", value: " + std::to_string(bit) + "}\n" +
                "  - wait: 5\n" + face(kMomentaryButton, bit != 0 ? kPressed : kReleased) +
                lamp(kLamp1000, bit != 0 ? kLampOn : kReleased) + face(kAlternateButton, kReleased);
  }
  const qvtest::ProcessResult r = run(scenario);
  EXPECT_EQ(r.status, 0) << r.err;
}

// A finger on the momentary switch holds R100.0 on and its button pressed;
// the lamp of R100.0 follows. On release all three go off again.
TEST_F(ScreenRoadScenario, MomentarySwitchHoldsItsBitWithItsButtonAndLamp) {
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - touch: {x: 80, y: 430}\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R100.0\", value: 1}}\n" +
      face(kMomentaryButton, kPressed) + lamp(kLamp1000, kLampOn) + lamp(kLamp1001, kReleased) +
      "  - release:\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R100.0\", value: 0}}\n"
      "  - expect: {pmc_written: [{address: \"R100\", byte: 1}, {address: \"R100\", byte: 0}]}\n" +
      face(kMomentaryButton, kReleased) + lamp(kLamp1000, kReleased));
  EXPECT_EQ(r.status, 0) << r.err;
}

// A bad line of a ".def" member stops the group on the warning, on the text
// console; once the operator answers it, graphics come back with the group
// drawn whole, and a touch acts on the switch the operator sees. The start-up
// group, read when power-on ends:
TEST_F(ScreenRoadScenario, TheStartUpGroupComesBackWholeOnceItsBadLineWarningIsAnswered) {
  std::string main_def = demo_member("MAIN.def");
  main_def.replace(main_def.find("D12 3 0 496 12 255 2"), 20, "D12 3 0 4x96");
  const qvtest::ProcessResult r = run(
      "ticks: 1500\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {console: \"WARNING : Illegal data (F-name:MAIN.def Line:5).\"}\n"
      "  - key: INPUT\n"
      "  - wait: 60\n" +
          pixel(400, 20, 2) + face(kMomentaryButton, kReleased) +
          lamp(kLamp1000, kReleased) +
          "  - expect: {text: {text: \"R100.0\", x: 40, y: 422}}\n"  // the switch's text
          "  - touch: {x: 80, y: 430}\n"
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"R100.0\", value: 1}}\n" +
          face(kMomentaryButton, kPressed) + lamp(kLamp1000, kLampOn) +
          "  - release:\n"
          "  - wait: 20\n",
      {{"MAIN.DEF", main_def}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// ... and a group called after power-on: the finger still on MAIN's screen
// call answers SETUP's warning; SETUP is then shown, and its check box takes
// the next touch.
TEST_F(ScreenRoadScenario, ACalledGroupComesBackWholeOnceItsBadLineWarningIsAnswered) {
  std::string setup_def = demo_member("SETUP.def");
  setup_def.replace(setup_def.find("D2 SETUPDATA\n"), 13, "D2 SETUPDATA\nD12 3 0 4x96\n");
  const qvtest::ProcessResult r = run(
      "ticks: 1500\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 360, y: 430}\n"
      "  - wait: 60\n"
      "  - expect: {console: \"WARNING : Illegal data (F-name:SETUP.def Line:5).\"}\n" +
          pixel(400, 20, 8) +  // SETUP's title bar
          "  - expect: {text: {text: \"R131.0\", x: 320, y: 112}}\n"  // the check box's text
          "  - expect: {pmc: [{address: \"R110.1\", value: 1}, {address: \"R131.0\", value: 0}]}\n"
          "  - tap: {x: 360, y: 120}\n"
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"R131.0\", value: 1}}\n",
      {{"SETUP.DEF", setup_def}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// Each tap on the alternate switch inverts R100.1. Its button and lamp are
// drawn again within two ticks of each write, and nothing else is drawn: the
// other parts kept their states.
TEST_F(ScreenRoadScenario, AlternateSwitchInvertsItsBitAndOnlyThePartsOfThatBitAreDrawn) {
  const qvtest::ProcessResult r =
      run("ticks: 1000\n"
          "steps:\n"
          "  - at: 1400\n"
          "  - tap: {x: 220, y: 430}\n"
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"R100.1\", value: 1}}\n" +
          face(kAlternateButton, kPressed) + lamp(kLamp1001, kLampOn) +
          face(kMomentaryButton, kReleased) + lamp(kLamp1000, kReleased) +
          "  - at: 1500\n"
          "  - tap: {x: 220, y: 430}\n"
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"R100.1\", value: 0}}\n" +
          face(kAlternateButton, kReleased) + lamp(kLamp1001, kReleased));
  ASSERT_EQ(r.status, 0) << r.err;

  const std::string writes = pmc_writes();
  const std::uint32_t on = r100_write_tick(writes, 1400, 0x02);
  const std::uint32_t off = r100_write_tick(writes, 1500, 0x00);
  ASSERT_NE(on, 0u) << writes;
  ASSERT_NE(off, 0u) << writes;
  const std::vector<Draw> draws = read_draws(qvtest::slurp(out() / "draws.txt"));
  for (const std::uint32_t write : {on, off}) {
    SCOPED_TRACE("write at tick " + std::to_string(write));
    bool button = false;
    bool lamp_drawn = false;
    for (const Draw& d : draws) {
      if (d.tick < write - 10 || d.tick > write + 50 || !d.has_point || d.is_clock()) continue;
      const bool in_button = kAlternateButton.holds(d.x, d.y);
      const bool in_lamp = kLamp1001.holds(d.x, d.y) || kLamp1001.holds(d.x + 1, d.y + 1);
      EXPECT_TRUE(in_button || in_lamp) << d.tick << " " << d.call << " " << d.x << "," << d.y;
      EXPECT_GE(d.tick, write);
      EXPECT_LE(d.tick, write + 2) << d.call;
      button = button || in_button;
      lamp_drawn = lamp_drawn || in_lamp;
    }
    EXPECT_TRUE(button);
    EXPECT_TRUE(lamp_drawn);
  }
}

// A cached group shown again draws its parts afresh in their present states,
// whether it comes back by a screen call or by the operator's return from
// the CNC screen.
TEST_F(ScreenRoadScenario, AGroupShownAgainDrawsItsPartsInTheirStates) {
  const char* returns[] = {
      // SETUP's screen call of MAIN.
      "  - tap: {x: 360, y: 430}\n"
      "  - wait: 60\n"
      "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n"
      "  - tap: {x: 80, y: 430}\n",
      // The CNC screen and the operator's choice of MAIN.
      "  - fkey: POS\n"
      "  - wait: 60\n"
      "  - expect: {display_owner: cnc}\n"
      "  - cnc_screen_done: 0x3201\n",
  };
  for (const char* back : returns) {
    SCOPED_TRACE(back);
    const qvtest::ProcessResult r = run(
        std::string("ticks: 1500\n"
                    "steps:\n"
                    "  - wait: 300\n"
                    "  - tap: {x: 220, y: 430}\n"
                    "  - wait: 20\n"
                    "  - expect: {pmc: {address: \"R100.1\", value: 1}}\n") +
        back +
        "  - wait: 60\n"
        "  - expect: {pmc: {address: \"R110.0\", value: 1}}\n" +
        face(kAlternateButton, kPressed) + lamp(kLamp1001, kLampOn) +
        face(kMomentaryButton, kReleased) + lamp(kLamp1000, kReleased));
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

// Colour sets: the lowest bit set in R101 picks the colour set of its lamp;
// the value of R102 picks one by the ranges of "RNGCOLOR.TXT" (10, 20, 30).
TEST_F(ScreenRoadScenario, LampsTakeTheColourSetOfTheirBitsAndOfTheirValueRange) {
  constexpr Rect kLamp101{460, 240, 499, 279};
  constexpr Rect kLamp102{540, 240, 579, 279};
  struct Case {
    int r101, r102;
    int color101, color102;
  };
  const Case cases[] = {
      {0x00, 9, kReleased, kReleased},   // no bit, below the first range: off
      {0x01, 10, kPressed, kPressed},    // bit 0 and the first range: set 0
      {0x06, 25, kLampOn, kLampOn},      // lowest bit 1 and the second range: set 1
      {0x84, 30, kThirdSet, kThirdSet},  // lowest bit 2 (bit 7 blinks) and the third: set 2
  };
  std::string scenario = "ticks: 1500\nsteps:\n  - wait: 300\n";
  for (const Case& c : cases) {
    scenario += "  - pmc: [{address: \"R101\", byte: " + std::to_string(c.r101) +
                "}, {address: \"R102\", byte: " + std::to_string(c.r102) + "}]\n" +
                "  - wait: 10\n" + lamp(kLamp102, c.color102);
    if ((c.r101 & 0x80) == 0) scenario += lamp(kLamp101, c.color101);
  }
  const qvtest::ProcessResult r = run(scenario);
  EXPECT_EQ(r.status, 0) << r.err;
}

// The screen call brings SETUP up; the finger that called it rests where
// SETUP has a momentary switch of its own (added here), which stays off.
TEST_F(ScreenRoadScenario, ScreenCallChangesTheGroupAndItsTouchDoesNotPressTheNewScreen) {
  std::string setup_def = demo_member("SETUP.def");
  setup_def.replace(setup_def.find("11 0 5\n"), 7, "12 0 5\n");
  setup_def += "K1 0 2 NULL 0 PC_BR[102] 0 1 -1 300 400 419 459 26\n";
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - touch: {x: 360, y: 430}\n"
      "  - wait: 60\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 0}, {address: \"R110.1\", value: 1}]}\n" +
          pixel(400, 20, 8) +  // SETUP's title bar
          "  - expect: {pmc: {address: \"R102.0\", value: 0}}\n"
          "  - release:\n"
          "  - wait: 20\n"
          // A new touch there presses it.
          "  - touch: {x: 360, y: 430}\n"
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"R102.0\", value: 1}}\n",
      {{"SETUP.DEF", setup_def}});
  ASSERT_EQ(r.status, 0) << r.err;
  // R102 was written only by the second touch.
  const std::string writes = pmc_writes();
  const std::size_t first = writes.find(" R102 ");
  ASSERT_NE(first, std::string::npos) << writes;
  EXPECT_NE(writes.find(" R102 byte 0x01\n"), std::string::npos) << writes;
  EXPECT_EQ(writes.find(" R102 byte 0x01\n"), first) << writes;
  EXPECT_EQ(qvtest::printed_text(console()), "");
}

// SETUP holds one ".crt" record of every field, message, history, meter,
// graph and chart kind: as the start-up group it loads at power-on without
// a word on the console.
TEST_F(ScreenRoadScenario, TheScreenWithEveryCrtRecordKindLoadsAtPowerOn) {
  std::string settings = kTwoUserScreens;
  settings.replace(settings.find("START=MAIN"), 10, "START=SETUP");
  const qvtest::ProcessResult r = run(
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {display_owner: user}\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 0}, {address: \"R110.1\", value: 1}]}\n" +
          pixel(400, 20, 8),
      {{"QVINTENV.DAT", settings}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::printed_text(console()), "");
}

// SETUP's date field shows when the newest message of log 1 came (stars
// while the log is empty) and its one-row history how long that message has
// lasted: the duration grows with the clock while the bit that raised it is
// on and stays when the bit goes off; a later message takes both over.
TEST_F(ScreenRoadScenario, SetupShowsWhenTheNewestMessageCameAndHowLongItLasted) {
  std::string settings = kTwoUserScreens;
  settings.replace(settings.find("START=MAIN"), 10, "START=SETUP");
  const auto at = [](const char* text, int y) {
    return std::string("  - expect: {text: {text: \"") + text + "\", x: 440, y: " +
           std::to_string(y) + "}}\n";
  };
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n" +
          at("****/**/** **:**:** ", 330) +
          "  - pmc: {address: \"R440.2\", value: 1}\n"
          "  - wait: 10\n" +
          at("2026/12/14 00:00:10 ", 330) + at("  0:00:00", 350) +
          "  - wait: 250\n" + at("  0:00:02", 350) +
          "  - pmc: {address: \"R440.2\", value: 0}\n"
          "  - wait: 250\n" + at("  0:00:02", 350) +
          "  - pmc: {address: \"R440.6\", value: 1}\n"
          "  - wait: 10\n" +
          at("2026/12/14 00:00:14 ", 330) + at("  0:00:00", 350) +
          "  - expect: {text: {text: \"Chip conveyor\", x: 520, y: 350}}\n",
      {{"QVINTENV.DAT", settings}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::printed_text(console()), "");
}

// ---- automatic screen changes ----

// The PMC asks for the CNC screen number of SETUP (12802 in "AUTOCHG.TXT"):
// the runtime changes the group, answers with the number of the screen now
// shown and acknowledges. An unknown number leaves the group, raises the
// ready bit and shows an error box; the request is acknowledged after OK.
TEST_F(ScreenRoadScenario, ThePmcRequestsAScreenByItsCncScreenNumber) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 1}, {address: \"R202\", word: 12801}]}\n"
      "  - pmc: {address: \"R200\", word: 12802}\n"
      "  - pmc: {address: \"R210.0\", value: 1}\n"
      "  - wait: 100\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 0}, {address: \"R110.1\", value: 1}]}\n"
      "  - expect: {pmc: [{address: \"R210.1\", value: 1}, {address: \"R202\", word: 12802},"
      " {address: \"R210.3\", value: 0}]}\n"
      "  - pmc: {address: \"R200\", word: 4711}\n"
      "  - pmc: {address: \"R210.0\", value: 0}\n"
      "  - wait: 100\n"
      "  - expect: {text: \"Auto change QV screen\"}\n"
      "  - expect: {text: \"(No.04711)\"}\n"
      "  - expect: {pmc: [{address: \"R110.1\", value: 1}, {address: \"R210.3\", value: 1},"
      " {address: \"R210.1\", value: 1}]}\n"
      "  - key: 149\n"
      "  - wait: 50\n"
      "  - expect: {pmc: [{address: \"R110.1\", value: 1}, {address: \"R210.1\", value: 0}]}\n",
      {{"QVINTENV.DAT", kAutoChangeSignals}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// In key mode the requested number names a CNC screen: function key 232
// (POS), taken as pressed, hands the display to the CNC.
TEST_F(ScreenRoadScenario, ThePmcRequestsACncScreenInKeyMode) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - pmc: [{address: \"R200\", word: 0xFFE8}, {address: \"R210.2\", value: 1}]\n"
      "  - pmc: {address: \"R210.0\", value: 1}\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: cnc, pmc: [{address: \"R110.0\", value: 0},"
      " {address: \"R210.1\", value: 1}]}\n"
      "  - cnc_screen_done: 0x3201\n"
      "  - wait: 100\n"
      "  - expect: {display_owner: user, pmc: {address: \"R110.0\", value: 1}}\n",
      {{"QVINTENV.DAT", kAutoChangeSignals}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// A screen that is left takes its outputs along: the momentary switch held
// on MAIN (R100.0) and MAIN's display bit go off when the PMC changes the
// group while the finger still rests on the switch.
TEST_F(ScreenRoadScenario, OutputsOfAScreenAreResetWhenAPmcRequestLeavesIt) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - touch: {x: 80, y: 430}\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R100.0\", value: 1}}\n"
      "  - pmc: {address: \"R200\", word: 12802}\n"
      "  - pmc: {address: \"R210.0\", value: 1}\n"
      "  - wait: 100\n"
      "  - expect: {pmc: [{address: \"R100.0\", value: 0}, {address: \"R110.0\", value: 0},"
      " {address: \"R110.1\", value: 1}]}\n"
      "  - release: {}\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R100.0\", value: 0}}\n",
      {{"QVINTENV.DAT", kAutoChangeSignals}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// MAIN names R130 as its input focus word; a key-in switch of cursor order
// 7 on MAIN (460, 300)-(579, 359) writes its number there when it takes the
// focus, and the number goes when the focus is given up again. It is tapped
// where no other switch of MAIN lies.
TEST_F(ScreenRoadScenario, TheFocusWordTellsThePmcWhichInputHoldsTheFocus) {
  std::string def = demo_member("MAIN.def");
  // One switch more on line 2 (the switch count).
  const std::size_t count_at = def.find('\n') + 1;
  const std::size_t count_end = def.find(' ', count_at);
  const int switches = std::stoi(def.substr(count_at, count_end - count_at));
  def.replace(count_at, count_end - count_at, std::to_string(switches + 1));
  def.replace(def.find("K1 0 19"), 0, "K1 0 6 NULL 0 7 0 0 0 0 0 0 NULL NULL 0 460 300 579 359 -1\n");
  std::string groups = demo_member("Screen.inf");
  groups.replace(groups.find("MAIN PC_BR[110] 0 NULL"), 22, "MAIN PC_BR[110] 0 PC_BR[130]");
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - pmc: {address: \"R130\", word: 0x1234}\n"
      "  - wait: 300\n"
      "  - expect: {pmc: {address: \"R130\", word: 0}}\n"
      "  - tap: {x: 570, y: 310, hold: 3}\n"
      "  - wait: 30\n"
      "  - expect: {pmc: {address: \"R130\", word: 7}}\n"
      "  - tap: {x: 570, y: 310, hold: 3}\n"
      "  - wait: 30\n"
      "  - expect: {pmc: {address: \"R130\", word: 0}}\n"
      "  - expect: {pmc_written: {address: \"R130\", byte: 7}}\n",
      {{"MAIN.DEF", def}, {"SCREEN.INF", groups}});
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- popups over the settings group ----

// The steps that bring up SETUP from MAIN's screen call.
constexpr char kToSetup[] =
    "  - wait: 300\n"
    "  - tap: {x: 360, y: 430}\n"
    "  - wait: 50\n"
    "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n";

// The combo box shows its item's text; its drop-down opens over the screen on
// a tap with a row for each visible item, scrolls with its down arrow, gives
// the item of the row tapped to the box's word, puts the screen under it back
// and leaves the box showing the item chosen, on its face drawn afresh so
// that the old text is gone.
TEST_F(ScreenRoadScenario, AComboBoxListIsScrolledChosenFromAndTheBoxShowsTheItemChosen) {
  const qvtest::ProcessResult r = run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
                                      "  - expect: {text: {text: \"Low\", x: 22, y: 207}}\n"
                                      "  - expect: {pixel: {x: 360, y: 250, color: 1}}\n"
                                      "  - tap: {x: 100, y: 215}\n"
                                      "  - wait: 20\n"
                                      // The rows: the first on the cursor colour.
                                      "  - expect: {text: {text: \"Low\", x: 236, y: 216}}\n"
                                      "  - expect: {text: {text: \"Medium\", x: 236, y: 246}}\n"
                                      "  - expect: {pixel: {x: 300, y: 220, color: 3}}\n"
                                      "  - expect: {pixel: {x: 300, y: 250, color: 7}}\n"
                                      // The down arrow twice: the cursor, then the top.
                                      "  - tap: {x: 380, y: 250}\n"
                                      "  - wait: 10\n"
                                      "  - tap: {x: 380, y: 250}\n"
                                      "  - wait: 10\n"
                                      "  - expect: {pmc: {address: \"D200\", word: 0}}\n"
                                      "  - expect: {text: {text: \"High\", x: 236, y: 246}}\n"
                                      // The second row shows the third item.
                                      "  - tap: {x: 300, y: 250}\n"
                                      "  - wait: 20\n"
                                      "  - expect: {pmc: {address: \"D200\", word: 2}}\n"
                                      "  - expect: {text: {text: \"High\", x: 22, y: 207}}\n"
                                      // (300, 220) lies in the key-in field of #510, (300, 250) in the pad field of D420.
                                      "  - expect: {pixel: {x: 300, y: 235, color: 1}}\n"
                                      "  - expect: {pixel: {x: 360, y: 250, color: 1}}\n");
  ASSERT_EQ(r.status, 0) << r.err;
  // The drop-down's top row after the scroll, then the box's text of the item
  // chosen, both in the normal text colour.
  const std::string texts = qvtest::slurp(out() / "texts.txt");
  EXPECT_NE(texts.find(" 236 216 255 -1 Medium\n"), std::string::npos) << texts;
  EXPECT_NE(texts.find(" 22 207 255 -1 High\n"), std::string::npos) << texts;
  // In the pass that draws "High", the box's face (SETUP's part at the box's
  // corner, 20,200 to 179,229) is filled before the text.
  const std::vector<Draw> draws = read_draws(qvtest::slurp(out() / "draws.txt"));
  const auto high = std::find_if(draws.rbegin(), draws.rend(), [](const Draw& d) {
    return d.call == "gr_dispstr" && d.x == 22 && d.y == 207;
  });
  ASSERT_NE(high, draws.rend());
  const auto face = std::find_if(high, draws.rend(), [&](const Draw& d) {
    return d.tick != high->tick || (d.call == "_rectangle" && d.x == 20 && d.y == 200);
  });
  ASSERT_NE(face, draws.rend());
  EXPECT_EQ(face->tick, high->tick) << "no face drawn before the new text";
}

// A call the controller refuses (no path 9) shows the error box, which waits
// for OK; the screen is put back once OK is released.
TEST_F(ScreenRoadScenario, AnErrorBoxWaitsForOk) {
  const qvtest::ProcessResult r = run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
                                      "  - shot: before.png\n"
                                      "  - tap: {x: 500, y: 430}\n"
                                      "  - wait: 200\n"
                                      "  - expect: {text: \"  Return Value= 11\"}\n"
                                      // The OK label in full-width letters, in UTF-8.
                                      "  - expect: {text: \"\uFF2F\uFF2B\"}\n"
                                      "  - shot: box.png\n"
                                      "  - tap: {x: 320, y: 280}\n"
                                      "  - wait: 20\n"
                                      "  - shot: after.png\n");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string texts = qvtest::slurp(out() / "texts.txt");
  EXPECT_NE(texts.find(" \uFF2F\uFF2B\n"), std::string::npos) << texts;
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

// An INPUT pressed where no key-in field takes it is not left waiting for
// the drop-down a later tap opens: the list stays open and the row tapped
// gives its item (the second, "Medium").
TEST_F(ScreenRoadScenario, AnEarlierInputChoosesNothingFromALaterDropDown) {
  const qvtest::ProcessResult r = run(std::string("ticks: 2000\nsteps:\n") + kToSetup +
                                      "  - key: INPUT\n"
                                      "  - wait: 100\n"
                                      "  - tap: {x: 100, y: 215}\n"
                                      "  - wait: 20\n"
                                      "  - tap: {x: 300, y: 250}\n"
                                      "  - wait: 20\n"
                                      "  - expect: {pmc: {address: \"D200\", word: 1}}\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- the licence notice ----

// The notice screen L00 (display bit R110.2) with a bit switch writing
// R112.0, the notice text, and the detector's settings: three presses of
// "L" (76), the confirmation at (40, 300) in white on black.
std::map<std::string, std::string> notice_members() {
  // One more group and screen than the demo's: the counts on line 1 grow.
  const auto one_more = [](std::string member, const std::string& row) {
    const std::size_t end = member.find('\n');
    member.replace(0, end, std::to_string(std::stoi(member.substr(0, end)) + 1));
    return member + row;
  };
  std::string groups = demo_member("Screen.inf");
  const std::size_t rows = groups.find("MAIN NULL");
  groups.insert(rows, "L00 PC_BR[110] 2 NULL\n1\nL00.crt 0 0\n");
  return {
      {"SCREEN.INF", one_more(groups, "L00 NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n")},
      {"SCREEN2.INF", one_more(demo_member("SCREEN2.INF"), "L00 0\n")},
      {"L00.DEF",
       "QV2 0\n1 0 0\nD1 L00\nD2 L00DATA\n"
       "K1 0 2 NULL 0 PC_BR[112] 0 1 -1 20 400 139 459 -1\n"},
      {"L00.CRT", "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"},
      {"L00.MCD", "0 0 0 0 0 0 0 0 0\n"},
      {"MITL.TXT", "The notices of the open-source software.\n"},
      {"QVCMNENV.DAT", "76 3 40 300 15 0\n"},
  };
}

// Three presses of the trigger key bring up the notice screen; its bit
// switch exports the notice onto the card in drive B: and confirms it.
TEST_F(ScreenRoadScenario, TheKeySequenceShowsTheLicenceNoticeAndItsSwitchExportsIt) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - key: L\n"
      "  - wait: 10\n"
      "  - key: L\n"
      "  - wait: 10\n"
      "  - expect: {pmc: {address: \"R110.0\", value: 1}}\n"
      "  - key: L\n"
      "  - wait: 50\n"
      "  - expect: {pmc: [{address: \"R110.0\", value: 0}, {address: \"R110.2\", value: 1}]}\n"
      "  - tap: {x: 80, y: 430}\n"
      "  - wait: 20\n"
      "  - expect: {file: {drive: B, name: \"MITL.txt\","
      " content: \"The notices of the open-source software.\\n\"}}\n"
      "  - expect: {text: {text: \"It has been output normally.\", x: 40, y: 300}}\n"
      "  - expect: {pmc_written: {address: \"R112.0\", value: 1}}\n",
      notice_members());
  EXPECT_EQ(r.status, 0) << r.err;
}

// ---- the list box ----

// MAIN's list box of three rows over the four items of "MAINLIST", its
// selection bits in R120: a tap on a row chooses its item; PAGE DOWN turns
// the page (the last page is full: items 1 to 3), so that the same row holds
// and shows the next item, and INPUT toggles the current item, the page's
// first.
TEST_F(ScreenRoadScenario, AListBoxRowIsChosenByATapAndItsPageTurnedByTheKey) {
  const qvtest::ProcessResult r = run(
      "ticks: 2000\n"
      "steps:\n"
      "  - wait: 300\n"
      "  - tap: {x: 100, y: 115}\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R120\", byte: 0x01}}\n"
      "  - key: PAGEDOWN\n"
      "  - wait: 20\n"
      "  - tap: {x: 100, y: 115}\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R120\", byte: 0x02}}\n"
      // The rows show the second page's items.
      "  - expect: {text: {text: \"Coolant\", x: 24, y: 104}}\n"
      "  - expect: {text: {text: \"Door\", x: 24, y: 164}}\n"
      "  - key: INPUT\n"
      "  - wait: 20\n"
      "  - expect: {pmc: {address: \"R120\", byte: 0x00}}\n");
  EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace

namespace {

// The demo's FOLDERS run: the PMC asks for the group by its CNC screen number;
// taps page the program directory and walk the folder browser (its
// expectations are the run's own).
TEST_F(ScreenRoadScenario, FoldersGroupPagesAndBrowsesByTouch) {
  const fs::path demo = fs::path(DEMO_MACHINE).parent_path();
  // The demo's own settings: its PMC asks for screens on R200 and R210.
  const qvtest::ProcessResult r = run(qvtest::slurp(demo / "folders_power_on.yaml"),
                                      {{"QVINTENV.DAT", demo_member("QVintenv.dat")}},
                                      (demo / "folders_machine.yaml").string());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("all expectations held"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// The demo's two history power-ons over one battery-backed section: the PMC
// raises messages that the log keeps, HIST shows and pages them and OUT
// exports them to drive B:; after the power cycle HIST finds the same log and
// the next export takes the next number (the expectations are the runs' own).
TEST_F(ScreenRoadScenario, HistoryLogSurvivesAPowerCycleAndExportsToTheCard) {
  const fs::path demo = fs::path(DEMO_MACHINE).parent_path();
  const std::string data = container({{"QVINTENV.DAT", demo_member("QVintenv.dat")}});
  fs::create_directories(card());
  const fs::path sram = out().parent_path() / "history_sram.bin";
  for (const char* run : {"history_power_on.yaml", "history_power_on2.yaml"}) {
    SCOPED_TRACE(run);
    const qvtest::ProcessResult r = qvtest::run_process(
        {QUVANE_SIM, "--out", (out().parent_path() / run).string(), "--data", data, "--lib",
         LIB_DIR, "--machine", (demo / "history_machine.yaml").string(), "--scenario",
         (demo / run).string(), "--sram", sram.string(), "--drive-b", card().string()},
        {}, 120);
    ASSERT_FALSE(r.timed_out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("all expectations held"), std::string::npos) << r.err;
  }
  EXPECT_TRUE(fs::exists(card() / "HIST00.TXT"));
  EXPECT_TRUE(fs::exists(card() / "HIST01.TXT"));
}

}  // namespace
