// change_steps_internal.h - the screen-change and popup steps of the screen loop:
// whether a requested group opens as a popup, leaving all popups, noting
// that a popup opens or closes, applying an automatic change, giving up the
// input focus before a screen is left, collecting finished history requests
// and the per-pass reset of the console's character set.
#ifndef QV_EXECUTOR_CHANGE_STEPS_INTERNAL_H
#define QV_EXECUTOR_CHANGE_STEPS_INTERNAL_H

#include <cstdint>

// Answers of popup_open_decide.
constexpr int kPopupOpens = 0;      // enter the group (*popup: 1 as a popup)
constexpr int kPopupAlreadyUp = 2;  // the group is the one shown on top
constexpr int kPopupNoThird = 3;    // two popups are open: no third one

// How the requested group is entered from the current one, by its kind in
// "AUTOCHG.TXT"; a main screen requested over popups closes them all.
int popup_open_decide(const char* current, const char* requested, std::uint8_t* popup);
// Before a popup opens or the group changes: the focus word stack follows,
// and a group change ends the key-in link.
void popup_open_note();
// Before the popup on top closes: sets the flags the next pass acts on.
void popup_close_note();
// popup_open_note, then the members of the automatic-change request: 0, or
// -1 when the name table is full.
int autochg_apply();
// Releases the operated screen's input focus before its group is left or
// loaded again; a cached screen's parts are drawn afresh.
void focus_release_on_leave();
// Collects the first history output request when it is finished: shows the
// message of its result code, or keeps its file number.
void history_request_finish();
// Puts the text console back on its first character set.
void console_charset_reset();

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h; the comments are there).
void exec_show_history_output_message(std::int16_t code);

#endif
