// text.h - what the text family shares with the other families: the console
// picture of a screenshot taken while the text console is shown, and the
// effect of f_crt_setmode on texts.
//
// Every function here expects the caller to hold s.mu.
#ifndef QV_PLATFORM_TEXT_H
#define QV_PLATFORM_TEXT_H

#include <cstdint>
#include <vector>

#include "sim.h"

#pragma GCC visibility push(hidden)

namespace tovi {

// Draws the tail of the console text into a width x height picture of palette
// indexes (resized to fit): 8 x 16 cells, the palette's entry nearest white on
// its entry nearest black; escape sequences are left out, LF starts a line,
// long lines wrap.
void text_render_console(const Sim& s, std::vector<std::uint8_t>& pixels, int width, int height);

// The text side of f_crt_setmode(mode): 0xF0xx selects how text bytes are
// read, 19 the large layout's cells, any other mode the normal cells.
void text_set_mode_locked(Sim& s, std::uint16_t mode);

}  // namespace tovi

#pragma GCC visibility pop

#endif
