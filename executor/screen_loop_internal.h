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
// Set to 1 when an input popup or the list popup has just ended; the
// operation loop reads and clears it after the popup.
extern std::int32_t input_popup_ended;

#endif
