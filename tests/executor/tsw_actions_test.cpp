// Conditions and actions of touch switches: the interlock and no-action
// tests, the timed switch-off of exclusive switches, the outputs that must
// not outlive their screen, the property queue taken whole, and the paced
// refresh pass.
#include <gtest/gtest.h>

#include "base/alloc.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/screen_refresh_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "support/screen_fixture.h"

namespace {

constexpr int kAreaR = 5;

class SwitchActionsTest : public ScreenTablesTest {
 protected:
  void SetUp() override {
    ScreenTablesTest::SetUp();
    pmc_image_use();
    SWwatch = watch_;
    switches_ = static_cast<TouchSwitch*>(checked_calloc(kSwitches, sizeof(TouchSwitch)));
    for (int i = 0; i < kSwitches; ++i) {
      TouchSwitch& sw = switches_[i];
      copy_name(sw.interlock_name, "NULL");
      copy_name(sw.second_name, "NULL");
      copy_name(sw.block1.text, "NULL");
      copy_name(sw.block2.text, "NULL");
      sw.watch = static_cast<std::int16_t>(i);
      sw.key_code = static_cast<std::int16_t>(kTswKeyCodeBase + i);
    }
    tsw_list[0] = {kSwitches, switches_, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
    op_scrn = 0;
    tovi_sim::pmc_clear_write_log();
  }
  void TearDown() override {
    SWwatch = nullptr;  // the fixture's own bytes
    touch_input_reset();
    loop_records_reset();
    ScreenTablesTest::TearDown();
  }
  template <std::size_t N>
  static void copy_name(char (&out)[N], const char* text) {
    copy_text(out, N, text);
  }
  // A bit action on R byte.bit with the operation.
  static TswBitAction bit_on(const char* name, int bit, std::uint8_t op) {
    TswBitAction a = {};
    a.kind = resolve_byte_var(name, &a.location);
    a.bit = bit;
    a.op = op;
    return a;
  }
  static bool r(int address, int bit) { return tovi_sim::pmc_get_bit(1, kAreaR, address, bit); }

  static constexpr int kSwitches = 4;
  TouchSwitch* switches_ = nullptr;
  std::uint8_t watch_[kScreens * 100] = {};
};

TEST_F(SwitchActionsTest, InterlockAndNoActionTests) {
  TouchSwitch& sw = switches_[0];
  EXPECT_EQ(tsw_interlocked(0, switches_), 0);  // "NULL" and no condition: never blocked
  EXPECT_EQ(tsw_hold_off(0, switches_), 0);
  copy_name(sw.interlock_name, "PC_BR[10]");
  sw.interlock_bit = 3;
  EXPECT_EQ(tsw_interlocked(0, switches_), 0);
  set_r(10, 3, true);
  EXPECT_EQ(tsw_interlocked(0, switches_), 1);
  EXPECT_EQ(tsw_show_state(0, switches_), 1);
  // The no-action bit wins over the interlock.
  sw.noact_kind = resolve_byte_var("PC_BR[11]", &sw.noact_location);
  sw.noact_bit = 0;
  set_r(11, 0, true);
  EXPECT_EQ(tsw_show_state(0, switches_), 2);
  EXPECT_EQ(tsw_hold_off(0, switches_), 1);
  // A hold signal that is off makes an exclusive switch go off.
  set_r(11, 0, false);
  copy_name(sw.second_name, "PC_BR[12]");
  sw.second_bit = 7;
  EXPECT_EQ(tsw_hold_off(0, switches_), 1);
  set_r(12, 7, true);
  EXPECT_EQ(tsw_hold_off(0, switches_), 0);
  // An interlock bit number outside 0..7 tests nothing.
  sw.interlock_bit = 8;
  EXPECT_EQ(tsw_interlocked(0, switches_), 0);
}

TEST_F(SwitchActionsTest, AnInterlockedExclusiveSwitchGoesOffOnlyAfterItsTimeWithoutInterlock) {
  TouchSwitch& sw = switches_[0];
  sw.type = kTswOutput9;
  sw.kind = kTswAlternateTwo;
  sw.block1.bit = bit_on("PC_BR[20]", 0, kTswBitSet);
  sw.block2.bit = bit_on("PC_BR[20]", 0, kTswBitReset);
  copy_name(sw.interlock_name, "PC_BR[10]");
  sw.interlock_bit = 0;
  sw.auto_off_time = 5;
  set_r(20, 0, true);
  sw.state = 1;
  sw.on_time = static_cast<std::int32_t>(f_time(nullptr));
  set_r(10, 0, true);
  tovi_sim::advance(125 * 10);
  tsw_auto_off(0);
  EXPECT_EQ(sw.state, 1);  // the interlock lasts: the time restarts
  set_r(10, 0, false);
  tovi_sim::advance(125 * 4);
  tsw_auto_off(0);
  EXPECT_EQ(sw.state, 1);
  tovi_sim::advance(125);
  tsw_auto_off(0);
  EXPECT_EQ(sw.state, 0);
  EXPECT_EQ(sw.on_time, 0);
  EXPECT_FALSE(r(20, 0));
}

TEST_F(SwitchActionsTest, OutputsThatMustNotOutliveTheirScreen) {
  // 0: exclusive, kind 1, off action resets R30.0. 1: type 10 following a
  // signal that is on: it keeps its output. 2: type 10 whose signal is off.
  switches_[0].type = kTswOutput9;
  switches_[0].kind = kTswAlternateTwo;
  switches_[0].block2.bit = bit_on("PC_BR[30]", 0, kTswBitReset);
  switches_[0].state = 1;
  switches_[1].type = kTswOutput10;
  switches_[1].state_from_signal = 1;
  switches_[1].block1.bit = bit_on("PC_BR[30]", 1, kTswBitSet);
  switches_[1].block2.bit = bit_on("PC_BR[31]", 0, kTswBitSet);
  switches_[1].on_time = 7;
  switches_[2].type = kTswOutput10;
  switches_[2].state_from_signal = 1;
  switches_[2].block1.bit = bit_on("PC_BR[30]", 2, kTswBitSet);
  switches_[2].block2.bit = bit_on("PC_BR[31]", 1, kTswBitSet);
  switches_[2].state = 1;
  set_r(30, 0, true);
  set_r(30, 1, true);
  set_r(30, 2, true);
  set_r(31, 0, true);
  tsw_outputs_reset(0);
  EXPECT_FALSE(r(30, 0));
  EXPECT_EQ(switches_[0].state, 0);
  EXPECT_TRUE(r(30, 1));
  EXPECT_EQ(switches_[1].state, 1);
  EXPECT_EQ(switches_[1].on_time, 0);
  EXPECT_FALSE(r(30, 2));
  EXPECT_EQ(switches_[2].state, 0);
}

TEST_F(SwitchActionsTest, ThePropertyQueueIsTakenWholeAndEmptied) {
  // Three nodes, counted as two: the third is dropped unapplied (and freed).
  PropChgNode* next = nullptr;
  for (int i = 0; i < 3; ++i) {
    auto* n = static_cast<PropChgNode*>(checked_calloc(1, sizeof(PropChgNode)));
    n->part_id = static_cast<char*>(checked_calloc(8, 1));
    n->value_text = static_cast<char*>(checked_calloc(8, 1));
    n->next = next;
    next = n;
  }
  gpropchg_tbl->first = next;
  gpropchg_tbl->count = 2;
  EXPECT_EQ(prop_queue_drain(), -1);  // the OR of what the changes answered
  EXPECT_EQ(gpropchg_tbl->count, 0);
  EXPECT_EQ(gpropchg_tbl->first, nullptr);
  EXPECT_EQ(prop_queue_drain(), 0);
}

TEST_F(SwitchActionsTest, TheSlowTextWindowAndAPassBrokenOffByATouch) {
  // No group: the pass refreshes nothing but keeps its pacing.
  const std::uint32_t start = tovi_sim::clock();
  text_read_window = start - 249;
  touch_poll.mode = kTouchPollActive;
  grp_refresh_pass("NONE");
  EXPECT_EQ(text_read_window, start - 249);
  EXPECT_EQ(tovi_sim::clock(), start + 1);  // the zero-tick wait
  text_read_window = tovi_sim::clock() - 250;
  grp_refresh_pass("NONE");
  EXPECT_EQ(text_read_window, start + 1);
  EXPECT_EQ(touch_poll.pass_result, kTouchPassComplete);
  // A touch waiting: the pass is reported broken off.
  drmTplQue.entry[0] = {1, 5, 5};
  drmTplQue.write = 1;
  touch_poll.mode = kTouchPollActive;
  touch_poll.tick = tovi_sim::clock() - 20;
  grp_refresh_pass("NONE");
  EXPECT_EQ(touch_poll.pass_result, kTouchPassBroken);
  touch_ring_empty();
}

}  // namespace
