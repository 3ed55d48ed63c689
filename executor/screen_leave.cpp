// screen_leave.cpp - the release of a screen that is left, the closing of
// every popup level and the exit from all popups.
#include "executor/screen_leave_internal.h"

#include <cstdint>

#include "base/autochg.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/text_conv.h"
#include "base/tsw_records.h"
#include "executor/cursor_focus_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "loaders/mcd_reader.h"
#include "parts/data_field.h"
#include "parts/message_log.h"
#include "tovi.h"

namespace {

constexpr int kHistoryLogs = 4;

// ---- leaving a screen ----

// Ends the focus of a switch of the screen after the key-in link was
// released by a popup exit.
void focus_release_on_leave(std::int32_t s) {
  if (keyin_unlinked == 0 || fld_focus == nullptr || fld_focus[s][1] == 0) return;
  if (fld_focus[s][0] == 0) {
    focus_frame_clear();
    return;
  }
  const TswListRow& row = tsw_list[s];
  const int i = fld_tsw_idx[s];
  if (i >= 0 && i < row.switch_count) {
    TouchSwitch& sw = row.switches[i];
    if (sw.state == 1) tsw_toggle(&sw);
    key_part_release(sw.watch);
  }
  keyin_link_clear();
}

// Ends key-in on the screen's fields with its field context current for the
// moment.
void keyin_end_on(std::int32_t s) {
  FieldCtx* ctx = ScreenList != nullptr ? ScreenList[s].field_ctx : nullptr;
  if (ctx == nullptr) return;
  FieldCtx* previous = get_cur_field_ctx();
  field_cursor_select(ctx);
  keyin_end_field();
  if (previous != nullptr) field_cursor_select(previous);
}

// Frees what the screen's loads built: ".crt" lists with the part records
// of its data fields, switches, ".mcd" records and the edge rows of its
// parts.
void scrn_data_release(std::int32_t s) {
  FieldPartRec** part_records = key_limit != nullptr ? &key_limit[s] : nullptr;
  crt_lists_free(part_records != nullptr ? *part_records : nullptr);
  if (part_records != nullptr) *part_records = nullptr;
  tsw_list_release();
  free_def_tables();
  if (disp_parts_edge_p[s] != nullptr) f_free(disp_parts_edge_p[s]);
  disp_parts_edge_p[s] = nullptr;
}

// Leaves the members of one popup level.
void level_close(int level) {
  if (popup_page_saved[level] == kPopupPageSaved) popup_page_saved[level] = kPopupPageFree;
  for (PopupImageSlot& slot : popup_levels[level].slots) {
    if (slot.image == nullptr) break;
    f_free(slot.image);
    slot.image = nullptr;
  }
  std::int16_t& count = popup_member_cnt[level];
  if (count < 0 || count > kPopupLevelMembers) scrn_mem_release_report();
  while (count > 0) {
    --count;
    const std::int16_t s = popup_member_scrn[level][count];
    popup_member_scrn[level][count] = -1;
    if (!scrn_open_index_valid(s)) scrn_mem_release_report();
    op_scrn = s;
    if (CanRlsMem[s] == 1) {
      Cache[s] = 0;
      CanRlsMem[s] = 0;
      if (keyin_link != nullptr && keyin_link->active != 0) keyin_unlinked = 1;
      if (ScreenFlg[s] != 1 || ScreenList[s].field_ctx == nullptr) scrn_mem_release_report();
      scrn_lists_select(s);
      scrn_leave();
    }
    DynFlg[s] = 0;
  }
}

}  // namespace

void popups_close_all() {
  // Each level's screens are operated in turn to be left; the screen
  // operated before is operated again afterwards, with its lists while it
  // still has them, so that no caller goes on with a released screen.
  const std::int32_t operated = op_scrn;
  for (int level = 0; level < kPopupLevels; ++level) level_close(level);
  PopUpCntr = 0;
  popup_focus_levels = 0;
  op_scrn = operated;
  if (scrn_open_index_valid(operated) && ScreenFlg[operated] == 1) scrn_lists_select(operated);
}

void scrn_leave() {
  const std::int32_t s = op_scrn;
  screen_index_check("screen tables", s);
  focus_release_on_leave(s);
  tsw_outputs_reset(s);
  keyin_end_on(s);
  if (Cache[s] == 0) {
    if (popup_target != 0) {
      Cache[s] = 1;
      CanRlsMem[s] = 1;
    } else if (ScreenFlg[s] == 1) {
      scrn_data_release(s);
    }
  }
  DynFlg[s] = popup_target != 0 ? 1 : 0;
  clear_prgdir_names();
  for (int log = 0; log < kHistoryLogs; ++log) history_filter_reset(log);
}

void keyin_unlink() {
  if (keyin_link == nullptr) return;
  keyin_link_clear();
  keyin_unlinked = 1;
}

void popups_exit(int back) {
  popup_target = 0;
  if (PopUpCntr > 0) {
    copy_text(base_grp_name, sizeof base_grp_name, popup_levels[0].name);
    popups_close_all();
  }
  focus_word_stack_reset();
  keyin_unlink();
  if (back == 1) {
    func_top = base_grp_name;
  } else {
    return_pending = 1;
    autochg_response_clear(&autochg_req);
  }
}
