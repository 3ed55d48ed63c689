// cursor_focus.h - the cursor focus of the screen group now run: which
// switch of which member holds it, and how the cursor keys move it.
#ifndef QV_EXECUTOR_CURSOR_FOCUS_H
#define QV_EXECUTOR_CURSOR_FOCUS_H

#include <cstdint>

// Name of the group whose focus the cursor keys move (set when a group
// starts); empty before any.
const char* cursor_group_name();
// Takes the focus frame off the part under the cursor of that group.
void focus_frame_clear();


// The focus and key-in flag word. Bits of the request and refresh handshake
// between the screen loop, its refresh pass and the QV functions.
extern std::uint16_t focus_flags;
// The bits a group run clears when it starts.
constexpr std::uint16_t kFocusKeptAtGroupStart = 0xFE40;
// After a sub-screen change at the focused position: 1 when the focus moved.
int focus_after_subscreen(const char* group, const char* screen, int position);

#endif
