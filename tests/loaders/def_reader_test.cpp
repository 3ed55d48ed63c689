// The ".def" member of a screen: header records, every switch type, list
// rows and their maps, item texts, conditional switches, the bad-line report
// that lets the loading go on, and the results that stop a load.
#include "loaders/def_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/data_notes.h"
#include "base/mlt_lang.h"
#include "datafunc/pmc_image.h"
#include "def_reader_fixture.h"
#include "support/tsw_dump.h"
#include "test_paths.h"

namespace {

// One record of every switch type, as the parsers read it (names resolve to
// nothing here: their kinds are 0).
TEST_F(DefReaderTest, EverySwitchTypeLoadsIntoItsFields) {
  for (const SwitchCase& c : kEverySwitchType) {
    SCOPED_TRACE(c.what);
    def_flag[0] = 0;
    ASSERT_EQ(load(head(1) + c.line), 0);
    EXPECT_EQ(tsw_dump(0), c.dump);
    EXPECT_EQ(console(), "");
  }
}

// A list row names its box by the box's watch index; rows of sub-kind 1 go
// into the row map by their row number (one outside the visible rows is not
// mapped).
TEST_F(DefReaderTest, ListBoxGetsItsRowsItemsBitGroupAndRowMap) {
  const std::string def = head(2, 0, 4) +
                          "K1 0 2 NULL 0 X0 0 1 -1 0 0 9 9 -1\n"
                          "K1 0 19 NULL 0 R2 ITEMS NULL 2 4 8 10 9 1 0 0 0 0 0 0 17 0 0 99 59 10\n"
                          "K2 0 0 99 29 1 1 2 3 4 5 6 7 8 9 10 2 12 13 14 15 10\n"
                          "K2 0 30 99 59 1 1 2 3 4 5 6 7 8 9 10 1 12 13 14 15 10\n"
                          "K2 0 60 99 69 4 5 6 7 8 10\n"
                          "K2 0 0 99 29 1 1 2 3 4 5 6 7 8 9 10 3 12 13 14 15 10\n";
  ASSERT_EQ(load(def, {{"ITEMS", "00001 first\n00002 second\n00003 third\n"}}), 0);
  const std::string row = " w6=1 w7=2 w8=3 w9=5 w10=7 w11=4 w12=6 w13=8 w14=9 w15=10";
  const std::string tail = " w17=12 w18=13 w19=14 w20=15\n";
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t2 [0,0,9,9] w-1 il=NULL/0 b1.bit=0/0/1\n"
            "#1 k0 t19 [0,0,99,59] w10 il=NULL/0 part=17 list{ITEMS NULL rows=2 slots=4 len=8/10 "
            "items=3 mode=1 scroll=0 inhibit=0 map=0 langs=1 L0=[first|second|third]}\n"
            "e0 k1 [0,0,99,29] own10" +
                row + " w16=2" + tail + "e1 k1 [0,30,99,59] own10" + row + " w16=1" + tail +
                "e2 k4 [0,60,99,69] own10 w31=5 w32=6 w33=7 w34=8\n"
                "e3 k1 [0,0,99,29] own10" +
                row + " w16=3" + tail +
                "groups=10\n"
                "map=1,0\n");
}

TEST_F(DefReaderTest, HeaderRecordsFillTheHeaderRow) {
  struct Case {
    const char* record;
    int result;
    std::string (*field)(const DefScrnHeader&);
    const char* want;
  };
  auto names =
      +[](const DefScrnHeader& h) { return std::string(h.header_name) + "|" + h.data_file_name; };
  auto window = +[](const DefScrnHeader& h) {
    return std::to_string(h.window_flag) + " " + std::to_string(h.first_row) + " " +
           std::to_string(h.first_col) + " " + std::to_string(h.last_row) + " " +
           std::to_string(h.last_col);
  };
  auto clock = +[](const DefScrnHeader& h) {
    return std::to_string(h.clock_kind) + " " + std::to_string(h.clock_text_kind) + " " +
           std::to_string(h.clock_x) + " " + std::to_string(h.clock_y) + " " +
           std::to_string(h.clock_color) + " " + std::to_string(h.clock_back_color) + " m" +
           std::to_string(h.clock_condition.mask);
  };
  auto pmc = +[](const DefScrnHeader& h) { return std::to_string(h.pmc_flag); };
  const Case cases[] = {
      {"1 TITLE\n", 0, names, "TITLE|"},
      {"1 SEVENTEENCHARSXXX\n", 0, names, "|"},  // too long: no effect, no report
      {"1\n", 0, names, "|"},
      {"2 DATA\n", 0, names, "|DATA"},
      {"99999 X\n", 0, names, "|"},  // a kind number that overflows: no effect
      {"3 1 2 3 28 79\n", 0, window, "1 2 3 28 79"},
      {"3 0\n", 0, window, "0 1 1 30 80"},
      {"3 2 1 1 1 1\n", 1, window, "1 1 1 30 80"},
      {"3 1 2 3\n", 1, window, "1 1 1 30 80"},
      {"4 200\n", 0, pmc, "200"},
      {"4 x\n", 1, pmc, "0"},
      {"5 anything at all\n", 0, pmc, "0"},
      {"15\n", 0, pmc, "0"},
      {"0\n", 1, pmc, "0"},
      {"9 1\n", 1, pmc, "0"},
      {"16\n", 1, pmc, "0"},
      {"12 2 0 60 1 7 0\n", 0, clock, "2 0 60 1 7 0 m0"},
      {"12 3 1 60 1 7 0 5 3\n", 0, clock, "3 1 60 1 7 0 m8"},
      {"12 1 1 60 1 7 0 5 -1\n", 0, clock, "1 1 60 1 7 0 m0"},
      {"12 1 1 60 1 7 0 5 8\n", 1, clock, "1 1 60 1 7 0 m0"},  // bits are 0..7
      {"12 4\n", 1, clock, "0 0 73 1 0 7 m0"},
      {"12 1 1 60\n", 1, clock, "1 1 60 1 0 7 m0"},
      {"12 0 5 5 5\n", 0, clock, "0 0 73 1 0 7 m0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record);
    def_header_init();
    DefScrnHeader& h = *cur_def_header();
    EXPECT_EQ(def_header_record(c.record, &h), c.result);
    EXPECT_EQ(c.field(h), c.want);
  }
}

// The clock of the header reaches the screen's table row and sw_time; a
// later load without a clock clears position, kind and colours but leaves
// the condition.
TEST_F(DefReaderTest, ClockGoesToTheScreenTable) {
  ASSERT_EQ(load("QV2 0\n0 0 0\nD2 DATA\nD12 3 1 60 2 7 0 5 3\n"), 0);
  EXPECT_EQ(sw_time[0], kClockDateTime);
  const ScreenTblRow& row = screen_tbl[0];
  EXPECT_EQ(row.clock_x, 60);
  EXPECT_EQ(row.clock_y, 2);
  EXPECT_EQ(row.clock_text_kind, 1);
  EXPECT_EQ(row.clock_color, 7);
  EXPECT_EQ(row.clock_back_color, 0);
  EXPECT_EQ(row.clock_condition.mask, 8);
  EXPECT_EQ(def_flag[0], 1);

  screen_tbl[0].last_state = 1;
  def_flag[0] = 0;
  def_header_init();
  ASSERT_EQ(load("QV2 0\n0 0 0\nD2 DATA\n"), 0);
  EXPECT_EQ(sw_time[0], kClockNone);
  EXPECT_EQ(row.clock_x, 0);
  EXPECT_EQ(row.clock_back_color, 0);
  EXPECT_EQ(row.clock_condition.mask, 8);
  EXPECT_EQ(row.last_state, 1);
}

// Each bad line is shown with its line number and waits for the operator;
// the lines after it are still read and a member with bad lines loads.
TEST_F(DefReaderTest, BadLinesAreReportedOneByOneAndTheLoadGoesOn) {
  const std::string def = head(3) +
                          "D9 x\n"
                          "K1 0 2 NULL 0 X0 3 1 -1 10 20 110 60 5 6\n"  // one number too many
                          "; a comment line\n"
                          "K1 0 2 NULL 0 X0 3 1 -1 10 20 110 60 100\n"  // watch index 100
                          "K1 0 5 SETUP NULL 0 -1 0 0 9 9 -1\n";
  ASSERT_EQ(load(def), 0);
  EXPECT_EQ(console(), bad_line("D9 x\n", 4) +
                           bad_line("K1 0 2 NULL 0 X0 3 1 -1 10 20 110 60 5 6\n", 5) +
                           bad_line("K1 0 2 NULL 0 X0 3 1 -1 10 20 110 60 100\n", 7));
  // Every switch line takes its slot, bad or good; a bad watch index is none.
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t2 [10,20,110,60] w5 il=NULL/0 b1.bit=0/3/1\n"
            "#1 k0 t2 [10,20,110,60] w-1 il=NULL/0 b1.bit=0/3/1\n"
            "#2 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"SETUP\"\n");
  EXPECT_EQ(def_flag[0], 1);
}

// Item slots beyond the 2048 selection flags, negative rows or item counts
// make the line bad; the box's data record is dropped and the switch does
// nothing (type 0).
TEST_F(DefReaderTest, ValuesThatSizeArraysAreCheckedWhenRead) {
  const std::vector<std::string> lines = {
      "K1 0 19 NULL 0 R2 ITEMS NULL 2 2049 8 10 0 1 0 0 0 0 0 0 17 0 0 99 59 10\n",
      "K1 0 19 NULL 0 R2 ITEMS NULL -1 4 8 10 0 1 0 0 0 0 0 0 17 0 0 99 59 11\n",
      "K1 0 20 NULL 0 D200 NULL 5 3 -1 8 6 8 2 -2 0 1 2 3 0 4 0 0 0 0 -1 18 0 0 99 19 12\n"};
  std::string def = head(3);
  std::string reports;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    def += lines[i];
    reports += bad_line(lines[i], 4 + static_cast<int>(i));
  }
  ASSERT_EQ(load(def), 0);
  EXPECT_EQ(console(), reports);
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t0 [0,0,0,0] w-1 il=NULL/0\n"
            "#1 k0 t0 [0,0,0,0] w-1 il=NULL/0\n"
            "#2 k0 t0 [0,0,0,0] w-1 il=NULL/0\n");
  EXPECT_EQ(tsw_list[0].bit_group_count, 0);
}

// A combo box's text colours and drop-down colour are palette indexes: one
// outside 0 to 255 makes the line bad (the switch does nothing), never drawn
// as the colour of its low byte.
TEST_F(DefReaderTest, ComboBoxColoursArePaletteIndexes) {
  const struct {
    const char* colours;  // the three text colours, the value and the drop-down colour
    bool taken;
  } cases[] = {{"0 255 3 0 255", true}, {"256 2 3 0 4", false}, {"1 -1 3 0 4", false},
               {"1 2 65535 0 4", false}, {"1 2 3 0 256", false}, {"1 2 3 0 -256", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colours);
    const std::string line = std::string("K1 0 20 NULL 0 D200 NULL 2 1 0 8 6 8 2 0 0 ") + c.colours +
                             " 0 0 0 0 -1 0 0 0 99 19 12\n";
    ASSERT_EQ(load(head(1) + line), 0);
    EXPECT_EQ(console(), c.taken ? "" : bad_line(line, 4));
    EXPECT_EQ(tsw_list[0].switches[0].type, c.taken ? 20 : 0);
  }
}

// The colours of list rows, scroll buttons and scroll bars are palette
// indexes: a colour outside 0 to 255 makes the line bad, never drawn as the
// colour of its low byte; a place or size of 256 is no colour and is taken.
// %d stands for the number tried.
TEST_F(DefReaderTest, ListRowColoursArePaletteIndexes) {
  const struct {
    const char* record;
    bool colour;  // the number stands in a colour
  } records[] = {
      {"K2 0 0 99 29 1 1 2 %d 4 5 6 7 8 9 10 2 12 13 14 15 10\n", true},
      {"K2 0 0 99 29 1 1 2 3 4 5 6 7 8 9 %d 2 12 13 14 15 10\n", true},
      {"K2 0 0 99 29 1 %d 2 3 4 5 6 7 8 9 10 2 12 13 14 15 10\n", false},
      {"K2 0 60 99 69 4 5 6 %d 8 10\n", true},
      {"K2 0 60 99 69 4 %d 6 7 8 10\n", false},
      {"K2 0 0 139 19 5 4 2 11 12 9 10 8 %d 1 159 12\n", true},
      {"K2 0 0 139 19 5 4 2 %d 12 9 10 8 21 1 159 12\n", true},
      {"K2 141 0 159 19 6 145 14 150 4 155 14 28 29 %d 12\n", true},
      {"K2 141 0 159 19 2 %d 14 150 4 155 14 28 29 30 12\n", false},
      {"K2 141 20 159 39 8 33 %d 12\n", true},
  };
  for (const auto& r : records) {
    for (const int n : {0, 255, 256, -1}) {
      char line[96];
      std::snprintf(line, sizeof line, r.record, n);
      SCOPED_TRACE(line);
      ASSERT_EQ(load(head(0, 0, 1) + line), 0);
      const bool taken = !r.colour || (n >= 0 && n <= 255);
      EXPECT_EQ(console(), taken ? "" : bad_line(line, 4));
    }
  }
}

struct ResultCase {
  const char* what;
  std::string def;
  int result;
  const char* console;
};

TEST_F(DefReaderTest, MembersThatCannotBeUsedStopTheLoadWithTheirText) {
  std::string many = "QV2 0\n201 0 0\nD2 DATA\n";
  const ResultCase cases[] = {
      {"old version", "QV1 0\n0 0 0\nD2 DATA\n", -3,
       "Data file is old version\nPlease remake the MEM file with QVWIN of the latest version\n"},
      {"201 switches", many, -4,
       "200 maximums of the button which can be arranged in one screen are exceeded.\n"},
      {"no data file name", "QV2 0\n0 0 0\nD1 TITLE\n", -2,
       "Intermediate data file name has not been defined  \n"},
      {"no line 2", "QV2 0\n", -1, "Insufficient memory 1\n"},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(load(c.def), c.result);
    EXPECT_EQ(console(), c.console);
    EXPECT_EQ(def_flag[0], 0);
  }
  install_container(ContainerBuilder().member("OTHER.DEF", "").bytes());
  tovi_sim::console_clear();
  EXPECT_EQ(intdefmk(kMember), -7);
  EXPECT_EQ(console(), "Impossible to open DEF file\n");
}

TEST_F(DefReaderTest, TwoHundredSwitchesAreAccepted) {
  std::string def = head(200);
  for (int i = 0; i < 200; ++i) def += "K1 0 5 SETUP NULL 0 -1 0 0 9 9 -1\n";
  ASSERT_EQ(load(def), 0);
  EXPECT_EQ(tsw_list[0].switch_count, 200);
}

// Records beyond the counts of line 2 are not stored: the runtime says
// nothing, the host is told of each; announced switches that never come stay
// empty (type 0).
TEST_F(DefReaderTest, TheCountsOfLineTwoBoundTheArrays) {
  const std::string more = head(1, 0, 1) +
                           "K1 0 5 ONE NULL 0 -1 0 0 9 9 -1\n"
                           "K1 0 5 TWO NULL 0 -1 0 0 9 9 -1\n"
                           "K2 0 0 9 9 8 1 2 3\n"
                           "K2 0 0 9 9 8 4 5 6\n";
  data_notes_reset();
  ASSERT_EQ(load(more), 0);
  EXPECT_EQ(console(), "");
  ASSERT_EQ(QvDataNoteCount, 2u);
  EXPECT_STREQ(QvDataNoteText[0],
               "MAIN.def line 5: the record \"K1 0 5 TWO NULL 0 -1 0 0 9 9 -1\" is past the switch "
               "count of line 2; it is skipped");
  EXPECT_STREQ(QvDataNoteText[1],
               "MAIN.def line 7: the record \"K2 0 0 9 9 8 4 5 6\" is past the list-row count of "
               "line 2; it is skipped");
  data_notes_reset();
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"ONE\"\n"
            "e0 k8 [0,0,9,9] own3 w33=1 w35=2\n");
  def_flag[0] = 0;
  ASSERT_EQ(load(head(2) + "K1 0 5 ONE NULL 0 -1 0 0 9 9 -1\n"), 0);
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"ONE\"\n"
            "#1 k0 t0 [0,0,0,0] w-1\n");
}

// A count of line 2 that is negative or past 16 bits is never read as 0 or
// cut to its low bits without a word: line 2 is shown as a bad line, its
// counts from that number on are 0, and the records after it are read
// within those counts.
TEST_F(DefReaderTest, ALineTwoCountTheReaderCannotTakeIsABadLine) {
  struct Case {
    const char* line2;
    const char* dump;
  };
  const std::string records = "D2 MAINDATA\nK1 0 5 ONE NULL 0 -1 0 0 9 9 -1\nK2 0 0 9 9 8 1 2 3\n";
  const std::string one = "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"ONE\"\n";
  const char* const row = "e0 k8 [0,0,9,9] own3 w33=1 w35=2\n";
  const Case cases[] = {
      {"-1 0 1\n", row},  // no switch: the switch record is beyond the count
      {"65537 0 1\n", ""},
      {"1 0 -1\n", one.c_str()},  // no list row
      {"1 0 65537\n", one.c_str()},
      {"1 65536 1\n", one.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line2);
    def_flag[0] = 0;
    ASSERT_EQ(load("QV2 0\n" + std::string(c.line2) + records), 0);
    EXPECT_EQ(console(), bad_line(c.line2, 2));
    EXPECT_EQ(tsw_dump(0), c.dump);
  }
  // The same member with counts it can take: no report.
  def_flag[0] = 0;
  ASSERT_EQ(load("QV2 0\n1 0 1\n" + records), 0);
  EXPECT_EQ(console(), "");
  EXPECT_EQ(tsw_dump(0), one + row);
}

TEST_F(DefReaderTest, ACachedScreenIsNotReadAgain) {
  ASSERT_EQ(load(head(1) + "K1 0 5 ONE NULL 0 -1 0 0 9 9 -1\n"), 0);
  cache_[0] = 1;
  ASSERT_EQ(load(head(1) + "K1 0 5 TWO NULL 0 -1 0 0 9 9 -1\n"), 0);
  EXPECT_EQ(tsw_dump(0), "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"ONE\"\n");
  cache_[0] = 0;  // not cached: read again, the old rows released first
  ASSERT_EQ(load(head(1) + "K1 0 5 TWO NULL 0 -1 0 0 9 9 -1\n"), 0);
  EXPECT_EQ(tsw_dump(0), "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"TWO\"\n");
  tsw_list_release();
  EXPECT_EQ(tsw_dump(0), "");
}

// No-action slots of "NOACTTBL.INF": R0..R2 static, R3 dynamic; bit 2 is
// on in R2 and R3.
constexpr char kNoActTable[] = "4 1\n5 0 0 0\n5 1 0 0\n5 2 0 0\n-5 3 0 0\n";
constexpr int kAreaR = 5;

// A switch whose no-action bit is on (in a static slot) is left out with
// its list rows; a dynamic slot, a bit that is off and a slot outside the
// table leave the switch in. The first pass lowers the counts of line 2, and
// reports a bad conditional line as the second pass does.
TEST_F(DefReaderTest, ConditionalSwitchesAreLeftOutWhileTheirBitIsOn) {
  tovi_sim::pmc_set_byte(1, kAreaR, 2, 0x04);
  tovi_sim::pmc_set_byte(1, kAreaR, 3, 0x04);
  auto member = [](int indicator) {
    return "QV2 0\n4 " + std::to_string(indicator) +
           " 2\n"
           "D2 DATA\n"
           "Kx 2 2 K1 0 5 OUT NULL 0 -1 0 0 9 9 -1\n"
           "K2 0 0 9 9 8 1 2 3\n"
           "Kx 3 2 K1 0 5 DYN NULL 0 -1 0 0 9 9 -1\n"
           "K2 0 0 9 9 8 4 5 6\n"
           "Kx 0 2 K1 0 5 OFF NULL 0 -1 0 0 9 9 -1\n"
           "Kx x\n"
           "Tx 9 2 T1 0 5 FAR NULL 0 -1 0 0 9 9 -1\n";
  };
  const std::string kept =
      "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"DYN\" noact=3.2/1\n"
      "#1 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"OFF\" noact=0.2/1\n"
      "#2 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"FAR\"\n";
  const std::string bad = bad_line("Kx x\n", 9);

  install_container(ContainerBuilder().member("NOACTTBL.INF", kNoActTable).bytes());
  ASSERT_EQ(noacttbl_read(), 0);
  ASSERT_EQ(load(member(1), {{"NOACTTBL.INF", kNoActTable}}), 0);
  EXPECT_EQ(console(), bad + bad);
  EXPECT_EQ(tsw_dump(0), kept + "e0 k8 [0,0,9,9] own6 w33=4 w35=5\n");

  // Without the indicator the counts stay: the last slots remain empty.
  def_flag[0] = 0;
  ASSERT_EQ(load(member(0), {{"NOACTTBL.INF", kNoActTable}}), 0);
  EXPECT_EQ(console(), bad);
  EXPECT_EQ(tsw_dump(0), kept +
                             "#3 k0 t0 [0,0,0,0] w-1\n"
                             "e0 k8 [0,0,9,9] own6 w33=4 w35=5\n"
                             "e1 k0 [0,0,0,0] own0\n");
}

// A conditional switch past the count of line 2 takes no slot: leaving it
// out does not take the slot of a switch within the count.
TEST_F(DefReaderTest, ASwitchPastTheCountLeftOutFreesNoSlot) {
  tovi_sim::pmc_set_byte(1, kAreaR, 2, 0x04);
  install_container(ContainerBuilder().member("NOACTTBL.INF", kNoActTable).bytes());
  ASSERT_EQ(noacttbl_read(), 0);
  data_notes_reset();
  ASSERT_EQ(load(head(1, 1) + "K1 0 5 ONE NULL 0 -1 0 0 9 9 -1\n"
                              "Kx 2 2 K1 0 5 OUT NULL 0 -1 0 0 9 9 -1\n",
                 {{"NOACTTBL.INF", kNoActTable}}),
            0);
  EXPECT_EQ(console(), "");
  EXPECT_EQ(tsw_dump(0), "#0 k0 t5 [0,0,9,9] w-1 il=NULL/0 b1=\"ONE\"\n");
  ASSERT_EQ(QvDataNoteCount, 1u);
  EXPECT_STREQ(QvDataNoteText[0],
               "MAIN.def line 5: the record \"Kx 2 2 K1 0 5 OUT NULL 0 -1 0 0 9 9 -1\" is past "
               "the switch count of line 2; it is skipped");
  data_notes_reset();
}

TEST_F(DefReaderTest, AConditionalLineWithoutATableIsBad) {
  ASSERT_EQ(load(head(1, 1) + "Kx 0 0 K1 0 5 X NULL 0 -1 0 0 9 9 -1\n"), 0);
  const std::string bad = bad_line("Kx 0 0 K1 0 5 X NULL 0 -1 0 0 9 9 -1\n", 4);
  EXPECT_EQ(console(), bad + bad);
  EXPECT_EQ(tsw_dump(0), "#0 k0 t0 [0,0,0,0] w-1\n");
}

// Item members: six characters of numbering, then the item; a line of six
// characters or fewer is an empty item; no more items than slots. A box
// whose member is missing keeps empty arrays and no items, the others keep
// theirs, and the screen still loads.
TEST_F(DefReaderTest, ItemTextsComeFromTheItemMembers) {
  const std::string def =
      head(3) +
      "K1 0 19 NULL 0 R2 ITEMS NULL 2 3 8 10 1 0 0 0 0 0 0 0 0 0 0 99 59 10\n"
      "K1 0 19 NULL 0 R2 MISSING NULL 2 2 8 10 5 0 0 0 0 0 0 0 0 0 0 99 59 11\n"
      "K1 0 20 NULL 0 D200 COMBO 2 1 0 8 6 8 2 0 0 1 2 3 0 4 0 0 0 0 -1 0 0 0 99 19 12\n";
  ASSERT_EQ(
      load(def, {{"ITEMS", "00001 first\n00002\n00003 third\nmore\n"}, {"COMBO", "000001only\n"}}),
      0);
  EXPECT_EQ(console(), "");
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t19 [0,0,99,59] w10 il=NULL/0 list{ITEMS NULL rows=2 slots=3 len=8/10 items=3 "
            "mode=0 scroll=0 inhibit=0 map=0 langs=1 L0=[first||third]}\n"
            "#1 k0 t19 [0,0,99,59] w11 il=NULL/0 list{MISSING NULL rows=2 slots=2 len=8/10 "
            "items=0 mode=0 scroll=0 inhibit=0 map=2 langs=1 L0=[]}\n"
            "#2 k0 t20 [0,0,99,19] w12 il=NULL/0 combo{COMBO slots=2 rows=1 sel=0 box=8/2 len=6/8 "
            "items=1 scroll=0 colors=1,2,3 value=0 drop=4 lang=0 langs=1 L0=[only]}\n"
            "groups=10,11\n"
            "map=-1,-1,-1,-1\n");  // no list rows: nothing mapped
}

// With the multi-language table every box has one item array per language;
// the item count is that of the base language (the current one, NowIdx). A
// language without a member of its own reads the plain item member.
TEST_F(DefReaderTest, ItemTextsPerLanguage) {
  MltLngRow rows[2] = {};
  rows[1].param_no = -1;  // the default language
  MltLngMgHdr table = {};
  table.lang_count = 2;
  table.rows = rows;
  pMltLngMg = &table;
  MltLangFlag = 1;
  NowIdx = 0;
  const std::string def =
      head(1) + "K1 0 19 NULL 0 R2 ITEMS NULL 2 4 8 10 0 0 0 0 0 0 0 0 0 0 0 99 59 10\n";
  const int result = load(def, {{"ITEMS", "00001 first\n00002 second\n"}});
  pMltLngMg = nullptr;
  MltLangFlag = 0;
  NowIdx = -1;
  ASSERT_EQ(result, 0);
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t19 [0,0,99,59] w10 il=NULL/0 list{ITEMS NULL rows=2 slots=4 len=8/10 items=2 "
            "mode=0 scroll=0 inhibit=0 map=0 langs=2 L0=[first|second] L1=[first|second]}\n"
            "groups=10\n"
            "map=-1,-1\n");
  EXPECT_EQ(ListBox_Lang, 1);
}

// A language whose own item member exists (the language code after the
// name's sixth character) reads it; the others read the plain member.
TEST_F(DefReaderTest, ItemTextsOfALanguageComeFromItsOwnMember) {
  MltLngRow rows[2] = {};
  std::memcpy(rows[0].code, "EN", 3);
  std::memcpy(rows[1].code, "JP", 3);
  rows[1].param_no = -1;
  MltLngMgHdr table = {};
  table.lang_count = 2;
  table.rows = rows;
  pMltLngMg = &table;
  MltLangFlag = 1;
  NowIdx = 1;
  const std::string def =
      head(1) + "K1 0 19 NULL 0 R2 ITEMS NULL 2 4 8 10 0 0 0 0 0 0 0 0 0 0 0 99 59 10\n";
  const int result =
      load(def, {{"ITEMS", "00001 first\n00002 second\n"}, {"ITEMSJP", "00001 ichi\n"}});
  pMltLngMg = nullptr;
  MltLangFlag = 0;
  NowIdx = -1;
  ASSERT_EQ(result, 0);
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t19 [0,0,99,59] w10 il=NULL/0 list{ITEMS NULL rows=2 slots=4 len=8/10 items=1 "
            "mode=0 scroll=0 inhibit=0 map=0 langs=2 L0=[first|second] L1=[ichi]}\n"
            "groups=10\n"
            "map=-1,-1\n");
}

// A combo box's drop-down rows are the list rows that name its watch index,
// in list-row order, no more than its visible rows + 3.
TEST_F(DefReaderTest, ComboBoxesAreTiedToTheirDropDownRows) {
  std::string def = head(2, 0, 6) +
                    "K1 0 20 NULL 0 D200 NULL 2 1 0 8 6 8 2 0 0 1 2 3 0 4 0 0 0 0 -1 0 0 0 99 "
                    "19 12\n"
                    "K1 0 20 NULL 0 D202 NULL 2 1 0 8 6 8 2 0 0 1 2 3 0 4 0 0 0 0 -1 0 0 0 99 "
                    "19 13\n";
  for (int i = 0; i < 5; ++i) def += "K2 0 0 9 9 8 0 0 12\n";
  def += "K2 0 0 9 9 8 0 0 13\n";
  ASSERT_EQ(load(def), 0);
  EXPECT_EQ(tsw_list[0].combo_count, 2);
  EXPECT_EQ(tsw_list[0].combo_indices[1], 1);
  const ComboBoxData& first = *tsw_list[0].switches[0].combo;
  const ComboBoxData& second = *tsw_list[0].switches[1].combo;
  EXPECT_EQ(std::vector<int>(first.row_index, first.row_index + 4), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(std::vector<int>(second.row_index, second.row_index + 4),
            (std::vector<int>{5, -1, -1, -1}));
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The demo's two screens load without a bad line: switches of every kind the
// demo shows, their PMC bytes resolved through the demo's PMC image, a list
// box with its rows and items, a combo box with its drop-down rows.
TEST_F(DefReaderTest, TheDemoScreensLoad) {
  ContainerBuilder b;
  for (const char* name : {"MAIN.def", "SETUP.def", "MAINLIST", "SPEEDS", "pmcinfo.txt"}) {
    std::string stored = name;
    for (char& c : stored) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string text = file_text(std::string(DEMO_DATA_DIR) + "/" + name);
    ASSERT_FALSE(text.empty()) << name;
    b.member(stored, text);
  }
  install_container(b.bytes());
  CreatPMCAreaTable();
  CreatPMC_WorkArea();
  CreatPMC_DIOArea();
  tovi_sim::console_clear();
  op_scrn = 0;
  ASSERT_EQ(intdefmk("MAIN.def"), 0);
  op_scrn = 1;
  ASSERT_EQ(intdefmk("SETUP.def"), 0);
  EXPECT_EQ(console(), "");
  EXPECT_EQ(sw_time[0], kClockDateTime);
  EXPECT_EQ(tsw_dump(0),
            "#0 k0 t2 [20,400,139,459] w0 il=NULL/0 b1.bit=1/0/1\n"
            "#1 k2 t2 [160,400,279,459] w1 il=NULL/0 b1.bit=1/1/2\n"
            "#2 k0 t5 [300,400,419,459] w-1 il=NULL/0 b1=\"SETUP\"\n"
            "#3 k0 t4 [440,400,559,459] w-1 il=NULL/0 b1=\"wrpmc(5,111,0,1,0)\"\n"
            "#4 k0 t4 [580,400,635,459] w-1 il=NULL/0 b1=\"script(1)\"\n"
            "#5 k0 t4 [20,220,139,279] w-1 il=NULL/0 b1=\"script(1005)\"\n"
            "#6 k0 t4 [160,220,279,279] w-1 il=NULL/0 b1=\"script(1003)\"\n"
            "#7 k0 t19 [20,100,219,189] w10 il=NULL/0 b1.bit=1/0/0 part=1 list{MAINLIST NULL "
            "rows=3 slots=8 "
            "len=20/22 items=4 mode=0 scroll=0 inhibit=0 map=0 langs=1 "
            "L0=[Spindle|Coolant|Lights|Door]}\n"
            "#8 k0 t4 [360,196,430,227] w-1 il=NULL/0 b1=\"scroll(1,0,1,1)\"\n"
            "e0 k1 [20,100,199,129] own10 w6=24 w7=104 w8=4 w9=1 w10=2 w11=252 w12=255 w13=252 "
            "w14=255 w15=73 w16=1 w17=20 "
            "w18=100 w19=219 w20=129\n"
            "e1 k1 [20,130,199,159] own10 w6=24 w7=134 w8=4 w9=1 w10=2 w11=252 w12=255 w13=252 "
            "w14=255 w15=73 w16=2 w17=20 "
            "w18=130 w19=219 w20=159\n"
            "e2 k1 [20,160,199,189] own10 w6=24 w7=164 w8=4 w9=1 w10=2 w11=252 w12=255 w13=252 "
            "w14=255 w15=73 w16=3 w17=20 "
            "w18=160 w19=219 w20=189\n"
            "groups=10\n"
            "map=0,1,2\n");
  EXPECT_EQ(tsw_dump(1),
            "#0 k0 t5 [20,400,139,459] w-1 il=NULL/0 b1=\"MAIN\"\n"
            "#1 k0 t17 [20,100,139,139] w20 state=1 il=NULL/0 b1.bit=1/0/0 grp=1 part=1 init=1\n"
            "#2 k0 t17 [160,100,279,139] w21 il=NULL/0 b1.bit=1/0/0 grp=1 part=2 radio=1\n"
            "#3 k0 t18 [300,100,419,139] w22 il=NULL/0 b1.bit=1/0/2 b2.bit=1/0/2 part=3 out=1\n"
            "#4 k0 t20 [20,200,179,229] w23 il=NULL/0 b1.word=1/0/0 part=4 combo{SPEEDS slots=4 "
            "rows=2 sel=0 "
            "box=10/207 len=10/12 items=4 scroll=0 colors=255,252,73 value=1 drop=7 lang=0 langs=1 "
            "rows=[0,1,2,3,4] L0=[Low|Medium|High|Max]}\n"
            "#5 k0 t6 [200,160,419,189] w30 il=NULL/0 b1=\"rdpmc(9,400,1)\" "
            "b2=\"wrpmc(9,400,1,0,0)\" order=1 move=2 part=5\n"
            "#6 k0 t6 [200,200,419,229] w31 il=NULL/0 b1=\"rdmacro(510,99,0)\" "
            "b2=\"wrmacro(510,0,0,99,0)\" order=2 move=5 part=6 opt=1\n"
            "#7 k0 t4 [580,400,635,459] w-1 il=NULL/0 b1=\"script(1001)\"\n"
            "#8 k0 t4 [440,400,559,459] w-1 il=NULL/0 b1=\"setpath(9)\"\n"
            "#9 k0 t8 [246,240,333,263] w24 il=D420/-1 b1=\"rdpmc(9,420,1)\" "
            "b2=\"wrpmc(9,420,1,0,0)\" 2nd=NULL/0\n"
            "#10 k0 t16 [246,264,333,287] w25 b1=\"rdmacro(520,99,0)\" "
            "b2=\"wrmacro(520,0,0,99,0)\" 2nd=NULL/0\n"
            "e0 k5 [0,0,139,29] own23 w6=4 w7=7 w8=4 w9=7 w10=3 w11=252 w12=255 w16=1 w19=159\n"
            "e1 k5 [0,30,139,59] own23 w6=4 w7=37 w8=4 w9=7 w10=3 w11=252 w12=255 w16=2 w19=159\n"
            "e2 k6 [140,0,159,29] own23 w22=144 w23=22 w24=150 w25=6 w26=156 w27=22 w28=4 w29=7\n"
            "e3 k7 [140,30,159,59] own23 w22=144 w23=38 w24=150 w25=54 w26=156 w27=38 w28=4 "
            "w29=7\n"
            "e4 k8 [140,0,159,59] own23 w33=7\n"
            "combos=4\n");
  // No PMC image stays for the tests that follow.
  install_container(ContainerBuilder().member("PMCINFO.TXT", "").bytes());
  CreatPMCAreaTable();
}

// The seed of the reader's fuzz target: a switch of every kind the loop
// acts on, a conditional switch on a dynamic slot, a list box and a combo
// box, read without a bad line.
TEST_F(DefReaderTest, TheFixtureOfEveryKindLoadsWithoutABadLine) {
  const std::string dir = DEFS_FIXTURE_DIR;
  install_container(ContainerBuilder()
                        .member("NOACTTBL.INF", file_text(dir + "/NOACTTBL.INF"))
                        .member("SCREEN.DEF", file_text(dir + "/SCREEN.def"))
                        .member("ITEMS", file_text(dir + "/ITEMS"))
                        .bytes());
  ASSERT_EQ(noacttbl_read(), 0);
  tovi_sim::console_clear();
  ASSERT_EQ(intdefmk("SCREEN.def"), 0);
  EXPECT_EQ(console(), "");
  const TswListRow& row = tsw_list[0];
  ASSERT_EQ(row.switch_count, 10);
  EXPECT_EQ(row.element_count, 6);
  EXPECT_EQ(row.switches[4].type, kTswScreenCall);
  EXPECT_EQ(row.switches[4].noact_slot, 1);
  EXPECT_EQ(row.switches[8].listbox->item_count, 4);
  EXPECT_EQ(row.combo_count, 1);
  EXPECT_EQ(
      std::vector<int>(row.switches[9].combo->row_index, row.switches[9].combo->row_index + 4),
      (std::vector<int>{3, 4, 5, -1}));
  EXPECT_EQ(cur_def_header()->clock_condition.mask, 4);
}

}  // namespace
