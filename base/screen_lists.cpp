// screen_lists.cpp - the per-screen rows and lists of the ".crt" reader:
// their allocation at power-on, the release of a screen's lists and the field
// lookup by name.
#include "base/screen_lists.h"

#include <cstring>

#include "base/alloc.h"
#include "base/crt_reader.h"
#include "base/crt_records.h"
#include "base/cursor_order_internal.h"
#include "base/executor_services.h"
#include "base/parts_services.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "tovi.h"

ScreenListRow* ScreenList = nullptr;
std::int32_t* ScreenFlg = nullptr;
FieldPartRec** key_limit = nullptr;
std::int16_t PopUpCntr = 0;
CrtFieldRec* load_field_recs = nullptr;
GraphRec* cur_graph_recs = nullptr;
MeterRec* cur_meter_recs = nullptr;
LineChartRec* cur_line_chart_recs = nullptr;
std::uint8_t ctrlnum_info[kCtrlNumInfoSize] = {};
char (**CrtSCmdLst)[kCrtTextSlotSize] = nullptr;
CrtCrdRow** CrtCrdLst = nullptr;
std::int16_t* scrn_bakcol = nullptr;

namespace {

template <typename T>
void release(T*& block) {
  if (block != nullptr) f_free(block);
  block = nullptr;
}

// The screen's rows of the drawing lists; its background colour 0.
void drawing_lists_free(std::int32_t s) {
  if (CrtCrdLst != nullptr) release(CrtCrdLst[s]);
  if (CrtSCmdLst != nullptr) release(CrtSCmdLst[s]);
  if (scrn_bakcol != nullptr) scrn_bakcol[s] = 0;
}

// The row's field parameters, key links and field records.
void field_rows_free(ScreenListRow& row) {
  release(row.field_params);
  release(row.key_links);
  row.key_link_count = 0;
  release(row.field_records);
  row.field_count = 0;
}

// The text a data field owns.
void field_text_free(DataField* f) {
  if (f->kept_text_owned == 0) return;
  release(f->kept_text);
  f->kept_text_owned = 0;
}

// The blocks the screen's data fields own (up to the row that ends the
// array), those of their linked fields (a history's message column) too.
void field_blocks_free(const ScreenListRow& row) {
  if (row.field_ctx == nullptr) return;
  for (DataField* f = row.field_ctx->fields; f != nullptr && f->value_cell != nullptr; ++f) {
    field_text_free(f);
    if (f->linked != nullptr) field_text_free(f->linked);
  }
}

// The context with its fields, cursor order and display list.
void field_ctx_free(ScreenListRow& row) {
  FieldCtx* ctx = row.field_ctx;
  if (ctx == nullptr) return;
  release(ctx->fields);
  release(ctx->cursor_order);
  if (ctx->groups != nullptr) {
    for (DisplayList** g = ctx->groups; *g != nullptr; ++g) {
      release((*g)->entries);
      release(*g);
    }
    release(ctx->groups);
  }
  field_cursor_forget(ctx);
  if (load_field_ctx == ctx) load_field_ctx = nullptr;
  f_free(ctx);
  row.field_ctx = nullptr;
}

}  // namespace

void crt_lists_alloc(int n) {
  const std::size_t count = n > 0 ? static_cast<std::size_t>(n) : 0;
  CrtSCmdLst = static_cast<char(**)[kCrtTextSlotSize]>(checked_calloc(count, sizeof *CrtSCmdLst));
  CrtCrdLst = static_cast<CrtCrdRow**>(checked_calloc(count, sizeof *CrtCrdLst));
  scrn_bakcol = static_cast<std::int16_t*>(checked_calloc(count, sizeof *scrn_bakcol));
  crt_record_slots_alloc(n);
}

void crt_lists_free(FieldPartRec* part_records) {
  screen_index_check("ScreenList", op_scrn);
  ScreenListRow& row = ScreenList[op_scrn];
  txtmsg_nodes_free(&row);
  field_blocks_free(row);
  crt_record_lists_free(&row);
  drawing_lists_free(op_scrn);
  if (load_field_recs == row.field_records) load_field_recs = nullptr;
  if (load_field_params == row.field_params) load_field_params = nullptr;
  field_rows_free(row);
  noact_scrn_free(op_scrn);
  field_ctx_free(row);
  if (ScreenFlg != nullptr) ScreenFlg[op_scrn] = 0;
  if (part_records != nullptr) f_free(part_records);
}

namespace {

const ScreenListRow& operated_row() {
  screen_index_check("ScreenList", op_scrn);
  return ScreenList[op_scrn];
}

}  // namespace

FieldCtx* operated_field_ctx() {
  if (ScreenList == nullptr || op_scrn < 0 || op_scrn >= Max_Op_Sc) return nullptr;
  return ScreenList[op_scrn].field_ctx;
}

BarChartRec* cur_bar_charts() { return operated_row().bar_charts; }
PieChartRec* cur_pie_charts() { return operated_row().pie_charts; }
std::int16_t cur_bar_chart_count() { return operated_row().bar_chart_count; }
std::int16_t cur_pie_chart_count() { return operated_row().pie_chart_count; }
std::int16_t cur_line_chart_count() { return operated_row().line_chart_count; }
std::int16_t cur_meter_count() { return operated_row().meter_count; }
std::int16_t cur_graph_count() { return operated_row().graph_count; }

DataField* field_link_by_name(const char* name) {
  const ScreenListRow& row = operated_row();
  const CrtFieldRec* recs = row.field_records;
  if (recs == nullptr || recs[0].name[0] == '\0' || name == nullptr) return nullptr;
  for (std::int32_t i = 0; i < row.field_count; ++i) {
    if (std::strcmp(recs[i].name, name) == 0) return recs[i].field;
  }
  return nullptr;
}
