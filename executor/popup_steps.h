// popup_steps.h - the screen-change and popup steps of the screen loop:
// deciding whether a requested group opens as a popup, opening and closing
// popup levels, leaving all popups, and the small per-pass chores.
#ifndef QV_EXECUTOR_POPUP_STEPS_H
#define QV_EXECUTOR_POPUP_STEPS_H

#include <cstdint>

// How a requested screen is entered from the current group: 0 as a group
// change or a popup over it (*target 1 for a popup), 2 the target lies under
// the top popup, 3 it is refused.
int popup_open_decide(const char* current, const char* requested, std::uint8_t* target);
// Leaves all popups (back 1: towards the base group).
void popups_exit(int back);
// Before a popup opens or a group changes: the focus word stack and the
// key-in link follow.
void popup_open_note();
// Before the popup on top closes: sets the flags the next pass acts on.
void popup_close_note();
// Collects one finished history request.
void history_request_finish();
// Puts the text console back on its first character set.
void console_charset_reset();
// 1 when the low byte of code lies in 232 to 239 + range, after leaving the
// popups; else 0.
int cnc_key_ends_popups(std::int16_t code, int range);
// Applies an automatic change's members (popup_open_note first): 0, or -1.
int autochg_apply();

#endif
