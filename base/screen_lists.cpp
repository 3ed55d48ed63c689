// screen_lists.cpp - the per-screen rows and lists of the ".crt" reader and
// the key-in records, with the getters of the operated screen's rows, the
// field lookup by name and the queries of the key-in line.
#include "base/screen_lists.h"

#include <cstring>

#include "base/alloc.h"
#include "base/chart_rows.h"
#include "base/data_field_record.h"
#include "base/field_param_rows.h"
#include "base/keyin_records.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "tovi.h"

// Holds the per-screen tables, indexed by op_scrn, and the pointers to the operated screen's
// records. The count and chart getters read the row at each call, so they follow op_scrn at once,
// while load_field_recs and the cur_ pointers keep their value until they are assigned again.
KeyInLink* keyin_link = nullptr;
KeyInBufRec* keyin_buf = nullptr;
char* crsp = nullptr;
std::int32_t crss = 0;
std::int32_t kidx = 0;
DataField* keyin_field = nullptr;
ScreenListRow* ScreenList = nullptr;
std::int16_t key_link_count = 0;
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

void screen_lists_reset() {
  free_and_clear(ScreenList, ScreenFlg, key_limit, CrtSCmdLst, CrtCrdLst, scrn_bakcol, keyin_link,
                 keyin_buf, crsp);
  // From here on pointers are just dropped, not freed: they refer to records that belong to a
  // screen's data.
  crss = 0;
  kidx = 0;
  keyin_field = nullptr;
  load_field_recs = nullptr;
  cur_graph_recs = nullptr;
  cur_meter_recs = nullptr;
  cur_line_chart_recs = nullptr;
  std::memset(ctrlnum_info, 0, sizeof ctrlnum_info);
  PopUpCntr = 0;
  key_link_count = 0;
}

namespace {

const ScreenListRow& operated_row() {
  // A bad index stops the process here instead of reading beyond the table. ScreenList must
  // already be allocated, since only the index is tested.
  screen_index_check("ScreenList", op_scrn);
  return ScreenList[op_scrn];
}

}  // namespace

FieldCtx* operated_field_ctx() {
  // Unlike operated_row, this answers null for a missing table or a bad index, so it can be called
  // before power-on has allocated the rows.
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
  // An empty name in the first record ends the search even if later records have names.
  if (recs == nullptr || recs[0].name[0] == '\0' || name == nullptr) return nullptr;
  for (std::int32_t i = 0; i < row.field_count; ++i) {
    // The comparison is exact, case included, and the first of several equal names wins.
    if (std::strcmp(recs[i].name, name) == 0) return recs[i].field;
  }
  return nullptr;
}

std::int16_t key_part_field(std::int16_t key) {
  screen_index_check("ScreenList", op_scrn);
  const ScreenListRow& list = ScreenList[op_scrn];
  // Copied before the search, so key_link_count is up to date even when the key has no link and
  // the result is -1.
  key_link_count = list.key_link_count;
  for (int i = 0; i < list.key_link_count && list.key_links != nullptr; ++i) {
    if (list.key_links[i].key == key) return list.key_links[i].field_index;
  }
  return -1;
}

// Gives an empty text instead of null, so callers can use the result as a string without a test.
const char* keyin_buffer_text() { return crsp != nullptr ? crsp : ""; }

// Answers 1 only if the field is linked to key-in, the link is active with echo on, and the buffer
// record exists with no message shown. The link is tested for null before its members are read,
// and so is the buffer record.
int keyin_active_for_field(const DataField* field) {
  if (field == nullptr || (field->attr2 & kFieldKeyinLinked) == 0) return 0;
  if (keyin_link == nullptr || keyin_link->active != 1 || (keyin_link->attr1 & kKeyInEcho) == 0) {
    return 0;
  }
  return keyin_buf != nullptr && keyin_buf->message_shown == 0 ? 1 : 0;
}
