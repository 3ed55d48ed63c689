// gconv_table.h - the CNC screen-number conversion table, read by other tasks
// of the application as well.
#ifndef QV_EXECUTOR_GCONV_TABLE_H
#define QV_EXECUTOR_GCONV_TABLE_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// One row per row of the automatic-change table (8 bytes, layout fixed).
struct GconvScrnNoRow {
  std::uint8_t zero;         // always 0
  char letter;               // 'L' or 'M' for a name of that letter and a decimal number; else 0
  std::int16_t number;       // that decimal number; else 0
  std::int16_t cnc_scrn_no;  // CNC screen number of the row; -1 in rows not filled
  std::int16_t scrn_index;   // loaded-screen index of the row's screen; -1 while not registered
};
static_assert(sizeof(GconvScrnNoRow) == 8);
static_assert(offsetof(GconvScrnNoRow, letter) == 1);
static_assert(offsetof(GconvScrnNoRow, number) == 2);
static_assert(offsetof(GconvScrnNoRow, cnc_scrn_no) == 4);
static_assert(offsetof(GconvScrnNoRow, scrn_index) == 6);

// Max_Op_Sc + 1 rows, allocated with the per-screen tables; null before.
extern "C" QV_EXPORT GconvScrnNoRow* gconvscrnno_tbl;

// Makes the first rows of gconvscrnno_tbl empty: the first four bytes of
// row 0 zero, the CNC screen number and the screen index of every row -1.
void gconvscrnno_init(std::int32_t rows);

// Fills gconvscrnno_tbl from the automatic-change table and the loaded-screen
// names (power-on, after "Screen.inf" and "AUTOCHG.TXT").
void gconv_table_build();

#endif
