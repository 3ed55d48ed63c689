// msgbox_area.h - the message-box area members "M00AREA.DAT" to
// "M11AREA.DAT": where the script message box puts its icon and texts on its
// popup screen.
#ifndef QV_BASE_MSGBOX_AREA_H
#define QV_BASE_MSGBOX_AREA_H

#include <cstdint>

struct ScriptMsgBox;

// Reads line 1 of the screen's area member into the box's icon position: 0;
// 1 the name is not one of "M00" to "M11"; 2 the member cannot be opened.
int msgbox_area_read(const char* screen, ScriptMsgBox* box);
// Draws the box's texts: 0; 1 box number outside 0 to 11; -1 the member
// cannot be opened; -2 a text record was refused.
int msgbox_text_rows(ScriptMsgBox* box);
// Draws message-box icon 1 to 4 ("MBICO000.PRT" to "MBICO003.PRT") at (x, y):
// 0 (also for other kinds, which draw nothing); -1 the member cannot be
// opened; -2 a bad record.
int msgbox_icon_draw(int icon, int x, int y);

#endif
