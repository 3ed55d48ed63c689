// color_members.h - the colour and pattern members: the screen palette of
// "qv_vcol.dat", the user line styles and fill patterns of "qv_pat.dat", and
// the end points of the arc records.
#ifndef QV_BASE_COLOR_MEMBERS_H
#define QV_BASE_COLOR_MEMBERS_H

#include <cstdint>

struct CrtArcForm;

constexpr int kUserLineStyleBytes = 12;  // three 32-bit line style words
constexpr int kUserFillPatterns = 16;
constexpr int kFillPatternBytes = 8;  // one byte a row of an 8 x 8 mask

// The three user line style words as stored (little-endian), followed by one
// zero byte so that a 16-bit style read at the last offset stays inside.
extern std::uint8_t user_line_styles[kUserLineStyleBytes + 1];
extern std::uint8_t user_fill_patterns[kUserFillPatterns][kFillPatternBytes];

// Loads the screen palette from "qv_vcol.dat" (absent: the palette stays; a
// short member replaces only the bytes it holds): 0.
int color_data_read2();
// Loads the user line styles and fill patterns from "qv_pat.dat" (missing
// bytes of a short member are 0): 0, or -1 when it cannot be opened.
int pat_data_read();
// Fills the start and end points of an arc record from its centre, (x)
// radius and angles; nothing in arc mode 2.
void arc_end_points(CrtArcForm* arc);

#endif
