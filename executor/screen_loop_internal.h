// screen_loop_internal.h - the operation loop of a screen group: the words it shares
// with the popups and the focus code.
#ifndef QV_EXECUTOR_SCREEN_LOOP_INTERNAL_H
#define QV_EXECUTOR_SCREEN_LOOP_INTERNAL_H

#include <cstdint>

// Bit of value n (1 or 2) set while a switch of popup level n holds a focus
// taken by a touch; kept across runs.
extern std::int16_t popup_focus_levels;
// 1 while a switch of the group holds the key-in focus.
extern std::uint8_t focus_held;

// Tick from which the slow text fields are read in the refresh pass; 0 reads
// them in the next pass.
extern std::uint32_t text_read_window;

// Runs one screen group from its set-up to its exit: the screen exit code
// (-1 when the set-up or a screen load failed); func_top names the next group
// for an ordinary change, null for the same group.
std::int16_t intfunc(const char* name);

#endif
