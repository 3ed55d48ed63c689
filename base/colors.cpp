// colors.cpp - standard colours.
#include "base/colors.h"

#include <cstdlib>
#include <cstring>

// Matches eight fixed colours to the screen palette by a linear search and keeps the found
// indices, which do not follow later palette changes until std_color_indices runs again.
std::uint32_t screen_palette[256] = {};

std::int16_t std_color[kStdColorCount] = {};

// Values run blue, green, red, so {0, 255, 255} is yellow.
const StdColorRow std_color_table[kStdColorCount] = {
    {0, 0, 0, &std_color[kStdBlack]},            // black
    {255, 255, 255, &std_color[kStdWhite]},      // white
    {192, 192, 192, &std_color[kStdLightGrey]},  // light grey
    {128, 128, 128, &std_color[kStdGrey]},       // grey
    {255, 0, 0, &std_color[kStdBlue]},           // blue
    {0, 0, 255, &std_color[kStdRed]},            // red
    {0, 255, 255, &std_color[kStdYellow]},       // yellow
    {0, 255, 0, &std_color[kStdGreen]},          // green
};

int nearest_palette_index(int blue, int green, int red) {
  // Dropping two bits gives the palette's 0 to 63 scale: 255 becomes 63, 192 becomes 48.
  const int b = blue >> 2;
  const int g = green >> 2;
  const int r = red >> 2;
  int best = 0;
  int best_distance = -1;
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t w = screen_palette[i];
    const int d = std::abs(b - static_cast<int>((w >> 16) & 0xFF)) +
                  std::abs(g - static_cast<int>((w >> 8) & 0xFF)) +
                  std::abs(r - static_cast<int>(w & 0xFF));
    // The negative start value makes entry 0 the first candidate; with a cleared palette all
    // distances tie and the result stays 0.
    if (best_distance < 0 || d < best_distance) {
      best = i;
      best_distance = d;
      if (d == 0) break;
    }
  }
  return best;
}

void std_color_indices() {
  for (const StdColorRow& row : std_color_table) {
    *row.cell = static_cast<std::int16_t>(nearest_palette_index(row.blue, row.green, row.red));
  }
}

void colors_reset() {
  std::memset(screen_palette, 0, sizeof screen_palette);
  std::memset(std_color, 0, sizeof std_color);
}
