// change_steps.h - the screen-change and popup steps of the screen loop:
// whether a requested group opens as a popup, the application of an
// automatic change, leaving the popups, and giving up the input focus before
// a screen is left.
#ifndef QV_EXECUTOR_CHANGE_STEPS_H
#define QV_EXECUTOR_CHANGE_STEPS_H

#include <cstdint>

// 0 when the requested screen opens normally (*popup set to 1 when it opens
// as a popup over the current group); 2 or 3 when it is not opened.
int popup_open_decide(const char* group, const char* requested, std::uint8_t* popup);
// Notes the popup to open, then applies the members of the automatic-change
// request: 0, or -1 when the name table is full.
int autochg_apply();
// Leaves all popups; back 1 returns to the base group.
void popups_exit(int back);
// Releases the operated screen's input focus before its group is left or
// loaded again.
void focus_release_on_leave();

#endif
