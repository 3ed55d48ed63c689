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
#include "test_paths.h"
#include "tools/qvscript.h"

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

// A bar chart of two items, the PMC words D240 and D242, whose request bit
// R306.0 nobody sets, in the title bar (560..630 x 4..36) or, `low`, at
// 575..635 x 400..470 (MAIN's title bar holds the clock): it shows the
// values it read when its group was drawn, and values laid after that show
// only when the group is drawn again. Added to a group's ".crt" member, it
// gives the group state that a fresh drawing of it loses.
std::string with_title_chart(const std::string& crt, bool low = false) {
  const std::size_t end = crt.find('\n');
  std::vector<std::string> counts;
  std::size_t from = 0;
  const std::string header = crt.substr(0, end);
  while (from < header.size()) {
    const std::size_t space = header.find(' ', from);
    const std::size_t to = space == std::string::npos ? header.size() : space;
    counts.push_back(header.substr(from, to - from));
    from = to + 1;
  }
  EXPECT_EQ(counts.size(), 29u) << header;
  if (counts.size() != 29) return crt;
  counts[27] = std::to_string(std::stoi(counts[27]) + 1);  // room for a bar chart
  std::string out;
  for (const std::string& count : counts) out += (out.empty() ? "" : " ") + count;
  out += '\n';
  out += low ? "BC 0 0 0 1 2 100 0 NULL 0 575 400 635 470 7 10 4 306 0 5 307 0\n"
             : "BC 0 0 0 1 2 100 0 NULL 0 560 4 630 36 7 10 4 306 0 5 307 0\n";
  out += "BD 9 240 1 28\nBD 9 242 1 224\n";
  return out + crt.substr(end + 1);
}

// The values of the added bar chart's items laid with no request: `value`
// and 100 - `value`.
std::string title_chart_values(int value) {
  return "  - pmc: [{address: \"D240\", word: " + std::to_string(value) +
         "}, {address: \"D242\", word: " + std::to_string(100 - value) + "}]\n  - wait: 10\n";
}

// The values of SETUP's own bar chart (D230 and D232, request bit R300.0)
// laid with no request: SETUP shows them only when it is drawn again.
constexpr char kSetupChartValues[] =
    "  - pmc: [{address: \"D230\", word: 77}, {address: \"D232\", word: 33}]\n  - wait: 10\n";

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

// The ticks of the two runs (the demo machine starts at tick 1000): both are past the faults'
// answers by the first, and the picture is taken at the second.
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
                "\n" + after + "  - at: " + std::to_string(kPicture) + "\n  - shot: picture.png\n",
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
  const char* start;    // the start-up group
  bool pmc_requests;    // the settings with the signals of the automatic change
  bool scripts;         // with the scripts 1001 and 1006
  const char* file;     // the demo member given the bad lines
  const char* d2_line;  // its "D2" line
  int bad_lines;
  std::string before;  // the steps up to the first warning
  std::string answer;  // the steps that see and answer the warnings
  std::string after;   // the steps after the answers
};

// Runs every case clean and with its bad lines, the demo's members given
// `changes` in both runs; the pictures must match.
void expect_pictures_match(WholeScreenScenario& t, const std::vector<WarningCase>& cases,
                           const TextMembers& changes = {});

constexpr char kPowerOn[] = "  - wait: 300\n";

// The popup M02 (the message box's group) over another group: the warning
// of its ".def" member comes while the group under it is shown, and takes
// the screen to the console; the answer must bring both back, the group
// under the popup as it showed. The PMC asks for M02 (12803) after the
// group, with the request bit back at 0; before that, the group's added bar
// chart gets values it does not show until the group is drawn again.
std::string m02_over(int group_number) {
  std::string steps = kPowerOn;
  if (group_number != 0) steps += pmc_request(group_number) + "  - wait: 60\n";
  steps += title_chart_values(60);
  steps +=
      "  - pmc: {address: \"R200\", word: 12803}\n"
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
      // Script 1001 of SETUP's switch opens the message box, the popup M02,
      // over SETUP, whose bar chart has values it does not show: the box's
      // title and question are drawn again too.
      {"the message box over SETUP, opened by a script", "SETUP", false, true, "M02.def",
       "D2 M02DATA\n", 1,
       std::string(kPowerOn) + kSetupChartValues + "  - tap: {x: 600, y: 430}\n  - wait: 100\n",
       warning_answered("M02.def", 5), ""},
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
  };
}

void expect_pictures_match(WholeScreenScenario& t, const std::vector<WarningCase>& cases,
                           const TextMembers& changes) {
  for (const WarningCase& c : cases) {
    SCOPED_TRACE(c.name);
    TextMembers clean = changes;
    clean["QVINTENV.DAT"] = settings(c.start, c.pmc_requests);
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
// and the message box of a script, are drawn exactly as without the bad
// line, with the values their bar charts were not asked to show (a bar
// chart added to MAIN, FOLDERS and HIST).
TEST_F(WholeScreenScenario, EveryGroupUnderAPopupThatWarnedIsThePictureOfItsCleanLoad) {
  expect_pictures_match(*this, popup_cases(),
                        {{"MAIN.CRT", with_title_chart(demo_member("MAIN.crt"), true)},
                         {"FOLDERS.CRT", with_title_chart(demo_member("FOLDERS.crt"))},
                         {"HIST.CRT", with_title_chart(demo_member("HIST.crt"))}});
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

// MAIN.crt without its record that begins with `record`.
std::string main_without(const char* record) {
  std::string crt = demo_member("MAIN.crt");
  const std::size_t at = crt.find(record);
  EXPECT_NE(at, std::string::npos) << record;
  if (at != std::string::npos) crt.erase(at, crt.find('\n', at) + 1 - at);
  return crt;
}

// MAIN without its image lamp: the picture of MAIN whose lamp is not drawn.
std::string main_without_lamp() { return main_without("FM 240 135 "); }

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
// reports it once more. MAIN's added bar chart gets values while the report
// waits, which it shows only once MAIN is drawn again.
TEST_F(WholeScreenScenario, APartMemberRefusedAtRunTimeWaitsForTheAnswerThenTheScreenIsWhole) {
  const std::string report =
      "  - expect: {console: \"SYMBOL read err  8\"}\n"
      "  - expect: {console: \"Please hit any place or key.\"}\n"
      "  - expect: {display_owner: user}\n"
      "  - key: INPUT\n";
  const std::string steps = "  - wait: 300\n" + report;
  const std::string charted = "  - wait: 300\n" + title_chart_values(60);
  const std::string expected = picture(charted, "", "",
                                       {{"QVINTENV.DAT", qvtest::kTwoUserScreens},
                                        {"MAIN.CRT", with_title_chart(main_without_lamp(), true)}});
  ASSERT_FALSE(expected.empty());
  const std::string seen = picture(charted + report, "", "",
                                   {{"QVINTENV.DAT", qvtest::kTwoUserScreens},
                                    {"MAIN.CRT", with_title_chart(demo_member("MAIN.crt"), true)},
                                    {"LAMPBASE.PRT", lamp_base_two_records()}});
  EXPECT_TRUE(seen == expected)
      << "the picture after the answer differs from MAIN without its lamp";
  EXPECT_EQ(count_of(console(), "SYMBOL read err"), 1u) << console();
  EXPECT_EQ(count_of(console(), "Please hit any place or key."), 1u) << console();

  // MAIN's screen call, then SETUP's way back: MAIN is loaded again.
  const qvtest::ProcessResult r =
      run("ticks: 1500\n"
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
// the box without its icon, as with an icon member that draws nothing, and
// SETUP's bar chart without the values laid after SETUP drew it.
TEST_F(WholeScreenScenario, ABoxIconRefusedWaitsForTheAnswerThenTheBoxIsWholeWithoutIt) {
  const std::string open_box =
      std::string(kPowerOn) + kSetupChartValues + "  - tap: {x: 600, y: 430}\n  - wait: 100\n";
  TextMembers clean = {{"QVINTENV.DAT", settings("SETUP", false)},
                       {"QVSCRIPT.DAT", script_member("box_icon")},
                       {"MBICO000.PRT", "0 0 0 0 0 0 0 0 0 0 0 0\n"}};
  TextMembers faulty = clean;
  faulty["MBICO000.PRT"] =
      "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 15 0 15 15 0 15 1 0 -1\nr 0 0 7 0 7 7 0 7 1 0 -1\n";
  const std::string expected = picture(open_box, "", "", clean);
  ASSERT_FALSE(expected.empty());
  const std::string seen = picture(open_box,
                                   "  - expect: {console: \"SYMBOL read err  8\"}\n"
                                   "  - expect: {console: \"Please hit any place or key.\"}\n"
                                   "  - key: INPUT\n",
                                   "", faulty);
  EXPECT_TRUE(seen == expected)
      << "the picture after the answer differs from the box without its icon";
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
  // The continuous chart's write position: its ring holds ten samples.
  s += "  - cnc: {pcode: 10010, value: " + std::to_string((first + 5) % 10) + "}\n";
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
                                    const TextMembers& clean, const TextMembers& faulty,
                                    const std::string& machine = DEMO_MACHINE) {
  std::vector<std::string> expected;
  qvtest::ProcessResult r = t.run(gathered_scenario(cases, false), clean, machine);
  ASSERT_EQ(r.status, 0) << r.err;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    expected.push_back(qvtest::slurp(t.out() / ("case" + std::to_string(i) + ".png")));
    ASSERT_FALSE(expected.back().empty()) << cases[i].name;
  }
  r = t.run(gathered_scenario(cases, true), faulty, machine);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(count_of(t.console(), "Please hit any place or key."), cases.size()) << t.console();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    const std::string seen = qvtest::slurp(t.out() / ("case" + std::to_string(i) + ".png"));
    EXPECT_TRUE(seen == expected[i]) << "the picture after the answer differs from the clean one";
  }
}

constexpr char kOpenBox[] = "  - tap: {x: 600, y: 430}\n  - wait: 60\n";

// The PMC asks for the group of CNC screen number `number`: the request
// bit R210.0 changes to `bit`, away from the acknowledge bit, which followed
// the request before.
std::string pmc_asks(int number, int bit) {
  return "  - pmc: {address: \"R200\", word: " + std::to_string(number) +
         "}\n  - pmc: {address: \"R210.0\", value: " + std::to_string(bit) + "}\n";
}

// The PMC asks for the popup M02 over the group shown; its bad line warns
// before it draws.
std::string m02_asked(int bit) { return pmc_asks(12803, bit); }

// The members of the cases' two runs: the settings with the signals of the
// automatic change, the scripts of the message box, and `changes`; the run
// with the fault has M02's bad line.
std::pair<TextMembers, TextMembers> gathered_members(const char* start,
                                                     const TextMembers& changes = {}) {
  TextMembers clean = {{"QVINTENV.DAT", settings(start, true)}, {"QVSCRIPT.DAT", script_member()}};
  for (const auto& [name, text] : changes) clean[name] = text;
  TextMembers faulty = clean;
  std::string def = clean.count("M02.DEF") != 0 ? clean["M02.DEF"] : demo_member("M02.def");
  def.insert(def.find("D2 M02DATA\n") + 11, kBadLine);
  faulty["M02.DEF"] = def;
  return {clean, faulty};
}

// MAIN.crt without its flowing message: the text flows by a step in every
// pass of the loop, which stands still while a warning waits for its answer,
// so its position after the answer lags behind the run without the warning.
std::string main_without_flowing_message() { return main_without("FL 0 20 330 "); }

// What MAIN's parts gather: the text message shows message 3 and is
// scrolled down a line, the list box's second row is chosen, the alternate
// switch R100.1 is lit.
constexpr char kMainGathers[] =
    "  - pmc: {address: \"R112\", byte: 3}\n  - wait: 20\n"
    "  - tap: {x: 395, y: 210}\n  - wait: 20\n"
    "  - tap: {x: 100, y: 145}\n  - wait: 20\n"
    "  - tap: {x: 220, y: 430}\n  - wait: 20\n";

// The popup M02 moved down by 140 dots, to 170..469 x 280..479, so that
// SETUP's key-in fields stay in sight beside the box: its window, its
// drawing, its return switches and the rows of its box.
TextMembers m02_lower() {
  const auto lowered = [](const std::string& text, const std::vector<std::string>& lines) {
    std::string out = text;
    for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
      const std::size_t at = out.find(lines[i]);
      EXPECT_NE(at, std::string::npos) << lines[i];
      if (at != std::string::npos) out.replace(at, lines[i].size(), lines[i + 1]);
    }
    return out;
  };
  return {
      {"AUTOCHG.TXT",
       lowered(demo_member("AUTOCHG.TXT"), {"M02 12803 1 170 140 ", "M02 12803 1 170 280 "})},
      {"M02.CRT",
       lowered(demo_member("M02.crt"),
               {"r 170 140 469 140 469 339 170 339", "r 170 280 469 280 469 479 170 479",
                "R 190 280 299 280 299 329 190 329", "R 190 420 299 420 299 469 190 469",
                "R 340 280 449 280 449 329 340 329", "R 340 420 449 420 449 469 340 469",
                "\"YES\" 232 297", "\"YES\" 232 437", "\"NO\" 386 297", "\"NO\" 386 437"})},
      {"M02.DEF", lowered(demo_member("M02.def"), {"190 280 299 329", "190 420 299 469",
                                                   "340 280 449 329", "340 420 449 469"})},
      {"M02AREA.DAT", lowered(demo_member("M02AREA.DAT"),
                              {"180 150\n", "180 290\n", "170 152 ", "170 292 ", "186 184 ",
                               "186 324 ", "186 204 ", "186 344 ", "186 224 ", "186 364 ",
                               "186 244 ", "186 384 ", "186 264 ", "186 404 "})},
  };
}

// The lowered box answered NO: M02 closes.
constexpr char kBoxNo[] = "  - tap: {x: 390, y: 440}\n  - wait: 50\n";
constexpr char kSeeWarning[] = "  - wait: 40\n";

// Every group of the demo with what its parts gathered, and the popups over
// them: the popup M02 warns (its bad line) when the script's message box or
// the PMC opens it, after the group under it drew and gathered, and M02 is
// drawn after the answer. Each picture, taken right after the answer, must
// be the picture of the run without the warning at the same tick. Drawn
// again as its set-up draws it, SETUP would lose its chart traces and sample
// its bar and pie charts at once, HIST would show its first page, and MAIN,
// FOLDERS and SHEET would show in their added bar charts the values
// laid after they drew. MAIN is compared without its flowing message (see
// above). The runs share their
// cases, one after the other: SETUP as the start-up group; MAIN, then SETUP
// after MAIN's screen call; FOLDERS, HIST and SHEET on the PMC's requests,
// on the demo's controller with a message history.
TEST_F(WholeScreenScenario,
       EveryGroupWithWhatItsPartsGatheredIsThePictureOfTheRunWithoutTheWarning) {
  const std::vector<GatheredCase> setup_cases = {
      // The bar and pie charts' producers lay values after the set-up that
      // no request asked for.
      {"SETUP at power-on, the box opened by its script", 1300,
       "  - pmc: [{address: \"D230\", word: 77}, {address: \"D232\", word: 33}, "
       "{address: \"D234\", word: 5}]\n  - wait: 10\n" +
           std::string(kOpenBox),
       warning_answered("M02.def", 5), 1410},
      {"SETUP during typing, after a value entered on its big pad and its charts sampled, the "
       "box opened by its script",
       1430,
       std::string(kBoxNo) +
           "  - tap: {x: 290, y: 250}\n  - wait: 30\n  - key: \"5\"\n  - wait: 10\n"
           "  - key: INPUT\n  - wait: 30\n" +
           setup_gathers(1) + kOpenBox,
       warning_answered("M02.def", 5), 1790},
      // The list popup and the pads are closed before the PMC's request is
      // served.
      {"SETUP after a row chosen in its combo box's list popup, M02 on the PMC's request", 1800,
       std::string(kBoxNo) +
           "  - tap: {x: 100, y: 215}\n  - wait: 30\n  - tap: {x: 300, y: 254}\n  - wait: 30\n" +
           m02_asked(1) + kSeeWarning,
       warning_answered("M02.def", 5), 2040},
  };
  const auto [setup_clean, setup_faulty] = gathered_members("SETUP", m02_lower());
  expect_gathered_pictures_match(*this, setup_cases, setup_clean, setup_faulty);

  const std::vector<GatheredCase> main_cases = {
      {"MAIN after power-on", 1300,
       title_chart_values(60) + kMainGathers + m02_asked(1) + kSeeWarning,
       warning_answered("M02.def", 5), 1480},
      {"SETUP after MAIN's screen call, the box opened by its script", 1490,
       pmc_asks(12801, 0) + "  - wait: 40\n  - tap: {x: 360, y: 430}\n  - wait: 60\n" +
           setup_gathers(2) + kOpenBox,
       warning_answered("M02.def", 5), 1810},
  };
  const auto [main_clean, main_faulty] = gathered_members(
      "MAIN", {{"MAIN.CRT", with_title_chart(main_without_flowing_message(), true)}});
  expect_gathered_pictures_match(*this, main_cases, main_clean, main_faulty);

  const std::vector<GatheredCase> pmc_cases = {
      // The PMC raises messages 1 to 4 and later 5 to 7 of HIST's log.
      {"FOLDERS on a PMC request", 1300,
       "  - pmc: {address: \"R420\", byte: 15}\n" + pmc_asks(12805, 1) + "  - wait: 60\n" +
           title_chart_values(60) +
           "  - tap: {x: 240, y: 290}\n  - wait: 20\n"
           "  - tap: {x: 440, y: 280}\n  - wait: 20\n" +
           m02_asked(0) + kSeeWarning,
       warning_answered("M02.def", 5), 1500},
      {"HIST on a PMC request", 1510,
       pmc_asks(12804, 1) +
           "  - wait: 60\n  - pmc: {address: \"R420\", byte: 127}\n  - wait: 30\n"
           "  - tap: {x: 360, y: 430}\n  - wait: 20\n" +
           m02_asked(0) + kSeeWarning,
       warning_answered("M02.def", 5), 1720},
      {"SHEET on a PMC request", 1730,
       pmc_asks(12806, 1) + "  - wait: 60\n" + title_chart_values(25) +
           "  - pmc: {address: \"D1000\", long: 1094861636}\n"
           "  - wait: 20\n" +
           m02_asked(0) + kSeeWarning,
       warning_answered("M02.def", 5), 1890},
  };
  const auto [pmc_clean, pmc_faulty] =
      gathered_members("MAIN", {{"FOLDERS.CRT", with_title_chart(demo_member("FOLDERS.crt"))},
                                {"SHEET.CRT", with_title_chart(demo_member("SHEET.crt"))}});
  expect_gathered_pictures_match(
      *this, pmc_cases, pmc_clean, pmc_faulty,
      (std::filesystem::path(DEMO_MACHINE).parent_path() / "history_machine.yaml").string());
}

// SETUP with what its parts gathered: the script of its switch changes the
// label "Status" and opens the message box, whose popup group M02 warns
// before it draws. SETUP is the start-up group.
TEST_F(WholeScreenScenario, SetupWithWhatItsPartsGatheredIsThePictureOfTheRunWithoutTheWarning) {
  const struct {
    const char* start;
    GatheredCase gathered;
  } runs[] = {
      {"SETUP",
       {"SETUP after power-on: charts sampled, digits typed, the label changed, the box open", 1300,
        setup_gathers(1) + "  - at: 1400\n" + kOpenBox, warning_answered("M02.def", 5), 1560}},
  };
  for (const auto& run : runs) {
    TextMembers clean = {{"QVINTENV.DAT", settings(run.start, false)},
                         {"QVSCRIPT.DAT", script_member()}};
    TextMembers faulty = clean;
    faulty["M02.DEF"] = with_bad_lines("M02.def", "D2 M02DATA\n", 1);
    expect_gathered_pictures_match(*this, {run.gathered}, clean, faulty);
  }
}

// A message that comes while a set-up is still drawing: the picture kept
// then lacks what the set-up draws after it, and the set-up goes on after
// the answer and draws the rest on the picture put back. The box's icon
// member is refused after M02's window was drawn and before the box's texts,
// over SETUP with what it gathered (the box lowered, the typed digits in
// sight): the box and SETUP are those of the run whose icon member draws
// nothing.
TEST_F(WholeScreenScenario, AMessageWhileASetUpDrawsGetsTheRestDrawnOnThePictureKept) {
  const std::string refused =
      "  - expect: {console: \"SYMBOL read err  8\"}\n"
      "  - expect: {console: \"Please hit any place or key.\"}\n"
      "  - key: INPUT\n"
      "  - wait: 20\n";
  TextMembers box_clean = {{"QVINTENV.DAT", settings("SETUP", false)},
                           {"QVSCRIPT.DAT", script_member("box_icon")},
                           {"MBICO000.PRT", "0 0 0 0 0 0 0 0 0 0 0 0\n"}};
  for (const auto& [name, text] : m02_lower()) box_clean[name] = text;
  TextMembers box_faulty = box_clean;
  box_faulty["MBICO000.PRT"] =
      "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 15 0 15 15 0 15 1 0 -1\nr 0 0 7 0 7 7 0 7 1 0 -1\n";
  expect_gathered_pictures_match(*this,
                                 {{"the box's icon refused over SETUP with what it gathered", 1300,
                                   setup_gathers(1) + kOpenBox, refused, 1460}},
                                 box_clean, box_faulty);
}
