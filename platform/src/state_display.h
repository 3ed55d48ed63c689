// state_display.h - the simulated controller's state of one family: unit type, pages, palette,
// figures, images, screenshots, draw log.
#ifndef QV_PLATFORM_STATE_DISPLAY_H
#define QV_PLATFORM_STATE_DISPLAY_H

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "tovi_sim/display.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// 3-3-2 palette: index i has red level (i >> 5) & 7, green (i >> 2) & 7, blue
// i & 3, each stretched to 6 bits; words {R bits 0-7, G 8-15, B 16-23}.
constexpr std::array<std::uint32_t, 256> palette_332() {
  std::array<std::uint32_t, 256> p{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    const std::uint32_t r = ((i >> 5) & 7) * 63 / 7;
    const std::uint32_t g = ((i >> 2) & 7) * 63 / 7;
    const std::uint32_t b = (i & 3) * 63 / 3;
    p[i] = r | g << 8 | b << 16;
  }
  return p;
}

constexpr std::size_t kDrawLogLimit = 200000;  // oldest entries go first beyond this

struct DisplayState {
  std::uint16_t unit_type = tovi_sim::kUnitVga;
  bool vga_layout = false;  // crt_chgdspsize(1): the next graphics mode is 640 x 480

  // Video mode and its pages (allocated by the first graphics mode; kept
  // while the console is shown, cleared by every mode change).
  int mode = tovi_sim::kVideoConsole;
  int width = 0;  // page size of the current graphics mode
  int height = 0;
  int page_count = 1;
  int bits_per_pixel = 0;
  std::vector<std::vector<std::uint8_t>> pages;
  int active = 0;
  int visual = 0;
  std::array<std::uint32_t, 256> palette = palette_332();

  // View origin (physical position of view 0,0) and the clip region
  // (physical, inclusive, inside the page).
  int org_x = 0;
  int org_y = 0;
  int clip_x1 = 0;
  int clip_y1 = 0;
  int clip_x2 = -1;
  int clip_y2 = -1;

  // Drawing state: colour (low 8 bits), position (view coordinates), line
  // style, fill mask (solid when fill_solid).
  std::uint8_t color = 255;
  int pos_x = 0;
  int pos_y = 0;
  std::uint16_t line_style = 0xFFFF;
  bool fill_solid = true;
  std::array<std::uint8_t, 8> fill_mask{};

  std::int16_t status = 0;  // result of the last graphics call (_grstatus)

  std::deque<tovi_sim::DrawCall> log;
};

}  // namespace tovi

#pragma GCC visibility pop

#endif
