// cursor_focus_internal.h - the cursor focus of the screen group now run: which
// switch of which member holds it, and how the cursor keys move it.
#ifndef QV_EXECUTOR_CURSOR_FOCUS_INTERNAL_H
#define QV_EXECUTOR_CURSOR_FOCUS_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "base/focus_records.h"
#include "base/loop_records.h"

struct TouchSwitch;

// cur_group and cursor_group_name, the group whose focus the cursor keys
// move (set when a group starts), are declared in base/focus_records.h.
// Stores the current group name and member count.
void cur_group_set(const char* group, int members);
// focus_moved and focus_move_tick, the hold-off flags that the part drawing
// reads, are declared in base/loop_records.h.
// Takes the focus frame off the part under the cursor of that group.
void focus_frame_clear();

// focus_flags and its bits are declared in base/loop_records.h.

// Routing bits of a key (mdi_key_dispatch, key_route): start an input on
// the focused switch; act on the focused switch (or a focus key); a key
// bound to a switch acting as a touch. A focus move that ended on a blocked
// switch gives 0x5000.
constexpr std::int16_t kKeyStartInput = 0x2000;
constexpr std::int16_t kKeyRoutedAsTouch = 0x4000;
constexpr std::int16_t kKeyBoundAsTouch = static_cast<std::int16_t>(0x8000);
constexpr std::int16_t kFocusMovedBlocked = 0x5000;

// The cursor link that asks for a move after an input, and the auto-move
// code of a switch after which the focus stays.
constexpr int kAutoMoveLink = 4;
constexpr std::int16_t kAutoMoveStay = 5;

// The focus request that "wrcursor" writes and the cursor order of the
// focused switch are declared in base/loop_records.h.

// Moves the focus with a cursor key: the key with 0x4000 (moved), 0x5000
// (moved onto a blocked switch), or the key alone (no move).
std::int16_t move_cursor(std::int16_t key);
// Routes a key read from the keyboard through the focus: the key with
// kKeyStartInput, kKeyRoutedAsTouch or kKeyBoundAsTouch, the key alone, or 0
// when it is swallowed.
std::int16_t key_route(std::int16_t key);
// 1 when the key may start an input with the start key (300: a digit, "-"
// or "."; 301: any character 32 to 127).
int keyin_char_ok(std::int16_t start, std::int16_t key);

// A touched switch takes the focus of the group.
void focus_take(const char* group, TouchSwitch* sw, int position);
// Clears the group's focus and saved focus and the focus bytes of its
// members.
void focus_clear(const char* group);
// Clears the focus (saved into the work record first when bit 8 asks): 0.
int focus_drop(const char* group);
// At the start of a group: 0 none, 1 touch_point is on the focused switch, 2
// it is on a focused input switch.
int focus_reenter(const char* group);
// Applies a waiting focus request: 0.
int focus_request_apply();
// After a sub-screen change at the focused position: 1 when the focus moved.
int focus_after_subscreen(const char* group, const char* screen, int position);
// The automatic move after an input: 1 when it moved the focus.
int cursor_auto_move(const char* group);
// touch_point on the focus centre: 1 when a focus exists.
int focus_to_point();
// The same unless the focus has no part and no centre: 1, else 0.
int focus_point_if_set();
// 0x4000 with touch_point on the focus when the group has one, else 0.
int focus_point_if_held(const char* group);
// Copies the focus centre into touch_point.
void focus_point_copy();
// 1 with touch_point on the first return switch (type 13) of the group's
// members, else 0.
int first_type13_point(const char* group);
// Sets bit 8 of focus_flags when the focused switch has become blocked.
void focus_block_check();
// The focused member screen and the row of its group, set with every focus
// change.
extern std::int16_t focus_screen;
extern std::int16_t focus_row;

// Takes the focus frame off the part under the focus (the kind-12 parts),
// and off the part under the saved focus.
void focus_frame_clear_kind12(const char* group);
void saved_frame_clear(const char* group);

// No focus on any screen or group member.
void cursor_focus_reset();

#endif
