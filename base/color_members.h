// color_members.h - the colour and pattern members: the screen palette of
// "qv_vcol.dat" and the user line styles and fill patterns of "qv_pat.dat".
#ifndef QV_BASE_COLOR_MEMBERS_H
#define QV_BASE_COLOR_MEMBERS_H

#include <cstdint>

struct CrtArc;

// The three user line style words as they lie in memory; a user line type
// reads the 16-bit mask at byte (type - 5).
constexpr int kUserLineStyleBytes = 12;
extern std::uint8_t user_line_styles[kUserLineStyleBytes];

// Loads the screen palette from "qv_vcol.dat" (absent: the palette stays): 0.
int color_data_read2();
// Loads the user line styles and fill patterns from "qv_pat.dat": 0, or -1
// when it cannot be opened.
int pat_data_read();
// Fills the start and end points of an arc row from its centre, (x) radius
// and angles; nothing in arc mode 2.
void arc_end_points(CrtArc* arc);

#endif
