// clock_text.h - the clock of a screen: its date and time text in the
// configured date order, drawn while its condition reads off.
#ifndef QV_BASE_CLOCK_TEXT_H
#define QV_BASE_CLOCK_TEXT_H

struct ScreenTblRow;

// Builds the clock text of the operated screen and draws it when needed
// (always with force set): 1 when a touch waits or the clock condition reads
// on, else 0.
int clock_part_refresh(int force, ScreenTblRow* row);

#endif
