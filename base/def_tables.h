// def_tables.h - the per-screen definition tables of the ".def" and ".mcd"
// members, and the CNC screen-number conversion table allocated with them
// (read by other tasks of the application as well).
#ifndef QV_BASE_DEF_TABLES_H
#define QV_BASE_DEF_TABLES_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// ---- CNC screen-number conversion ----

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

// ---- per-screen tables ----

// Allocates the tables of the ".def" and ".mcd" members for n screens, with
// gconvscrnno_tbl (n + 1 rows).
void alloc_def_tables(int n);

#endif
