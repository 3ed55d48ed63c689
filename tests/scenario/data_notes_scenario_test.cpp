// Scenario tests of the host's notes on the screen data: quvane-sim runs the
// runtime as it ships on the demo's members, changed so that a load asks for
// a member the data does not hold or a record reads fewer values than its
// kind has; the runtime's own messages stay as they are and stderr names the
// member and the line to fix.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_scenario.h"
#include "test_paths.h"

namespace {

class DataNotesScenario : public qvtest::DemoScenario {
 protected:
  // The member with line `number` (from 1) replaced.
  static std::string with_line(const char* member, int number, const std::string& line) {
    return with_line(qvtest::demo_member(member), number, line);
  }
  static std::string with_line(std::string text, int number, const std::string& line) {
    std::size_t at = 0;
    for (int n = 1; n < number; ++n) at = text.find('\n', at) + 1;
    const std::size_t end = text.find('\n', at);
    return text.replace(at, end - at, line);
  }

  static constexpr char kPowerOn[] =
      "ticks: 1000\n"
      "steps:\n"
      "  - wait: 300\n";
};

// The demo's members as they are: no note, also with --strict.
TEST_F(DataNotesScenario, TheDemoAsItShipsGivesNoNote) {
  qvtest::ProcessResult r = run(kPowerOn);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("screen data:"), std::string::npos) << r.err;
  options_ = {"--strict"};
  r = run(kPowerOn);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("screen data:"), std::string::npos) << r.err;
}

// Names that no table holds, met by the runtime only when the operator or
// the PMC asks for them, are named at power-on with their member and line:
// a screen call and a sub-screen exchange of MAIN.def, a popup row of
// "AUTOCHG.TXT" and a sub-screen list entry of "Screen.inf". The run passes;
// with --strict it fails on them.
TEST_F(DataNotesScenario, UnknownGroupAndScreenNamesAreNamedAtPowerOn) {
  std::string main_def = with_line("MAIN.def", 11, "K1 0 5 SETUPX NULL 0 -1 300 400 419 459 -1");
  main_def = with_line(main_def, 25, "K1 0 7 NOSCREEN NULL 0 -1 360 196 430 227 -1");
  std::string screen_inf = qvtest::demo_member("Screen.inf");
  const std::string main_ext = "MAIN NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
  ASSERT_NE(screen_inf.find(main_ext), std::string::npos);
  screen_inf.replace(
      screen_inf.find(main_ext), main_ext.size(),
      "MAIN NULL 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\nSUBX 0 NULL 0 NULL 0 0 0 0 0 0\n");
  const qvtest::TextMembers changes = {
      {"MAIN.DEF", main_def},
      {"AUTOCHG.TXT", with_line("AUTOCHG.TXT", 4, "M02X 12803 1 170 140 299 199")},
      {"SCREEN.INF", screen_inf}};
  qvtest::ProcessResult r = run(kPowerOn, changes);
  EXPECT_EQ(r.status, 0) << r.err;
  for (const char* note : {
           "MAIN.def line 11: the screen call (type 5) names the group SETUPX, which "
           "\"Screen.inf\" does not hold\n",
           "AUTOCHG.TXT line 4: the popup row names the group M02X, which \"Screen.inf\" does "
           "not hold\n",
           "MAIN.def line 25: the sub-screen exchange (type 7) names the screen NOSCREEN, whose "
           "member \"NOSCREEN.def\" is not in the screen data\n",
           "Screen.inf line 21: the sub-screen list entry names the screen SUBX, whose member "
           "\"SUBX.def\" is not in the screen data\n",
       }) {
    EXPECT_NE(r.err.find(std::string(": screen data: ") + note), std::string::npos) << note << "\n"
                                                                                    << r.err;
  }
  options_ = {"--strict"};
  r = run(kPowerOn, changes);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("quvane-sim: run failed: --strict: 4 notes on the screen data above\n"),
            std::string::npos)
      << r.err;
}

// A switch past the count of line 2 is not read: the power-on check does
// not name the group it calls, and the load tells the host it was skipped.
TEST_F(DataNotesScenario, ASwitchPastTheCountOfLineTwoIsNotChecked) {
  const std::string main_def =
      qvtest::demo_member("MAIN.def") + "K1 0 5 SETUPX NULL 0 -1 300 400 419 459 -1\n";
  const qvtest::ProcessResult r = run(kPowerOn, {{"MAIN.DEF", main_def}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("SETUPX, which"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(": screen data: MAIN.def line 26: the record \"K1 0 5 SETUPX NULL 0 -1 300 "
                       "400 419 459 \" is past the switch count of line 2; it is skipped\n"),
            std::string::npos)
      << r.err;
}

// MAIN.mcd's rows 4 and 5 name LAMP.PRT, which the data no longer holds:
// the runtime ends on its fatal screen with its own lines (the ".mcd"
// member's name and "PRT file name is illegal !!"), and stderr adds the
// member it asked for and the row that named it.
TEST_F(DataNotesScenario, AMissingPartMemberIsNamedWithItsRow) {
  const qvtest::ProcessResult r = run(kPowerOn, {{"LAMP.PRT", ""}});
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(console().find("PRT file name is illegal !!\n"), std::string::npos) << console();
  EXPECT_NE(r.err.find(": screen data: MAIN.mcd line 4: the part member LAMP.PRT is not in the "
                       "screen data\n"),
            std::string::npos)
      << r.err;
}

// A ".crt" record with a letter where a number goes (O for 0) and a part
// member's record that ends early are read as far as they go, with no
// message from the runtime: the run passes, and stderr names each record
// with its member and line.
TEST_F(DataNotesScenario, ShortRecordsOfScreenAndPartMembersAreNamed) {
  const qvtest::ProcessResult r =
      run(kPowerOn, {{"MAIN.CRT", with_line("MAIN.crt", 31,
                                            "FM 240 135 48 40 5 LAMPLIST 1 2 5 115 O 0 0 0 NULL "
                                            "LAMPBASE.PRT -1 0 NULL")},
                     {"LAMP.PRT", with_line("LAMP.PRT", 3, "c 19 19 17 1 0")}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(console().find("SYMBOL read err"), std::string::npos) << console();
  EXPECT_NE(r.err.find(": screen data: MAIN.crt line 31: the record \"FM 240 135 48 40 5 LAMPLIST "
                       "1 2 5 115 O \" reads 10 of its 19 values; the others are taken as 0\n"),
            std::string::npos)
      << r.err;
  // Two rows of MAIN.mcd take LAMP.PRT: its record is named once.
  const std::string part =
      ": screen data: LAMP.PRT line 3: the record \"c 19 19 17 1 0\" reads 5 of its 6 values; the "
      "others are taken as 0\n";
  const std::size_t first = r.err.find(part);
  EXPECT_NE(first, std::string::npos) << r.err;
  EXPECT_EQ(r.err.find(part, first + 1), std::string::npos) << r.err;
}

// With --strict a short record fails the run, so that a check of screen
// data in CI can rely on it; the rest of the run is as without it.
TEST_F(DataNotesScenario, StrictFailsTheRunOnAShortRecord) {
  options_ = {"--strict"};
  const qvtest::ProcessResult r =
      run(std::string(kPowerOn) + "  - expect: {pmc: {address: \"R110.0\", value: 1}}\n",
          {{"LAMP.PRT", with_line("LAMP.PRT", 3, "c 19 19 17 1 0")}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("all expectations held"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("quvane-sim: run failed: --strict: 1 note on the screen data above\n"),
            std::string::npos)
      << r.err;
}

}  // namespace
