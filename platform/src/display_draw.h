// display_draw.h - helpers shared by the display family's source files.
// Every function expects the caller to hold s.mu.
#ifndef QV_PLATFORM_DISPLAY_DRAW_H
#define QV_PLATFORM_DISPLAY_DRAW_H

#include <cstdint>
#include <vector>

#include "display.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// Start of a graphics call: records it in the draw log and clears the status.
void begin_call_locked(Sim& s, const char* call, DrawArgs args);
// Marks the current call as failed (_grstatus < 0).
void fail_call_locked(Sim& s);

// True when the fill mask lets physical (x, y) be written.
inline bool fill_mask_allows(const Sim& s, int x, int y) {
  const DisplayState& d = s.display;
  if (d.fill_solid) return true;
  return (d.fill_mask[static_cast<std::size_t>(y & 7)] >> (7 - (x & 7)) & 1) != 0;
}
// Plots with the current colour where the fill mask allows it.
inline bool plot_filled(Sim& s, int x, int y) {
  if (!fill_mask_allows(s, x, y)) return false;
  return plot_physical(s, x, y, s.display.color);
}
// Plots physical row y from x1 to x2 (x1 <= x2 to be drawn) with the current
// colour through the clip region and the fill mask, as plot_filled would
// pixel by pixel; returns how many pixels were written.
int fill_span(Sim& s, int y, int x1, int x2);

// How draw_line plots: in the pen's colour through the line style (bit 15
// first; the pattern walks on with every pixel, clipped ones too, and carries
// across the edges of one figure), or in the current colour through the fill
// mask when masked.
struct LinePen {
  std::uint8_t color = 0;
  std::uint16_t style = 0xFFFF;
  int bit = 15;  // style bit of the next pixel
  bool masked = false;
};
// Draws the line between physical points, ends inclusive unless skipped;
// returns how many pixels were written.
int draw_line(Sim& s, int x0, int y0, int x1, int y1, LinePen* pen, bool skip_first = false,
              bool skip_last = false);

}  // namespace tovi

#pragma GCC visibility pop

#endif
