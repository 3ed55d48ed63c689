// tovi_sim/display.h - simulation control: unit type, pages, palette, figures, images, screenshots,
// draw log. Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_DISPLAY_H
#define TOVI_SIM_DISPLAY_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

// ---- unit and video mode -------------------------------------------------------

// Unit types as f_crt_gettype reports them; bit 0x10 selects the 1024 x 768
// screen, every other value has 640 x 480.
constexpr std::uint16_t kUnitVga = 0x0025;  // 640 x 480 (the default)
constexpr std::uint16_t kUnitXga = 0x0035;  // 1024 x 768
// Video modes of f__setvideomode.
constexpr int kVideoConsole = -1;    // the text console (the initial state)
constexpr int kVideoGraphics = 257;  // 8-bit pixels, 4 pages, the unit's size
constexpr int kVideo16 = 18;         // 640 x 480, 16 colours, 2 pages

// Sets the unit type (any 16-bit value); the screen size follows at the next
// video mode change.
void set_unit_type(std::uint16_t type);
std::uint16_t unit_type();

// ---- probes -----------------------------------------------------------------------

int video_mode();
int active_page();
int visual_page();
// Size of the pages (the unit's screen while the console is shown).
int screen_width();
int screen_height();
// Palette index at physical (x, y) of a page, -1 outside the page or for a
// page that does not exist (no graphics mode set yet).
int pixel(int page, int x, int y);
int visual_pixel(int x, int y);
// 256 words {R bits 0-7, G bits 8-15, B bits 16-23}, 6-bit channels.
std::array<std::uint32_t, 256> palette();

// ---- draw log ---------------------------------------------------------------------

// One graphics call: the tick, the call's name without the f_ prefix
// ("_lineto", "gr_bitblt2"), its number arguments as passed (view
// coordinates; a point list as x, y pairs; a fill mask as its 8 bytes) and
// its text argument when it has one.
struct DrawCall {
  std::uint32_t tick = 0;
  std::string call;
  std::vector<std::int32_t> args;
  std::string text;
};
// The log keeps the last kDrawLogLimit calls, oldest first.
constexpr std::size_t kDrawLogLimit = 200000;
std::vector<DrawCall> draw_log();
void clear_draw_log();

// ---- screenshots ------------------------------------------------------------------

// Writes the visual page as an 8-bit palette PNG (palette channels expanded
// from 6 to 8 bits); while the text console is shown, the console's picture
// in the console colours. The file is written as tools/host_files.h says (a
// link or folder at path is refused, never followed). False with a reason when
// the file cannot be written.
bool save_screenshot(const std::string& path, std::string* error);

}  // namespace tovi_sim

#endif
