// Scenario tests of popup groups: groups that "AUTOCHG.TXT" gives kind 1
// open over the group that calls them, at most two at a time; a return
// switch closes the top one and puts back what it covered; a screen call of
// a main screen, a CNC function key and a PMC request leave all of them.
// Then popups that a touch opens while the MDI/touch signal is configured:
// they wait for the finger with the clock running.
//
// The demo's screen data gets three popup groups: POP1 (window 100..399 x
// 60..259, colour 4), POP2 (250..549 x 160..359, colour 5) and POP3, none of
// them cached, like SETUP. The groups show themselves on R110: bit 0 MAIN,
// 1 SETUP, 2 POP1, 3 POP2, 4 POP3.
#include <gtest/gtest.h>

#include <string>

#include "support/demo_scenario.h"
#include "support/printed_text.h"

namespace {

using qvtest::demo_member;
using qvtest::pixel;

constexpr int kMainBack = 1;    // MAIN's background
constexpr int kMainTitle = 2;   // MAIN's title bar, at (400, 20)
constexpr int kSetupTitle = 8;  // SETUP's
constexpr int kPop1 = 4;
constexpr int kPop2 = 5;

// A ".crt" member that fills the popup's window with one colour.
std::string popup_crt(int x, int y, int width, int height, int color) {
  const int x2 = x + width - 1;
  const int y2 = y + height - 1;
  return "0 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
         "r " +
         std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(x2) + " " +
         std::to_string(y) + " " + std::to_string(x2) + " " + std::to_string(y2) + " " +
         std::to_string(x) + " " + std::to_string(y2) + " 1 0 " + std::to_string(color) + "\n";
}

// A ".def" member of a popup: its switches as K1 records.
std::string popup_def(const char* name, int count, const std::string& switches) {
  return std::string("QV2 0\n") + std::to_string(count) + " 0 0\nD1 " + name + "\nD2 " + name +
         "DATA\n" + switches;
}

// Inserts a record before the first line that begins with before.
std::string with_record(std::string def, const char* before, const std::string& record) {
  def.replace(def.find(before), 0, record);
  return def;
}

// One switch more in the switch count (the first number of line 2).
std::string with_one_more_switch(std::string def) {
  const std::size_t at = def.find('\n') + 1;
  const std::size_t end = def.find(' ', at);
  def.replace(at, end - at, std::to_string(std::stoi(def.substr(at, end - at)) + 1));
  return def;
}

class PopupGroupsScenario : public qvtest::DemoScenario {
 protected:
  // The demo with the popup groups; MAIN calls POP1 from (20..139,
  // 300..359), SETUP from (300..419, 400..459).
  static qvtest::TextMembers popup_members(const char* settings) {
    qvtest::TextMembers m;
    m["QVINTENV.DAT"] = settings;
    m["AUTOCHG.TXT"] =
        "5\nMAIN 12801 0 0 0 639 479\nSETUP 12802 0 0 0 639 479\n"
        "POP1 12803 1 100 60 299 199\nPOP2 12804 1 250 160 299 199\n"
        "POP3 12805 1 300 300 199 99\n";
    m["SCREEN2.INF"] = "5\nMAIN 1\nSETUP 0\nPOP1 0\nPOP2 0\nPOP3 0\n";
    const char* extension = " NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";
    std::string groups = "5\n";
    const char* names[] = {"MAIN", "SETUP", "POP1", "POP2", "POP3"};
    for (int i = 0; i < 5; ++i) {
      groups += std::string(names[i]) + " PC_BR[110] " + std::to_string(i) + " NULL\n1\n" +
                names[i] + ".crt 0 0\n";
    }
    for (const char* name : names) groups += name + std::string(extension);
    m["SCREEN.INF"] = groups;
    m["MAIN.DEF"] = with_one_more_switch(with_record(demo_member("MAIN.def"), "K1 0 19",
                                                     "K1 0 5 POP1 NULL 0 -1 20 300 139 359 -1\n"));
    m["SETUP.DEF"] = with_one_more_switch(with_record(demo_member("SETUP.def"), "K1 0 20",
                                                      "K1 0 5 POP1 NULL 0 -1 300 400 419 459 -1\n"));
    // POP1: return (110..189), POP2 (200..279), MAIN (290..389), at y 200..249.
    m["POP1.DEF"] = popup_def("POP1", 3,
                              "K1 0 13 MAIN NULL 0 -1 110 200 189 249 -1\n"
                              "K1 0 5 POP2 NULL 0 -1 200 200 279 249 -1\n"
                              "K1 0 5 MAIN NULL 0 -1 290 200 389 249 -1\n");
    m["POP1.CRT"] = popup_crt(100, 60, 300, 200, kPop1);
    // POP2: return (260..339), POP3 (350..429), SETUP (440..539), at y 300..349.
    m["POP2.DEF"] = popup_def("POP2", 3,
                              "K1 0 13 POP1 NULL 0 -1 260 300 339 349 -1\n"
                              "K1 0 5 POP3 NULL 0 -1 350 300 429 349 -1\n"
                              "K1 0 5 SETUP NULL 0 -1 440 300 539 349 -1\n");
    m["POP2.CRT"] = popup_crt(250, 160, 300, 200, kPop2);
    m["POP3.DEF"] = popup_def("POP3", 1, "K1 0 13 POP2 NULL 0 -1 310 340 389 389 -1\n");
    m["POP3.CRT"] = popup_crt(300, 300, 200, 100, 6);
    for (const char* name : {"POP1", "POP2", "POP3"}) {
      m[std::string(name) + ".MCD"] = "0 0 0 0 0 0 0 0 0\n";
    }
    return m;
  }

  // Only the group of that bit of R110 shows itself (none for -1).
  static std::string shown(int bit) {
    std::string s = "  - expect: {pmc: [";
    for (int b = 0; b < 5; ++b) {
      s += std::string(b == 0 ? "" : ", ") + "{address: \"R110." + std::to_string(b) +
           "\", value: " + (b == bit ? "1" : "0") + "}";
    }
    return s + "]}\n";
  }

  static std::string tap(int x, int y) {
    return "  - tap: {x: " + std::to_string(x) + ", y: " + std::to_string(y) +
           "}\n  - wait: 50\n";
  }
  // On MAIN: POP1 over it, then POP2 over POP1.
  static std::string two_popups() { return tap(80, 330) + tap(240, 225); }
};

TEST_F(PopupGroupsScenario, TwoPopupsOpenAThirdIsRefusedAndEachReturnPutsBackWhatItCovered) {
  const qvtest::ProcessResult r = run(
      "ticks: 3000\nsteps:\n  - wait: 300\n  - shot: main.png\n" + tap(80, 330) + shown(2) +
          // POP1 over MAIN, which shows around it.
          pixel(120, 80, kPop1) + pixel(400, 20, kMainTitle) + pixel(500, 340, kMainBack) +
          tap(240, 225) + shown(3) +
          // POP2 over POP1 and MAIN.
          pixel(300, 180, kPop2) + pixel(500, 340, kPop2) + pixel(120, 80, kPop1) +
          pixel(400, 20, kMainTitle) +
          // No third popup: POP2 stays.
          tap(390, 325) + shown(3) + pixel(320, 330, kPop2) +
          // POP2's return: POP1 and MAIN where POP2 was.
          tap(300, 325) + shown(2) + pixel(300, 180, kPop1) + pixel(500, 340, kMainBack) +
          pixel(120, 80, kPop1) +
          // POP1's return: MAIN as it was.
          tap(150, 225) + shown(0) + pixel(120, 80, kMainBack) + pixel(300, 180, kMainBack) +
          "  - shot: back.png\n" +
          // MAIN's switches act again.
          "  - touch: {x: 80, y: 430}\n  - wait: 10\n"
          "  - expect: {pmc: {address: \"R100.0\", value: 1}}\n  - release: {}\n  - wait: 10\n",
      popup_members(qvtest::kTwoUserScreens));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::printed_text(console()), "");
  EXPECT_EQ(qvtest::slurp(out() / "back.png"), qvtest::slurp(out() / "main.png"));
}

// A bad line of a popup's ".def" member stops it on the warning, on the text
// console; the finger still on MAIN's switch answers it, and graphics come
// back with MAIN drawn around the popup, as the popup's own set-up does not
// draw it. The popup's return shows MAIN as it was.
TEST_F(PopupGroupsScenario, APopupWhoseBadLineWarningIsAnsweredShowsOverItsWholeBaseGroup) {
  qvtest::TextMembers members = popup_members(qvtest::kTwoUserScreens);
  std::string& pop1 = members["POP1.DEF"];
  pop1.replace(pop1.find("D2 POP1DATA\n"), 12, "D2 POP1DATA\nD12 3 0 4x96\n");
  const qvtest::ProcessResult r = run(
      "ticks: 3000\nsteps:\n  - wait: 300\n" + tap(80, 330) +
          "  - expect: {console: \"WARNING : Illegal data (F-name:POP1.def Line:5).\"}\n" +
          shown(2) + pixel(120, 80, kPop1) + pixel(400, 20, kMainTitle) +
          pixel(500, 340, kMainBack) + tap(150, 225) + shown(0) + pixel(120, 80, kMainBack) +
          pixel(400, 20, kMainTitle),
      members);
  EXPECT_EQ(r.status, 0) << r.err;
}

// A screen call of a main screen on a popup closes every popup level and
// releases the screens kept under them that are not cached (POP1 under POP2,
// SETUP under POP1) before the called group runs.
TEST_F(PopupGroupsScenario, AScreenCallOfAMainScreenOnAPopupClosesEveryPopup) {
  struct Case {
    const char* name;
    std::string steps;
    int target;
    int title;
  };
  const Case cases[] = {
      {"two popups over MAIN, POP2 calls SETUP",
       "  - wait: 300\n" + two_popups() + shown(3) + tap(490, 325), 1, kSetupTitle},
      {"one popup over SETUP, POP1 calls MAIN",
       "  - wait: 300\n" + tap(360, 430) + shown(1) + tap(360, 430) + shown(2) + tap(340, 225), 0,
       kMainTitle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qvtest::ProcessResult r = run(
        "ticks: 3000\nsteps:\n" + c.steps + shown(c.target) + pixel(400, 20, c.title) +
            // Points that POP1 and POP2 covered show the background of
            // MAIN and SETUP alike.
            pixel(120, 80, kMainBack) + pixel(530, 285, kMainBack) +
            // The popups are gone for good: POP1 opens again as the first.
            (c.target == 0 ? tap(80, 330) : tap(360, 430)) + shown(2) + tap(240, 225) +
            shown(3) + tap(300, 325) + shown(2) + tap(150, 225) + shown(c.target),
        popup_members(qvtest::kTwoUserScreens));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(qvtest::printed_text(console()), "");
  }
}

// A CNC function key on a popup leaves every popup for the CNC screen; the
// operator's return brings the base group back, and its popups open anew.
TEST_F(PopupGroupsScenario, AFunctionKeyLeavesEveryPopupForTheCncScreen) {
  const qvtest::ProcessResult r = run(
      "ticks: 3000\nsteps:\n  - wait: 300\n" + two_popups() + shown(3) +
          "  - fkey: POS\n  - wait: 100\n"
          "  - expect: {display_owner: cnc}\n" +
          shown(-1) +
          "  - cnc_screen_done: 0x3201\n  - wait: 100\n"
          "  - expect: {display_owner: user}\n" +
          shown(0) + pixel(120, 80, kMainBack) + pixel(400, 20, kMainTitle) + two_popups() +
          shown(3) + tap(300, 325) + shown(2) + tap(150, 225) + shown(0),
      popup_members(qvtest::kTwoUserScreens));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::printed_text(console()), "");
}

// The PMC asks for SETUP by its CNC screen number while two popups are up:
// they close, SETUP runs, and the request is answered and acknowledged.
TEST_F(PopupGroupsScenario, APmcRequestOfAMainScreenLeavesEveryPopup) {
  const qvtest::ProcessResult r = run(
      "ticks: 3000\nsteps:\n  - wait: 300\n" + two_popups() + shown(3) +
          "  - pmc: {address: \"R200\", word: 12802}\n"
          "  - pmc: {address: \"R210.0\", value: 1}\n"
          "  - wait: 100\n" +
          shown(1) + pixel(400, 20, kSetupTitle) + pixel(530, 285, kMainBack) +
          "  - expect: {pmc: [{address: \"R210.1\", value: 1}, {address: \"R202\", word: 12802}]}\n" +
          tap(360, 430) + shown(2) + tap(150, 225) + shown(1),
      popup_members(qvtest::kAutoChangeSignals));
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(qvtest::printed_text(console()), "");
}

// ---- popups opened by a touch, with the MDI/touch signal on R220.0 ----

std::string with_mdi_touch_signal(const char* settings) {
  std::string s = settings;
  const std::string unset = "\n-1 0 0\n0\n0\n0 0 DSP-A\n";
  s.replace(s.find(unset), unset.size(), "\n5 220 0\n0\n0\n0 0 DSP-A\n");
  return s;
}

// The combo box's list and the error box open while the finger that opened
// them still rests on the panel: each waits for it, reporting the panel as
// used, and answers the touches that follow.
TEST_F(PopupGroupsScenario, PopupsOpenedByATouchWaitForItsReleaseWithTheClockRunning) {
  const qvtest::ProcessResult r = run(
      "ticks: 3000\nsteps:\n  - wait: 300\n" + tap(360, 430) +
          "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n"
          // The combo box: its list opens under the finger.
          "  - touch: {x: 100, y: 215}\n  - wait: 40\n"
          "  - expect: {pmc: {address: \"R220.0\", value: 1}}\n"
          "  - release: {}\n  - wait: 20\n"
          // The second row chooses the second item.
          "  - tap: {x: 300, y: 250}\n  - wait: 20\n"
          "  - expect: {pmc: {address: \"D200\", word: 1}}\n"
          // The error box of a call the controller refuses (no path 9).
          "  - touch: {x: 500, y: 430}\n  - wait: 200\n"
          "  - expect: {text: \"  Return Value= 11\"}\n"
          "  - release: {}\n  - wait: 20\n"
          "  - shot: box.png\n"
          "  - tap: {x: 320, y: 280}\n  - wait: 20\n"
          "  - shot: after.png\n",
      {{"QVINTENV.DAT", with_mdi_touch_signal(qvtest::kTwoUserScreens)}});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_NE(qvtest::slurp(out() / "after.png"), qvtest::slurp(out() / "box.png"));
}

}  // namespace
