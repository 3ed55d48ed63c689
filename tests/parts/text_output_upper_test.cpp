// text_output_upper_test.cpp - the CRT definition call of the parts: the
// clip region of its mode and the console it initialises.
#include <gtest/gtest.h>

#include <cstdint>

#include "base/graphics.h"
#include "parts/data_field.h"
#include "tovi.h"
#include "tovi_sim.h"

namespace {

TEST(DefcrtTest, ClipsOnlyInMode1AndInitialisesTheConsole) {
  tovi_sim::reset();
  ASSERT_NE(f__setvideomode(TOVI_VIDEO_GRAPHICS), 0);
  tovi_sim::console_clear();
  tovi_sim::clear_draw_log();
  auto clips = [] {
    int n = 0;
    for (const auto& c : tovi_sim::draw_log()) n += c.call == "_setcliprgn";
    return n;
  };
  const std::int16_t mode0 = 0;
  EXPECT_EQ(QV_defcrt(&mode0), 0);
  EXPECT_EQ(clips(), 0);
  EXPECT_EQ(tovi_sim::console_text(), "\x1b[>5h");
  const std::int16_t mode1 = 1;
  EXPECT_EQ(QV_defcrt(&mode1), 0);
  EXPECT_EQ(clips(), 1);
  EXPECT_EQ(QV_defcrt(nullptr), 0);
}

}  // namespace
