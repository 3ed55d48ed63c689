// cursor_focus.h - the cursor focus of the screen group now run: which
// switch of which member holds it, and how the cursor keys move it.
#ifndef QV_EXECUTOR_CURSOR_FOCUS_H
#define QV_EXECUTOR_CURSOR_FOCUS_H

#include <cstdint>

// Name of the group whose focus the cursor keys move (set when a group
// starts); empty before any.
const char* cursor_group_name();
// Set to 1, with the platform clock in focus_move_tick, when a cursor key or
// a touch action moved the focus; the part drawing treats the next 32 ticks
// as a hold-off of the call texts of buttons and clears the flag after them.
extern std::int32_t focus_moved;
extern std::int32_t focus_move_tick;
// Takes the focus frame off the part under the cursor of that group.
void focus_frame_clear();

#endif
