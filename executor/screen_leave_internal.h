// screen_leave_internal.h - leaving a screen, closing every popup level and
// leaving the popups.
#ifndef QV_EXECUTOR_SCREEN_LEAVE_INTERNAL_H
#define QV_EXECUTOR_SCREEN_LEAVE_INTERNAL_H

// Closes every level without drawing; the screens kept only for a popup
// are released.
void popups_close_all();
// Leaves all popups and the key-in link; back 1 returns to the base group
// (func_top), back 0 leaves the choice to the next group run.
void popups_exit(int back);
// Ends the key-in link when one exists; the group run learns of it
// (keyin_unlinked).
void keyin_unlink();

// Leaves screen op_scrn: ends its focus and key-in, resets its outputs and
// releases its data unless it stays loaded.
void scrn_leave();

#endif
