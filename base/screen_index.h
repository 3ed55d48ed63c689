// screen_index.h - the index of the operated screen and the per-screen cache
// bytes, the words that every per-screen table of the loaders is indexed and
// kept by. The screen count Max_Op_Sc is in startup_config.h.
#ifndef QV_BASE_SCREEN_INDEX_H
#define QV_BASE_SCREEN_INDEX_H

#include <cstdint>

#include "base/export.h"

// Index of the screen now operated.
extern "C" QV_EXPORT std::int32_t op_scrn;
// Per screen (Max_Op_Sc bytes, null until power-on allocates them): 1 keeps
// the screen's loaded data when it is left, 0 releases it.
extern "C" QV_EXPORT std::uint8_t* Cache;
// Power-on state: screen 0 operated, no cache bytes (dropped, not freed:
// they live for the run).
void screen_index_reset();

// A screen index given to a per-screen table by the runtime's own code must
// lie in 0 .. Max_Op_Sc - 1; any other index is a fault of the program, not
// of the screen data, and stops the process with the table's name. Indexes
// taken from screen data are checked where they are read.
void screen_index_check(const char* table, std::int32_t index);

#endif
