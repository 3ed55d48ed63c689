// gconv_table_internal.h - filling the CNC screen-number conversion table
// (gconvscrnno_tbl, base/def_tables.h).
#ifndef QV_EXECUTOR_GCONV_TABLE_INTERNAL_H
#define QV_EXECUTOR_GCONV_TABLE_INTERNAL_H

#include "base/def_tables.h"

// Fills gconvscrnno_tbl from the automatic-change table and the loaded-screen
// names (power-on, after "Screen.inf" and "AUTOCHG.TXT").
void gconv_table_build();

#endif
