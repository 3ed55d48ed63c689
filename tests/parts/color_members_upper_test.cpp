// color_members_upper_test.cpp - the user line styles and fill patterns of
// the pattern member as the graphic commands of the display lists use them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/color_members.h"
#include "base/graphics.h"
#include "parts/display_list.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

class UserStylesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    clear_styles();
  }
  // The display lists of other tests take their styles from these tables.
  void TearDown() override {
    set_paint_style(kPaintSolid);
    clear_styles();
  }
  static void clear_styles() {
    std::fill(std::begin(user_line_styles), std::end(user_line_styles), 0);
    for (auto& p : user_fill_patterns) std::fill(std::begin(p), std::end(p), 0);
  }
};

// The user line type command takes the 16-bit style at its offset: offset 0
// the low half of the first word, offset 2 two bytes across the words.
TEST_F(UserStylesTest, LineTypeTakesTheSixteenBitStyleAtItsOffset) {
  const std::uint8_t styles[] = {0x34, 0x12, 0xCD, 0xAB, 0xF0, 0xF0, 0x00, 0x00,
                                 0x0F, 0x0F, 0x99, 0x99};
  std::copy(std::begin(styles), std::end(styles), std::begin(user_line_styles));
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  EXPECT_EQ(qv_usrltype(&user_line_styles[0]), 0x1234);
  EXPECT_EQ(draw_state.line_style, 0x1234);
  EXPECT_EQ(qv_usrltype(&user_line_styles[2]), 0xABCD);
  EXPECT_EQ(qv_usrltype(&user_line_styles[11]), 0x0099);  // nothing read past the block
}

// Paint type 20 selects user pattern 4 (its value 4 in the paint types).
TEST_F(UserStylesTest, PaintTypeSelectsTheUserPatternOfItsValue) {
  for (int n = 0; n < kUserFillPatterns; ++n) {
    for (int r = 0; r < kFillPatternBytes; ++r) {
      user_fill_patterns[n][r] = static_cast<std::uint8_t>(r == 0 ? 0x80 | n : n + r);
    }
  }
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  set_paint_style(kPaintPattern);
  ip_usrptype(&ptype_values[4]);
  EXPECT_EQ(draw_state.pattern[0], 0x84);
  EXPECT_EQ(draw_state.pattern[7], 11);
  ip_usrptype(&ptype_values[15]);
  EXPECT_EQ(draw_state.pattern[0], 0x8F);
}

}  // namespace
