// group_lookup_internal.h - operations on the screen groups of "Screen.inf"
// (base/screen_group_rows.h, which holds their lookups by group name):
// member exchanges for sub-screens, the ready signal of the screen shown,
// the member turn counter and the redraw of a whole group.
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

// While the masked bit of the ready signal reads 0 the screen is being
// prepared and data input is refused. Kind 0 and mask 0: no ready signal.
struct ReadySignal {
  std::uint8_t kind;
  SignalLocation location;
  std::uint16_t mask;
};
extern ReadySignal scrn_ready;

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

// Counts member positions in turn while a group is set up or refreshed; the
// program-folder lists are kept per position.
struct GroupMemberTurns {
  std::int16_t count;
  std::uint32_t counter;
  std::int16_t current;    // -2 after a reset
  std::int16_t loading;    // position being loaded, -1 none
  std::int16_t operating;  // position being operated, -1 none
};
extern GroupMemberTurns grp_member_turns;

void grp_member_turn_reset(int count);
void grp_member_turn_next();

// The cursor focus tests (focus_switch_key, tsw_has_cursor and
// part_has_cursor) are in base/focus_records.h.

// ---- drawing ----

// Draws every member of the group again with its parts.
void scrn_grp_redraw(const char* group);

// Position of the numeric key pad (-1 until set).
extern std::int16_t tenkey_x;
extern std::int16_t tenkey_y;
// exec_tenkey_pos_set is at the end.

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h, base/task_errno.h; the comments are there).
void exec_tenkey_pos_set(int x, int y);
void exec_indirect_enable_sig(std::uint8_t* kind, SignalLocation* location, std::uint16_t* mask);
ProgPdfTurns exec_progpdf_turns();

// No ready signal, no member turn, no pad position and no group found.
void group_lookup_reset();

#endif
