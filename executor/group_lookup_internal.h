// group_lookup_internal.h - operations on the screen groups of "Screen.inf"
// (base/screen_group_rows.h): lookups by group name, member exchanges for
// sub-screens, the ready signal of the screen shown, the cursor focus tests,
// the member turn counter and the redraw of a whole group.
//
// Group names compare on their first 9 characters without regard to case;
// the first matching row wins. Sub-screen entries and ready signals compare
// names exactly unless said otherwise.
#ifndef QV_EXECUTOR_GROUP_LOOKUP_INTERNAL_H
#define QV_EXECUTOR_GROUP_LOOKUP_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "base/screen_group_rows.h"
#include "base/signals.h"

// ---- lookups ----

// Row index of the group; 0 (the first row) when no row matches.
std::int16_t scrn_grp_index(const char* group);
// Member count; 0 for an unknown group.
std::int16_t scrn_grp_member_count(const char* group);
// Screen shown at the position; 0 for an unknown group or a position
// outside the members.
std::int16_t scrn_grp_member(const char* group, int position);
// The group's members, with its row index in *row; for an unknown group
// null, with the row count in *row.
ScreenGroupMember* scrn_grp_members(const char* group, std::int16_t* row);
// Bit of the group's display signal; 0 when unknown.
std::int16_t scrn_grp_display_bit(const char* group);
// Kind of the display signal (0 none or unknown) and its location.
std::uint8_t scrn_grp_display_signal(const char* group, SignalLocation* location);
// The row's focus and saved focus; null for a row outside the table.
GroupCursor* scrn_grp_cursor(int row);
GroupCursor* scrn_grp_saved_cursor(int row);
// The five cursor links of a member position: the group's own for position
// 0 (or a position equal to the row index), else those of the entry of
// sub-screen list position - 1 that names the screen shown there (9
// characters, case-blind); null when no entry matches.
const std::int16_t* scrn_grp_cursor_links(int row, int position);
// Position p (1 or more) of the first sub-screen list p - 1 that holds the
// screen (9 characters, case-blind), searching the lists of positions 1 to
// member count - 1; -1 when none or the group is unknown.
std::int16_t subscrn_list_pos(const char* group, const char* screen);
// Index of the entry of that list whose name is exactly the screen's,
// searching from the last entry down; -1 when none.
std::int16_t subscrn_entry_index(const char* screen, int row, int list);
// Highest position below n that shows the screen; -1 when none.
std::int16_t scrn_grp_member_pos(const char* group, int n, std::int16_t screen);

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

// ---- cursor focus tests ----

// While a switch holds the key-in focus: the watch index of that switch on
// the focused member screen of the cursor's group; -1 otherwise.
std::int16_t focus_switch_key();
// tsw_has_cursor and part_has_cursor, which the part drawing calls, are
// declared in base/executor_services.h.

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
int exec_tsw_has_cursor(const char* screen, std::int16_t field_index);
int exec_part_has_cursor(const char* screen, std::int16_t part_number);

// No ready signal, no member turn, no pad position and no group found.
void group_lookup_reset();

#endif
