// screen_index.h - the index of the operated screen, the per-screen cache
// bytes and the loaded-screen name table: the words that every per-screen
// table is indexed and kept by. Every screen the runtime meets gets an index,
// its row in every per-screen table; a name keeps its index for the whole
// run. The screen count Max_Op_Sc is in startup_config.h.
#ifndef QV_BASE_SCREEN_INDEX_H
#define QV_BASE_SCREEN_INDEX_H

#include <cstdint>

#include "base/export.h"

// Index of the screen now operated.
extern "C" QV_EXPORT std::int32_t op_scrn;
// Per screen (Max_Op_Sc bytes, null until power-on allocates them): 1 keeps
// the screen's loaded data when it is left, 0 releases it.
extern "C" QV_EXPORT std::uint8_t* Cache;

// ---- loaded-screen names ----

constexpr int kScreenNameSize = 17;
constexpr int kScreenNameKept = 13;
// Max_Op_Sc rows (null until power-on allocates them) and the rows in use.
extern char (*scrn_name)[kScreenNameSize];
extern std::int16_t open_sc_btm;
// True for the index of a screen loaded so far (below open_sc_btm and
// Max_Op_Sc).
bool scrn_open_index_valid(int s);
// The loaded-screen name of a screen index, or null when the index is
// negative, at least Max_Op_Sc or not registered.
const char* scrn_name_at(int index);
// Index of the first registered row of the loaded-screen name table whose
// first 17 characters equal the name without regard to case; -1 when none
// (an empty name is never found).
std::int16_t scrn_name_index(const char* name);
// Registers the name (at most 13 characters) in row open_sc_btm and sets its
// Cache byte from the "SCREEN2.INF" row of exactly that name (1 when none):
// the new index, or -1 when the table already holds Max_Op_Sc names.
std::int16_t scrn_name_register(const char* name);
// The screen index of the first "AUTOCHG.TXT" row with that CNC screen
// number; -1 when none or its screen is not registered.
std::int16_t autochg_scrn_index(std::int16_t cnc_number);

// Power-on state: screen 0 operated, no cache bytes and no loaded-screen
// names (the tables power-on allocated are freed; a caller that lent tables
// of its own takes them back first).
void screen_index_reset();

// A screen index given to a per-screen table by the runtime's own code must
// lie in 0 .. Max_Op_Sc - 1; any other index is a fault of the program, not
// of the screen data, and stops the process with the table's name. Indexes
// taken from screen data are checked where they are read.
void screen_index_check(const char* table, std::int32_t index);

#endif
