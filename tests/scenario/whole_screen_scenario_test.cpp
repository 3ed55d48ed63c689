// Scenario tests of the screen after a message on the text console: a
// warning that returns (a bad line of a ".def" member) or a message of the
// running screens leaves graphics, and once the operator answers it the
// screen must be the very picture it would have been without the message.
// Each case runs the demo twice, clean and with the fault, and takes a
// picture of both at the same tick; the pictures must be byte for byte the
// same. quvane-sim runs the runtime as it ships, one process per run.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "support/demo_scenario.h"
#include "support/printed_text.h"
#include "tools/qvscript.h"
#include "test_paths.h"

namespace {

using qvtest::demo_member;
using qvtest::TextMembers;

// The name of a member in the container: upper case.
std::string upper(std::string name) {
  for (char& ch : name) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return name;
}

// The bad line: a clock record of an unknown kind, refused whole (a clock
// record read in part would change the screen by itself).
constexpr char kBadLine[] = "D12 9 0 4x96\n";

// The member with `count` bad lines after its "D2" header line.
std::string with_bad_lines(const char* file, const char* d2_line, int count) {
  std::string def = demo_member(file);
  const std::size_t at = def.find(d2_line);
  EXPECT_NE(at, std::string::npos) << file;
  std::string bad;
  for (int i = 0; i < count; ++i) bad += kBadLine;
  def.insert(at + std::string(d2_line).size(), bad);
  return def;
}

// The environment settings with the start-up group and, for the PMC
// requests, the signals of the automatic screen change (R200 the number,
// R210.0 the request).
std::string settings(const char* start, bool pmc_requests) {
  std::string s = pmc_requests ? qvtest::kAutoChangeSignals : qvtest::kTwoUserScreens;
  s.replace(s.find("START=MAIN"), 10, std::string("START=") + start);
  return s;
}

// The PMC asks for a group by its CNC screen number.
std::string pmc_request(int number) {
  return "  - pmc: {address: \"R200\", word: " + std::to_string(number) +
         "}\n"
         "  - pmc: {address: \"R210.0\", value: 1}\n";
}

// The demo's mruby scripts 1001 (SETUP's switch at 580..635 x 400..459:
// it asks in a message box, the popup group M02) and 1006 (its answer);
// `switched` (an image of the tests) as script 1001 when given.
std::string script_member(const char* switched = nullptr) {
  std::vector<qvscript::Entry> entries;
  for (const int number : {1001, 1006}) {
    const std::string name =
        number == 1001 && switched != nullptr ? switched : std::to_string(number);
    const std::string image = qvtest::slurp(std::string(QV_RUBY_IMAGE_DIR) + "/" + name + ".mrb");
    EXPECT_FALSE(image.empty()) << number;
    entries.push_back({static_cast<std::uint16_t>(number),
                       std::vector<std::uint8_t>(image.begin(), image.end())});
  }
  const std::vector<std::uint8_t> member = qvscript::build_member(entries);
  return std::string(member.begin(), member.end());
}

// The ticks of the two runs (the demo machine starts at tick 1000): both are past the faults' answers by the first,
// and the picture is taken at the second.
constexpr int kSettled = 1700;
constexpr int kPicture = 2000;

class WholeScreenScenario : public qvtest::DemoScenario {
 public:
  using qvtest::DemoScenario::console;
  using qvtest::DemoScenario::out;
  using qvtest::DemoScenario::run;

  // Runs `before`, the fault's `answer` (none in the clean run), waits until
  // tick kSettled, runs `after` and takes the picture at tick kPicture: its
  // bytes, or empty when the run failed.
  std::string picture(const std::string& before, const std::string& answer,
                      const std::string& after, const TextMembers& changes) {
    const qvtest::ProcessResult r =
        run("ticks: 1200\nsteps:\n" + before + answer + "  - at: " + std::to_string(kSettled) +
                "\n" + after + "  - at: " + std::to_string(kPicture) +
                "\n  - shot: picture.png\n",
            changes);
    EXPECT_EQ(r.status, 0) << r.err;
    return qvtest::slurp(out() / "picture.png");
  }
};

// A warning of a ".def" member: the key INPUT answers it.
std::string warning_answered(const char* member, int line) {
  return "  - expect: {console: \"WARNING : Illegal data (F-name:" + std::string(member) +
         " Line:" + std::to_string(line) +
         ").\"}\n"
         "  - key: INPUT\n"
         "  - wait: 20\n";
}

struct WarningCase {
  const char* name;
  const char* start;     // the start-up group
  bool pmc_requests;     // the settings with the signals of the automatic change
  bool scripts;          // with the scripts 1001 and 1006
  const char* file;      // the demo member given the bad lines
  const char* d2_line;   // its "D2" line
  int bad_lines;
  std::string before;    // the steps up to the first warning
  std::string answer;    // the steps that see and answer the warnings
  std::string after;     // the steps after the answers
};

// Runs every case clean and with its bad lines; the pictures must match.
void expect_pictures_match(WholeScreenScenario& t, const std::vector<WarningCase>& cases);

constexpr char kPowerOn[] = "  - wait: 300\n";

// The popup M02 (the message box's group) over another group: the warning
// of its ".def" member comes while the group under it is shown, and takes
// the screen to the console; the answer must bring both back, the group
// under the popup as its own set-up drew it. The PMC asks for M02 (12803)
// after the group, with the request bit back at 0.
std::string m02_over(int group_number) {
  std::string steps = kPowerOn;
  if (group_number != 0) steps += pmc_request(group_number) + "  - wait: 60\n";
  steps += "  - pmc: {address: \"R200\", word: 12803}\n"
           "  - pmc: {address: \"R210.0\", value: " +
           std::string(group_number != 0 ? "0" : "1") + "}\n  - wait: 60\n";
  return steps;
}

std::vector<WarningCase> popup_cases() {
  return {
      {"M02 over MAIN", "MAIN", true, false, "M02.def", "D2 M02DATA\n", 1, m02_over(0),
       warning_answered("M02.def", 5), ""},
      {"M02 over MAIN, two warnings in a row", "MAIN", true, false, "M02.def", "D2 M02DATA\n", 2,
       m02_over(0), warning_answered("M02.def", 5) + warning_answered("M02.def", 6), ""},
      {"M02 over FOLDERS", "MAIN", true, false, "M02.def", "D2 M02DATA\n", 1, m02_over(12805),
       warning_answered("M02.def", 5), ""},
      {"M02 over HIST", "MAIN", true, false, "M02.def", "D2 M02DATA\n", 1, m02_over(12804),
       warning_answered("M02.def", 5), ""},
      {"M02 over SHEET", "MAIN", true, false, "M02.def", "D2 M02DATA\n", 1, m02_over(12806),
       warning_answered("M02.def", 5), ""},
      // Script 1001 of SETUP's switch opens the message box, the popup M02,
      // over SETUP: the box's title and question are drawn again too.
      {"the message box over SETUP, opened by a script", "SETUP", false, true, "M02.def",
       "D2 M02DATA\n", 1, std::string(kPowerOn) + "  - tap: {x: 600, y: 430}\n  - wait: 100\n",
       warning_answered("M02.def", 5), ""},
      // The box answered NO closes M02 and puts back what it covered; then
      // SETUP's combo box opens its drop-down list over SETUP.
      {"the list popup of SETUP's combo box after the message box", "SETUP", false, true,
       "M02.def", "D2 M02DATA\n", 1,
       std::string(kPowerOn) + "  - tap: {x: 600, y: 430}\n  - wait: 100\n",
       warning_answered("M02.def", 5),
       "  - tap: {x: 390, y: 300}\n  - wait: 50\n  - tap: {x: 100, y: 215}\n  - wait: 20\n"},
  };
}

// A full-screen group whose own member warned: its set-up draws it after
// the answer, and the first pass draws it whole again.
std::vector<WarningCase> own_member_cases() {
  return {
      {"MAIN at power-on", "MAIN", false, false, "MAIN.def", "D2 MAINDATA\n", 1, kPowerOn,
       warning_answered("MAIN.def", 5), ""},
      {"MAIN, two warnings in a row", "MAIN", false, false, "MAIN.def", "D2 MAINDATA\n", 2,
       kPowerOn, warning_answered("MAIN.def", 5) + warning_answered("MAIN.def", 6), ""},
      {"SETUP at power-on", "SETUP", false, false, "SETUP.def", "D2 SETUPDATA\n", 1, kPowerOn,
       warning_answered("SETUP.def", 5), ""},
      // The finger still on MAIN's screen call answers SETUP's warning.
      {"SETUP after MAIN's screen call", "MAIN", false, false, "SETUP.def", "D2 SETUPDATA\n", 1,
       std::string(kPowerOn) + "  - tap: {x: 360, y: 430}\n",
       "  - wait: 60\n"
       "  - expect: {console: \"WARNING : Illegal data (F-name:SETUP.def Line:5).\"}\n",
       ""},
      {"FOLDERS on a PMC request", "MAIN", true, false, "FOLDERS.def", "D2 FOLDERSDATA\n", 1,
       kPowerOn + pmc_request(12805) + "  - wait: 60\n", warning_answered("FOLDERS.def", 5), ""},
      {"HIST on a PMC request", "MAIN", true, false, "HIST.def", "D2 HISTDATA\n", 1,
       kPowerOn + pmc_request(12804) + "  - wait: 60\n", warning_answered("HIST.def", 5), ""},
      {"SHEET on a PMC request", "MAIN", true, false, "SHEET.def", "D2 SHEETDATA\n", 1,
       kPowerOn + pmc_request(12806) + "  - wait: 60\n", warning_answered("SHEET.def", 5), ""},
  };
}

void expect_pictures_match(WholeScreenScenario& t, const std::vector<WarningCase>& cases) {
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextMembers clean = {{"QVINTENV.DAT", settings(c.start, c.pmc_requests)}};
    if (c.scripts) clean["QVSCRIPT.DAT"] = script_member();
    TextMembers faulty = clean;
    faulty[upper(c.file)] = with_bad_lines(c.file, c.d2_line, c.bad_lines);
    const std::string expected = t.picture(c.before, "", c.after, clean);
    ASSERT_FALSE(expected.empty());
    const std::string seen = t.picture(c.before, c.answer, c.after, faulty);
    EXPECT_TRUE(seen == expected) << "the picture after the answer differs from the clean one";
  }
}

// Every group of the demo under the popup M02 whose warning was answered,
// the message box of a script, and the list popup after it, are drawn
// exactly as without the bad line.
TEST_F(WholeScreenScenario, EveryGroupUnderAPopupThatWarnedIsThePictureOfItsCleanLoad) {
  expect_pictures_match(*this, popup_cases());
}

// Every full-screen group of the demo with a bad line of its own, answered
// at power-on, after a screen change and twice in a row, is drawn exactly as
// without the bad line.
TEST_F(WholeScreenScenario, EveryGroupThatWarnedItselfIsThePictureOfItsCleanLoad) {
  expect_pictures_match(*this, own_member_cases());
}

// ---- messages of the running screens ----

// The demo's base drawing of MAIN's image lamp with a second record that its
// header does not count: the lamp's drawing refuses it at run time.
std::string lamp_base_two_records() {
  return demo_member("LAMPBASE.PRT") + "r 0 0 23 0 23 19 0 19 1 0 -1\n";
}

// MAIN without its image lamp: the picture of MAIN whose lamp is not drawn.
std::string main_without_lamp() {
  std::string crt = demo_member("MAIN.crt");
  const std::size_t at = crt.find("FM 240 135 ");
  EXPECT_NE(at, std::string::npos);
  crt.erase(at, crt.find('\n', at) + 1 - at);
  return crt;
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

// A part member drawn at run time whose records outnumber its header: its
// report and the prompt stay on the console until the operator answers; then
// the screen comes back whole, the lamp left out, and the report is not
// shown again while MAIN stays loaded. Loaded again (back from SETUP), MAIN
// reports it once more.
TEST_F(WholeScreenScenario, APartMemberRefusedAtRunTimeWaitsForTheAnswerThenTheScreenIsWhole) {
  const std::string steps =
      "  - wait: 300\n"
      "  - expect: {console: \"SYMBOL read err  8\"}\n"
      "  - expect: {console: \"Please hit any place or key.\"}\n"
      "  - expect: {display_owner: user}\n"
      "  - key: INPUT\n";
  const std::string expected =
      picture("", "", "", {{"QVINTENV.DAT", qvtest::kTwoUserScreens}, {"MAIN.CRT", main_without_lamp()}});
  ASSERT_FALSE(expected.empty());
  const std::string seen =
      picture(steps, "", "", {{"QVINTENV.DAT", qvtest::kTwoUserScreens},
                              {"LAMPBASE.PRT", lamp_base_two_records()}});
  EXPECT_TRUE(seen == expected) << "the picture after the answer differs from MAIN without its lamp";
  EXPECT_EQ(count_of(console(), "SYMBOL read err"), 1u) << console();
  EXPECT_EQ(count_of(console(), "Please hit any place or key."), 1u) << console();

  // MAIN's screen call, then SETUP's way back: MAIN is loaded again.
  const qvtest::ProcessResult r = run(
      "ticks: 1500\n"
      "steps:\n" +
          steps +
          "  - wait: 100\n"
          "  - tap: {x: 360, y: 430}\n"
          "  - wait: 100\n"
          "  - expect: {pmc: {address: \"R110.1\", value: 1}}\n"
          "  - tap: {x: 80, y: 430}\n"
          "  - wait: 100\n"
          "  - expect: {console: \"Please hit any place or key.\"}\n"
          "  - key: INPUT\n"
          "  - wait: 100\n"
          "  - expect: {pmc: {address: \"R110.0\", value: 1}}\n"
          "  - touch: {x: 80, y: 430}\n"  // R100.0, the momentary switch
          "  - wait: 20\n"
          "  - expect: {pmc: {address: \"R100.0\", value: 1}}\n"
          "  - release:\n"
          "  - wait: 20\n",
      {{"QVINTENV.DAT", qvtest::kTwoUserScreens}, {"LAMPBASE.PRT", lamp_base_two_records()}});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(console(), "SYMBOL read err"), 2u) << console();
}

// A message-box icon member refused when the box is drawn: the message and
// the prompt wait for the answer; then SETUP and the box come back whole,
// the box without its icon, as with an icon member that draws nothing.
TEST_F(WholeScreenScenario, ABoxIconRefusedWaitsForTheAnswerThenTheBoxIsWholeWithoutIt) {
  const std::string open_box = std::string(kPowerOn) + "  - tap: {x: 600, y: 430}\n  - wait: 100\n";
  TextMembers clean = {{"QVINTENV.DAT", settings("SETUP", false)},
                       {"QVSCRIPT.DAT", script_member("box_icon")},
                       {"MBICO000.PRT", "0 0 0 0 0 0 0 0 0 0 0 0\n"}};
  TextMembers faulty = clean;
  faulty["MBICO000.PRT"] =
      "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 15 0 15 15 0 15 1 0 -1\nr 0 0 7 0 7 7 0 7 1 0 -1\n";
  const std::string expected = picture(open_box, "", "", clean);
  ASSERT_FALSE(expected.empty());
  const std::string seen =
      picture(open_box,
              "  - expect: {console: \"SYMBOL read err  8\"}\n"
              "  - expect: {console: \"Please hit any place or key.\"}\n"
              "  - key: INPUT\n",
              "", faulty);
  EXPECT_TRUE(seen == expected) << "the picture after the answer differs from the box without its icon";
  EXPECT_EQ(count_of(console(), "SYMBOL read err"), 1u) << console();
}

// The text rows of a box are read into the box's six rows and every row
// makes a text record that reads: an area member with rows past the sixth
// gives no message and no wait, and the box is the picture of its six rows.
TEST_F(WholeScreenScenario, ABoxAreaWithRowsPastItsSixDrawsTheSixWithoutAMessage) {
  const std::string open_box = std::string(kPowerOn) + "  - tap: {x: 600, y: 430}\n  - wait: 100\n";
  TextMembers clean = {{"QVINTENV.DAT", settings("SETUP", false)},
                       {"QVSCRIPT.DAT", script_member()}};
  TextMembers more_rows = clean;
  more_rows["M02AREA.DAT"] =
      demo_member("M02AREA.DAT") + "1 170 152 469 0 7\n0 186 284 469 0 7\n0 186 304 469 0 7\n";
  const std::string expected = picture(open_box, "", "", clean);
  ASSERT_FALSE(expected.empty());
  const std::string seen = picture(open_box, "  - expect: {display_owner: user}\n", "", more_rows);
  EXPECT_TRUE(seen == expected) << "the box differs from the box of six rows";
  EXPECT_EQ(count_of(console(), "SYMBOL read err"), 0u) << console();
  EXPECT_EQ(count_of(console(), "Please hit any place or key."), 0u) << console();
}

}  // namespace

// ---- the screen after a warning, with what its parts gathered ----

// What SETUP's parts gather while it runs, round `round` (1 or 2, other
// values each): the bar and arc meters and the graph read new values; the
// bar chart and the pie chart sample on their producers' requests, and then
// the producers lay new values that no request asked for (a set-up samples
// at once, the running chart does not); the continuous line chart plots
// five samples of its ring and the triggered one a sweep; the key-in switch
// of D400 takes the focus and two digits are typed, not entered.
std::string setup_gathers(int round) {
  const int base = round * 10;
  const int first = round == 1 ? 0 : 5;
  std::string s = "  - pmc: [{address: \"D210\", word: " + std::to_string(30 + base) +
                  "}, {address: \"D212\", word: " + std::to_string(40 + base) +
                  "}, {address: \"D214\", word: " + std::to_string(50 + base) + "}]\n";
  s += "  - pmc: [{address: \"D230\", word: " + std::to_string(70 + base) +
       "}, {address: \"D232\", word: " + std::to_string(20 + base) +
       "}, {address: \"D234\", word: 1}, {address: \"D236\", word: " + std::to_string(round + 1) +
       "}]\n";
  s += "  - pmc: [{address: \"R300.0\", value: " + std::to_string(round % 2) +
       "}, {address: \"R302.0\", value: " + std::to_string(round % 2) + "}]\n  - wait: 10\n";
  s += "  - pmc: [{address: \"D230\", word: 5}, {address: \"D234\", word: 9}]\n";
  for (int i = 0; i < 5; ++i) {
    s += "  - cnc: {pcode: " + std::to_string(10100 + first + i) +
         ", value: " + std::to_string((i * 37 + base * 3) % 100) + "}\n";
  }
  s += "  - cnc: {pcode: 10010, value: " + std::to_string(first + 5) + "}\n";
  s += "  - cnc: {pcode: 10020, value: " + std::to_string(first + 4) + "}\n";
  s += "  - cnc: {pcode: 10022, value: " + std::to_string(round % 2) + "}\n  - wait: 20\n";
  s += "  - tap: {x: 300, y: 175}\n  - wait: 20\n  - key: \"" + std::to_string(round) +
       "\"\n  - wait: 4\n  - key: \"7\"\n  - wait: 10\n";
  return s;
}

// One case of a run: its steps from tick `at` (both runs), the steps that see
// and answer its warning (the run with the fault alone), and the tick of its
// picture, taken right after the answer.
struct GatheredCase {
  const char* name;
  int at;
  std::string steps;
  std::string answer;
  int picture;
};

// The scenario of the cases in tick order: with the answers or without.
std::string gathered_scenario(const std::vector<GatheredCase>& cases, bool answers) {
  std::string s = "ticks: 3000\nsteps:\n";
  int n = 0;
  for (const GatheredCase& c : cases) {
    s += "  - at: " + std::to_string(c.at) + "\n" + c.steps;
    if (answers) s += c.answer;
    s += "  - at: " + std::to_string(c.picture) + "\n  - shot: case" + std::to_string(n++) +
         ".png\n";
  }
  return s;
}

// Runs the cases clean and with the fault (one run each, the cases one after
// the other); the picture of every case must be the clean one.
void expect_gathered_pictures_match(WholeScreenScenario& t, const std::vector<GatheredCase>& cases,
                                    const TextMembers& clean, const TextMembers& faulty) {
  std::vector<std::string> expected;
  qvtest::ProcessResult r = t.run(gathered_scenario(cases, false), clean);
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    expected.push_back(qvtest::slurp(t.out() / ("case" + std::to_string(i) + ".png")));
    ASSERT_FALSE(expected.back().empty()) << cases[i].name;
  }
  r = t.run(gathered_scenario(cases, true), faulty);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(t.console(), "Please hit any place or key."), cases.size()) << t.console();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string seen = qvtest::slurp(t.out() / ("case" + std::to_string(i) + ".png"));
    EXPECT_TRUE(seen == expected[i]) << "the picture after the answer differs from the clean one";
  }
}

constexpr char kOpenBox[] = "  - tap: {x: 600, y: 430}\n  - wait: 60\n";

// SETUP with what its parts gathered: the script of its switch changes the
// label "Status" and opens the message box, whose popup group M02 warns
// before it draws. SETUP is the start-up group.
TEST_F(WholeScreenScenario, SetupWithWhatItsPartsGatheredIsThePictureOfTheRunWithoutTheWarning) {
  const struct {
    const char* start;
    GatheredCase gathered;
  } runs[] = {
      {"SETUP",
       {"SETUP after power-on: charts sampled, digits typed, the label changed, the box open",
        1300, setup_gathers(1) + "  - at: 1400\n" + kOpenBox, warning_answered("M02.def", 5),
        1560}},
  };
  for (const auto& run : runs) {
    TextMembers clean = {{"QVINTENV.DAT", settings(run.start, false)},
                         {"QVSCRIPT.DAT", script_member()}};
    TextMembers faulty = clean;
    faulty["M02.DEF"] = with_bad_lines("M02.def", "D2 M02DATA\n", 1);
    expect_gathered_pictures_match(*this, {run.gathered}, clean, faulty);
  }
}
