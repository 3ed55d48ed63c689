// color_members.h - the colour and pattern members: the screen palette of
// "qv_vcol.dat", the user line styles and fill patterns of "qv_pat.dat", and
// the end points of the arc records.
#ifndef QV_BASE_COLOR_MEMBERS_H
#define QV_BASE_COLOR_MEMBERS_H

#include <cstdint>

struct CrtArc;

// The three user line style words as they lie in memory; a user line type
// reads the 16-bit mask at byte (type - 5).
constexpr int kUserLineStyleBytes = 12;
extern std::uint8_t user_line_styles[kUserLineStyleBytes];

// The user fill patterns: 16 masks of 8 rows, bit 7 the leftmost pixel.
constexpr int kUserFillPatterns = 16;
constexpr int kFillPatternBytes = 8;
extern std::uint8_t user_fill_patterns[kUserFillPatterns][kFillPatternBytes];

// Loads the screen palette from "qv_vcol.dat" (absent: the palette stays; a
// short member replaces only the bytes it holds): 0.
int color_data_read2();
// Loads the user line styles and fill patterns from "qv_pat.dat" (missing
// bytes of a short member are 0): 0, or -1 when it cannot be opened.
int pat_data_read();
// Fills the start and end points of an arc row from its centre, (x) radius
// and angles; nothing in arc mode 2.
void arc_end_points(CrtArc* arc);

// The user's line styles and fill patterns cleared.
void color_members_reset();

#endif
