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
    std::string text = qvtest::demo_member(member);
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

// The demo's members as they are: no note.
TEST_F(DataNotesScenario, TheDemoAsItShipsGivesNoNote) {
  const qvtest::ProcessResult r = run(kPowerOn);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err.find("screen data:"), std::string::npos) << r.err;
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

}  // namespace
