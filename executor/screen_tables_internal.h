// screen_tables_internal.h - the loaded-screen name table, the groups being run, the
// small per-screen tables of the executor, and the popup stack with the
// saving of what a popup covers.
//
// Every screen the runtime meets gets an index, its row in every per-screen
// table; a name keeps its index for the whole run. The popup stack holds the
// base group and at most two popups over it: level n describes the group
// that lies under popup n + 1 (its member screens stay loaded), and what the
// popup covers is saved on video page n + 1 or, when that page is not free,
// in image pieces of the level. When this bookkeeping is found inconsistent,
// the runtime writes a state dump into QVRsvLong and stops.
#ifndef QV_EXECUTOR_SCREEN_TABLES_INTERNAL_H
#define QV_EXECUTOR_SCREEN_TABLES_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "base/export.h"
#include "base/focus_records.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"

// The loaded-screen name table (scrn_name, open_sc_btm and its lookups) is in
// base/screen_index.h.

// ---- per-screen tables, Max_Op_Sc rows each, allocated zeroed at power-on
// (null before) ----

// DynFlg, which the field refresh reads, is declared in
// base/loop_records.h.
// ScreenFlg and key_limit, which the ".crt" reader fills, are declared in
// base/screen_lists.h.
// fld_tsw_idx and fld_focus, the key-in focus of each screen, are declared
// in base/focus_records.h.
// 1: the screen's data is kept only while a popup covers it.
extern std::uint8_t* CanRlsMem;
// Allocates fld_tsw_idx, fld_focus and CanRlsMem for n screens, zeroed
// (checked allocation).
void fld_tables_alloc(int n);
// Power-on state of the screen tables: what each of the Max_Op_Sc screens
// loaded (".crt" lists and part records, switches, no-action lists) freed,
// the popup stack emptied (popup_stack_reset), the focus records reset
// (focus_records_reset), CanRlsMem freed, the screen names and focus words
// cleared and screen 0 operated. The tables of the records in base
// (the loaded-screen names of base/screen_index.h among them) are put back
// by their own resets, after this one.
void screen_tables_reset();

// ---- groups being run ----

constexpr int kGroupNameSize = 17;
// Name of the group now run, and of the group to run next.
extern char ent_CRT[kGroupNameSize];
extern char next_CRT[kGroupNameSize];
// The name of the previous group (an empty name before any group ran).
extern const char* pre_CRT;
// The group that ran before the current one; pre_CRT points here once a
// group has run.
extern char prev_CRT_name[kGroupNameSize];
// The name of the group under the popup on top, or null.
extern const char* func_top;
constexpr int kBaseGroupNameSize = 17;
// The group under any popups, also the group a return leads to.
extern char base_grp_name[kBaseGroupNameSize];
// setup_member_pos, the member position being set up or refreshed, is in
// base/loop_records.h.

// ---- popup levels ----

constexpr int kPopupLevels = 3;
constexpr int kPopupMax = 2;  // popups open at the most
constexpr int kPopupLevelMembers = 11;
constexpr int kPopupImageSlots = 16;
constexpr int kPopupLevelNameSize = 12;

// PopUpCntr, the number of open popups, which the ".crt" reader reads, is
// declared in base/screen_lists.h.
// Screen indexes of the member screens of the group under each popup level
// (-1 free) and their counts.
extern std::int16_t popup_member_scrn[kPopupLevels][kPopupLevelMembers];
extern std::int16_t popup_member_cnt[kPopupLevels];

// What a popup opened over a level covers, when no video page could take it.
struct PopupImageSlot {
  std::int16_t x;
  std::int16_t y;
  void* image;  // taken with _getimage; null when the slot is empty
};
struct PopupLevel {
  PopupImageSlot slots[kPopupImageSlots];
  char name[kPopupLevelNameSize];  // the group that lies under the popup
};
extern PopupLevel popup_levels[kPopupLevels];

// State of the spare video pages 1 to 3 (for levels 0 to 2), set after every
// video-mode change.
enum PopupPageState : std::uint8_t {
  kPopupPageFree = 0,
  kPopupPageSaved = 1,
  kPopupPageNone = 2,  // not available in this video mode
};
constexpr int kPopupPages = 3;
extern std::uint8_t popup_page_saved[kPopupPages];

// Power-on state of the popup stack: no popup open, no image kept (freed),
// the levels empty, the video pages not available, no group under a popup,
// the popup record of base/loop_records.h cleared.
void popup_stack_reset();

// 1 while the group being entered opens as a popup over the current one.
extern std::uint8_t popup_target;
// Set when a popup exit released the link of the key-in line; cleared by
// every run.
extern std::int32_t keyin_unlinked;
// Bit of value n (1 or 2) set while a switch of popup level n holds a focus
// taken by a touch; kept across runs.
extern std::int16_t popup_focus_levels;

// The windows of the levels and the popup-closed flag (popup_closed_set,
// popup_closed_get) are a record in base/loop_records.h, which the ".crt"
// reader and the charts read.

// Copies the rectangle from page 0 to page level + 1: 0, or -1 when that
// page is not free.
int popup_page_save(int x, int y, int width, int height, int level);
// Copies the popup window of that screen ("AUTOCHG.TXT") back from page
// level + 1 to the shown page: 0, or -1 when the page holds no save.
int popup_page_restore(const char* name, int level);
// Copies the rectangle back from page level + 1 to the shown page and frees
// the page: 0, or -1 when the page holds no save.
int popup_page_put_back(int x, int y, int width, int height, int level);
// Saves the rectangle in image slot slot of the top level: 0, or 1 when no
// memory is left (or the slot does not exist).
int popup_image_save(int x, int y, int width, int height, int slot);
// Puts the image of that slot of the top level back and frees it.
void popup_image_restore(int slot);

// Opens a popup over the group now shown (its name and its member screens):
// saves the popup's window (x, y, width, height) and pushes a level. 0, or -1
// when two popups are open already or the window could not be saved.
int popup_open(const char* group_under, const std::int16_t* members, int count, int x, int y,
               int width, int height);
// Closes the top popup, whose window is that of the named screen: pops its
// level, puts the window back, makes func_top the group under it and sets
// the popup-closed flag. -1 when no popup is open.
int popup_close_top(const char* popup_name);
// Writes the state dump into QVRsvLong, prints it on the console and stops
// the runtime.
[[noreturn]] void scrn_mem_release_report();

// Bytes of the state dump at the start of QVRsvLong.
constexpr int kScrnMemDumpSize = 169;

#endif
