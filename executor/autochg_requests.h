// autochg_requests.h - automatic screen-change requests: resolving the
// requested screen numbers of a request into the group and sub-screens to
// show, checking them, and the CNC state that blocks the CNC function keys.
#ifndef QV_EXECUTOR_AUTOCHG_REQUESTS_H
#define QV_EXECUTOR_AUTOCHG_REQUESTS_H

#include <cstdint>

#include "base/autochg.h"

// Bit of an autochg_resolve result: a requested number is unknown.
constexpr std::uint32_t kAutoChgUnknown = 0x80000000u;

// The positions to change as a bit set (bit 0 the main screen).
std::int32_t autochg_resolve(const char* current, AutoChgRequest* request, int show);
// 0 accepted, -1 the name table is full, -2 refused.
int autochg_validate(AutoChgRequest* request, int drop_shown, int show);
// The kind of the screen's "AUTOCHG.TXT" row when 0 or 1, -2 for other
// kinds, -1 without a row.
int main_screen_check(const char* screen, int show);
// 1 while the CNC takes no function keys.
int softkey_cnc_blocked();

#endif
