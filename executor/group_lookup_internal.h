// group_lookup_internal.h - operations on the screen groups of "Screen.inf"
// (base/screen_group_rows.h, which holds their lookups by group name):
// member exchanges for sub-screens, the choice of the ready signal of the
// screen shown, the member turn counter and the redraw of a whole group. The
// records they write (scrn_ready, grp_member_turns, the pad position tenkey_x
// and tenkey_y) are in base/loop_records.h, where the floors below read them.
//
// Ready signals compare names exactly.
#ifndef QV_EXECUTOR_GROUP_LOOKUP_INTERNAL_H
#define QV_EXECUTOR_GROUP_LOOKUP_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "base/focus_records.h"
#include "base/screen_group_rows.h"
#include "base/signals.h"

// The lookups by group name (scrn_grp_index, scrn_grp_cursor and the
// others) are in base/screen_group_rows.h.

// ---- the ready signal of the screen shown ----

// Selects the ready signal of the screen: that of the first row named
// exactly so, or else of its first sub-screen entry of that name.
void scrn_ready_select(const char* screen);

// ---- sub-screen exchanges ----

// Gives back their configured screens to the members whose exchange was not
// kept, then forgets which exchanges were kept.
void scrn_grp_members_revert(const char* group);
// Shows new_screen at the first position that shows old_screen (an
// exchangeable position takes it as its configured screen too); the exchange
// survives the next entry of the group when keep_off is 0.
void scrn_grp_member_exchange(const char* group, std::int16_t old_screen, std::int16_t new_screen,
                              int keep_off);
// Clears DynFlg of every member screen of the base group.
void scrn_grp_dyn_clear();

// ---- member turns ----

// Counts member positions in turn (grp_member_turns) while a group is set up
// or refreshed.
void grp_member_turn_reset(int count);
void grp_member_turn_next();

// The cursor focus tests (focus_switch_key, tsw_has_cursor and
// part_has_cursor) are in base/focus_records.h.


#endif
