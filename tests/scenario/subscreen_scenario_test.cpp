// Scenario tests of sub-screen exchanges. The demo's MAIN group gets a
// second member, the sub-screen SUBA at position 1, whose sub-screen list
// there holds SUBA, SUBB and SUBC (CNC numbers 12901 to 12903). The PMC asks
// for an exchange with eleven numbers (R300 the main screen, R302 position
// 1; the answers from R400), and SUBA's switch of type 7 brings SUBC in.
// SUBC has no members in the screen data; with "SCREEN2.INF" counting the
// seven screens of "Screen.inf" alone there is no room to register it.
// An exchange that cannot register its screen or load it ends the group: the
// runtime stops on its fatal-error screen under the lines naming the failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/demo_scenario.h"

namespace {

using qvtest::demo_member;
using qvtest::pixel;
using qvtest::TextMembers;

constexpr int kSubaColor = 9;
constexpr int kSubbColor = 12;

// The settings with the signals of the automatic screen change clear of the
// eleven requested words: the numbers from R300, the answers from R400.
std::string settings() {
  std::string s = qvtest::kAutoChangeSignals;
  s.replace(s.find("5 200\n5 202\n"), 12, "5 300\n5 400\n");
  return s;
}

// Replaces the text `what` of `text`, which must hold it.
std::string replaced(std::string text, const std::string& what, const std::string& with) {
  const std::size_t at = text.find(what);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) text.replace(at, what.size(), with);
  return text;
}

// A sub-screen: a box of its colour at 500..599 x 300..349 with its name,
// and over it the switch that brings SUBC in.
TextMembers sub_screen(const std::string& name, int color) {
  return {
      {name + ".DEF", "QV2 0\n1 0 0\nD1 " + name + "\nD2 " + name +
                          "DATA\nK1 0 7 SUBC NULL 0 -1 500 300 599 349 -1\n"},
      {name + ".CRT",
       "0 0 0 0 1 0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
       "r 500 300 599 300 599 349 500 349 1 0 " +
           std::to_string(color) + "\nS 0 \"" + name + "\" 520 316 0 -32768\n"},
      {name + ".MCD", "0 0 0 0 0 0 0 0 0\n"},
  };
}

// The demo with MAIN's sub-screen position; `room` lets "SCREEN2.INF" count
// SUBB and SUBC too. The position is exchangeable (an exchange changes the
// screen it is configured with too) unless `fixed`.
TextMembers sub_screen_data(bool room, bool fixed = false) {
  TextMembers m = {{"QVINTENV.DAT", settings()}};
  m["SCREEN.INF"] =
      replaced(replaced(demo_member("Screen.inf"), "MAIN PC_BR[110] 0 NULL\n1\nMAIN.crt 0 0\n",
                        std::string("MAIN PC_BR[110] 0 NULL\n2\nMAIN.crt 0 0\nSUBA.crt ") +
                            (fixed ? "0" : "1") + " 0\n"),
               "MAIN NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n",
               "MAIN NULL 0 3 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
               "SUBA 0 NULL 0 NULL 0 0 0 0 0 0\n"
               "SUBB 0 NULL 0 NULL 0 0 0 0 0 0\n"
               "SUBC 0 NULL 0 NULL 0 0 0 0 0 0\n");
  m["AUTOCHG.TXT"] = replaced(demo_member("AUTOCHG.TXT"), "6\n", "9\n") +
                     "SUBA 12901 2 0 0 0 0\nSUBB 12902 2 0 0 0 0\nSUBC 12903 2 0 0 0 0\n";
  m["SCREEN2.INF"] =
      room ? replaced(demo_member("SCREEN2.INF"), "6\n", "9\n") + "SUBA 0\nSUBB 0\nSUBC 0\n"
           : replaced(demo_member("SCREEN2.INF"), "6\n", "7\n") + "SUBA 0\n";
  for (const auto& [name, text] : sub_screen("SUBA", kSubaColor)) m[name] = text;
  for (const auto& [name, text] : sub_screen("SUBB", kSubbColor)) m[name] = text;
  return m;
}

// The PMC asks for the sub-screen `number` at position 1, the main screen
// `main` (0: the group shown).
std::string sub_request(int number, int main = 0) {
  return "  - pmc: {address: \"R300\", word: " + std::to_string(main) +
         "}\n"
         "  - pmc: {address: \"R302\", word: " +
         std::to_string(number) +
         "}\n"
         "  - pmc: {address: \"R210.0\", value: 1}\n";
}

// MAIN up with SUBA at its place.
std::string suba_shown() { return "  - wait: 300\n" + pixel(510, 340, kSubaColor); }
constexpr char kTapSubaSwitch[] = "  - tap: {x: 550, y: 320}\n";

class SubscreenScenario : public qvtest::DemoScenario {};

// SUBB asked for at position 1 takes SUBA's place; the PMC gets its number
// as the answer of position 1 and the acknowledge bit follows the request.
TEST_F(SubscreenScenario, APmcRequestExchangesTheSubScreenAndTheGroupGoesOn) {
  const qvtest::ProcessResult r =
      run("ticks: 1500\nsteps:\n" + suba_shown() + sub_request(12902) + "  - wait: 60\n" +
              pixel(510, 340, kSubbColor) +
              "  - expect: {pmc: [{address: \"R210.1\", value: 1}, {address: \"R402\", word: "
              "12902}]}\n"
              "  - expect: {display_owner: user}\n",
          sub_screen_data(true));
  EXPECT_EQ(r.status, 0) << r.err;
}

// The PMC asks for MAIN together with SUBB at position 1, configured with
// SUBA and not exchangeable, while MAIN shows SUBA and while SETUP is shown:
// MAIN runs with SUBB, which the answer of position 1 names, and the
// acknowledge bit follows the request. The exchange is kept over the entry
// that it brought about.
TEST_F(SubscreenScenario, APmcRequestForTheMainScreenWithASubScreenShowsTheSubScreen) {
  const struct {
    const char* from;
    std::string steps;
  } cases[] = {
      {"MAIN", suba_shown()},
      {"SETUP", suba_shown() +
                    "  - tap: {x: 360, y: 430}\n  - wait: 60\n"
                    "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from);
    const qvtest::ProcessResult r = run(
        "ticks: 1500\nsteps:\n" + c.steps + sub_request(12902, 12801) + "  - wait: 60\n" +
            pixel(510, 340, kSubbColor) +
            "  - expect: {pmc: [{address: \"R110.0\", value: 1}, {address: \"R210.1\", value: 1}, "
            "{address: \"R402\", word: 12902}]}\n",
        sub_screen_data(true, true));
    EXPECT_EQ(r.status, 0) << r.err;
  }
}

struct FatalCase {
  const char* name;
  bool room;
  std::string steps;
  std::vector<std::string> lines;  // the console's lines above the fatal screen's own
};

// The lines that the group run and the main loop add when the operation
// loop ends on a failure of MAIN.
const std::vector<std::string> kLoopFailed = {"Internal name(Main:MAIN)", "intfunc error",
                                              "Cannot open screen for the above reason"};

// The lines, then more lines.
std::vector<std::string> then(std::vector<std::string> lines,
                              const std::vector<std::string>& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

// What stderr shows of the fatal screen that no expectation looked at.
std::string fatal_screen(const std::vector<std::string>& lines) {
  std::string text =
      "quvane-sim: the runtime ended on its fatal error screen, which no "
      "expectation looked at:\n";
  for (const std::string& line : lines) text += "  " + line + "\n";
  text +=
      "  Error is detected in \"\" with QV driver:RK64-09.7\n"
      "  Touch any place the screen to return to the CNC screen.\n"
      "  Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen\n"
      "  to return to this screen.\n";
  return text;
}

// A sub-screen that cannot be registered or loaded, asked for by the PMC
// while MAIN runs, by a request waiting when MAIN opens, or by SUBA's
// switch: the message, the group's end, and the fatal-error screen (the run
// exits 3). A full name table is reported before any exchange starts, so a
// sub-screen request reports it as any request does.
TEST_F(SubscreenScenario, AnExchangeThatCannotRegisterOrLoadItsScreenEndsOnTheFatalScreen) {
  const std::string missing_members = "Impossible to open DEF file";
  const std::vector<FatalCase> cases = {
      {"a PMC request for a sub-screen without members", true, suba_shown() + sub_request(12903),
       then({missing_members, "change sub screen data error",
             "Internal name(Main:MAIN->Sub:SUBC.crt)", "Windows name(Main:->Sub:)"},
            kLoopFailed)},
      {"a PMC request for a sub-screen with the name table full", false,
       suba_shown() + sub_request(12903), then({"too many screen number"}, kLoopFailed)},
      {"a PMC request waiting when MAIN opens, with the name table full",
       false,
       sub_request(12903, 12801),
       {"too many screen number", "Cannot open screen for the above reason"}},
      {"SUBA's switch for a screen without members", true, suba_shown() + kTapSubaSwitch,
       then({missing_members, "change screen error", "Internal name(Main:MAIN->Sub:SUBC.crt)",
             "Windows name(Main:->Sub:)"},
            kLoopFailed)},
      {"SUBA's switch with the name table full", false, suba_shown() + kTapSubaSwitch,
       then({"too many screen number"}, kLoopFailed)},
  };
  for (const FatalCase& c : cases) {
    SCOPED_TRACE(c.name);
    const qvtest::ProcessResult r =
        run("ticks: 1500\nsteps:\n" + c.steps + "  - wait: 100\n", sub_screen_data(c.room));
    EXPECT_EQ(r.status, 3) << r.err;
    EXPECT_NE(r.err.find(fatal_screen(c.lines)), std::string::npos) << r.err;
  }
}

}  // namespace
