// The screen operation loop run on task 1 over three screen groups: taps on
// momentary, alternate and screen-call switches and the PMC bits they write,
// the touch that called a group not pressing the new group's switch, MDI keys
// taken in the pass that reads them, the list box's rows and keys, and the
// one yield of every pass.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "executor/list_items_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/touch_switches_internal.h"
#include "script/msgbox.h"
#include "script/script_values.h"
#include "support/in_child.h"
#include "support/loop_fixture.h"
#include "support/screen_fixture.h"
#include "support/wait_watch.h"

namespace {

using tovi_sim::RunStatus;

constexpr int kAreaR = 5;

constexpr char kPmcInfo[] = "R 0 1999\n";

// MAIN shows itself on R110.0, SETUP on R110.1, LISTS on R110.2.
constexpr char kScreenInf[] =
    "3\n"
    "MAIN PC_BR[110] 0 NULL\n1\nMAIN.crt 0 0\n"
    "SETUP PC_BR[110] 1 NULL\n1\nSETUP.crt 0 0\n"
    "LISTS PC_BR[110] 2 NULL\n1\nLISTS.crt 0 0\n"
    "MAIN NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "SETUP NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n"
    "LISTS NULL 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n";

// A momentary switch setting R100.0, an alternate switch inverting R100.1
// (watch byte 1), a screen call of SETUP at (300..419, 400..459) and a
// momentary switch setting R100.2 that R105.0 interlocks.
constexpr char kMainDef[] =
    "QV2 0\n5 0 3\nD1 MAIN\nD2 MAINDATA\n"
    "K1 0 2 NULL 0 PC_BR[100] 0 1 -1 20 400 139 459 0\n"
    "K1 2 2 NULL 0 PC_BR[100] 1 2 -1 160 400 279 459 1\n"
    "K1 0 5 SETUP NULL 0 -1 300 400 419 459 -1\n"
    "K1 0 2 PC_BR[105] 0 PC_BR[100] 2 1 -1 440 400 559 459 2\n";

// A momentary switch setting R102.0 where MAIN has its screen call; two
// radio buttons of group 1 on R103.0 (on at load) and R103.1; a check box
// inverting R104.0.
constexpr char kSetupDef[] =
    "QV2 0\n5 0 4\nD1 SETUP\nD2 SETUPDATA\n"
    "K1 0 2 NULL 0 PC_BR[102] 0 1 -1 300 400 419 459 0\n"
    "K1 0 17 NULL 0 PC_BR[103] 0 1 1 0 0 0 0 -1 1 -1 20 100 139 139 20\n"
    "K1 0 17 NULL 0 PC_BR[103] 1 1 0 0 0 0 0 -1 2 -1 160 100 279 139 21\n"
    "K1 0 18 NULL 0 PC_BR[104] 0 0 1 0 0 0 0 -1 3 -1 300 100 419 139 22\n";

// A single-choice list box of three rows (20..199, 100..189) over the five
// items of ITEMS, its selection bits in R120, with its scroll buttons up
// (200..219, 100..129) and down (200..219, 160..189); a momentary switch
// setting R100.0 and a radio button on R121.0.
constexpr char kListsDef[] =
    "QV2 0\n3 0 5\nD1 LISTS\nD2 LISTSDATA\n"
    "K1 0 19 NULL 0 PC_BR[120] ITEMS NULL 3 8 20 22 5 0 0 0 0 0 0 0 1 20 100 219 189 10\n"
    "K2 20 100 199 129 1 24 104 4 1 1 0 2 1 0 0 1 20 100 219 129 10\n"
    "K2 20 130 199 159 1 24 134 4 1 1 0 2 1 0 0 2 20 130 219 159 10\n"
    "K2 20 160 199 189 1 24 164 4 1 1 0 2 1 0 0 3 20 160 219 189 10\n"
    "K2 200 100 219 129 2 204 125 210 104 216 125 4 7 0 10\n"
    "K2 200 160 219 189 3 204 164 210 185 216 164 4 7 0 10\n"
    "K1 0 2 NULL 0 PC_BR[100] 0 1 -1 20 400 139 459 0\n"
    "K1 0 17 NULL 0 PC_BR[121] 0 1 0 0 0 0 0 -1 1 -1 160 400 279 459 20\n";
constexpr char kListItems[] = "000001One\n000002Two\n000003Three\n000004Four\n000005Five\n";

struct Write {
  std::uint32_t address;
  std::uint32_t value;
  bool operator==(const Write&) const = default;
};

void PrintTo(const Write& w, std::ostream* os) { *os << "R" << w.address << "=" << w.value; }

class ScreenLoopTest : public ScreenLoopFixture {
 protected:
  void SetUp() override {
    ScreenLoopFixture::SetUp();
    load_screens(kPmcInfo, kScreenInf,
                 {{"MAIN", kMainDef}, {"SETUP", kSetupDef}, {"LISTS", kListsDef}},
                 {{"ITEMS", kListItems}});
    tovi_sim::pmc_clear_write_log();
  }

  // The writes of the runtime to R100..R109 (the switches' bytes).
  static std::vector<Write> switch_writes() {
    std::vector<Write> out;
    for (const tovi_sim::PmcWrite& w : tovi_sim::pmc_write_log()) {
      if (w.area == kAreaR && w.address >= 100 && w.address < 110) {
        out.push_back({w.address, w.value});
      }
    }
    return out;
  }
  static bool bit(int address, int n) { return tovi_sim::pmc_get_bit(1, kAreaR, address, n); }

  static void tap(int x, int y, std::uint32_t hold = 5) {
    tovi_sim::touch(x, y);
    ASSERT_EQ(tovi_sim::run_for(hold), RunStatus::kConditionHeld);
    tovi_sim::release();
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
  }

  static void key(std::uint16_t code) {
    ASSERT_TRUE(tovi_sim::press_key(code));
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
  }

};

TEST_F(ScreenLoopTest, MomentarySwitchHoldsItsBitWhileTouched) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
    EXPECT_TRUE(bit(110, 0));  // the group's display bit
    tovi_sim::touch(80, 430);
    ASSERT_EQ(tovi_sim::run_for(10), RunStatus::kConditionHeld);
    EXPECT_TRUE(bit(100, 0));
    tovi_sim::release();
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    EXPECT_FALSE(bit(100, 0));
    EXPECT_EQ(switch_writes(), (std::vector<Write>{{100, 0x01}, {100, 0x00}}));
    EXPECT_EQ(*exit, -100);  // the group runs on
  });
}

TEST_F(ScreenLoopTest, AlternateSwitchInvertsItsBitOnEachTap) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    tap(200, 430);
    EXPECT_TRUE(bit(100, 1));
    EXPECT_EQ(watch_byte(0, 1), 1);  // shown pressed while on
    tap(200, 430);
    EXPECT_FALSE(bit(100, 1));
    EXPECT_EQ(watch_byte(0, 1), 0);
    tap(200, 430);
    EXPECT_EQ(switch_writes(), (std::vector<Write>{{100, 0x02}, {100, 0x00}, {100, 0x02}}));
  });
}

TEST_F(ScreenLoopTest, ScreenCallEndsTheRunAndItsTouchDoesNotPressTheNewGroup) {
  qvtest::in_child([] {
    // The group run: MAIN, then the group its exit names.
    auto first = std::make_shared<std::atomic<int>>(-100);
    auto second = std::make_shared<std::atomic<int>>(-100);
    static char name[kGroupNameSize] = "MAIN";
    copy_text(base_grp_name, sizeof base_grp_name, name);
    tovi_sim::start_task(1, [first, second] {
      *first = intfunc(name);
      copy_text(name, sizeof name, func_top);
      copy_text(base_grp_name, sizeof base_grp_name, name);
      *second = intfunc(name);
    });
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    tovi_sim::touch(350, 430);
    ASSERT_EQ(tovi_sim::run_until([first] { return *first != -100; }, 20),
              RunStatus::kConditionHeld);
    EXPECT_EQ(*first, 256 + 2);  // the switch's key code
    EXPECT_STREQ(name, "SETUP");

    // The finger still rests on the panel where SETUP has its switch.
    ASSERT_EQ(tovi_sim::run_for(20), RunStatus::kConditionHeld);
    EXPECT_FALSE(bit(110, 0));  // MAIN is left, SETUP shown
    EXPECT_TRUE(bit(110, 1));
    tovi_sim::release();
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    EXPECT_FALSE(bit(102, 0));
    EXPECT_EQ(switch_writes(), std::vector<Write>{});
    // A new touch presses it.
    tovi_sim::touch(350, 430);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    EXPECT_TRUE(bit(102, 0));
    EXPECT_EQ(*second, -100);
  });
}

TEST_F(ScreenLoopTest, ARadioButtonTurnsTheOtherOfItsGroupOffAndACheckBoxInvertsItsBit) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    EXPECT_TRUE(bit(103, 0));  // set at load
    start_loop("SETUP", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    tap(200, 120);
    EXPECT_FALSE(bit(103, 0));
    EXPECT_TRUE(bit(103, 1));
    const TouchSwitch* sw = tsw_switches(scrn_name_index("SETUP"));
    EXPECT_EQ(sw[1].state, 0);
    EXPECT_EQ(sw[2].state, 1);
    EXPECT_EQ(watch_byte(1, 21), 1);  // stays shown on after the release
    EXPECT_EQ(watch_byte(1, 20), 0);
    tap(200, 120);  // on already: nothing changes
    EXPECT_TRUE(bit(103, 1));
    EXPECT_EQ(sw[2].state, 1);
    tap(350, 120);
    EXPECT_TRUE(bit(104, 0));
    tap(350, 120);
    EXPECT_FALSE(bit(104, 0));
  });
}

// The keys come from the MDI keyboard: the loop notes each key it reads for
// the detector, which takes it.
TEST_F(ScreenLoopTest, TheKeySequenceOfTheLicenceNoticeOpensItsGroup) {
  qvtest::in_child([] {
    static GpLicenseBlock block = {};
    block.trigger_key = 'L';
    block.presses_needed = 3;
    gplicense = &block;
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    key('L');
    key('L');
    EXPECT_EQ(*exit, -100);
    EXPECT_EQ(block.press_count, 2);
    ASSERT_TRUE(tovi_sim::press_key('L'));
    tovi_sim::run_until([exit] { return *exit != -100; }, 10);  // the run ends
    EXPECT_EQ(*exit, 0);
    EXPECT_STREQ(func_top, "L00");
    EXPECT_EQ(block.triggered, 1);
    EXPECT_EQ(block.last_key, 0);
  });
}

// A key that nothing on the screen takes is used up in the pass that reads
// it: the function key pressed after it still hands the display over.
TEST_F(ScreenLoopTest, AKeyIsTakenInThePassThatReadsItAndAFunctionKeyStillActs) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    key(tovi_sim::kKeyInput);
    key('A');
    EXPECT_TRUE(tovi_sim::keys_queued().empty());
    EXPECT_EQ(*exit, -100);
    ASSERT_TRUE(tovi_sim::function_key(0));
    tovi_sim::run_until([exit] { return *exit != -100; }, 10);
    EXPECT_EQ(*exit, static_cast<std::int16_t>(0xFFE8));  // POS
  });
}

// A tap on a list box's row gives the box the focus and its key mode and
// selects the row's item (a single choice: the other bits go off); a second
// tap deselects it. In key mode the page keys turn the pages, INPUT toggles
// the current item and the scroll buttons move a line, while the keys never
// reach the switch touched last. The radio button takes the focus and ends
// the key mode: INPUT chooses nothing then.
TEST_F(ScreenLoopTest, AListBoxRowIsChosenByATapAndThePagesTurnWithTheKeys) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("LISTS", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    const auto r120 = [] { return tovi_sim::pmc_get_byte(1, kAreaR, 120); };
    struct Step {
      int x, y;                // a tap, or
      std::uint16_t key;       // a key
      std::uint8_t selection;  // R120 after it
      std::int32_t row_cursor;
    };
    const Step steps[] = {
        {100, 145, 0, 0x02, 1},                   // row 2: item 1
        {100, 145, 0, 0x00, 1},                   // again: deselected
        {100, 115, 0, 0x01, 1},                   // row 1: item 0
        {100, 175, 0, 0x04, 1},                   // row 3: item 2, item 0 off
        {0, 0, tovi_sim::kKeyPageDown, 0x04, 1},  // top item 2
        {100, 175, 0, 0x10, 1},                   // row 3: item 4
        {0, 0, tovi_sim::kKeyPageUp, 0x10, 1},    // top and current item 0
        {0, 0, tovi_sim::kKeyInput, 0x01, 1},     // toggles item 0
        {210, 175, 0, 0x01, 1},                   // down: current item 1
        {0, 0, tovi_sim::kKeyInput, 0x02, 1},     //
        {80, 430, 0, 0x02, 1},                    // the momentary switch
        {0, 0, tovi_sim::kKeyDown, 0x02, 1},      // current item 2
        {0, 0, tovi_sim::kKeyInput, 0x04, 1},     //
        {220, 430, 0, 0x04, 0},                   // the radio button
        {0, 0, tovi_sim::kKeyInput, 0x04, 0},     // no key mode
        {100, 115, 0, 0x01, 1},                   // row 1: item 0
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message() << step.x << "," << step.y << " key " << step.key);
      if (step.key != 0) {
        key(step.key);
      } else {
        tap(step.x, step.y);
      }
      EXPECT_EQ(r120(), step.selection);
      EXPECT_EQ(list_row_cursor, step.row_cursor);
    }
    // The switch was pressed by its own tap only.
    EXPECT_EQ(switch_writes(), (std::vector<Write>{{100, 0x01}, {100, 0x00}}));
    EXPECT_EQ(*exit, -100);
  });
}

// The zero-tick waits of task 1 per tick over the next ticks ticks.
std::map<std::uint32_t, int> waits_per_tick(std::uint32_t ticks) {
  const qvtest::WaitWatch w = qvtest::watch_waits(ticks);
  EXPECT_EQ(w.status, RunStatus::kBudgetExceeded);
  return w.waits;
}

void expect_one_wait_a_tick(std::uint32_t ticks) {
  const std::uint32_t start = tovi_sim::clock();
  const std::map<std::uint32_t, int> waits = waits_per_tick(ticks);
  for (const auto& [tick, n] : waits) EXPECT_EQ(n, 1) << "tick " << tick;
  EXPECT_GE(waits.size(), ticks - 1);
  EXPECT_EQ(tovi_sim::clock() - start, ticks);
}

TEST_F(ScreenLoopTest, EveryPassYieldsOnceWithAZeroTickWait) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    expect_one_wait_a_tick(100);
    // A finger resting on an interlocked switch and one beside every switch.
    tovi_sim::pmc_set_bit(1, kAreaR, 105, 0, true);
    ASSERT_EQ(tovi_sim::run_for(2), RunStatus::kConditionHeld);  // the image takes it
    tovi_sim::touch(500, 430);
    expect_one_wait_a_tick(50);
    tovi_sim::release();
    tovi_sim::touch(600, 10);
    expect_one_wait_a_tick(50);
    EXPECT_EQ(switch_writes(), std::vector<Write>{});
  });
}

// ---- an alternate switch without a watch index ----

// An alternate switch with two action blocks (on: R106.0, off: R106.1) but
// no watch index.
constexpr char kUnwatchedDef[] =
    "QV2 0\n1 0 0\nD1 MAIN\nD2 MAINDATA\n"
    "K1 1 2 NULL 0 PC_BR[106] 0 1 PC_BR[106] 1 1 -1 160 400 279 459 -1\n";

class UnwatchedSwitchLoopTest : public ScreenLoopTest {
 protected:
  void SetUp() override {
    ScreenLoopFixture::SetUp();
    load_screens(kPmcInfo, kScreenInf, {{"MAIN", kUnwatchedDef}, {"SETUP", kSetupDef}});
    tovi_sim::pmc_clear_write_log();
  }
};

// The switch's state never changes: every tap runs its off block.
TEST_F(UnwatchedSwitchLoopTest, AnAlternateSwitchWithoutAWatchIndexKeepsItsState) {
  qvtest::in_child([] {
    auto exit = std::make_shared<std::atomic<int>>(-100);
    start_loop("MAIN", exit);
    ASSERT_EQ(tovi_sim::run_for(5), RunStatus::kConditionHeld);
    tap(200, 430);
    tap(200, 430);
    EXPECT_EQ(tsw_switches(scrn_name_index("MAIN"))[0].state, 0);
    EXPECT_EQ(switch_writes(), (std::vector<Write>{{106, 0x02}}));
    EXPECT_FALSE(bit(106, 0));
    EXPECT_TRUE(bit(106, 1));
    EXPECT_EQ(*exit, -100);
  });
}

}  // namespace

namespace {

// The operator's answer to a script message box (the switch index the box's
// type-13 switch left in the record) reaches the script variable 990000008
// when the loop takes the answered box.
TEST(ScriptMsgBoxAnswer, AnsweredBoxGivesItsAnswerToTheScriptVariable) {
  ScriptMsgBox box{};
  ScriptMsgBox* saved = gpmsgbox;
  gpmsgbox = &box;
  EXPECT_FALSE(msgbox_answer_take()) << "no box answered";
  box.state = kMsgBoxAnswered;
  box.spare = 2;
  EXPECT_TRUE(msgbox_answer_take());
  double answer = -1;
  ASSERT_EQ(script_var_read(990000008, &answer, 0), 0);
  EXPECT_EQ(answer, 2.0);
  EXPECT_EQ(box.state, kMsgBoxNone);
  EXPECT_FALSE(msgbox_answer_take()) << "taken once";
  msgbox_answer_set(0);
  gpmsgbox = saved;
}

}  // namespace

namespace {

// The set-up of a box's popup group draws the shown box: its icon where the
// group's area member places it. The record keeps no place of its own: its
// leading spare bytes stay zero.
class ScriptMsgBoxSetup : public ScreenTablesTest {};

TEST_F(ScriptMsgBoxSetup, TheIconStandsWhereTheAreaMemberSaysAndTheSpareBytesStayZero) {
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  install_container(ContainerBuilder()
                        .member("M02AREA.DAT", "120 44\n1 0 0 10 7 0\n")
                        .member("MBICO000.PRT",
                                "0 0 0 0 1 0 0 0 0 0 0 0\nr 0 0 15 0 15 15 0 15 1 0 200\n")
                        .bytes());
  ScriptMsgBox box{};
  box.state = kMsgBoxShown;
  box.box = 2;
  box.icon = 1;
  std::strcpy(box.screen, "M02");
  ScriptMsgBox* saved = gpmsgbox;
  gpmsgbox = &box;
  const int result = _setup("M02");
  gpmsgbox = saved;
  EXPECT_EQ(result, 0);
  EXPECT_EQ(box.state, kMsgBoxShown) << "the box is drawn";
  EXPECT_EQ(tovi_sim::pixel(0, 125, 50), 200) << "the icon at (120, 44)";
  const std::uint8_t zero[4] = {};
  EXPECT_EQ(std::memcmp(&box, zero, sizeof zero), 0) << "the record's first four bytes";
}

}  // namespace
