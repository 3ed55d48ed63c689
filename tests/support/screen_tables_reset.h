// screen_tables_reset.h - the per-screen tables of a few screens, made and
// released again around a test case or a fuzz input (no GoogleTest here):
// definition tables, switch rows, screen lists, names, cache bytes and the
// popup stack.
#ifndef QV_TESTS_SUPPORT_SCREEN_TABLES_RESET_H
#define QV_TESTS_SUPPORT_SCREEN_TABLES_RESET_H

#include <cstdint>
#include <cstring>

#include "base/def_tables.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "executor/screen_tables_internal.h"
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "tovi.h"

// No popup open, no image kept, the video pages free.
inline void popup_stack_reset() {
  for (int level = 0; level < kPopupLevels; ++level) {
    for (PopupImageSlot& slot : popup_levels[level].slots) {
      if (slot.image != nullptr) f_free(slot.image);
    }
    popup_levels[level] = PopupLevel{};
    popup_member_cnt[level] = 0;
    for (std::int16_t& m : popup_member_scrn[level]) m = -1;
    popup_page_saved[level] = kPopupPageFree;
  }
  PopUpCntr = 0;
  func_top = nullptr;
  popup_closed_set(0);
}

// rows screens over names and cache (all zero), operated screen 0, a 30 x 80
// character screen.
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
  fld_tables_alloc(rows);
  key_limit = static_cast<FieldPartRec**>(f_calloc(n, sizeof(FieldPartRec*)));
  crt_lists_alloc(rows);
  def_header_init();
  popup_stack_reset();
}

// Releases what the screens hold and the tables themselves.
inline void screen_tables_release() {
  for (op_scrn = 0; op_scrn < Max_Op_Sc; ++op_scrn) {
    if (ScreenFlg[op_scrn] == 1)
      crt_lists_free(key_limit != nullptr ? key_limit[op_scrn] : nullptr);
    if (key_limit != nullptr) key_limit[op_scrn] = nullptr;
    tsw_list_release();
    noact_scrn_free(op_scrn);
    f_free(disp_parts_edge_p[op_scrn]);
  }
  op_scrn = 0;
  popup_stack_reset();
  void** tables[] = {
      reinterpret_cast<void**>(&def_flag),        reinterpret_cast<void**>(&screen_tbl),
      reinterpret_cast<void**>(&disp_parts_list), reinterpret_cast<void**>(&field_attr_list),
      reinterpret_cast<void**>(&field_str_list),  reinterpret_cast<void**>(&disp_parts_edge_p),
      reinterpret_cast<void**>(&sw_time),         reinterpret_cast<void**>(&FldStrBitLst),
      reinterpret_cast<void**>(&FldAtrBitLst),    reinterpret_cast<void**>(&DspPrtBitLst),
      reinterpret_cast<void**>(&DspPrtCrdLst),    reinterpret_cast<void**>(&PrtCrdLst),
      reinterpret_cast<void**>(&PrtSCmdLst),      reinterpret_cast<void**>(&McdFlg),
      reinterpret_cast<void**>(&prop_chg_crt),    reinterpret_cast<void**>(&prop_chg_prt),
      reinterpret_cast<void**>(&gpropchg_tbl),    reinterpret_cast<void**>(&gconvscrnno_tbl),
      reinterpret_cast<void**>(&tsw_list),        reinterpret_cast<void**>(&ScreenList),
      reinterpret_cast<void**>(&def_scrn_header), reinterpret_cast<void**>(&DynFlg),
      reinterpret_cast<void**>(&ScreenFlg),       reinterpret_cast<void**>(&fld_tsw_idx),
      reinterpret_cast<void**>(&fld_focus),       reinterpret_cast<void**>(&CanRlsMem),
      reinterpret_cast<void**>(&CrtSCmdLst),      reinterpret_cast<void**>(&CrtCrdLst),
      reinterpret_cast<void**>(&scrn_bakcol),     reinterpret_cast<void**>(&key_limit)};
  for (void** t : tables) {
    f_free(*t);
    *t = nullptr;
  }
  Cache = nullptr;
  scrn_name = nullptr;
  open_sc_btm = 0;
  Max_Op_Sc = 0;
}

#endif
