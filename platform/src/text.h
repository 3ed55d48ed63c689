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

// Draws the page the CNC shows while it owns the display: "CNC screen" and
// the code of its current screen, in the console's cells, in palette entry
// kCncPageText on kCncPageBack (the CNC's own colours, which the picture's
// palette gives those entries).
constexpr std::uint8_t kCncPageBack = 0;
constexpr std::uint8_t kCncPageText = 1;
constexpr std::uint32_t kCncPageBackColor = 0x200000;  // dark blue, 6-bit channels
constexpr std::uint32_t kCncPageTextColor = 0x3F3F3F;  // white
void text_render_cnc_screen(const Sim& s, std::vector<std::uint8_t>& pixels, int width,
                            int height);

// The text side of f_crt_setmode(mode): 0xF0xx selects how text bytes are
// read, 19 the large layout's cells, any other mode the normal cells.
void text_set_mode_locked(Sim& s, std::uint16_t mode);

}  // namespace tovi

#pragma GCC visibility pop

#endif
