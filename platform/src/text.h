// text.h - glyph drawing shared with the display family (the console picture
// of a screenshot taken while the text console is shown).
#ifndef QV_PLATFORM_TEXT_H
#define QV_PLATFORM_TEXT_H

#include <cstdint>
#include <vector>

#include "sim.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// Draws the tail of the console text (escape sequences left out) into a
// width x height picture of palette indexes: 8 x 16 cells, white (7) on
// black (0), as the text console shows it.
void text_render_console(const Sim& s, std::vector<std::uint8_t>& pixels, int width, int height);

}  // namespace tovi

#pragma GCC visibility pop

#endif
