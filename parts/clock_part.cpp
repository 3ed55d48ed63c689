// clock_part.cpp - the clock part of a screen: its text drawn on the refresh.
#include "parts/clock_part.h"

#include <cstring>

#include "base/clock_text.h"
#include "base/helpers.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "base/touch_queue.h"
#include "parts/meters.h"

namespace {

// The clock text drawn last, on whichever screen.
char last_clock_text[kClockTextSize];

// The clock kind of the operated screen (kClockNone before the tables exist).
int operated_clock_kind() {
  if (sw_time == nullptr || op_scrn < 0 || op_scrn >= Max_Op_Sc) return kClockNone;
  return sw_time[op_scrn];
}

// Whether the clock is to be drawn again: its text changed, the caller forces
// it, its condition read on before, its redraw request is set (and taken) or
// a property change of its part is pending (and taken).
bool clock_redraw_due(int force, ScreenTblRow* row, const char* text) {
  bool due = force != 0 || row->last_state != 0 || std::strcmp(text, last_clock_text) != 0;
  if (row->redraw_request != 0) {
    row->redraw_request = 0;
    due = true;
  }
  const auto prop_row =
      static_cast<std::uint16_t>(row->clock_prop_row > 0 ? row->clock_prop_row : 0);
  if (take_part_redraw(&row->clock_part, prop_row) != 0) due = true;
  return due;
}

}  // namespace

int clock_part_refresh(int force, ScreenTblRow* row) {
  if (touch_waiting() != 0) return 1;
  if (row == nullptr) return 0;
  const int kind = operated_clock_kind();
  char text[kClockTextSize];
  clock_text_now(text, sizeof text, kind);
  // The clock is shown only while its condition reads off.
  if (signal_is_on(&row->clock_condition, nullptr) == 0 && clock_redraw_due(force, row, text) &&
      row->clock_x != 0 && row->clock_y != 0) {
    TextItem item{};
    item.kind = row->clock_text_kind;
    item.x = row->clock_x;
    item.y = row->clock_y;
    item.text = text;
    item.color = row->clock_color;
    item.back_color = row->clock_back_color;
    draw_text_item(&item);
    copy_text(last_clock_text, sizeof last_clock_text, text);
  }
  if (signal_is_on(&row->clock_condition, nullptr) != 0) {
    // Hidden while the condition reads on: drawn again once it reads off.
    row->last_state = 1;
    return 1;
  }
  // While the condition reads off the request stays set, so that every
  // refresh draws the clock again over whatever covered it.
  row->last_state = 0;
  row->redraw_request = 1;
  return 0;
}

void scrn_part_id_set(int role, int number, const char* id_text, int subkind, std::int32_t screen) {
  screen_index_check("sw_time", screen);
  if (sw_time[screen] == kClockNone) return;
  ScreenTblRow* row = get_screen_tbl(screen);
  parse_part_id(&row->clock_part, id_text, subkind);
  part_id_set_role(&row->clock_part, role);
  if (number != -1) row->clock_prop_row = static_cast<std::int16_t>(number);
}

void clock_part_reset() { last_clock_text[0] = '\0'; }
