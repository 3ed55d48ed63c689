// mcd_reader.cpp - reading the ".mcd" member of a screen into its
// switched-text fields, switched-attribute fields and displayed parts, and
// the release of those records with the screen's property rows.
//
// Each group of rows is built into arrays of its own and handed to the
// screen's tables only when the whole group was read; a bad row frees what
// the group built, so a failed load leaves nothing half-built behind.
#include "loaders/mcd_reader.h"

#include "base/alloc.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/line_scan.h"
#include "base/noact_lists.h"
#include "base/numbers.h"
#include "base/memfile.h"
#include "base/noact_table.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "loaders/mcd_reader_internal.h"
#include "parts/part_redraw.h"
#include "parts/prop_apply.h"
#include "parts/prop_queue.h"
#include "tovi.h"

using mcd_detail::McdCounts;

namespace {

constexpr int kMcdCounts = 10;

constexpr char kNoActAllocError[] = "AllocNoDynCheckTbl() error\n";
constexpr char kFieldStrError[] = "field_str_mk() error\n";
constexpr char kFieldAttrError[] = "field_attr_mk() error\n";
constexpr char kDispPartsError[] = "disp_parts_mk() error\n";


// Line 1: the ten counts; false when it is missing or a count is negative
// or past its 16-bit field (the counts after a value that is no number stay
// 0).
bool read_counts(McdCounts* n) {
  char line[kMcdLineSize];
  if (memfile_gets(line, kMcdLineSize) == nullptr) return false;
  std::int16_t v[kMcdCounts] = {};
  LineScan scan(line);
  for (std::int16_t& x : v) {
    std::int64_t read = 0;
    if (!scan.number(&read)) break;
    if (read < 0 || !checked_narrow(read, &x)) return false;
  }
  *n = McdCounts{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
  return true;
}

// The screen's no-action list: room for the slots its parts need, the ones
// collected from its ".crt" member and those of its switches.
int noact_list_size(int slots) {
  return slots + noact_cur_count() + mcd_detail::switch_noact_slots(false);
}

int mcd_member_read(const McdCounts& n, const char* member) {
  if (AllocNoDynCheckTbl(op_scrn, noact_list_size(n.noact_slots)) != 0) {
    err_print(kNoActAllocError);
    return kMcdNoMemory;
  }
  int r = mcd_detail::field_str_mk(n.str_rows, n.str_conds);
  if (r != kMcdOk) {
    err_print(kFieldStrError);
    return r;
  }
  r = mcd_detail::field_attr_mk(n.attr_rows, n.attr_conds);
  if (r != kMcdOk) {
    err_print(kFieldAttrError);
    return r;
  }
  r = mcd_detail::disp_parts_mk(n, member);
  if (r != kMcdOk) err_print(kDispPartsError);
  McdFlg[op_scrn] = 1;
  return r;
}

// A screen read afresh starts without records: what an earlier load left is
// released and the counts become 0, so a failed load leaves empty lists.
void mcd_lists_reset() {
  free_def_tables();
  const std::int32_t s = op_scrn;
  field_str_list[s] = FieldStrList{};
  field_attr_list[s] = FieldAttrList{};
  disp_parts_list[s] = DispPartsList{};
}

}  // namespace

std::int16_t mcd_data_load(const char* member) {
  screen_index_check("McdFlg", op_scrn);
  if (Cache != nullptr && Cache[op_scrn] != 0 && McdFlg[op_scrn] != 0) {
    noact_scrn_read(op_scrn);
    return kMcdOk;
  }
  mcd_lists_reset();
  McdCounts n{};
  if (memfile_open_counted(member, "r") == 0) return kMcdBadRow;
  int r = kMcdBadRow;
  if (read_counts(&n)) r = mcd_member_read(n, member);
  memfile_close();
  memfile_line_count(0);
  return static_cast<std::int16_t>(r);
}

void field_str_texts_free(std::int32_t screen) {
  screen_index_check("field_str_list", screen);
  const FieldStrList& list = field_str_list[screen];
  for (int i = 0; list.records != nullptr && i < list.count; ++i) {
    const FieldStrRec& rec = list.records[i];
    if (rec.form == kFieldStrTexts) mcd_detail::str_cond_texts_free(rec.conds, rec.cond_count);
  }
}

void disp_part_drawings_free(std::int32_t screen) {
  screen_index_check("disp_parts_list", screen);
  // No text kept for an entry of a drawing that is gone.
  display_part_texts_restore(screen);
  const DispPartsList& list = disp_parts_list[screen];
  for (int i = 0; list.parts != nullptr && i < list.count; ++i) {
    CrtCrdRow* crd = PrtCrdLst[screen] != nullptr ? PrtCrdLst[screen][i] : nullptr;
    char* slots = PrtSCmdLst[screen] != nullptr ? PrtSCmdLst[screen][i] : nullptr;
    mcd_detail::part_drawings_free(&list.parts[i], crd, slots);
  }
}

void disp_parts_drawn_clear(DispPartsList* parts) {
  if (parts == nullptr || disp_parts_list == nullptr || parts < disp_parts_list) return;
  const std::int32_t s = static_cast<std::int32_t>(parts - disp_parts_list);
  screen_index_check("disp_parts_edge_p", s);
  PartEdge* edges = disp_parts_edge_p[s];
  for (int i = 0; edges != nullptr && i < parts->count; ++i) edges[i].action = 0;
}

void free_def_tables() {
  const std::int32_t s = op_scrn;
  screen_index_check("def tables", s);
  FieldStrList& strs = field_str_list[s];
  if (strs.count != 0) {
    field_str_texts_free(s);
    free_and_clear(FldStrBitLst[s]);
    free_and_clear(strs.records);
  }
  FieldAttrList& attrs = field_attr_list[s];
  if (attrs.count != 0) {
    free_and_clear(FldAtrBitLst[s]);
    free_and_clear(attrs.records);
  }
  DispPartsList& parts = disp_parts_list[s];
  if (parts.count != 0) {
    free_and_clear(DspPrtBitLst[s]);
    free_and_clear(DspPrtCrdLst[s]);
    disp_part_drawings_free(s);
    free_and_clear(PrtCrdLst[s]);
    free_and_clear(PrtSCmdLst[s]);
    free_and_clear(parts.parts);
    free_and_clear(parts.calls);
  }
  prop_rows_release(s);
}

void prop_rows_release(std::int32_t screen) {
  screen_index_check("property rows", screen);
  restore_patched_texts(screen);
  if (prop_chg_crt[screen].rows != nullptr) free_prop_rows(&prop_chg_crt[screen]);
  if (prop_chg_prt[screen].rows != nullptr) free_prop_rows(&prop_chg_prt[screen]);
}
