// screen_load.cpp - loading the member screens of a group from the
// screen-data container and drawing their live parts once: a whole group at
// its set-up, one screen when a sub-screen is exchanged.
#include "executor/fatal_internal.h"
#include "executor/screen_load_internal.h"

#include <cstring>

#include "base/clock_text.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "datafunc/pmc_image.h"
#include "executor/change_steps_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/cursor_focus_internal.h"
#include "executor/err_format_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/list_items_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_leave_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "loaders/crt_reader.h"
#include "loaders/def_reader.h"
#include "loaders/mcd_reader.h"
#include "loaders/msgbox_areas.h"
#include "loaders/symbol_parts.h"
#include "parts/button_lamp.h"
#include "parts/charts.h"
#include "parts/clock_part.h"
#include "parts/data_field.h"
#include "parts/meters.h"
#include "script/msgbox.h"
#include "tovi.h"

// ---- constants ----

// Clear-screen modes of QV_defcrt: the whole screen, or only inside a popup.
constexpr std::int16_t kClearWhole = 1;
constexpr std::int16_t kClearInsidePopup = 0;
// Control words of a ".crt" load; a member of a group leaves them in
// ctrlnum_info.
constexpr int kCtrlWords = 15;
static_assert(sizeof(std::int16_t) * kCtrlWords <= kCtrlNumTestRunning);
// Result of mcd_data_load for a screen of more than 200 parts.
constexpr int kMcdTooManyParts = -4;
// Results of crt_file_load.
constexpr int kCrtCannotOpen = -1;
constexpr int kCrtNoMemory = -2;
constexpr int kCrtNoPattern = -3;

// ---- local helpers ----

namespace {

bool screen_valid(std::int32_t s) { return s >= 0 && s < Max_Op_Sc; }

void print_mcd_failure(int r) {
  switch (r) {
    case kMcdNoMemory:
      exec_err_print("Insufficient memory 6\n");
      break;
    case kMcdUnresolved:
      exec_err_print("Variable name is illegal 1 !!\n");
      break;
    case kMcdNoSymbol:
      exec_err_print("PRT file name is illegal !!\n");
      break;
    case kMcdTooManyParts:
      // Printed in place, without leaving graphics.
      f_printf("%s", "\x1b[0m");
      f_printf("%s", "\x1b[41;37m");
      f_printf("%s", "The number of parts in the screen exceeded number 200 of maximum parts.\n");
      break;
    case kMcdBadRow:
      exec_err_print("MCD file name is illegal or MCD file format is illegal !!\n");
      break;
    case kMcdRewind:
      exec_err_print("The reading pointer was not able to be moved.\n");
      break;
    default:
      exec_err_print("Unknown ERROR number !!\n");
      break;
  }
}

// The first drawing of the live parts of screen s (op_scrn): the charts
// sampled anew, the switched fields, the display parts, the data fields,
// the clock and the meters.
void live_parts_draw(std::int32_t s) {
  refresh_graphs(1);
  refresh_line_charts(1);
  refresh_bar_charts(1);
  refresh_pie_charts(1);
  if (!screen_valid(s)) return;
  if (field_attr_list != nullptr && field_attr_list[s].count > 0) {
    field_attr_update(&field_attr_list[s]);
  }
  if (field_str_list != nullptr && field_str_list[s].count > 0)
    field_str_update(&field_str_list[s]);
  if (disp_parts_list != nullptr && disp_parts_list[s].count > 0) {
    update_touch_parts(&disp_parts_list[s],
                       disp_parts_edge_p != nullptr ? disp_parts_edge_p[s] : nullptr);
  }
  refresh_data_fields();
  if (DynFlg != nullptr) DynFlg[s] = 1;
  if (ScreenList != nullptr) ScreenList[s].load_language = static_cast<std::uint8_t>(get_now_idx());
  if (sw_time != nullptr && sw_time[s] != kClockNone && screen_tbl != nullptr) {
    clock_part_refresh(1, &screen_tbl[s]);
  }
  refresh_meters(1);
}

// The live parts of op_scrn brought up after its ".mcd" member was read: the
// focus and the key-in field of the screen, the switch watch, the drawing.
void live_parts_bring_up(std::int32_t s) {
  focus_release_on_leave();
  keyin_begin_field();
  swwatch_init(tsw_cur_switches(), tsw_cur_switch_count());
  live_parts_draw(s);
}

// The runtime screen of the first "AUTOCHG.TXT" row of the screen goes into
// the conversion row of that row's CNC screen number.
void gconv_row_update(const char* screen) {
  if (autochg_tbl == nullptr || gconvscrnno_tbl == nullptr) return;
  for (int r = 0; r < autochg_cnt; ++r) {
    const AutoChgRow& row = autochg_tbl[r];
    if (!text_equal_nocase(row.name, screen, kAutoChgRowNameSize)) continue;
    const std::int16_t index = scrn_name_index(row.name);
    for (int g = 0; g <= Max_Op_Sc; ++g) {
      if (gconvscrnno_tbl[g].cnc_scrn_no == row.cnc_scrn_no) {
        gconvscrnno_tbl[g].scrn_index = index;
        break;
      }
    }
    return;
  }
}

// The group opens as a popup over the group pre_CRT names: saves what the
// popup's window covers and pushes a popup level. 0, or -1 after printing
// why.
int popup_level_push(const char* group) {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  autochg_popup_rect(group, &x, &y, &width, &height);
  const char* under = pre_CRT != nullptr ? pre_CRT : "";
  std::int16_t members[kPopupLevelMembers] = {};
  int count = scrn_grp_member_count(under);
  if (count > kPopupLevelMembers) count = kPopupLevelMembers;
  for (int i = 0; i < count; ++i) members[i] = scrn_grp_member(under, i);
  if (popup_open(under, members, count, x, y, width, height) != 0) {
    exec_err_print("Image data save error for popup screen\n");
    err_printf("Windows Popup name(Main:%s)\n", DesignName(group).text);
    return -1;
  }
  return 0;
}

// Loads and draws member position i of the group: 0, or -1 after printing
// where it failed.
int member_setup(const char* group, int i, bool popup) {
  setup_member_pos = static_cast<std::int16_t>(i);
  const std::int16_t screen = scrn_grp_member(group, i);
  const char* name = scrn_name_at(screen);
  if (name == nullptr) return -1;
  scrn_ready_select(name);
  op_scrn = screen;
  symbol_member_failures_clear(screen);
  if (popup && DynFlg != nullptr) DynFlg[screen] = 0;
  char member[kMemberNameSize];
  member_file_name(member, name, kCrtMemberExt);
  std::int16_t ctrl_words[kCtrlWords] = {};
  int r = scrn_crt_load(member, 0, ctrl_words);
  std::memcpy(ctrlnum_info, ctrl_words, sizeof ctrl_words);
  if (r == 0) {
    member_file_name(member, name, kMcdMemberExt);
    r = scrn_mcd_load(member);
  }
  if (r == 0) r = listcombo_load_draw(screen);
  if (r != 0) {
    err_printf("Internal name(Main:%s->Sub:%s)\n", group, member);
    err_printf("Windows name(Main:%s->Sub:%s)\n", DesignName(group).text, DesignName(name).text);
    return -1;
  }
  if (CanRlsMem != nullptr && CanRlsMem[screen] != 0) {
    CanRlsMem[screen] = 0;
    if (Cache != nullptr) Cache[screen] = 0;
  }
  f_os_wait_tim(0);
  return 0;
}

// Draws the script message box that waits for the group's popup to open.
void msgbox_draw_waiting(const char* group) {
  if (gpmsgbox == nullptr || gpmsgbox->state != kMsgBoxShown) return;
  // The icon's place comes from the area member; the record keeps none.
  std::int16_t icon_x = 0;
  std::int16_t icon_y = 0;
  if (msgbox_area_read(group, &icon_x, &icon_y) != 0) {
    gpmsgbox->state = kMsgBoxNone;
    return;
  }
  msgbox_icon_draw(gpmsgbox->icon, icon_x, icon_y);
  if (msgbox_text_rows(gpmsgbox->box, gpmsgbox->text_len, gpmsgbox->text) != 0) {
    gpmsgbox->state = kMsgBoxNone;
  }
}

}  // namespace

// ---- public functions ----

void member_file_name(char* out, const char* screen, const char* extension) {
  copy_text(out, kMemberNameSize, screen);
  std::size_t n = 0;
  while (n + 1 < kMemberNameSize && out[n] != '\0') ++n;
  copy_text(out + n, kMemberNameSize - n, extension);
}

int scrn_mcd_load(const char* member) {
  const int r = mcd_data_load(member);
  if (r != 0) {
    print_mcd_failure(r);
    return -1;
  }
  live_parts_bring_up(op_scrn);
  return 0;
}

int scrn_crt_load(const char* member, std::int16_t flag, std::int16_t* ctrl_words) {
  FieldPartRec** slot =
      key_limit != nullptr && screen_valid(op_scrn) ? &key_limit[op_scrn] : nullptr;
  const int r = crt_file_load(member, slot, flag, ctrl_words);
  if (r == 0) return 0;
  exec_err_print(member);
  exec_err_print("\n");
  switch (r) {
    case kCrtCannotOpen:
      exec_err_print("Impossible to open CRT file !!\n");
      break;
    case kCrtNoMemory:
      exec_err_print("Insufficient memory 5\n");
      break;
    case kCrtNoPattern:
      exec_err_print("Impossible to open QV_PAT.DAT file !!\n");
      break;
    default:
      exec_err_print("CRT file error !!\n");
      break;
  }
  return -1;
}

int scrn_files_load(const char* screen, int position) {
  text_read_window = 0;
  scrn_ready_select(screen);
  const std::int16_t index = scrn_name_index(screen);
  if (index < 0) return -1;
  symbol_member_failures_clear(index);
  op_scrn = index;
  if (DynFlg != nullptr) DynFlg[index] = 0;
  autochg_response_set(screen, position, &autochg_req);
  gconv_row_update(screen);
  char member[kMemberNameSize];
  member_file_name(member, screen, kDefMemberExt);
  int r = intdefmk(member);
  if (r != 0) return r;
  std::int16_t ctrl_words[kCtrlWords] = {};
  member_file_name(member, screen, kCrtMemberExt);
  r = scrn_crt_load(member, 1, ctrl_words);
  if (r != 0) return r;
  member_file_name(member, screen, kMcdMemberExt);
  r = scrn_mcd_load(member);
  if (r != 0) return r;
  return listcombo_load_draw(op_scrn);
}

int _setup(const char* group) {
  bool popup = false;
  std::int16_t mode = kClearWhole;
  if (popup_closed_get() == 0 && autochg_kind(group) == kAutoChgPopup) {
    popup = true;
    mode = kClearInsidePopup;
    if (popup_level_push(group) != 0) return -1;
  } else if (popup_closed_get() != 0) {
    mode = kClearInsidePopup;
  }
  const std::int16_t clear[5] = {mode, 1, 1, static_cast<std::int16_t>(ScreenRow),
                                 static_cast<std::int16_t>(ScreenCol)};
  if (QV_defcrt(clear) == -1) {
    exec_err_print("QV_defcrt error\n");
    err_printf("Windows name(Main:%s)\n", DesignName(group).text);
    return -1;
  }
  reset_style_maps();
  const int count = scrn_grp_member_count(group);
  grp_member_turn_next();
  pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count());
  int result = 0;
  for (int i = 0; i < count && result == 0; ++i) result = member_setup(group, i, popup);
  if (result == 0) msgbox_draw_waiting(group);
  setup_member_pos = -1;
  popup_closed_set(0);
  return result;
}

void scrn_grp_draw_again(const char* group, bool popup) {
  const std::int16_t clear[5] = {popup ? kClearInsidePopup : kClearWhole, 1, 1,
                                 static_cast<std::int16_t>(ScreenRow),
                                 static_cast<std::int16_t>(ScreenCol)};
  QV_defcrt(clear);
  reset_style_maps();
  pmc_range_snapshot(get_pmc_area_table(), get_pmc_area_count());
  const int count = scrn_grp_member_count(group);
  for (int i = 0; i < count; ++i) {
    const std::int16_t screen = scrn_grp_member(group, i);
    const char* name = screen_valid(screen) ? scrn_name_at(screen) : nullptr;
    if (name == nullptr) continue;
    setup_member_pos = static_cast<std::int16_t>(i);
    scrn_ready_select(name);
    op_scrn = screen;
    // Every part draws as at its first drawing.
    if (DynFlg != nullptr) DynFlg[screen] = 0;
    crt_screen_draw_again();
    if (disp_parts_list != nullptr) disp_parts_drawn_clear(&disp_parts_list[screen]);
    live_parts_draw(screen);
    listcombo_load_draw(screen);
  }
  // The box belongs to the group of its own popup screen alone.
  if (gpmsgbox != nullptr && text_equal_nocase(gpmsgbox->screen, group, sizeof gpmsgbox->screen)) {
    msgbox_draw_waiting(group);
  }
  setup_member_pos = -1;
}

// The name slots of a request are fixed-size and need not end in a NUL:
// each is copied out bounded before it is used as a name.
int sub_scrn_change(const char* group, int n, AutoChgRequest* request, std::uint8_t* flags) {
  int focus_position = -1;
  const char* focus_name = nullptr;
  for (int i = 1; i < n && i < kAutoChgPositions; ++i) {
    char slot[kAutoChgNameSize + 1];
    copy_text(slot, sizeof slot, request->names[i]);
    if (slot[0] == '\0') continue;
    const std::int16_t old_screen = scrn_grp_member(group, i);
    const std::int16_t new_screen = scrn_name_index(slot);
    if (new_screen == -1) {
      exec_err_print("too many sub screen number\n");
      return -1;
    }
    op_scrn = old_screen;
    scrn_lists_select(old_screen);
    keyin_end_field();
    op_scrn = new_screen;
    scrn_grp_member_exchange(group, old_screen, new_screen, 1);
    if (scrn_files_load(slot, i) != 0) {
      exec_err_print("change sub screen data error\n");
      err_printf("Internal name(Main:%s->Sub:%s.crt)\n", group, slot);
      err_printf("Windows name(Main:%s->Sub:%s)\n", DesignName(group).text, DesignName(slot).text);
      return -1;
    }
    key_table_update_pos(group, slot, i);
    if (keyin_link != nullptr) keyin_unlinked = 1;
    tsw_outputs_reset(op_scrn);
    if (fld_focus != nullptr && screen_valid(old_screen) && fld_focus[old_screen][0] != 0 &&
        fld_focus[old_screen][1] != 0) {
      focus_word_finish();
      if (focus_position < 0) {
        focus_position = i;
        focus_name = request->names[i];
      }
    }
    op_scrn = old_screen;
    scrn_lists_select(old_screen);
    scrn_leave();
  }
  if (focus_position >= 0) {
    char name[kAutoChgNameSize + 1];
    copy_text(name, sizeof name, focus_name);
    if (focus_after_subscreen(group, name, focus_position) != 0) *flags |= kSubscrnFocusMoved;
  }
  return 0;
}
