// screen_group_rows.h - the screen groups of "Screen.inf".
//
// A screen group is what the runtime shows at one time: a main screen with
// up to 11 member screens, each position optionally exchangeable, and up to
// ten sub-screen lists naming the screens that may take a member's place.
// The reader of "Screen.inf" (loaders/screen_groups.h) builds the rows once at
// power-on and registers every member screen in the loaded-screen name table.
#ifndef QV_BASE_SCREEN_GROUP_ROWS_H
#define QV_BASE_SCREEN_GROUP_ROWS_H

#include <cstdint>

#include "base/signals.h"

constexpr int kScreenGroupNameSize = 9;
constexpr int kScreenGroupMaxMembers = 11;
constexpr int kSubScreenLists = 10;
constexpr int kSubScreenListsBefore27 = 5;  // lists of screen data older than 2.7
constexpr int kCursorLinks = 5;             // four movement values and a default direction
constexpr int kSubScreenNameSize = 12;

// The focus of a group (one switch of it).
struct GroupCursor {
  std::int16_t part;        // part number of the focused switch, 0 none
  std::int16_t member_pos;  // member position
  std::uint8_t switch_type;
  std::uint8_t screen;  // the member's screen index
  std::int32_t x;       // centre of the focused switch
  std::int32_t y;
  std::int16_t* neighbours;  // the switch's four neighbour numbers
  std::int32_t loaded;       // 1 once "Screen.inf" is read
};

// Bits of ScreenGroupMember::flags.
constexpr std::uint8_t kMemberExchangeable = 0x01;
constexpr std::uint8_t kMemberKeepShown = 0x02;

struct ScreenGroupMember {
  std::int16_t configured;  // index in the loaded-screen name table
  std::int16_t shown;       // index of the screen now shown here
  std::uint8_t flags;
};

// A signal as the group records keep it: kind (VarRefKind, 0 none), location
// and bit number.
struct GroupSignal {
  std::uint8_t kind;
  SignalLocation location;
  std::int16_t bit;
};

struct SubScreenEntry {
  char name[kSubScreenNameSize];  // at most 11 characters
  GroupSignal ready;              // as the group's ready signal, for this screen
  std::int16_t links[kCursorLinks];
};

struct ScreenGroup {
  char name[kScreenGroupNameSize];  // the main screen, at most 8 characters
  GroupSignal display;              // on while the group is shown
  GroupSignal focus_word;           // 16-bit word of the input focus (bit unused)
  GroupSignal ready;                // while its bit reads 0 the main screen is being prepared
  std::int16_t member_count;
  ScreenGroupMember* members;
  std::int16_t sub_count[kSubScreenLists];
  SubScreenEntry* sub[kSubScreenLists];  // null where the count is 0
  std::int16_t links[kCursorLinks];
  GroupCursor focus;
  GroupCursor saved_focus;
};

// The groups in the order of the member (null and 0 before screen_inf_read),
// and one zeroed work record per group for the cursor focus movement.
extern ScreenGroup* screen_grp_tbl;
extern std::int16_t screen_grp_cnt;
extern GroupCursor* screen_grp_work;
// Power-on state: no screen groups (their rows freed).
void screen_group_rows_reset();

// ---- lookups by group name ----
// Group names compare on their first 9 characters without regard to case;
// the first matching row wins. Sub-screen entries compare names exactly
// unless said otherwise.

// True when the name is not empty and the groups are read.
bool scrn_grp_known(const char* group);
// True when the two names are the same group name.
bool scrn_grp_name_equal(const char* a, const char* b);
// The group's row, or null when none has the name.
ScreenGroup* scrn_grp_of(const char* group);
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

#endif
