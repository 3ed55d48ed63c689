// Tests of the standard colours: the nearest screen palette entry of each.
#include "base/colors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>

#include "base/colors.h"

namespace {

constexpr std::uint32_t rgb6(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
  return r | g << 8 | b << 16;
}

class StdColorTest : public ::testing::Test {
 protected:
  void SetUp() override { std::fill(std::begin(screen_palette), std::end(screen_palette), 0u); }
  void TearDown() override { SetUp(); }
};

TEST_F(StdColorTest, AllZeroPaletteGivesIndexZeroEverywhere) {
  std::fill(std::begin(std_color), std::end(std_color), std::int16_t{99});
  std_color_indices();
  for (int i = 0; i < kStdColorCount; ++i) EXPECT_EQ(std_color[i], 0) << "colour " << i;
}

TEST_F(StdColorTest, LowestIndexWinsATie) {
  screen_palette[12] = rgb6(0, 0, 63);  // pure blue
  screen_palette[40] = rgb6(0, 0, 63);
  std_color_indices();
  EXPECT_EQ(std_color[kStdBlue], 12);
}

TEST_F(StdColorTest, ValuesAreComparedAsSixBitChannels) {
  // White (255, 255, 255) is (63, 63, 63): an exact match, found past a
  // nearer-by-index entry one step away.
  screen_palette[5] = rgb6(62, 63, 63);
  screen_palette[200] = rgb6(63, 63, 63);
  screen_palette[201] = rgb6(63, 63, 63);
  EXPECT_EQ(nearest_palette_index(255, 255, 255), 200);
}

TEST_F(StdColorTest, EachStandardColourFindsItsEntry) {
  // Channels in their palette places: red bits 0-7, green 8-15, blue 16-23.
  screen_palette[1] = rgb6(63, 63, 63);  // white
  screen_palette[2] = rgb6(48, 48, 48);  // light grey (192 >> 2)
  screen_palette[3] = rgb6(32, 32, 32);  // grey
  screen_palette[4] = rgb6(0, 0, 63);    // blue
  screen_palette[5] = rgb6(63, 0, 0);    // red
  screen_palette[6] = rgb6(63, 63, 0);   // yellow
  screen_palette[7] = rgb6(0, 63, 0);    // green
  screen_palette[8] = rgb6(1, 1, 1);     // not black: index 0 is exact
  std_color_indices();
  const std::int16_t expected[kStdColorCount] = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int i = 0; i < kStdColorCount; ++i) EXPECT_EQ(std_color[i], expected[i]) << "colour " << i;
}

TEST_F(StdColorTest, NearestByTheSumOfChannelDistances) {
  // Target blue 80 (20 in 6 bits), green 0, red 0; distances |db| + |dg| + |dr|.
  screen_palette[0] = rgb6(63, 63, 63);  // 43 + 63 + 63
  screen_palette[10] = rgb6(10, 0, 0);   // 20 + 0 + 10 = 30
  screen_palette[11] = rgb6(4, 4, 24);   // 4 + 4 + 4 = 12
  screen_palette[12] = rgb6(0, 0, 9);    // 11
  EXPECT_EQ(nearest_palette_index(80, 0, 0), 12);
  screen_palette[13] = rgb6(0, 2, 20);  // 2: nearer
  EXPECT_EQ(nearest_palette_index(80, 0, 0), 13);
}

}  // namespace
