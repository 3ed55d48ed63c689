// msgbox_areas.h - the message-kind table of the screen members, the
// message-box area members and the drawing of one text record.
//
// "MSGCKIND.txt" gives per language the text kind of data-field texts whose
// kind a record writes as -k. "M00AREA.DAT" .. "M11AREA.DAT" lay out the
// script message box on the popup screens "M00" .. "M11": line 1 the icon
// position, lines 2 to 7 one text row each (alignment, left x, y, right x,
// colour, back colour).
#ifndef QV_BASE_MSGBOX_AREAS_H
#define QV_BASE_MSGBOX_AREAS_H

#include <cstdint>

// Result of msgckind_read when "MSGCKIND.txt" is absent (no table).
constexpr std::int16_t kMsgKindsAbsent = 2;

// Message boxes 0 to 11, one per popup screen "M00" .. "M11".
constexpr int kMsgBoxCount = 12;
// Text rows of a message box and the bytes of each text.
constexpr int kMsgBoxRows = 6;
constexpr int kMsgBoxTextSize = 64;

// Reads "MSGCKIND.txt" into a new table of *count text kinds (*table, freed
// by the caller; entry k - 1 is the kind written as -k): 2 when the member is
// absent (no table, count 0), else 0, or -1 when it ended before its count
// of lines (the missing kinds are 0). A record names entries 1 to 32767
// only, so a larger count is cut to that.
std::int16_t msgckind_read(std::uint8_t** table, std::int32_t* count);
// The text kind written as -n with a table of count kinds; 0 when there is no
// table or n is outside 1 .. count.
std::uint8_t msgckind_kind(const std::uint8_t* table, std::int32_t count, int n);

// Reads line 1 of the area member of screen ("M00" .. "M11", exact) into the
// icon position (values the line lacks stay): 0, 1 no message-box screen,
// 2 the member cannot be opened.
int msgbox_area_read(const char* screen, std::int16_t* icon_x, std::int16_t* icon_y);
// Draws the text rows of message box `box` from its area member (text i of
// texts, len[i] characters, in row i): 0, 1 box outside 0 .. 11, -1 member
// cannot be opened, -2 a text record was refused (nothing of that row or
// later rows is drawn).
int msgbox_text_rows(int box, const std::int16_t* len, const char (*texts)[kMsgBoxTextSize]);
// Draws text as a text record of the screen-member format at (x, y): 0, or -2
// when the record is refused (printed on the console).
int draw_text_record(const char* text, int x, int y, int color, int back_color);

#endif
