// Stand-ins for the services of parts and display that the base services and
// the executor call. Each keeps the interface of the real one, declared in its
// module's header, and gives its neutral answer: nothing drawn, nothing found,
// 0 for counts and flags.
#include <cstdint>

#include "parts/button_lamp.h"
#include "parts/charts.h"
#include "parts/data_field.h"
#include "parts/date_texts.h"
#include "parts/display_list.h"
#include "parts/draw_state.h"
#include "parts/flow_message.h"
#include "parts/history.h"
#include "parts/history_export.h"
#include "parts/message_log.h"
#include "parts/meters.h"
#include "parts/part_redraw.h"
#include "parts/pmc_texts.h"
#include "parts/prop_apply.h"
#include "parts/prop_get.h"
#include "parts/prop_queue.h"
#include "parts/text_cells.h"
#include "parts/text_message.h"

namespace {
// The result of a value source that draws nothing: the empty text.
QvResult empty_text() {
  QvResult r;
  r.text = "";
  return r;
}
}  // namespace

// ---- buttons and lamps ----
// No function-part record shares an input part's identifier.
int set_input_part_state(std::int32_t /*screen*/, const PartId* /*id*/, int /*action*/) {
  return -3;
}

// ---- property changes ----
std::uint8_t redraw_all_parts = 0;
std::uint8_t props_applied = 0;
int apply_property_change(std::int32_t /*screen*/, const char* /*part_id*/, std::int32_t /*code*/,
                          const char* /*value_text*/, std::int32_t /*value*/) {
  return -1;
}
int mlt_text_cell(char* const* const* /*texts*/, int /*item*/, int /*n*/, char* /*out*/) {
  return -1;
}

// ---- display lists and graphic commands ----
std::uint8_t ltype_values[5] = {1, 2, 3, 4, 5};
std::uint8_t pstyl_values[4] = {0, 1, 2, 3};
std::uint8_t ptype_values[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
std::uint8_t part_cur_color = 0;

namespace {
std::int16_t default_color = 0;
}  // namespace

int qv_ltype(void*) { return 0; }
int qv_lcolr(void*) { return 0; }
int qv_usrltype(void*) { return 0; }
int qv_pstyl(void*) { return 0; }
int qv_ptype(void*) { return 0; }
int ip_usrptype(void*) { return 0; }
int qv_pcolr(void*) { return 0; }
int qv_msize(void*) { return 0; }
int qv_mdir(void*) { return 0; }
int qv_mcolr(void*) { return 0; }
int qv_ccolr(void*) { return 0; }
int qv_cset(void*) { return 0; }
int qv_catr(void*) { return 0; }
int lcolr_cset_cmd(void*) { return 0; }
int pcolr_cset_cmd(void*) { return 0; }
int qv_line(void*) { return 0; }
int qv_arc(void*) { return 0; }
int qv_pie(void*) { return 0; }
int qv_arc2(void*) { return 0; }
int qv_pie2(void*) { return 0; }
int qv_circl(void*) { return 0; }
int qv_circl2(void*) { return 0; }
int qv_fcircl(void*) { return 0; }
int qv_fcircl2(void*) { return 0; }
int qv_fpie(void*) { return 0; }
int qv_fpie2(void*) { return 0; }
int qv_fpolygon(void*) { return 0; }
int qv_paint(void*) { return 0; }
int paint_cset_cmd(void*) { return 0; }
int qv_mtext(void*) { return 0; }
int qv_str(void*) { return 0; }
int text_cset_cmd(void*) { return 0; }
int mlt_text_cmd(void*) { return 0; }
int mlt_text_cset_cmd(void*) { return 0; }
int qv_image(void*) { return 0; }
int fill_triangle_cmd(void*) { return 0; }
int field_colour_cmd(void*) { return 0; }
int draw_none(void*) { return 0; }

// Calls every entry's handler with its argument.
int run_display_list(DisplayList* list, const char* /*text1*/, const char* /*text2*/,
                     int /*color1*/, int /*color2*/, int /*mode*/) {
  int r = 0;
  if (list == nullptr || list->entries == nullptr) return 0;
  for (int i = 0; i < list->count; ++i) r = list->entries[i].handler(list->entries[i].argument);
  return r;
}
int run_display_list_at(std::int16_t /*x*/, std::int16_t /*y*/, DisplayList* list,
                        const char* text1, const char* text2, int color1, int color2) {
  return run_display_list(list, text1, text2, color1, color2, 0);
}
void draw_display_lists() {}
void set_draw_origin(std::int16_t /*x*/, std::int16_t /*y*/) {}
std::int16_t dl_default_color() { return default_color; }
void set_dl_default_color(std::int16_t color) { default_color = color; }
int graphics_setup(int /*active_page*/, int /*visual_page*/) { return 0; }

// ---- data fields ----
DataField* cur_data_field = nullptr;
void draw_data_field(DataField* /*field*/, const void* /*value*/, const void* /*source*/) {}
void refresh_data_fields() {}
void data_field_read(DataField* /*field*/, void* /*args*/) {}
FieldCtx* get_cur_field_ctx() { return nullptr; }
int field_cursor_select(FieldCtx* /*ctx*/) { return 0; }
void field_cursor_forget(FieldCtx* /*ctx*/) {}
void field_cursor_rebind(FieldCtx* /*old_ctx*/, FieldCtx* /*new_ctx*/) {}
void field_cursor_free_all() {}
void mdi_cursor_next() {}
void mdi_cursor_prev() {}
void field_cursor_next() {}
void field_cursor_prev() {}
std::uint8_t keyin_edit_state() { return 0; }
void keyin_begin_field() {}
void keyin_end_field() {}
void set_keyin_field_attr(int /*color*/, int /*char_kind*/, int /*x*/, int /*y*/) {}

// ---- drawing state ----
namespace {
const ChgColorRow no_colors = {};
}  // namespace
int cur_color_set() { return 0; }
const ChgColorRow* chgcolor_row(int /*number*/) { return &no_colors; }
int chgcolor_read() { return 0; }
int rngcolor_read() { return 0; }
void poll_screen_change(int /*ignored*/, int /*check*/) {}
void set_color_set(int /*index*/) {}
std::uint8_t range_color_value(int /*data_type*/, int /*row*/, std::uint32_t /*value*/) {
  return 0;
}

// ---- meters, graphs and charts ----
GraphRec* cur_graph_recs = nullptr;
MeterRec* cur_meter_recs = nullptr;
LineChartRec* cur_line_chart_recs = nullptr;
int refresh_graphs(int /*first*/) { return 0; }
int refresh_meters(int /*first*/) { return 0; }
int take_part_redraw(const PartId* /*id*/, std::uint16_t /*row*/) { return 0; }
int refresh_line_charts(int /*first*/) { return 0; }
int refresh_bar_charts(int /*first*/) { return 0; }
int refresh_pie_charts(int /*first*/) { return 0; }

// ---- text cells ----
void draw_text_line(const char* /*text*/, int /*n*/, int /*x*/, int /*y*/, int /*color*/) {}
void fill_box(int /*x1*/, int /*y1*/, int /*x2*/, int /*y2*/, int /*color*/) {}
int fill_box_pair(const FillRect* /*r1*/, int /*color1*/, int flag, const FillRect* /*r2*/,
                  int /*color2*/) {
  return flag;
}
void fill_box_triangle(const FillRect* /*rect*/, int /*box_color*/, const FillPoint* /*points*/,
                       int /*triangle_color*/) {}
void mlt_file_name_lang(int /*lang*/, const char* /*name*/, char* out) { out[0] = '\0'; }

// ---- text messages, histories and message logs ----
TxtMsgScrollNode* txtmsg_scroll_nodes = nullptr;
QvResult qv_txtmsg(void* /*part*/, int /*task_index*/) { return empty_text(); }
QvResult qv_AlarmLog(void* /*part*/, int /*task_index*/) { return empty_text(); }
QvResult qv_flmsg(void* /*part*/, int /*task_index*/) { return empty_text(); }
LogBlockMgRow LogBlockMg[kMessageLogs] = {};
LogBlockDataRec LogBlockData = {};
ALTableRow ALTable[kHistoryLinks] = {};
void history_filter_reset(int /*log*/) {}
void show_file_op_message(int /*code*/, int /*mode*/, const char* /*file_name*/) {}

// ---- PMC texts and image lamps ----
QvResult qv_imglamp(void* /*part*/, int /*task_index*/) { return empty_text(); }
QvResult qv_rdpmcstring(void* /*part*/, int /*task_index*/) { return empty_text(); }
int pmc_write_string(const PmcStringDesc* /*desc*/, const char* /*bytes*/, int /*n*/) { return 2; }

// ---- date and duration texts ----
void date_time_text(char* out, const std::uint8_t* /*codes*/, const char* /*separators*/, int size,
                    std::int32_t /*time*/) {
  if (size > 0) out[0] = '\0';
}
void elapsed_time_text(char* out, const std::uint8_t* /*codes*/, const char* /*separators*/,
                       int size) {
  if (size > 0) out[0] = '\0';
}
