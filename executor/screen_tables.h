// screen_tables.h - the loaded-screen name table, the operated screen and the
// video pages that popups save their background in.
#ifndef QV_EXECUTOR_SCREEN_TABLES_H
#define QV_EXECUTOR_SCREEN_TABLES_H

#include <cstdint>

#include "base/export.h"
#include "base/startup_config.h"

constexpr int kScreenNameSize = 17;

// Index of the screen now operated.
extern "C" QV_EXPORT std::int32_t op_scrn;
// Loaded-screen names, Max_Op_Sc rows (null until power-on allocates them),
// and the count of rows in use.
extern char (*scrn_name)[kScreenNameSize];
extern std::int16_t open_sc_btm;

// The row's name, or null when the index is negative, at least Max_Op_Sc or
// at least open_sc_btm.
const char* scrn_name_at(int index);
// Index of the first of the Max_Op_Sc rows whose first 17 characters equal
// the name without regard to case; -1 when none.
std::int16_t scrn_name_index(const char* name);
// Registers the name (at most 13 characters) in row open_sc_btm and sets its
// Cache byte from the "SCREEN2.INF" row of exactly that name (1 when none):
// the new index, or -1 when the table already holds Max_Op_Sc names.
std::int16_t scrn_name_register(const char* name);
constexpr int kScreenNameKept = 13;

// Per screen (Max_Op_Sc bytes, null until power-on allocates them): 1 keeps
// the screen's loaded data when it is left, 0 releases it.
extern "C" QV_EXPORT std::uint8_t* Cache;

// ---- per-screen tables, Max_Op_Sc rows each, allocated zeroed at power-on
// (null before) ----

// 1 while the screen's parts are live after drawing.
extern std::uint8_t* DynFlg;
// 1 while the screen's ".crt" data is loaded.
extern "C" QV_EXPORT std::int32_t* ScreenFlg;
// The part records of the screen's data fields (left by the ".crt" reader).
struct FieldPartRec;
extern FieldPartRec** key_limit;
// Index of the screen's touch switch that holds the key-in focus.
extern std::int16_t* fld_tsw_idx;
// Byte 0: 1 when the focused switch was taken by a touch; byte 1: 1 while a
// switch of the screen holds the focus.
extern std::uint8_t (*fld_focus)[2];
// 1: the screen's data is kept only while a popup covers it.
extern std::uint8_t* CanRlsMem;
// Allocates fld_tsw_idx, fld_focus and CanRlsMem for n screens, zeroed
// (checked allocation).
void fld_tables_alloc(int n);

// ---- groups being run ----

constexpr int kGroupNameSize = 17;
// Name of the group now run.
extern char ent_CRT[kGroupNameSize];
// The name of the previous group (an empty name before any group ran).
extern const char* pre_CRT;

// ---- popup levels ----

constexpr int kPopupLevels = 3;
constexpr int kPopupLevelMembers = 11;
// Screen indexes of the member screens of the group under each popup level
// (-1 free) and their counts.
extern std::int16_t popup_member_scrn[kPopupLevels][kPopupLevelMembers];
extern std::int16_t popup_member_cnt[kPopupLevels];

// State of the spare video pages 1 to 3 for popup backgrounds, set after
// every video-mode change.
enum PopupPageState : std::uint8_t {
  kPopupPageFree = 0,
  kPopupPageSaved = 1,
  kPopupPageNone = 2,  // not available in this video mode
};
constexpr int kPopupPages = 3;
extern std::uint8_t popup_page_saved[kPopupPages];

#endif
