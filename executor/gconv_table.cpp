// gconv_table.cpp - the CNC screen-number conversion table and the lookups
// in the automatic-change table of "AUTOCHG.TXT".
#include <cstring>

#include "base/def_tables.h"
#include "base/executor_services.h"
#include "base/helpers.h"
#include "base/screen_change_signals.h"
#include "base/screen_index.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "executor/gconv_table_internal.h"

// Response of a screen whose row gives no CNC screen number.
constexpr std::int16_t kAutoChgUnnumbered = -2;

// Rebuilds the whole conversion table in two passes: every row is first made empty, then row j is
// filled from row j of the automatic-change table. The index is therefore a position in that
// table, not a loaded-screen index. Rows past autochg_cnt stay empty, and surplus automatic-change
// rows are dropped at the table's end.
void gconv_table_build() {
  if (gconvscrnno_tbl == nullptr) return;
  const std::int32_t rows = Max_Op_Sc + 1;
  gconvscrnno_init(rows);
  for (std::int32_t j = 0; j < autochg_cnt && j < rows && autochg_tbl != nullptr; ++j) {
    const AutoChgRow& row = autochg_tbl[j];
    GconvScrnNoRow& out = gconvscrnno_tbl[j];
    out.cnc_scrn_no = row.cnc_scrn_no;
    out.scrn_index = scrn_name_index(row.name);
    // The CNC number and screen index are already stored here, so a row with another kind of name
    // still serves lookups by those two.
    if (row.name[0] != 'L' && row.name[0] != 'M') continue;
    int err = 0;
    const std::int16_t number = dec_text_to_short(row.name + 1, &err);
    // The letter and number are stored together, only after the rest converts: "L12" gives 'L' and
    // 12.
    if (err != 0) continue;
    out.letter = row.name[0];
    out.number = number;
  }
}

// ---- lookups in the automatic-change table ----

namespace {

// The first row of exactly that name, or null.
const AutoChgRow* autochg_row(const char* name) {
  if (autochg_tbl == nullptr || name == nullptr) return nullptr;
  for (int i = 0; i < autochg_cnt; ++i) {
    // The bound is the width of the name field, so a name that fills it needs no terminator. With
    // duplicate names the lowest row wins.
    if (std::strncmp(autochg_tbl[i].name, name, kAutoChgRowNameSize) == 0) return &autochg_tbl[i];
  }
  return nullptr;
}

}  // namespace

// The row keeps the sizes less one, so a stored 639 gives a width of 640.
void autochg_popup_rect(const char* name, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                        std::int16_t* height) {
  const AutoChgRow* row = autochg_row(name);
  *x = row != nullptr ? row->x : 0;
  *y = row != nullptr ? row->y : 0;
  *width = row != nullptr ? static_cast<std::int16_t>(row->width_m1 + 1) : 0;
  *height = row != nullptr ? static_cast<std::int16_t>(row->height_m1 + 1) : 0;
}

// A missing row needs -1 because 0 is a valid kind, the main screen.
int autochg_kind(const char* name) {
  const AutoChgRow* row = autochg_row(name);
  return row != nullptr ? row->kind : -1;
}

// A result of 0 does not tell a missing row from a row that holds 0.
std::int16_t autochg_cnc_number(const char* name) {
  const AutoChgRow* row = autochg_row(name);
  return row != nullptr ? row->cnc_scrn_no : 0;
}

void autochg_response_set(const char* name, int position, AutoChgRequest* request) {
  if (position < 0 || position >= kAutoChgPositions) return;
  const bool eleven = (request->autochg_flags & kAutoChgElevenNumbers) != 0;
  // This is the word for the PMC, which can differ from the recorded response. For a CNC number of
  // 0 the record gets -2, but the PMC gets 0 in the one-number mode and -2 in the eleven-number
  // mode.
  std::int16_t value = -1;
  if (name != nullptr) {
    copy_text(request->names[position], kAutoChgNameSize, name);
    value = autochg_cnc_number(name);
    request->response[position] = value;
    if (value == 0) {
      request->response[position] = kAutoChgUnnumbered;
      if (eleven) value = kAutoChgUnnumbered;
    }
  } else {
    request->names[position][0] = '\0';
    request->response[position] = -1;
  }
  // In the one-number mode the other positions are only recorded in the request.
  if (eleven || position == 0)
    autochg_write_screen_no(value, static_cast<std::int16_t>(position), request);
}

// The names in the request are left as they were.
void autochg_response_clear(AutoChgRequest* request) {
  for (std::int16_t& word : request->response) word = 0;
  autochg_write_screen_no(0, 0, request);
}
