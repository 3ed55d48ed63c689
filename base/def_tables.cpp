// def_tables.cpp - the per-screen definition tables and the CNC
// screen-number conversion table.
#include "base/def_tables.h"

#include "base/alloc.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "tovi.h"

// Holds one zeroed row per screen in parallel arrays that share the screen index, so a screen's
// data is spread over the same row of each table. alloc_def_tables must run before the accessors,
// which check the index and then hand out a row of a table or the pointer stored in it. Those
// pointers last until def_tables_reset frees the arrays.
std::uint8_t* def_flag = nullptr;
ScreenTblRow* screen_tbl = nullptr;
DispPartsList* disp_parts_list = nullptr;
std::uint8_t touch_parts_changed = 0;
FieldAttrList* field_attr_list = nullptr;
FieldStrList* field_str_list = nullptr;
PartEdge** disp_parts_edge_p = nullptr;
std::uint8_t* sw_time = nullptr;
FieldStrCond** FldStrBitLst = nullptr;
FieldAttrCond** FldAtrBitLst = nullptr;
DispPartCond** DspPrtBitLst = nullptr;
PartPos** DspPrtCrdLst = nullptr;
CrtCrdRow*** PrtCrdLst = nullptr;
char*** PrtSCmdLst = nullptr;
std::uint8_t* McdFlg = nullptr;
PropRowList* prop_chg_crt = nullptr;
PropRowList* prop_chg_prt = nullptr;
PropChgQueue* gpropchg_tbl = nullptr;
GconvScrnNoRow* gconvscrnno_tbl = nullptr;

namespace {

// The script task index under which power-on takes the semaphore-253 lock.
constexpr int kMainTaskIndex = 0;

// Overwrites the pointer without freeing the old block, so def_tables_reset has to come before a
// second allocation.
template <typename T>
void table_alloc(T** table, std::size_t rows) {
  *table = static_cast<T*>(checked_calloc(rows, sizeof(T)));
}

}  // namespace

void alloc_def_tables(int n) {
  // The count wraps at 16 bits: 70000 gives 4464 rows, while 40000 turns negative and gives 0.
  const auto count16 = static_cast<std::int16_t>(n);
  const std::size_t rows = count16 > 0 ? static_cast<std::size_t>(count16) : 0;
  table_alloc(&def_flag, rows);
  table_alloc(&screen_tbl, rows);
  table_alloc(&disp_parts_list, rows);
  table_alloc(&field_attr_list, rows);
  table_alloc(&field_str_list, rows);
  table_alloc(&disp_parts_edge_p, rows);
  table_alloc(&sw_time, rows);
  table_alloc(&FldStrBitLst, rows);
  table_alloc(&FldAtrBitLst, rows);
  table_alloc(&DspPrtBitLst, rows);
  table_alloc(&DspPrtCrdLst, rows);
  table_alloc(&PrtCrdLst, rows);
  table_alloc(&PrtSCmdLst, rows);
  table_alloc(&McdFlg, rows);
  table_alloc(&prop_chg_crt, rows);
  table_alloc(&prop_chg_prt, rows);
  // Scripts reach this queue under the same lock, so its pointer is set while holding it.
  sem253_lock(kMainTaskIndex);
  table_alloc(&gpropchg_tbl, 1);
  sem253_unlock(kMainTaskIndex);
  // One row more than the screens, so even a count of 0 leaves a row 0 for gconvscrnno_init to
  // write.
  table_alloc(&gconvscrnno_tbl, rows + 1);
  gconvscrnno_init(static_cast<std::int32_t>(rows + 1));
}

// The caller keeps rows within the allocated count. Letter and number are cleared in row 0 alone;
// later rows keep theirs, which are zero just after allocation.
void gconvscrnno_init(std::int32_t rows) {
  if (gconvscrnno_tbl == nullptr || rows <= 0) return;
  gconvscrnno_tbl[0].zero = 0;
  gconvscrnno_tbl[0].letter = 0;
  gconvscrnno_tbl[0].number = 0;
  for (std::int32_t i = 0; i < rows; ++i) {
    gconvscrnno_tbl[i].cnc_scrn_no = -1;
    gconvscrnno_tbl[i].scrn_index = -1;
  }
}

void def_tables_reset() {
  // The edge rows are reachable only through this table, so they go before it is freed below.
  for (int s = 0; disp_parts_edge_p != nullptr && s < Max_Op_Sc; ++s) {
    if (disp_parts_edge_p[s] != nullptr) f_free(disp_parts_edge_p[s]);
  }
  free_and_clear(def_flag, screen_tbl, disp_parts_list, field_attr_list, field_str_list,
                 disp_parts_edge_p, sw_time, FldStrBitLst, FldAtrBitLst, DspPrtBitLst, DspPrtCrdLst,
                 PrtCrdLst, PrtSCmdLst, McdFlg, prop_chg_crt, prop_chg_prt, gpropchg_tbl,
                 gconvscrnno_tbl);
  touch_parts_changed = 0;
}

// Returns the stored pointer, null while the screen has no edge rows, unlike the accessors below
// that return a row's address.
PartEdge* get_disp_parts_edge(std::int32_t screen) {
  screen_index_check("disp_parts_edge_p", screen);
  return disp_parts_edge_p[screen];
}

FieldStrList* cur_field_str_list() {
  screen_index_check("field_str_list", op_scrn);
  return &field_str_list[op_scrn];
}

FieldAttrList* cur_field_attr_list() {
  screen_index_check("field_attr_list", op_scrn);
  return &field_attr_list[op_scrn];
}

DispPartsList* get_disp_parts_list(std::int32_t screen) {
  screen_index_check("disp_parts_list", screen);
  return &disp_parts_list[screen];
}

ScreenTblRow* cur_screen_tbl() { return get_screen_tbl(op_scrn); }

ScreenTblRow* get_screen_tbl(std::int32_t screen) {
  screen_index_check("screen_tbl", screen);
  return &screen_tbl[screen];
}
