// The switches of a screen found by rectangle, as the parts ask for them:
// the state set on the alternate switches under a button, the check box and
// output mode under a part, with no executor to answer.
#include "base/tsw_records.h"

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>

#include "support/lent_switch_rows.h"

namespace {

constexpr int kX1 = 10, kY1 = 20, kX2 = 109, kY2 = 69;

TouchSwitch make_switch(std::int16_t kind, std::uint8_t type, std::int16_t watch) {
  TouchSwitch sw = {};
  sw.kind = kind;
  sw.type = type;
  sw.watch = watch;
  sw.x1 = kX1;
  sw.y1 = kY1;
  sw.x2 = kX2;
  sw.y2 = kY2;
  return sw;
}

// Two screens of switches lent to tsw_list; the switches of screen 1 are
// the ones each case looks at, screen 0 holds one that must never change.
class TswRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    rows_[0] = {1, &other_, 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
    rows_[1] = {0, switches_.data(), 0, nullptr, 0, nullptr, nullptr, 0, nullptr};
    other_ = make_switch(kTswAlternateTwo, kTswSignal, -1);
  }
  void use(std::initializer_list<TouchSwitch> switches) {
    std::int16_t n = 0;
    for (const TouchSwitch& sw : switches) switches_[n++] = sw;
    rows_[1].switch_count = n;
  }

  std::array<TouchSwitch, 4> switches_ = {};
  TouchSwitch other_ = {};
  std::array<TswListRow, 2> rows_ = {};
  LentSwitchRows lent_{rows_.data(), 2, 0};
};

// Only an alternate switch of kind 1 without a watch index, of the signal,
// word or function type, on exactly that rectangle takes the state.
TEST_F(TswRecordsTest, StateSetByRectangleTakesOnlyUnwatchedAlternates) {
  struct Case {
    const char* what;
    TouchSwitch sw;
    std::int16_t state;
  };
  TouchSwitch moved = make_switch(kTswAlternateTwo, kTswSignal, -1);
  moved.x2 = kX2 + 1;
  const Case cases[] = {
      {"signal switch", make_switch(kTswAlternateTwo, kTswSignal, -1), 1},
      {"word switch", make_switch(kTswAlternateTwo, kTswWord, -1), 1},
      {"function switch", make_switch(kTswAlternateTwo, kTswFunction, -1), 1},
      {"watched switch", make_switch(kTswAlternateTwo, kTswSignal, 3), 0},
      {"momentary switch", make_switch(kTswMomentary, kTswSignal, -1), 0},
      {"one-block alternate", make_switch(kTswAlternateOne, kTswSignal, -1), 0},
      {"screen call", make_switch(kTswAlternateTwo, kTswScreenCall, -1), 0},
      {"other rectangle", moved, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use({c.sw});
    EXPECT_EQ(tsw_state_set_by_rect(1, kX1, kY1, kX2, kY2, 1), 1);
    EXPECT_EQ(switches_[0].state, c.state);
  }
  EXPECT_EQ(other_.state, 0);  // screen 0 is not the screen asked for
  // Every match takes the state, and state 0 turns them off again.
  use({make_switch(kTswAlternateTwo, kTswSignal, -1), make_switch(kTswAlternateTwo, kTswWord, -1)});
  EXPECT_EQ(tsw_state_set_by_rect(1, kX1, kY1, kX2, kY2, 1), 2);
  EXPECT_EQ(switches_[0].state + switches_[1].state, 2);
  tsw_state_set_by_rect(1, kX1, kY1, kX2, kY2, 0);
  EXPECT_EQ(switches_[0].state + switches_[1].state, 0);
}

TEST_F(TswRecordsTest, CheckBoxStateAndOutputModeByRectangle) {
  TouchSwitch box = make_switch(kTswMomentary, kTswCheckBox, 5);
  box.output_mode = kTswOutputInverse;
  TouchSwitch plain = make_switch(kTswAlternateTwo, kTswSignal, -1);
  plain.state = 1;
  use({plain, box});
  EXPECT_EQ(checkbox_state_by_rect(1, kX1, kY1, kX2, kY2), 1);  // the box is off
  switches_[1].state = 1;
  EXPECT_EQ(checkbox_state_by_rect(1, kX1, kY1, kX2, kY2), 2);
  EXPECT_EQ(checkbox_state_by_rect(1, kX1, kY1, kX2, kY2 + 1), 1);  // no box there
  EXPECT_EQ(checkbox_state_by_rect(0, kX1, kY1, kX2, kY2), 1);      // the other screen's switch
  EXPECT_EQ(tsw_rect_mode2(1, kX1, kY1, kX2, kY2), 0);
  switches_[1].output_mode = kTswOutputFollows;
  EXPECT_EQ(tsw_rect_mode2(1, kX1, kY1, kX2, kY2), -1);
}

// Before any screen's switches exist every query answers as for a
// rectangle no switch has.
TEST_F(TswRecordsTest, NoRowsAnswerNone) {
  tsw_list = nullptr;
  EXPECT_EQ(tsw_state_set_by_rect(1, kX1, kY1, kX2, kY2, 1), 0);
  EXPECT_EQ(checkbox_state_by_rect(1, kX1, kY1, kX2, kY2), 1);
  EXPECT_EQ(tsw_rect_mode2(1, kX1, kY1, kX2, kY2), -1);
}

}  // namespace
