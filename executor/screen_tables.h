// screen_tables.h - the loaded-screen name table, the operated screen and the
// video pages that popups save their background in.
#ifndef QV_EXECUTOR_SCREEN_TABLES_H
#define QV_EXECUTOR_SCREEN_TABLES_H

#include <cstdint>

#include "base/export.h"

constexpr int kScreenNameSize = 17;

// Number of screens of the screen data; every per-screen table has as many rows.
extern std::int32_t Max_Op_Sc;
// Index of the screen now operated.
extern "C" QV_EXPORT std::int32_t op_scrn;
// Loaded-screen names, Max_Op_Sc rows (null until power-on allocates them),
// and the count of rows in use.
extern char (*scrn_name)[kScreenNameSize];
extern std::int16_t open_sc_btm;

// The row's name, or null when the index is negative, at least Max_Op_Sc or
// at least open_sc_btm.
const char* scrn_name_at(int index);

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
