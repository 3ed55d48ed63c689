// color_members.h - the colour and pattern members: the screen palette of
// "qv_vcol.dat" and the user line styles and fill patterns of "qv_pat.dat".
#ifndef QV_BASE_COLOR_MEMBERS_H
#define QV_BASE_COLOR_MEMBERS_H

// Loads the screen palette from "qv_vcol.dat" (absent: the palette stays): 0.
int color_data_read2();
// Loads the user line styles and fill patterns from "qv_pat.dat": 0, or -1
// when it cannot be opened.
int pat_data_read();

#endif
