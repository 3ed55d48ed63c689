// Scenario tests of the input focus on the demo's MAIN group, which names
// R130 as its focus word and gets three switches: the key-in switch KEYA
// (cursor order 7, part 21) at (460, 300)-(579, 359), the key-in switch KEYB
// (cursor order 8, part 22, interlocked by R140.0) at (460, 240)-(579, 299)
// and a function switch at (300, 300)-(419, 359) whose "wrcursor" asks for
// the focus on part 21. MAIN's script switch (20..139, 220..279) runs
// cursor.rb, which reads the focus back with "rdcursor": the part number into
// D300, the cursor order into D302. quvane-sim runs the runtime as it ships,
// one process per run.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/demo_scenario.h"

namespace {

using qvtest::demo_member;

constexpr char kTapKeyA[] = "  - tap: {x: 570, y: 310, hold: 3}\n  - wait: 30\n";
constexpr char kTapRequest[] = "  - tap: {x: 360, y: 330, hold: 3}\n  - wait: 30\n";
constexpr char kReadFocus[] = "  - tap: {x: 80, y: 250, hold: 3}\n  - wait: 60\n";

std::string focus_read(int part, int order) {
  return "  - expect: {pmc: [{address: \"D300\", word: " + std::to_string(part) +
         "}, {address: \"D302\", word: " + std::to_string(order) + "}]}\n";
}
std::string focus_word(int value) {
  return "  - expect: {pmc: {address: \"R130\", word: " + std::to_string(value) + "}}\n";
}

class FocusScenario : public qvtest::DemoScenario {
 protected:
  qvtest::ProcessResult run_focus(const std::string& steps) {
    std::string def = demo_member("MAIN.def");
    const std::size_t count_at = def.find('\n') + 1;
    const std::size_t count_end = def.find(' ', count_at);
    const int switches = std::stoi(def.substr(count_at, count_end - count_at));
    def.replace(count_at, count_end - count_at, std::to_string(switches + 3));
    def.replace(def.find("K1 0 19"), 0,
                "K1 0 6 NULL 0 7 0 0 0 0 0 21 NULL NULL 0 460 300 579 359 -1\n"
                "K1 0 6 PC_BR[140] 0 8 0 0 0 0 0 22 NULL NULL 0 460 240 579 299 -1\n"
                "K1 0 4 NULL 0 wrcursor(1,21,0,0,0,0,9,310,0) -1 300 300 419 359 -1\n");
    std::string groups = demo_member("Screen.inf");
    groups.replace(groups.find("MAIN PC_BR[110] 0 NULL"), 22, "MAIN PC_BR[110] 0 PC_BR[130]");
    const std::string scripts = qvtest::ruby_script_member(
        QV_RUBY_IMAGE_DIR, {{1002, "1002"}, {1004, "1004"}, {1005, "cursor"}});
    return run("ticks: 3000\nsteps:\n  - wait: 300\n" + steps,
               {{"MAIN.DEF", def}, {"SCREEN.INF", groups}, {"QVSCRIPT.DAT", scripts}});
  }

  // The values written to R130 in the run, in order.
  std::vector<std::string> focus_word_writes() const {
    std::vector<std::string> out;
    std::istringstream in(pmc_writes());
    for (std::string line; std::getline(in, line);) {
      const std::size_t at = line.find(" R130 ");
      if (at != std::string::npos) out.push_back(line.substr(at + 1));
    }
    return out;
  }
};

// A touch on a key-in switch that its interlock blocks is ignored: the focus
// stays on KEYA, whose number the focus word keeps, and the word is not
// written while the finger rests on KEYB. (The PMC's interlock bit reaches
// the runtime's image of the PMC within a few ticks.)
TEST_F(FocusScenario, ATouchOnAnInterlockedKeyInSwitchLeavesTheFocusAlone) {
  const qvtest::ProcessResult r = run_focus(std::string(kTapKeyA) + focus_word(7) +
                                            "  - pmc: {address: \"R140.0\", value: 1}\n"
                                            "  - wait: 10\n"
                                            "  - tap: {x: 570, y: 250, hold: 10}\n"
                                            "  - wait: 30\n" +
                                            focus_word(7) + kReadFocus + focus_read(21, 7));
  ASSERT_EQ(r.status, 0) << r.err;
  // Cleared as MAIN opened, then KEYA's number; nothing after it.
  EXPECT_EQ(focus_word_writes(), (std::vector<std::string>{"R130 byte 0x00", "R130 byte 0x07"}));
}

// The request of "wrcursor" places the focus on part 21 and does nothing
// else: the focus word is not written, and KEYA's screen does not hold the
// focus, so that a touch on KEYA then gives it the focus (a touch on the
// switch whose screen holds it would give it up).
TEST_F(FocusScenario, AFocusRequestPlacesTheFocusWithoutTouchingTheSwitch) {
  const qvtest::ProcessResult r =
      run_focus(std::string(kTapRequest) + kReadFocus + focus_read(21, 7) + focus_word(0) +
                kTapKeyA + focus_word(7) + kReadFocus + focus_read(21, 7));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(focus_word_writes(), (std::vector<std::string>{"R130 byte 0x00", "R130 byte 0x07"}));
}

}  // namespace
