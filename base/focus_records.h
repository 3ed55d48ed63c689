// focus_records.h - the cursor focus as the floors below the executor ask
// about it: the group the cursor keys move in, the switch of each screen
// that holds the key-in focus, and the tests of the part drawing and the
// array functions on them.
//
// The executor's cursor focus (executor/cursor_focus_internal.h) moves the
// focus and writes these records; the focus of each group stands in its row
// of screen_grp_tbl (base/screen_group_rows.h).
#ifndef QV_BASE_FOCUS_RECORDS_H
#define QV_BASE_FOCUS_RECORDS_H

#include <cstdint>

struct GroupCursor;

// ---- records ----

constexpr int kCursorGroupNameSize = 20;
// Name of the group whose focus the cursor keys move ("" before any group
// runs).
extern char cur_group[kCursorGroupNameSize];
// 1 while a switch of the group holds the key-in focus.
extern std::uint8_t focus_held;
// Per screen (Max_Op_Sc rows allocated zeroed at power-on, null before): the
// index of the screen's touch switch that holds the key-in focus, and its
// two focus bytes (byte 0: 1 when the focused switch was taken by a touch;
// byte 1: 1 while a switch of the screen holds the focus).
extern std::int16_t* fld_tsw_idx;
extern std::uint8_t (*fld_focus)[2];
// Power-on state: fld_tsw_idx and fld_focus freed and null, no switch holds
// the focus and no group is named.
void focus_records_reset();

// ---- focus tests ----

// The name of the group whose focus the cursor keys move.
const char* cursor_group_name();
// The loaded-screen index of the member shown at position p of that group,
// the group now run; -1 past its members or before any group.
std::int16_t cur_group_shown_screen(int position);
// While a switch holds the key-in focus: the watch index of that switch on
// the focused member screen of the cursor's group; -1 otherwise.
std::int16_t focus_switch_key();
// 1 when the focus of the cursor's group rests on the data field of the
// given index on the named screen, else 0.
int tsw_has_cursor(const char* screen, std::int16_t field_index);
// 1 when the focus of the cursor's group rests on that part number of the
// named screen, else 0.
int part_has_cursor(const char* screen, std::int16_t part_number);
// 0 when the focused member screen of the cursor's group has a switch with
// that rectangle that is the focused part; -1 otherwise or when nothing is
// focused.
int tsw_rect_has_cursor(int x1, int y1, int x2, int y2);
// The focus record of a screen-group row, or for row -1 that of the group
// whose focus the cursor keys move (found by its name), with its row in
// *row; null when there is no such row.
const GroupCursor* group_focus(int row, std::int16_t* found_row);

#endif
