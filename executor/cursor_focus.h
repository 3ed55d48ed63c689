// cursor_focus.h - the cursor focus of the screen group now run: which
// switch of which member holds it, and how the cursor keys move it.
#ifndef QV_EXECUTOR_CURSOR_FOCUS_H
#define QV_EXECUTOR_CURSOR_FOCUS_H

// Name of the group whose focus the cursor keys move (set when a group
// starts); empty before any.
const char* cursor_group_name();
// Takes the focus frame off the part under the cursor of that group.
void focus_frame_clear();

#endif
