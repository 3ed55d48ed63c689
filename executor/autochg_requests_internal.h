// autochg_requests_internal.h - automatic screen-change requests: resolving the
// requested screen numbers of a request into the group and sub-screens to
// show, checking them, applying its sub-screen exchanges, and the tests that
// decide whether a CNC function key may end the user screens.
#ifndef QV_EXECUTOR_AUTOCHG_REQUESTS_INTERNAL_H
#define QV_EXECUTOR_AUTOCHG_REQUESTS_INTERNAL_H

#include <cstdint>

#include "base/autochg.h"
#include "base/screen_index.h"

// Bit of an autochg_resolve result: a requested number is unknown.
constexpr std::uint32_t kAutoChgUnknown = 0x80000000u;
// Range of cnc_key_ends_popups that takes every hand-over code, 232 to 253.
constexpr int kCncKeyRange = 14;

// autochg_scrn_index, the screen index of a CNC screen number, is declared in
// base/screen_index.h.

// Turns the requested numbers into names: the positions to change as a bit
// set (bit 0 the main screen), or only kAutoChgUnknown when a number names
// no screen (the ready bit is set; with show an error box says so). In the
// eleven-number mode the main position names current when its number is 0,
// and bit 0 is dropped when the main screen is current and sub-screens
// change.
std::int32_t autochg_resolve(const char* current, AutoChgRequest* request, int show);
// One number for the main position: 1 when it names a screen, else 0.
int autochg_resolve_one(std::uint16_t number, AutoChgRequest* request, int show);
// Checks the sub-screens of a request against the group named at position 0
// (which becomes func_top): 0 accepted; -1 the name table is full; -2
// refused. With drop_shown a position already showing its screen is dropped.
int autochg_validate(AutoChgRequest* request, int drop_shown, int show);
// Exchanges the members of the group at position 0 for the screens the
// request names: 0, or -1 when the name table is full.
int autochg_members_apply(AutoChgRequest* request, int keep_off);

// The kind of the screen's "AUTOCHG.TXT" row when 0 or 1, -2 for other
// kinds, -1 without a row; with show a negative answer is shown in a box.
int main_screen_check(const char* screen, int show);
// 1 when the low byte of code lies in 232 to 239 + range, after leaving the
// popups; else 0.
int cnc_key_ends_popups(std::int16_t code, int range);
// 1 while the CNC takes no function keys.
int softkey_cnc_blocked();

#endif
