// screen_leave_internal.h - leaving a screen and closing every popup level.
#ifndef QV_EXECUTOR_SCREEN_LEAVE_INTERNAL_H
#define QV_EXECUTOR_SCREEN_LEAVE_INTERNAL_H

// Closes every level without drawing; the screens kept only for a popup
// are released.
void popups_close_all();

// Leaves screen op_scrn: ends its focus and key-in, resets its outputs and
// releases its data unless it stays loaded.
void scrn_leave();

#endif
