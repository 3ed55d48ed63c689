// screen_tables_reset.h - the per-screen tables of a few screens, made and
// released again around a test case or a fuzz input (no GoogleTest here):
// definition tables, switch rows, screen lists, names, cache bytes and the
// popup stack.
#ifndef QV_TESTS_SUPPORT_SCREEN_TABLES_RESET_H
#define QV_TESTS_SUPPORT_SCREEN_TABLES_RESET_H

#include <cstdint>
#include <cstring>

#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "tovi.h"

// The tables of the floors above parts that the program links
// (support/floor_resets.cpp): the ".crt" reader's lists and the ".def"
// header of the loaders, the executor's tables with no popup open and the
// popup pages free; released with all that each screen loaded (the
// executor's reset first), the ".def" reader's state and the shared symbols
// of the text messages.
void floor_screen_tables_use(int rows);
void floor_screen_tables_release();

// rows screens over names and cache (all zero), operated screen 0, a 30 x 80
// character screen, no popup open and the popup pages free.
inline void screen_tables_use(char (*names)[kScreenNameSize], std::uint8_t* cache, int rows) {
  const auto n = static_cast<std::size_t>(rows);
  ScreenRow = 30;
  ScreenCol = 80;
  Max_Op_Sc = static_cast<std::int16_t>(rows);
  op_scrn = 0;
  std::memset(cache, 0, n);
  std::memset(names, 0, n * sizeof names[0]);
  Cache = cache;
  scrn_name = names;
  open_sc_btm = 0;
  alloc_def_tables(rows);
  tsw_list = static_cast<TswListRow*>(f_calloc(n, sizeof(TswListRow)));
  ScreenList = static_cast<ScreenListRow*>(f_calloc(n, sizeof(ScreenListRow)));
  DynFlg = static_cast<std::uint8_t*>(f_calloc(n, 1));
  ScreenFlg = static_cast<std::int32_t*>(f_calloc(n, sizeof(std::int32_t)));
  key_limit = static_cast<FieldPartRec**>(f_calloc(n, sizeof(FieldPartRec*)));
  floor_screen_tables_use(rows);
}

// Releases what the screens hold and the tables themselves: each module's
// reset, those of the floors above first (the executor's frees what each
// screen loaded through the tables of the others).
inline void screen_tables_release() {
  floor_screen_tables_release();
  // The names and cache bytes are the caller's: taken back before the reset frees the tables.
  Cache = nullptr;
  scrn_name = nullptr;
  def_tables_reset();
  screen_lists_reset();
  tsw_records_reset();
  loop_records_reset();
  screen_index_reset();
  startup_config_reset();
}

#endif
