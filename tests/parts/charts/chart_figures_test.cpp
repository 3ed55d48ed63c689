// The figures that meters, graphs and charts share, at the ends of the
// platform's 16-bit coordinate and angle words.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/graphics.h"
#include "parts/display_list.h"
#include "parts/meters_internal.h"
#include "support/figure_calls.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

class ChartFiguresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tovi_sim::reset();
    ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
    set_draw_origin(0, 0);
    tovi_sim::clear_draw_log();
  }
  void TearDown() override { set_draw_origin(0, 0); }
};

// An angle past the 16-bit angle word points where the same direction a
// whole number of turns back points (a needle of a dial at 3200 to 3276.7
// degrees reaches 3560 degrees at its end).
TEST_F(ChartFiguresTest, AnglePastTheWordKeepsItsDirection) {
  const DrawState saved = draw_state;
  draw_state.arc_mode = 1;  // the arc rows compute their end points
  const struct {
    int angle, same;
  } cases[] = {{35600, 32000}, {40000, 32800}, {-35600, -32000}, {-40000, -32800}, {900, 900}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.angle);
    int x = 0;
    int y = 0;
    int sx = 0;
    int sy = 0;
    chart_arc_point(300, 200, 100, c.angle, &x, &y);
    chart_arc_point(300, 200, 100, c.same, &sx, &sy);
    EXPECT_EQ(x, sx);
    EXPECT_EQ(y, sy);
    EXPECT_NE(x, 0);
  }
  draw_state = saved;
}

// A line end past the 16-bit coordinate range stays at the range's end, off
// the screen, instead of wrapping round onto it.
TEST_F(ChartFiguresTest, LineEndPastTheRangeStaysOffTheScreen) {
  chart_line(100, 100, 100 + 65536, 100, 5, 1);
  EXPECT_EQ(qvtest::call_args("_lineto", true), (std::vector<std::int32_t>{INT16_MAX, 100}));
}

}  // namespace
