// Tests of the MDI key layer against the simulated controller: the hold
// states of ZELE_getkey over time, the keys blocked by the switch walk, the
// soft-key labels and maps of the user screens, and the hand-overs of the
// display to the CNC screens.
#include "base/mdi_keys.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/autochg.h"
#include "base/call_layer.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "support/in_child.h"
#include "support/task_run.h"
#include "support/wait_watch.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr std::uint16_t kKeyA = 'A';
constexpr std::uint16_t kKeyB = 'B';
// The unit type picks the row set of the soft-key map: code 0x1C03 lies on key 28 with 0x0025 and
// on key 19 with 0x0035.
constexpr std::uint16_t kUnitNormal = 0x0025;
constexpr std::uint16_t kUnitWide = 0x0035;

// The key layer keeps its hold in globals such as key_state, so resetting the simulator is not
// enough: settle() has to poll the hold away before a case may assume that its first press is a
// new key.
class MdiKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    settle();
    cnc_path_count = 1;
  }
  // Puts back the globals that the cases write directly. dramAutoChgCntl is not among them,
  // because the one case that sets it does so inside qvtest::in_child.
  void TearDown() override {
    settle();
    key_clrbuf_flag = 0;
    Qvprmcntl[kQvprmSwitchWalk] = 0;
    ctrlnum_info[kCtrlNumTestRunning] = 0;
    cnc_path_count = 0;
    dramQvStatus[0] = 0;
    ncscrn = 0;
    tovi_sim::reset();
  }
  // Ends any hold and kept key of an earlier case.
  static void settle() {
    // 100 ticks exceed the 32-tick first hold, so an old hold is past its release time by the
    // first poll. The release itself happens in ZELE_getkey, hence the polling that follows.
    tovi_sim::advance(100);
    while (ZELE_getkey(0) != 0 || key_state != kKeyNone) tovi_sim::advance(10);
  }
  // Callers subtract a start value from this unsigned clock, so an elapsed time stays right even
  // if the clock wraps.
  static std::uint32_t now() { return tovi_sim::clock(); }
};

TEST_F(MdiKeysTest, ASinglePressIsHeldForItsFirstHoldTimeThenReleased) {
  ASSERT_TRUE(tovi_sim::press_key(kKeyA));
  const std::uint32_t start = now();
  EXPECT_EQ(ZELE_getkey(0), kKeyA);
  EXPECT_EQ(key_state, kKeyNew);
  // The last round advances from tick 31 to 32 and still expects the key, so 32 is the last held
  // tick. The step after the loop reaches 33, where the poll itself performs the release.
  while (now() - start < 32) {
    tovi_sim::advance(1);
    EXPECT_EQ(ZELE_getkey(0), kKeyA) << "tick " << now() - start;
    EXPECT_EQ(key_state, kKeyHeld) << "tick " << now() - start;
  }
  tovi_sim::advance(1);
  EXPECT_EQ(ZELE_getkey(0), 0);
  EXPECT_EQ(key_state, kKeyNone);
}

TEST_F(MdiKeysTest, AKeyDeliveredEveryFourTicksRepeatsFrom32TicksEvery8) {
  const std::uint32_t start = now();
  std::vector<std::uint32_t> repeats;
  for (std::uint32_t t = 0; t <= 60; ++t) {
    while (now() - start < t) tovi_sim::advance(1);
    if (now() - start != t) continue;  // the clock moved on by itself
    // Presses arrive at ticks 0, 4, 8 and so on up to 60, so a fresh one comes well before the
    // hold could end and every poll returns the key.
    if (t % 4 == 0) {
      ASSERT_TRUE(tovi_sim::press_key(kKeyA));
    }
    ASSERT_EQ(ZELE_getkey(0), kKeyA) << "tick " << t;
    if (t == 0) {
      EXPECT_EQ(key_state, kKeyNew);
    } else if (key_state == kKeyRepeatDue) {
      // The repeat state lasts for one poll: the ticks between 32 and 40 must read kKeyHeld again.
      // The next repeat would fall on 64, past the end of the loop.
      repeats.push_back(t);
    } else {
      EXPECT_EQ(key_state, kKeyHeld) << "tick " << t;
    }
  }
  EXPECT_EQ(repeats, (std::vector<std::uint32_t>{32, 40, 48, 56}));
}

TEST_F(MdiKeysTest, AnotherKeyEndsTheHoldAndComesBackAsANewKey) {
  ASSERT_TRUE(tovi_sim::press_key(kKeyA));
  EXPECT_EQ(ZELE_getkey(0), kKeyA);
  tovi_sim::advance(2);
  ASSERT_TRUE(tovi_sim::press_key(kKeyB));
  // B is taken from the buffer here, but the call reports 0, so a caller sees a release between
  // the two keys. B is kept and handed out by the next poll, with no clock tick in between.
  EXPECT_EQ(ZELE_getkey(0), 0);
  EXPECT_EQ(key_state, kKeyNone);
  EXPECT_EQ(ZELE_getkey(0), kKeyB);
  EXPECT_EQ(key_state, kKeyNew);
}

// An injected key equal to the held one keeps the hold without moving its
// release time and never empties the MDI buffer.
TEST_F(MdiKeysTest, AnInjectedHeldKeyKeepsTheReleaseTimeAndTheBuffer) {
  key_clrbuf_flag = 1;
  ASSERT_TRUE(tovi_sim::press_key(kKeyA));
  const std::uint32_t start = now();
  EXPECT_EQ(ZELE_getkey(0), kKeyA);
  // Drops the records of the press and of the first poll, so the search for clrbuf below covers
  // the hold alone.
  tovi_sim::clear_input_log();
  // Polls ticks 1 to 33 with A injected. At tick 33 a poll with 0 would already release the key,
  // as the single-press case shows, so the injection carries it past that point.
  while (now() - start < 33) {
    tovi_sim::advance(1);
    EXPECT_EQ(ZELE_getkey(static_cast<std::int16_t>(kKeyA)), kKeyA);
  }
  tovi_sim::advance(1);
  // Tick 34: had the injections moved the release time, this plain poll would still return A.
  EXPECT_EQ(ZELE_getkey(0), 0);
  EXPECT_EQ(key_state, kKeyNone);
  for (const tovi_sim::InputRecord& r : tovi_sim::input_log()) EXPECT_NE(r.text, "clrbuf");
}

// The block needs both flags: clearing the test-running entry alone, with the switch walk still
// set, lets function keys through again.
TEST_F(MdiKeysTest, TheSwitchWalkBlocksKeysAndFunctionKeysButNotAPeek) {
  Qvprmcntl[kQvprmSwitchWalk] = 1;
  ctrlnum_info[kCtrlNumTestRunning] = 1;
  ASSERT_TRUE(tovi_sim::press_key(kKeyA));
  // The peek must come first. It reports the key and leaves it queued, whereas the call with 0
  // hides it and empties the buffer.
  EXPECT_EQ(ZELE_kbhit(1), 1);
  EXPECT_EQ(ZELE_kbhit(0), 0);
  EXPECT_TRUE(tovi_sim::keys_queued().empty());  // the buffer was emptied
  ASSERT_TRUE(tovi_sim::function_key(0));
  EXPECT_EQ(ZELE_readfkey(), 0);
  ctrlnum_info[kCtrlNumTestRunning] = 0;
  ASSERT_TRUE(tovi_sim::function_key(3));
  // The press blocked earlier does not turn up late: the first read gives the new key and the
  // second finds nothing.
  EXPECT_EQ(ZELE_readfkey(), 235);
  EXPECT_EQ(ZELE_readfkey(), 0);
}

TEST_F(MdiKeysTest, SoftKeyMapsFindTheFirstRowOfTheUnitsMap) {
  // The low byte of a code is the expected group and the high byte the screen, so 0x1C03 is screen
  // 28 in group 3. A group of -1 marks a code for which the search must return null.
  const struct {
    std::int32_t code;
    std::uint16_t unit;
    int group;
    int key;
  } cases[] = {
      {0x1C03, kUnitWide, 3, 19},    // 24 and 28 share key 19 on the wide map
      {0x1803, kUnitWide, 3, 19},
      {0x1C03, kUnitNormal, 3, 28},
      {0x3201, kUnitNormal, 1, 11},
      {0x3605, kUnitWide, 5, 13},
      {0x0501, kUnitNormal, -1, 0},  // no row
  };
  for (const auto& c : cases) {
    const SoftKeyMapRow* row = softkey_map_find(c.code, c.unit);
    if (c.group < 0) {
      EXPECT_EQ(row, nullptr) << std::hex << c.code;
      continue;
    }
    ASSERT_NE(row, nullptr) << std::hex << c.code;
    EXPECT_EQ(row->group, c.group) << std::hex << c.code;
    EXPECT_EQ(row->softkey, c.key) << std::hex << c.code;
  }
}

TEST_F(MdiKeysTest, LabelTextsGiveOneCodePerFiveCharactersAtMostTwelve) {
  // A code is four hex digits plus a closing blank. "0051 0056" has nine characters, so its second
  // group is incomplete and dropped; 70 zeros would make 14 groups, of which 12 are kept.
  const struct {
    std::string text;
    std::vector<std::int32_t> codes;  // then blanks
  } cases[] = {
      {"0051 0056 ", {0x51, 0x56}},
      {"0051 0056", {0x51}},
      {"", {}},
      {"8341 ", {0x8341}},
      {std::string(70, '0'), std::vector<std::int32_t>(12, 0)},
  };
  for (const auto& c : cases) {
    softkey_label_build(c.text.c_str());
    for (int i = 0; i < kSoftKeyLabelWords; ++i) {
      // Checks the words behind the codes too, so remains of a longer label from the case before
      // would show up as something other than a blank (32).
      const std::int32_t want = i < static_cast<int>(c.codes.size()) ? c.codes[i] : 32;
      EXPECT_EQ(softkey_label[i], want) << '"' << c.text << "\" word " << i;
    }
  }
}

TEST_F(MdiKeysTest, UserScreensGetSoftKeysExceptGroups6And7) {
  tovi_sim::set_unit_type(kUnitWide);
  const std::int32_t codes[] = {0x1C03, 0x0106, 0x3201};
  char labels[3][kUserScrnTextSize] = {"0051 ", "0052 ", "0053 0054 "};
  // The texts are passed as one flat block with a row of kUserScrnTextSize characters per code, so
  // text i belongs to codes[i].
  ZELE_setuserskey(3, codes, nullptr, &labels[0][0]);
  const std::vector<tovi_sim::SoftKey> keys = tovi_sim::soft_keys();
  // 0x0106 is in group 6 and gets no key. The other two come back in group order, so 0x3201, the
  // last code given, is first; its text "0053 0054 " becomes "ST".
  ASSERT_EQ(keys.size(), 2u);  // by group and key
  EXPECT_EQ(keys[0].group, 1);
  EXPECT_EQ(keys[0].key, 9);
  EXPECT_EQ(keys[0].screen, 0x32);
  EXPECT_EQ(keys[0].text, "ST");
  EXPECT_EQ(keys[1].group, 3);
  EXPECT_EQ(keys[1].key, 19);
  EXPECT_EQ(keys[1].screen, 0x1C);
  EXPECT_EQ(keys[1].text, "Q");
}

TEST_F(MdiKeysTest, FunctionKeyHandOversPressTheKeyOrCallTheScreen) {
  // A second argument of 255 selects the key press: 233 goes to the CNC as MDI code 0x4074.
  ZELE_fkey_cncscrn(233, 255);
  EXPECT_EQ(tovi_sim::mdi_putc_log(), (std::vector<std::int16_t>{0x4074}));
  EXPECT_EQ(tovi_sim::display_owner(), tovi_sim::DisplayOwner::kCnc);
  EXPECT_EQ(dramQvStatus[0], 1);
  EXPECT_EQ(ncscrn, 0);

  tovi_sim::clear_input_log();
  // Other second arguments call the screen with the value moved up one byte: 2 gives 0x200 and
  // 0xF0 gives 0xf000.
  ZELE_fkey_cncscrn(232, 2);
  ZELE_fkey_cncscrn(static_cast<std::int16_t>(0xE8), static_cast<std::int16_t>(0xF0));
  std::vector<std::string> calls;
  for (const tovi_sim::InputRecord& r : tovi_sim::input_log()) {
    if (r.text.rfind("cncscrn", 0) == 0) calls.push_back(r.text);
  }
  EXPECT_EQ(calls, (std::vector<std::string>{"cncscrn 0x200", "cncscrn 0xf000"}));
}

// The hand-overs wait with the clock running: for the automatic change's
// busy byte, and for the CNC's report of the user screen the operator picks.
TEST_F(MdiKeysTest, TheWaitsOfTheHandOversLetTheClockRun) {
  qvtest::in_child([] {
    // All three fields are set before the task starts, so that it finds the change busy when it
    // reaches ZELE_mdi_disable2.
    dramAutoChgCntl.enabled = 1;
    dramAutoChgCntl.handshake = 1;
    dramAutoChgCntl.busy = 1;
    // Shared ownership keeps the counter alive for the task even if a failed assertion leaves this
    // lambda early; it is atomic because both sides use it.
    auto step = std::make_shared<std::atomic<int>>(0);
    TaskRun run("hand-over", [step] {
      // Registers user screen 0x3201, the one picked further down to end the second wait.
      std::int32_t codes[1] = {0x3201};
      call_crt_setuserscrn(1, 1, codes);
      ZELE_mdi_disable2();
      *step = 1;
      ZELE_cncscrn_wait();
      return 0;
    });
    qvtest::expect_waits_each_tick();  // the busy byte
    // Still 0 proves that the task is held in the first wait and has not reached the second.
    EXPECT_EQ(*step, 0);
    dramAutoChgCntl.busy = 0;
    ASSERT_TRUE(run.until([step] { return *step == 1; }, 5, "the busy byte seen"));
    qvtest::expect_waits_each_tick();  // the CNC screen
    ASSERT_TRUE(tovi_sim::select_user_screen(0x3201));
    ASSERT_TRUE(run.finish(5));
  });
}

}  // namespace
