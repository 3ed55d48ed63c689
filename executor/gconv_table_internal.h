// gconv_table_internal.h - the automatic screen change of the screen data:
// the popup windows of "AUTOCHG.TXT" and the filling of the CNC screen-number
// conversion table (gconvscrnno_tbl, base/def_tables.h).
#ifndef QV_EXECUTOR_GCONV_TABLE_INTERNAL_H
#define QV_EXECUTOR_GCONV_TABLE_INTERNAL_H

#include <cstdint>

#include "base/autochg.h"
#include "base/def_tables.h"

// Fills gconvscrnno_tbl from the automatic-change table and the loaded-screen
// names (power-on, after "Screen.inf" and "AUTOCHG.TXT").
void gconv_table_build();

// The popup window of a screen's row of "AUTOCHG.TXT": x, y, width and
// height; all 0 when no row has that name.
void autochg_popup_rect(const char* name, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                        std::int16_t* height);

// The kind of a screen's row of "AUTOCHG.TXT" (0 main, 1 popup, 2 sub-screen);
// -1 when no row has that name.
int autochg_kind(const char* name);
// The CNC screen number of a screen's row; 0 when none.
std::int16_t autochg_cnc_number(const char* name);
// Answers one position of a request: with a name its CNC screen number (-2
// for a number of 0), without a name -1; written to the PMC for position 0
// and in the eleven-number mode.
void autochg_response_set(const char* name, int position, AutoChgRequest* request);
// Zeroes the response words and answers 0 for position 0.
void autochg_response_clear(AutoChgRequest* request);

#endif
