// name_refs_internal.h - the power-on check of the group and screen names the
// screen data refers to.
#ifndef QV_EXECUTOR_NAME_REFS_INTERNAL_H
#define QV_EXECUTOR_NAME_REFS_INTERNAL_H

#include <cstdint>

#include "base/export.h"

// Writes a note on the screen data (base/data_notes.h) for every screen-call
// switch of a known screen's ".def" member and every "AUTOCHG.TXT" row that
// names a group "Screen.inf" does not hold, and for every sub-screen
// exchange, sub-screen row and sub-screen list entry that names a screen
// without a ".def" member. Run once the tables are read, with no member open
// on channel 0.
void screen_name_refs_check();

// Whether power-on runs the check (not 0). The check reads every screen's
// ".def" member, which a controller need not pay for at each power-on: the
// host that wants the notes (the simulator) sets it before task 1 starts.
extern "C" QV_EXPORT std::int32_t QvNameRefsCheck;

#endif
