// gconv_table_internal.h - the automatic screen change of the screen data:
// the popup windows of "AUTOCHG.TXT" and the filling of the CNC screen-number
// conversion table (gconvscrnno_tbl, base/def_tables.h).
#ifndef QV_EXECUTOR_GCONV_TABLE_INTERNAL_H
#define QV_EXECUTOR_GCONV_TABLE_INTERNAL_H

#include <cstdint>

#include "base/def_tables.h"

// Fills gconvscrnno_tbl from the automatic-change table and the loaded-screen
// names (power-on, after "Screen.inf" and "AUTOCHG.TXT").
void gconv_table_build();

// The popup window of a screen's row of "AUTOCHG.TXT": x, y, width and
// height; all 0 when no row has that name.
void autochg_popup_rect(const char* name, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                        std::int16_t* height);

#endif
