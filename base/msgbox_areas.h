// msgbox_areas.h - the message-kind table of the screen members and the
// message-box area members.
#ifndef QV_BASE_MSGBOX_AREAS_H
#define QV_BASE_MSGBOX_AREAS_H

#include <cstdint>

// Result of msgckind_read when "MSGCKIND.txt" is absent (no table).
constexpr std::int16_t kMsgKindsAbsent = 2;

// Reads "MSGCKIND.txt" into a new table (*table, freed by the caller): 2 when
// the member is absent (no table), else 0, or -1 when it ended early.
std::int16_t msgckind_read(std::uint8_t** table);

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
