// display.h - pixel access shared by the families that draw (figures, texts,
// images, the console picture of a screenshot).
//
// Every function here expects the caller to hold s.mu. Pixels exist only while
// a graphics video mode is set: on the text console (the initial state, and
// after f__setvideomode(-1)) nothing is plotted. Drawing calls of other
// families log themselves with draw_log_locked and set s.display.status (0
// done, -1 failed) for _grstatus; the drawing state they may read (colour,
// position) is in s.display (state_display.h).
#ifndef QV_PLATFORM_DISPLAY_H
#define QV_PLATFORM_DISPLAY_H

#include <cstdint>
#include <string_view>

#include "sim.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// Size of the pages in pixels (the unit's screen, or 640 x 480 after the
// display size change).
int display_width(const Sim& s);
int display_height(const Sim& s);
// True while a graphics video mode is set (not the text console).
inline bool display_in_graphics(const Sim& s) { return s.display.mode != tovi_sim::kVideoConsole; }
// View coordinates -> physical coordinates (adds the view origin).
void view_to_physical(const Sim& s, int* x, int* y);
// Colour stored for c in the current mode (16-colour mode keeps 4 bits).
inline std::uint8_t mode_color(const Sim& s, std::uint8_t c) {
  return s.display.bits_per_pixel == 4 ? static_cast<std::uint8_t>(c & 0x0F) : c;
}
// Row y of the active page (y inside the page).
inline std::uint8_t* active_row(DisplayState& d, int y) {
  return d.pages[static_cast<std::size_t>(d.active)].data() + static_cast<std::size_t>(y) * d.width;
}
// Writes colour c at physical (x, y) of the active page when the point lies
// inside the page and the clip region; false when it was clipped.
inline bool plot_physical(Sim& s, int x, int y, std::uint8_t c) {
  DisplayState& d = s.display;
  if (!display_in_graphics(s)) return false;
  if (x < d.clip_x1 || x > d.clip_x2 || y < d.clip_y1 || y > d.clip_y2) return false;
  active_row(d, y)[x] = mode_color(s, c);
  return true;
}
// Pixels of a page (width x height bytes, row by row), null for a bad page.
std::uint8_t* page_pixels(Sim& s, int page);

// Appends a call to the draw log: its name without the f_ prefix (a string
// literal: the log keeps the pointer), its number arguments as passed and its
// text argument.
void draw_log_locked(Sim& s, const char* call, DrawArgs args, std::string_view text = {});

}  // namespace tovi

#pragma GCC visibility pop

#endif
