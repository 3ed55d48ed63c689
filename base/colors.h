// colors.h - the standard colours of the runtime's own popups, boxes and pads:
// for each of eight fixed colours, the index of the nearest entry of the
// screen palette.
#ifndef QV_BASE_COLORS_H
#define QV_BASE_COLORS_H

#include <cstdint>

enum StdColor : int {
  kStdBlack = 0,
  kStdWhite = 1,
  kStdLightGrey = 2,
  kStdGrey = 3,
  kStdBlue = 4,
  kStdRed = 5,
  kStdYellow = 6,
  kStdGreen = 7,
  kStdColorCount = 8,
};

// Screen palette: 256 words {R bits 0-7, G 8-15, B 16-23}, 6-bit channels;
// the colour member "qv_vcol.dat" fills it at power-on.
extern std::uint32_t screen_palette[256];

// Standard colour cells: the palette index of each standard colour.
extern std::int16_t std_color[kStdColorCount];

// One row of the standard colour table: 8-bit target values and the cell
// that receives the found index.
struct StdColorRow {
  std::int16_t blue;   // compared with bits 16-23 of a palette word
  std::int16_t green;  // bits 8-15
  std::int16_t red;    // bits 0-7
  std::int16_t* cell;
};
extern const StdColorRow std_color_table[kStdColorCount];

// Index 0-255 of the screen palette entry nearest to the 8-bit colour (each
// value reduced to 6 bits, sum of the channel distances, lowest index on a tie).
int nearest_palette_index(int blue, int green, int red);
// Sets the eight standard colour cells from the screen palette.
void std_color_indices();

// The palette and the standard colours cleared, as before power-on reads them.
void colors_reset();

#endif
