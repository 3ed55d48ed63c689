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

// ---- requests ----

// A bit set of the positions of the request to change, or only bit 31 when a
// number is unknown.
std::int32_t autochg_resolve(const char* group, AutoChgRequest* request, int show);
// 0 accepted; -1 the name table is full; -2 refused.
int autochg_validate(AutoChgRequest* request, int drop_shown, int show);
// The row's kind when it is 0 or 1; -2 for a sub-screen; -1 without a row.
int main_screen_check(const char* name, int show);
// 1 when the low byte of the code lies in 232 to 239 + range, after leaving
// the popups; else 0.
int cnc_key_ends_popups(std::int16_t code, int range);

#endif
