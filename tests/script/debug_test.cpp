// The script debugger below its windows: the settings file "QVDEBUG.TXT"
// (format, limits, refusals), the PMC command word, the stop decision of the
// break rows, bytecode stops written as trace files on drive B: (the
// graphics are not up in a unit test, so every stop is a trace), and the
// pages of the large window and of the script task's traces line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "base/drive_files.h"
#include "datafunc/field_inputs.h"
#include "script/debug_pages.h"
#include "script/debug_settings.h"
#include "script/debug_stops.h"
#include "script/runners.h"
#include "script_fixture.h"
#include "tools/subprocess.h"
#include "tovi_sim.h"
#include "tovi_sim/files.h"
#include "tovi_sim/pmc.h"

namespace fs = std::filesystem;

namespace {

constexpr int kR = 5;  // PMC area R

// Start signal R310 and command word R300 of the files below.
constexpr char kHead[] = "2 0 0 0 0 0 0 0\n5 300\n";

class DebugTest : public ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    debug_settings_reset();
    drmTimerSetting.startup_script = -1;
    fs::create_directories(dir_.path() / "A");
    fs::create_directories(dir_.path() / "B");
    tovi_sim::set_drive('A', (dir_.path() / "A").string());
    tovi_sim::set_drive('B', (dir_.path() / "B").string());
    ASSERT_EQ(script_state_open(0), 0);
  }
  void TearDown() override {
    script_state_close(0);
    debug_settings_reset();
    drmTimerSetting.startup_script = -1;
    ScriptTest::TearDown();
  }

  void card(const std::string& text) { qvtest::write_bytes(dir_.path() / "B" / "QVDEBUG.TXT", text); }
  int load(int* line = nullptr) {
    int l = 0;
    const int rc = debug_settings_load(&l);
    if (line != nullptr) *line = l;
    return rc;
  }
  std::vector<std::string> traces() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_.path() / "B")) {
      const std::string n = e.path().filename().string();
      if (n != "QVDEBUG.TXT") names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string trace(const std::string& name) const {
    return qvtest::slurp(dir_.path() / "B" / name);
  }

  qvtest::ScratchDir dir_;
};

// ---- the settings file ----

TEST_F(DebugTest, AFileFillsTheTaskOneTableWithRowsConditionsAndWatchTexts) {
  card(std::string("; comment\n") + kHead +
       "5 310 1 ; start R310, line-step\n"
       "0 2\n"
       "7 10 1f -2 263\n"
       "11 -22 33 44 55\n"
       "5 320 3\n"
       "1005 3 9 0 0\n"
       "-1 0 0\n"
       "$count @x - - - - - - - -\n"
       "5 330 0\n0 0\n");
  int line = 0;
  ASSERT_EQ(load(&line), 0);
  EXPECT_EQ(QVDebug_common_info, kDebugTask1Loaded | kDebugTask3Loaded);
  EXPECT_EQ(debug_command_word.type, 5);
  EXPECT_EQ(debug_command_word.address, 300);
  const DebugTable* t = debug_table(0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->start_address, 310);
  EXPECT_EQ(t->option, 1);
  const DebugRow& r0 = t->rows[0];
  EXPECT_EQ(r0.script, 7);
  EXPECT_EQ(r0.first, 0x10);
  EXPECT_EQ(r0.last, 0x1F);
  EXPECT_EQ(r0.stop_count, -2);
  EXPECT_EQ(r0.sig_address, 320);
  EXPECT_EQ(r0.sig_bit, 3);
  EXPECT_EQ(debug_arg_conds(0)[0].mask, 263);
  EXPECT_EQ(debug_arg_conds(0)[0].values[1], -22);
  EXPECT_STREQ(t->rows[1].watch[0], "$count");
  EXPECT_STREQ(t->rows[1].watch[9], "-");
  EXPECT_EQ(t->rows[2].script, -1);
  EXPECT_EQ(debug_table(1)->start_address, 330);
  EXPECT_EQ(debug_table(1)->rows[0].script, -1);
}

// Refused files: the code, the line where reading stopped, and no table.
TEST_F(DebugTest, ADamagedFileIsRefusedWithItsCodeAndLeavesDebuggingOff) {
  const struct {
    std::string text;
    int code;
    int line;
  } cases[] = {
      {"1 0 0 0 0 0 0 0\n5 300\n", kDebugSettingsVersion, 1},
      {"2\n", kDebugSettingsFormat, 1},
      {std::string(kHead) + "5 310 0\n0 21\n", kDebugSettingsFormat, 4},  // more than 20 rows
      {std::string(kHead) + "5 310 0\n0 1\n7 1 2\n", kDebugSettingsFormat, 5},
      {std::string(kHead) + "5 310 0\n0 1\n7 1 2 0 0\nfive 0 0\n", kDebugSettingsFormat, 6},
      {std::string(kHead) + "5 310 0\n0 1\n1005 1 2 0 0\n-1 0 0\n", kDebugSettingsFormat, 6},
      // task 3 has no argument conditions
      {std::string(kHead) + "-1 0 0\n5 330 0\n0 1\n7 1 2 0 256\n-1 0 0\n", kDebugSettingsFormat, 6},
      // signal words whose bytes no PMC block can name: the start word and
      // the two bytes after it, the command word and the byte after it
      {std::string(kHead) + "5 2147483647 1\n0 0\n", kDebugSettingsFormat, 3},
      {std::string(kHead) + "5 65534 0\n0 0\n", kDebugSettingsFormat, 3},
      {std::string(kHead) + "5 -1 0\n0 0\n", kDebugSettingsFormat, 3},
      {std::string(kHead) + "65541 310 0\n0 0\n", kDebugSettingsFormat, 3},
      {"2 0 0 0 0 0 0 0\n5 65535\n", kDebugSettingsFormat, 2},
      {"2 0 0 0 0 0 0 0\n65541 300\n", kDebugSettingsFormat, 2},
  };
  for (const auto& c : cases) {
    debug_settings_reset();
    card(c.text);
    int line = 0;
    EXPECT_EQ(load(&line), c.code) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
    EXPECT_EQ(QVDebug_common_info, 0) << c.text;
    EXPECT_EQ(debug_table(0), nullptr) << c.text;
  }
}

// Watch words are cut at 255 characters and the rest of the word skipped;
// fields clamp to their widths; no file: nothing loaded, no error.
TEST_F(DebugTest, FieldsAreBoundedAndAMissingFileLoadsNothing) {
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(QVDebug_common_info, 0);
  const std::string longword(300, 'w');
  card(std::string(kHead) + "5 310 0\n0 1\n1005 1ffff 99999999 70000 0\n-1 0 0\n" + longword +
       " next\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  const DebugRow& r = debug_table(0)->rows[0];
  EXPECT_EQ(std::string(r.watch[0]), std::string(255, 'w'));
  EXPECT_STREQ(r.watch[1], "next");
  EXPECT_EQ(r.first, 0xFFFF);
  EXPECT_EQ(r.last, 0xFFFF);
  EXPECT_EQ(r.stop_count, 32767);
}

// A zeroed table stores the file's start signal; a reload keeps it.
TEST_F(DebugTest, AReloadKeepsTheStartSignalAndReplacesTheRows) {
  card(std::string(kHead) + "5 310 0\n0 1\n7 1 2 0 0\n-1 0 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  card(std::string(kHead) + "5 999 0\n0 1\n8 1 2 0 0\n-1 0 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(debug_table(0)->start_address, 310);
  EXPECT_EQ(debug_table(0)->rows[0].script, 8);
  EXPECT_EQ(debug_table(1), nullptr);
}

// With a start-up script the read is framed by the task-3 handshake: task 1
// says it reads (1), task 3 answers, task 1 says it is done (0), task 3
// answers 0.
TEST_F(DebugTest, WithAStartUpScriptTheReadWaitsForTaskThree) {
  drmTimerSetting.startup_script = 1000;
  std::vector<int> seen;
  for (int t = 1; t <= 4; ++t) {
    tovi_sim::schedule(tovi_sim::clock() + static_cast<std::uint32_t>(2 * t), [&seen] {
      seen.push_back(ScriptTask1Debug);
      ScriptTask3Debug = ScriptTask1Debug;
    });
  }
  card(std::string(kHead) + "-1 0 0\n-1 0 0\n");
  EXPECT_EQ(load(), 0);
  EXPECT_EQ(ScriptTask1Debug, 0);
  EXPECT_EQ(ScriptTask3Debug, 0);
  ASSERT_GE(seen.size(), 2u);
  EXPECT_EQ(seen.front(), 1);
}

// ---- the PMC command word ----

TEST_F(DebugTest, TheCommandWordReloadsStopsCopiesAndDeletesAndAnswersEach) {
  card(std::string(kHead) + "5 310 0\n0 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  const auto command = [](std::uint8_t bits) {
    tovi_sim::pmc_set_byte(1, kR, 300, bits);
    EXPECT_EQ(debug_pmc_command(), 0);
    return tovi_sim::pmc_get_byte(1, kR, 301);
  };
  EXPECT_EQ(command(0x02), 0x02);  // stop: done
  EXPECT_EQ(QVDebug_common_info, 0);
  EXPECT_EQ(command(0x00), 0x00);
  EXPECT_EQ(command(0x01), 0x01);  // reload: done
  EXPECT_EQ(QVDebug_common_info, kDebugTask1Loaded);
  // While the done bit is set a reload does nothing.
  debug_stop_all();
  EXPECT_EQ(command(0x01), 0x01);
  EXPECT_EQ(QVDebug_common_info, 0);
  EXPECT_EQ(command(0x00), 0x00);
  EXPECT_EQ(command(0x04), 0x04);  // copy B: -> A:
  EXPECT_EQ(qvtest::slurp(dir_.path() / "A" / "QVDEBUG.TXT"),
            qvtest::slurp(dir_.path() / "B" / "QVDEBUG.TXT"));
  EXPECT_EQ(command(0x00), 0x00);
  EXPECT_EQ(command(0x08), 0x08);  // delete from A:
  EXPECT_FALSE(fs::exists(dir_.path() / "A" / "QVDEBUG.TXT"));
  EXPECT_EQ(command(0x00), 0x00);
  EXPECT_EQ(command(0x08), 0x18);  // nothing to delete: failed
  EXPECT_EQ(command(0x00), 0x00);
}

TEST_F(DebugTest, WithoutACommandWordNothingIsAnswered) {
  EXPECT_EQ(debug_pmc_command(), -1);
}

// ---- the stop decision ----

// Positions entering and leaving one row; the stops of a stop count.
TEST_F(DebugTest, StopCountsStopTheFirstEntriesOrFromTheNthOn) {
  const struct {
    std::int16_t count;
    std::vector<bool> stops;  // at entries 1..4
  } cases[] = {{3, {true, true, true, false}}, {-2, {false, true, true, true}}, {0, {true, true, true, true}}};
  for (const auto& c : cases) {
    card(std::string(kHead) + "5 310 0\n0 1\n7 10 1f " + std::to_string(c.count) +
         " 0\n-1 0 0\n-1 0 0\n");
    debug_settings_reset();
    ASSERT_EQ(load(), 0);
    script_current_number_set(7, 0);
    ScriptState* s = debug_state(7, 0);
    *s = {};
    std::vector<bool> got;
    for (int entry = 1; entry <= 4; ++entry) {
      std::int32_t hits = 0;
      got.push_back(debug_break_check(debug_table(0), debug_arg_conds(0), 7, 0x12, &hits, 0) ==
                    kDebugRowStop);
      if (got.back()) {
        EXPECT_EQ(hits, entry);
      }
      // Staying inside does not count again; leaving clears the hit flag.
      debug_break_check(debug_table(0), debug_arg_conds(0), 7, 0x14, &hits, 0);
      EXPECT_EQ(debug_break_check(debug_table(0), debug_arg_conds(0), 7, 0x30, &hits, 0), kDebugGoOn);
    }
    EXPECT_EQ(got, c.stops) << c.count;
  }
}

TEST_F(DebugTest, RowSignalsArgumentConditionsAndModesDecide) {
  card(std::string(kHead) + "5 310 0\n0 1\n7 0 ff 0 258\n0 5 0 0 0\n5 320 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  ScriptState* s = debug_state(7, 0);
  *s = {};
  const auto check = [&] {
    std::int32_t hits = 0;
    s->row_hit[0] = 0;
    return debug_break_check(debug_table(0), debug_arg_conds(0), 7, 0x20, &hits, 0);
  };
  EXPECT_EQ(check(), kDebugGoOn);  // the row signal R320.0 is off
  tovi_sim::pmc_set_bit(1, kR, 320, 0, true);
  EXPECT_EQ(check(), kDebugGoOn);  // argument 1 must be 5
  work_.args[1] = 5;
  EXPECT_EQ(check(), kDebugRowStop);
  debug_table(0)->mode = kDebugModeStartEnd;
  EXPECT_EQ(check(), kDebugGoOn);
  std::int32_t hits = 0;
  EXPECT_EQ(debug_break_check(debug_table(0), nullptr, 7, 6, &hits, 0), kDebugPlainStop);
  debug_table(0)->mode = kDebugModeEvery;
  EXPECT_EQ(check(), kDebugPlainStop);
}

// ---- trace files ----

TEST_F(DebugTest, TraceNamesCountInBaseThirtySixAndWrap) {
  char name[24];
  debug_trace_name(name, sizeof name, 7, 0, 0);
  EXPECT_STREQ(name, "QVS007.000");
  debug_trace_name(name, sizeof name, 1005, 36 * 36 + 35, 0);
  EXPECT_STREQ(name, "RBS005.10z");
  debug_trace_name(name, sizeof name, 7, 46655, 1);
  EXPECT_STREQ(name, "TQVS007.zzz");
  card(std::string(kHead) + "5 310 0\n0 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  debug_table(0)->trace_counter = 46655;
  DebugPage page = {1, {"line"}};
  debug_trace_write(&page, 7, 0);
  EXPECT_EQ(debug_table(0)->trace_counter, 0);
  EXPECT_EQ(traces(), std::vector<std::string>{"QVS007.zzz"});
}

// The count starts at 000 at each power-on, and a trace file of that name
// left by an earlier run is never written over: that stop is not written,
// and its first line comes first in the next trace written.
TEST_F(DebugTest, ATraceFileOfAnEarlierRunIsNeverWrittenOver) {
  card(std::string(kHead) + "5 310 0\n0 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  qvtest::write_bytes(dir_.path() / "B" / "QVS007.000", "old\n");
  DebugPage page = {1, {"first"}};
  debug_trace_write(&page, 7, 0);
  page = {1, {"second"}};
  debug_trace_write(&page, 7, 0);
  EXPECT_EQ(traces(), (std::vector<std::string>{"QVS007.000", "QVS007.001"}));
  EXPECT_EQ(trace("QVS007.000"), "old\n");
  EXPECT_EQ(trace("QVS007.001"), "first\nsecond\n");
}

// A bytecode script with a break row over its second statement, armed by the
// start signal: the stop is written as a trace file (no graphics yet) with
// the page's exact lines; having stopped, it stops again at the end.
TEST_F(DebugTest, ABytecodeStopBeforeTheGraphicsAreUpIsWrittenAsATrace) {
  install_script("push $990000400\npush 5\nassign\nend\npush $990000401\npush 6\nassign\nend\n", 7);
  card(std::string(kHead) + "5 310 0\n0 1\n7 8 9 0 0\n-1 0 0\n-1 0 0\n");
  ASSERT_EQ(load(), 0);
  tovi_sim::pmc_set_byte(1, kR, 310, 0x01);
  work_.args[0] = 12;
  work_.args[3] = -4;
  run_qv_bytecode(7, 0);
  EXPECT_EQ(tovi_sim::pmc_get_byte(1, kR, 311), 0x01);  // armed, nothing shown now
  // The stop at the statement end 9, then the end of the script.
  ASSERT_EQ(traces(), (std::vector<std::string>{"QVS007.000", "QVS007.001"}));
  EXPECT_EQ(trace("QVS007.001").substr(0, 20), "QVS#:007(FFFF:0    )");
  const std::string t = trace("QVS007.000");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < t.size();) {
    const std::size_t nl = t.find('\n', at);
    lines.push_back(t.substr(at, nl - at));
    at = nl + 1;
  }
  ASSERT_EQ(lines.size(), 20u) << t;
  EXPECT_EQ(lines[0].substr(0, 22), "QVS#:007(0009:1    ) T");
  EXPECT_EQ(lines[1], "ARG[0]:+12         ARG[2]:+0          ARG[4]:+0         ");
  EXPECT_EQ(lines[2], "ARG[1]:+0          ARG[3]:-4          READ# :+0         ");
  EXPECT_EQ(lines[3], "IN#  0:  +0:    0:    +0:         0:         +0:  0.000000000e+00");
  EXPECT_EQ(lines[4], " UBVAL:BVAL:UWVAL:WVAL  : ULVAL    : LVAL      : DVAL");
  EXPECT_EQ(lines[5], "[0]  5:  +0:    0:    +0:         0:         +0:  0.000000000e+00");
  EXPECT_EQ(lines[15].substr(0, 23), "STEP#(0009) <0000<0000<");
  EXPECT_EQ(lines[17], "TIMER#0:0         #1:-1     #2:0      #3:0     ");
  EXPECT_EQ(lines[18], "     #4:0         #5:0      #6:0     ");
  EXPECT_EQ(lines[19], "RET#:  0.00000000e+00 DISP_VAL#:  0.000000000e+00");
}

// ---- the pages ----

// The values a stop page shows: arguments, input values, the ten value rows
// (NaN with either sign and infinity among the doubles), the result words and
// the ComParm record, at 12:34:56 with 61.504 s since the last stop.
class DebugPageTest : public DebugTest {
 protected:
  void SetUp() override {
    DebugTest::SetUp();
    tovi_sim::set_clock(100000);
    tovi_sim::set_epoch(45296 - 100000 / 125);
    debug_last_stop_tick = 100000 - 7688;
    fill(&work_);
    fill(&work1_);
    script_work_set(&work1_, 1);
    const std::int32_t args[5] = {12, -3, 7, 0, 99};
    std::copy(std::begin(args), std::end(args), work_.args);
    set_field_input_uchar(200);
    set_field_input_char(-5);
    set_field_input_ushort(60000);
    set_field_input_short(-300);
    set_field_input_ulong(4000000000u);
    set_field_input_long(-123456);
    set_field_input_double(2.5);
    script_result_value = 3.5;
    parm_ = {0x8011, 7, 12, -2, 5, 40000, -6};
  }
  void TearDown() override {
    debug_last_stop_tick = 0;
    DebugTest::TearDown();
  }
  static void fill(ScriptWork* w) {
    const double doubles[kScriptWorkValues] = {0.0, -1.5, std::nan(""), -std::nan(""), HUGE_VAL,
                                               1e10, 2.25, -0.001, 123456789.0, 7.0};
    for (int n = 0; n < kScriptWorkValues; ++n) {
      w->ubval[n] = static_cast<std::uint8_t>(n * 20 + 5);
      w->bval[n] = static_cast<std::int8_t>(-(n * 10 + 1));
      w->uwval[n] = static_cast<std::uint16_t>(n * 6000 + 7);
      w->wval[n] = static_cast<std::int16_t>(-(n * 3000) + 9);
      w->ulval[n] = static_cast<std::uint32_t>(n) * 400000000u + 11u;
      w->lval[n] = -(n * 200000000) + 13;
      w->dval[n] = doubles[n];
    }
  }
  static std::vector<std::string> lines(const DebugPage& page) {
    std::vector<std::string> out;
    for (int i = 0; i < page.count; ++i) out.emplace_back(page.lines[i]);
    return out;
  }
  ScriptWork work1_{};
};

// The large window of task index 0: three pages of the stop of script 7 at
// offset 0009 with hit count 3 and its 23 recent positions (FFFF for an end).
TEST_F(DebugPageTest, TheLargeWindowShowsThreePages) {
  script_current_number_set(7, 0);
  script_var_write(kVarScratch, 1.25, 0);
  std::int16_t ring[kDebugRingTask1];
  for (int k = 0; k < kDebugRingTask1; ++k) ring[k] = static_cast<std::int16_t>(0x0009 - k);
  ring[5] = -1;
  DebugPage pages[3] = {};
  qvs_debug_page(kDebugPageLarge, pages, 3, nullptr, 0x0009, ring, 0);
  const std::vector<std::string> expected[3] = {
    {
      "QVS#:007(0009:3    )       Page 1/3",
      "TIME#12:34:56 (1min 1.50sec)",
      "ARG[0]:+12         [3]:+0         ",
      "   [1]:-3          [4]:+99        ",
      "   [2]:+7          READ#:-123456    ",
      "IN#200:  -5:60000:  -300:4000000000",
      " UBVAL:BVAL:UWVAL:WVAL  : ULVAL",
      "[0]  5:  -1:    7:    +9:        11",
      "[1] 25: -11: 6007: -2991: 400000011",
      "[2] 45: -21:12007: -5991: 800000011",
      "[3] 65: -31:18007: -8991:1200000011",
      "[4] 85: -41:24007:-11991:1600000011",
      "[5]105: -51:30007:-14991:2000000011",
      "[6]125: -61:36007:-17991:2400000011",
      "[7]145: -71:42007:-20991:2800000011",
      "[8]165: -81:48007:-23991:3200000011",
      "[9]185: -91:54007:-26991:3600000011",
    },
    {
      "QVS#:007(0009:3    )       Page 2/3",
      "IN#    -123456:  2.500000000e+00",
      "    LVAL      : DVAL",
      "[0]        +13:  0.000000000e+00",
      "[1] -199999987: -1.500000000e+00",
      "[2] -399999987: [DATA NAN]",
      "[3] -599999987: [DATA EMPTY]",
      "[4] -799999987: [DATA HUGENESS]",
      "[5] -999999987:  1.000000000e+10",
      "[6]-1199999987:  2.250000000e+00",
      "[7]-1399999987: -1.000000000e-03",
      "[8]-1599999987:  1.234567890e+08",
      "[9]-1799999987:  7.000000000e+00",
      "STEP#(0009) <0008<0007<0006<0005",
      "  <FFFF<0003<0002<0001<0000<FFFF",
      "  <FFFE<FFFD<FFFC<FFFB<FFFA<FFF9",
      "  <FFF8<FFF7<FFF6<FFF5<FFF4<FFF3",
    },
    {
      "QVS#:007(0009:3    )       Page 3/3",
      "TIMER#0:32785     #1:7     ",
      "     #2:12        #3:-2    ",
      "     #4:5         #5:40000 ",
      "     #6:-6    ",
      "RET#     :  1.250000000e+00",
      "DISP_VAL#:  3.500000000e+00",
    },
  };
  for (int p = 0; p < 3; ++p) EXPECT_EQ(lines(pages[p]), expected[p]) << "page " << p + 1;
}

// A stop of task index 1 (the script task) is a trace: the READ# line in
// place of the arguments, its own value rows, 47 recent positions and a RET#
// line without DISP_VAL#.
TEST_F(DebugPageTest, TheScriptTaskTracePage) {
  script_current_number_set(9, 1);
  script_var_write(kVarScratch, 0.75, 1);
  std::int16_t ring[kDebugRingTask3];
  for (int k = 0; k < kDebugRingTask3; ++k) ring[k] = static_cast<std::int16_t>(0x0100 + 3 * k);
  ring[0] = 0x0120;
  DebugPage page = {};
  qvs_debug_page(kDebugPageTrace, &page, 1, nullptr, 0x0120, ring, 1);
  const std::vector<std::string> expected = {
      "QVS#:009(0120:1    ) TIME#12:34:56 (1min 1.50sec)",
      "READ#:-123456    ",
      " UBVAL:BVAL:UWVAL:WVAL  : ULVAL    : LVAL      : DVAL",
      "[0]  5:  -1:    7:    +9:        11:        +13:  0.000000000e+00",
      "[1] 25: -11: 6007: -2991: 400000011: -199999987: -1.500000000e+00",
      "[2] 45: -21:12007: -5991: 800000011: -399999987: [DATA NAN]",
      "[3] 65: -31:18007: -8991:1200000011: -599999987: [DATA EMPTY]",
      "[4] 85: -41:24007:-11991:1600000011: -799999987: [DATA HUGENESS]",
      "[5]105: -51:30007:-14991:2000000011: -999999987:  1.000000000e+10",
      "[6]125: -61:36007:-17991:2400000011:-1199999987:  2.250000000e+00",
      "[7]145: -71:42007:-20991:2800000011:-1399999987: -1.000000000e-03",
      "[8]165: -81:48007:-23991:3200000011:-1599999987:  1.234567890e+08",
      "[9]185: -91:54007:-26991:3600000011:-1799999987:  7.000000000e+00",
      "STEP#(0120) <0103<0106<0109<010C<010F<0112<0115<0118<011B<011E",
      "  <0121<0124<0127<012A<012D<0130<0133<0136<0139<013C<013F<0142",
      "  <0145<0148<014B<014E<0151<0154<0157<015A<015D<0160<0163<0166",
      "  <0169<016C<016F<0172<0175<0178<017B<017E<0181<0184<0187<018A",
      "TIMER#0:32785     #1:7      #2:12     #3:-2    ",
      "     #4:5         #5:40000  #6:-6    ",
      "RET#:  7.50000000e-01",
  };
  EXPECT_EQ(lines(page), expected);
}

}  // namespace
