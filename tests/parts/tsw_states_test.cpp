// The first states of the switches of a screen just read, with no executor:
// key codes, the radio button's and check box's outputs and the watch byte
// of a radio button that starts on.
#include "parts/tsw_states.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "datafunc/var_names.h"
#include "support/lent_switch_rows.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

constexpr int kScreen = 1;

// Screen 1 of two is operated; its switches write into bytes of the test.
class TswStatesTest : public ::testing::Test {
 protected:
  void SetUp() override { SWwatch = watch_.data(); }
  void TearDown() override {
    if (SWwatch == watch_.data()) SWwatch = nullptr;  // the fixture's own bytes
    tsw_states_reset();
  }
  void use(std::initializer_list<TouchSwitch> switches) {
    std::int16_t n = 0;
    for (const TouchSwitch& sw : switches) switches_[n++] = sw;
    rows_[kScreen] = {n, switches_.data(), 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
  }
  TouchSwitch bit_switch(std::uint8_t type, std::int16_t watch) {
    TouchSwitch sw = {};
    sw.type = type;
    sw.watch = watch;
    sw.radio_bit = -1;
    sw.block1.bit.location = SignalLocation::memory(outputs_.data(), sizeof outputs_);
    sw.block1.bit.kind = kVarMemory;
    return sw;
  }

  std::array<TouchSwitch, 4> switches_ = {};
  std::array<TswListRow, 2> rows_ = {};
  LentSwitchRows lent_{rows_.data(), 2, kScreen};
  std::array<std::uint8_t, 2 * kSwWatchBytes> watch_ = {};
  std::array<std::uint8_t, 2> outputs_ = {};
};

TEST_F(TswStatesTest, SwitchesJustReadTakeTheirFirstStates) {
  TouchSwitch radio = bit_switch(kTswRadio, 2);  // momentary, starts on, output bit 9
  radio.initial_state = 1;
  radio.radio_bit = 9;
  TouchSwitch box = bit_switch(kTswCheckBox, -1);  // starts on, output inverse at bit 3
  box.check_initial = 1;
  box.output_mode = kTswOutputInverse;
  box.block1.bit.bit = 3;
  outputs_[0] = 0x08;
  TouchSwitch lost = bit_switch(kTswNone, -1);  // a box that lost its data: left alone
  lost.state = 1;
  TouchSwitch plain = bit_switch(kTswSignal, 5);
  plain.state = 1;
  use({radio, box, lost, plain});
  init_tsw_states();
  EXPECT_EQ(switches_[0].key_code, 256);
  EXPECT_EQ(switches_[1].key_code, 257);
  EXPECT_EQ(switches_[2].key_code, 0);
  EXPECT_EQ(switches_[3].key_code, 259);
  EXPECT_EQ(switches_[0].state, 1);
  EXPECT_EQ(switches_[1].state, 1);
  EXPECT_EQ(switches_[2].state, 1);
  EXPECT_EQ(switches_[3].state, 0);
  EXPECT_EQ(outputs_[1], 0x02);                       // the radio's bit 9: byte 1, bit 1
  EXPECT_EQ(outputs_[0], 0x00);                       // the check box on: its inverse output reset
  EXPECT_EQ(watch_[kScreen * kSwWatchBytes + 2], 1);  // the radio shown on
  EXPECT_EQ(watch_[2], 0);                            // not on the other screen's row
  EXPECT_EQ(watch_[kScreen * kSwWatchBytes + 5], 0);  // init leaves other watch bytes
}

// An alternate switch toggles its state and watch bit; a momentary one only
// sets the bit; one without a watch index is left alone.
TEST_F(TswStatesTest, ToggleFollowsTheSwitchKind) {
  TouchSwitch alternate = bit_switch(kTswSignal, 4);
  alternate.kind = kTswAlternateTwo;
  TouchSwitch unwatched = bit_switch(kTswSignal, -1);
  unwatched.kind = kTswAlternateTwo;
  use({alternate, bit_switch(kTswSignal, 6), unwatched});
  std::uint8_t* row = &watch_[kScreen * kSwWatchBytes];
  tsw_toggle(&switches_[0]);
  EXPECT_EQ(switches_[0].state, 1);
  EXPECT_EQ(row[4], 1);
  tsw_toggle(&switches_[0]);
  EXPECT_EQ(switches_[0].state, 0);
  EXPECT_EQ(row[4], 0);
  tsw_toggle(&switches_[1]);
  EXPECT_EQ(switches_[1].state, 0);
  EXPECT_EQ(row[6], 1);
  tsw_toggle(&switches_[2]);
  EXPECT_EQ(switches_[2].state, 0);
  EXPECT_EQ(swwatch_byte(&switches_[2]), nullptr);
  // The reset frees the table power-on allocated.
  SWwatch = static_cast<std::uint8_t*>(f_calloc(2 * kSwWatchBytes, 1));
  ASSERT_NE(SWwatch, nullptr);
  const std::size_t used = tovi_sim::heap_used();
  tsw_states_reset();
  EXPECT_EQ(swwatch_byte(&switches_[0]), nullptr);
  EXPECT_EQ(tovi_sim::heap_used(), used - 2 * kSwWatchBytes);
}

}  // namespace
