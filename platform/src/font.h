// font.h - the built-in glyph tables, generated at build time from the
// shinonome bitmap fonts (fonts/convert.cmake, tools/qvfont.cpp).
//
// A glyph is 16 rows from the top of its cell; a row is 1 byte (8 x 16
// glyphs) or 2 bytes (16 x 16 glyphs), bit 7 of the first byte the leftmost
// pixel. Bit (i % 8) of Present[i / 8] is set when glyph i exists.
#ifndef QV_PLATFORM_FONT_H
#define QV_PLATFORM_FONT_H

#include <cstdint>

#pragma GCC visibility push(hidden)

namespace tovi {

constexpr int kGlyphRows = 16;
constexpr int kHalfGlyphs = 256;                 // indexed by the byte
constexpr int kHalfGlyphBytes = 16;              // 8 x 16
constexpr int kJisSide = 94;                     // rows and cells 0x21..0x7E
constexpr int kJisGlyphs = kJisSide * kJisSide;  // indexed by (row - 0x21) * 94 + cell - 0x21
constexpr int kJisGlyphBytes = 32;               // 16 x 16

// ISO 8859-1 (shnm8x16a): ASCII 0x20-0x7E and 0xA0-0xFF.
extern const std::uint8_t kLatin1Glyphs[kHalfGlyphs * kHalfGlyphBytes];
extern const std::uint8_t kLatin1Present[kHalfGlyphs / 8];
// JIS X 0201 (shnm8x16r): the half-width katakana 0xA1-0xDF are used.
extern const std::uint8_t kKanaGlyphs[kHalfGlyphs * kHalfGlyphBytes];
extern const std::uint8_t kKanaPresent[kHalfGlyphs / 8];
// JIS X 0208 (shnmk16).
extern const std::uint8_t kKanjiGlyphs[kJisGlyphs * kJisGlyphBytes];
extern const std::uint8_t kKanjiPresent[(kJisGlyphs + 7) / 8];

}  // namespace tovi

#pragma GCC visibility pop

#endif
