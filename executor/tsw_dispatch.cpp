// tsw_dispatch.cpp - the touch-switch dispatch of the screen operation loop:
// the press of the switch under a touch, its release, and the actions run by
// key code.
#include "executor/tsw_dispatch_internal.h"

#include <array>
#include <cstring>

#include "base/console.h"
#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/noact_table.h"
#include "base/screen_change_signals.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/tsw_records.h"
#include "datafunc/pmc_image.h"
#include "datafunc/prog_folders.h"
#include "datafunc/var_names.h"
#include "executor/action_info_internal.h"
#include "executor/autochg_requests_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/cursor_focus_internal.h"
#include "executor/err_format_internal.h"
#include "executor/fatal_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/group_run_internal.h"
#include "executor/input_pad_internal.h"
#include "executor/keyin_internal.h"
#include "executor/list_items_internal.h"
#include "executor/list_popup_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/notice_screen_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_leave_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_refresh_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "parts/data_field.h"
#include "script/msgbox.h"
#include "tovi.h"

namespace {

constexpr std::uint16_t kFunctionKeyExit = 0xFF00;
constexpr int kRadioBitMax = 31;
// Room for a design name of "CRTCONV.TXT" in the messages.
constexpr std::size_t kDesignNameSize = 101;
// A function text that makes the base group run again.
constexpr char kErrCountPage[] = "ERRCNTPAGE";
constexpr std::size_t kErrCountPageLength = sizeof kErrCountPage - 1;

// The input switches but the plain key-in switch.
bool is_input_type(std::uint8_t type) { return type != kTswKeyIn && tsw_takes_input(type); }

// The action block an alternate switch runs: the off block of a two-block
// switch whose press has just turned it off, else the on block.
const TswAction& alternate_block(const TouchSwitch& sw) {
  return sw.kind == kTswAlternateTwo && sw.state == 0 ? sw.block2 : sw.block1;
}

// The switch walk starts at the first touch: every switch under the touch
// point is shown in turn, member after member.
void walk_start(const LoopRun& run) {
  ctrlnum_info[kCtrlNumTestRunning] = 1;
  switch_walk.found = 0;
  switch_walk.shown = 0;
  switch_walk.last_found = -1;
  switch_walk.member_pos = 0;
  switch_walk.member_count = static_cast<std::int16_t>(run.count);
  switch_walk.point_x = static_cast<std::int16_t>(ScreenWidth + 1);
  action_info_mode = 1;
}

bool walk_passes_over(std::uint8_t type) {
  switch (type) {
    case kTswKeyIn:
    case kTswDataInput:
    case kTswGroupFunction:
    case kTswKeyInScreen14:
    case kTswKeyInScreen15:
    case kTswDataInputNoLabel:
      return true;
    default:
      return false;
  }
}

// Finds the member whose switch lies under the touch: its key code (0 none),
// with that member operated.
std::int16_t touched_key(LoopRun& run) {
  const bool walk = Qvprmcntl[kQvprmSwitchWalk] != 0;
  if (walk && ctrlnum_info[kCtrlNumTestRunning] == 0) walk_start(run);
  for (int p = walk ? switch_walk.member_pos : 0; p < run.count; ++p) {
    loop_member_select(run, p);
    TouchSwitch* switches = tsw_cur_switches();
    const int count = tsw_cur_switch_count();
    std::int16_t key = show_action_info(switches, count);
    // The walk passes over the input switches and the timed functions under
    // the touch, unless the first switch it found is one.
    while (walk && key != 0 && walk_passes_over(switches[pressed_switch].type)) {
      if (switch_walk.found == 1) {
        ctrlnum_info[kCtrlNumTestRunning] = 0;
        break;
      }
      key = show_action_info(switches, count);
    }
    if (key != 0) return key;
  }
  return 0;
}

// ---- press handling ----

// An exclusive switch of kinds 9 and 10: the other switch of its group that
// is on goes off first. False when the press is to be ignored.
bool exclusive_press(TouchSwitch* switches, int count, int index) {
  if (tsw_hold_off(index, switches) == 1) return false;
  const TouchSwitch& pressed = switches[index];
  for (int i = 0; i < count; ++i) {
    TouchSwitch& other = switches[i];
    if (i == index || (other.type != kTswOutput9 && other.type != kTswOutput10)) continue;
    if (other.kind != kTswAlternateTwo || other.state == 0 || other.group == 0 ||
        other.group != pressed.group) {
      continue;
    }
    tsw_bit_write(other.block1.bit, kVarBitReset);
    other.on_time = 0;
    other.state = 0;
    return tsw_interlocked(i, switches) == 0;
  }
  return true;
}

// A timed function switch: the other one that is on runs its off text.
void timed_press(TouchSwitch* switches, int count, int index) {
  for (int i = 0; i < count; ++i) {
    TouchSwitch& other = switches[i];
    if (i == index || other.type != kTswGroupFunction || other.state == 0) continue;
    tsw_call_text(other.block2.text);
    other.on_time = 0;
    pressed_switch = i;
    tsw_toggle_pressed(switches);
    pressed_switch = index;
    return;
  }
}

// The focus move of a radio button or check box with the pass's tags: the
// leave-list-mode, focus-only and list-choice touches.
void focus_move_tagged(const LoopRun& run, int index) {
  focus_move(run.group, run.member_pos, index, (run.tags & kTagLeaveList) != 0 ? 1 : 0,
             (run.tags & kTagFocusOnly) != 0 ? 1 : 0, (run.tags & kTagListChoice) != 0 ? 1 : 0);
}

// A radio button turns on and the others of its group go off.
void radio_press(const LoopRun& run, TouchSwitch* switches, int count, int index) {
  focus_move_tagged(run, index);
  pressed_switch = index;
  if ((run.tags & kTagFocusOnly) != 0) return;
  TouchSwitch& sw = switches[index];
  sw.state = 1;
  if (std::uint8_t* b = swwatch_byte(&sw); b != nullptr) *b = static_cast<std::uint8_t>(*b | 1u);
  for (int i = 0; i < count; ++i) {
    TouchSwitch& other = switches[i];
    if (i == index || other.type != kTswRadio || other.group != sw.group || other.state == 0) {
      continue;
    }
    if (other.radio_bit >= 0 && other.radio_bit <= kRadioBitMax) {
      SignalLocation at;
      if (signal_location_offset(other.block1.bit.location, other.radio_bit / 8, &at)) {
        write_var_bit(other.block1.bit.kind, other.radio_bit % 8, kVarBitReset, &at);
      }
    }
    other.state = 0;
    radio_watch_clear(&other);
    if (std::uint8_t* b = swwatch_byte(&other); b != nullptr) {
      *b = static_cast<std::uint8_t>(*b & ~1u);
    }
  }
}

// Releases the switch of the group that holds the focus before another takes
// it.
void focus_holder_release(LoopRun& run) {
  for (int p = 0; p < run.count; ++p) {
    const std::int16_t s = scrn_grp_member(run.group, p);
    if (s < 0 || s >= Max_Op_Sc || fld_focus[s][1] == 0) continue;
    const int i = fld_tsw_idx[s];
    if (i < 0 || i >= tsw_switch_count(s)) continue;
    TouchSwitch* own = tsw_switches(s);
    const std::int32_t kept = op_scrn;
    const std::int32_t kept_pressed = pressed_switch;
    op_scrn = s;
    if (own[i].type == kTswListBox) {
      listbox_redraw(0, &own[i]);
    } else if (fld_focus[s][0] != 0 && own[i].state == 1) {
      pressed_switch = i;
      tsw_toggle_pressed(own);
    }
    key_part_release(own[i].watch);
    op_scrn = kept;
    pressed_switch = kept_pressed;
  }
}

// Gives switch index of the operated member the group's focus as a touch
// takes it: the focus bytes of every member are cleared, then both are set on
// this one.
void focus_bytes_take(const LoopRun& run, int index) {
  const std::int32_t s = op_scrn;
  for (int p = 0; p < run.count; ++p) {
    const std::int16_t m = scrn_grp_member(run.group, p);
    if (m >= 0 && m < Max_Op_Sc) fld_focus[m][0] = fld_focus[m][1] = 0;
  }
  fld_focus[s][0] = 1;
  fld_focus[s][1] = 1;
  fld_tsw_idx[s] = static_cast<std::int16_t>(index);
}

void focus_release(LoopRun& run, std::int32_t s) {
  fld_focus[s][0] = 0;
  fld_focus[s][1] = 0;
  key_part_release(tsw_cur_switches()[pressed_switch].watch);
  focus_word_finish();
  focus_clear(run.group);
}

void note_input_switch(const LoopRun& run, std::uint8_t type) {
  input_switch_note.flag = 1;
  copy_text(input_switch_note.group, sizeof input_switch_note.group, run.group);
  input_switch_note.type = type;
}

// The focus of an input or key-in switch. True when the press toggles the
// switch's pressed state in the common tail.
enum class FocusPress { kToggle, kKeep, kEndPass };
FocusPress focus_press(LoopRun& run, TouchSwitch* switches, int index) {
  const std::int32_t s = op_scrn;
  TouchSwitch& sw = switches[index];
  if ((run.tags & kTagStartInput) != 0) return FocusPress::kToggle;
  // Interlocked switches never come here; a data input whose interlock
  // function refuses it gives up the focus.
  if (tsw_blocked(index, switches) == 1) {
    key_part_release(sw.watch);
    focus_clear(run.group);
    focus_word_finish();
    return FocusPress::kEndPass;
  }
  const bool panel = (run.tags & kTagPanel) != 0;
  const bool press_key = (run.tags & kTagPressKey) != 0;
  const bool focused = fld_focus[s][1] != 0 && fld_tsw_idx[s] == index;
  if (!focused) {
    focus_holder_release(run);
    focus_take(run.group, &sw, run.member_pos);
    focus_bytes_take(run, index);
    key_part_press(sw.watch);
    focus_word_set(sw.cursor_order);
    popup_focus_levels =
        PopUpCntr > 0 ? static_cast<std::int16_t>(popup_focus_levels | PopUpCntr) : 0;
    if ((panel && is_input_type(sw.type)) || (press_key && sw.type == kTswComboBox)) {
      note_input_switch(run, sw.type);
    }
    return FocusPress::kToggle;
  }
  if ((panel && is_input_type(sw.type)) || (press_key && sw.type == kTswComboBox)) {
    note_input_switch(run, sw.type);
    return FocusPress::kKeep;
  }
  if (press_key) return FocusPress::kEndPass;
  focus_release(run, s);
  if ((run.tags & kTagFocusOnly) == 0) return FocusPress::kToggle;  // shown released again
  if (sw.type != kTswComboBox) tsw_toggle_pressed(switches);
  return FocusPress::kKeep;
}

// ---- list boxes ----

// A touch on a list box in key mode: a row chooses its item (or moves the
// cursor on when it lies past the last item); a scroll button moves a line
// and stays drawn pressed until the release.
void listbox_hit(LoopRun& run, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  ListBoxData& lb = *sw.listbox;
  TswWinElem* elems = tsw_cur_win_elems();
  const int count = tsw_cur_win_count();
  const bool scrolls = listbox_scrolls(lb);
  const int e = win_elem_hit(elems, count, scrolls ? 1 : 2);
  if (e < 0 || elems[e].w[kElemOwner] != sw.watch) return;
  switch (elems[e].w[kElemSubKind]) {
    case kElemListRow: {
      const int item = lb.top_item + elems[e].w[kElemRowNumber] - 1;
      if (item >= 0 && item < lb.item_count) {
        lb.current_item = static_cast<std::int16_t>(item);
        listbox_item_toggle(switches, index);
        run.list_changed = true;
      } else if (listbox_line(&sw, switches, kKeyDown, elems, count) == 1) {
        run.list_changed = true;
      }
      break;
    }
    case kElemListUp:
    case kElemListDown: {
      if (!scrolls) break;
      const int key = elems[e].w[kElemSubKind] == kElemListUp ? kKeyUp : kKeyDown;
      if (listbox_line(&sw, switches, key, elems, count) == 1) run.list_changed = true;
      listbox_button_draw(1, elems, e);
      run.list_button = e + 1;
      break;
    }
    default:
      break;
  }
}

// A list key in key mode: the cursor keys move a line, the page keys a page,
// INPUT toggles the current item.
void listbox_key(LoopRun& run, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  TswWinElem* elems = tsw_cur_win_elems();
  const int count = tsw_cur_win_count();
  switch (run.list_key) {
    case kKeyDown:
    case kKeyUp:
      if (listbox_line(&sw, switches, run.list_key, elems, count) == 1) run.list_changed = true;
      break;
    case kKeyPageDown:
    case kKeyPageUp:
      if (listbox_page(&sw, switches, run.list_key, elems, count) == 1) run.list_changed = true;
      break;
    case kKeyInput:
      listbox_item_toggle(switches, index);
      run.list_changed = true;
      break;
    default:
      break;
  }
}

// The press of a list box: it takes the focus; a touch from the panel or a
// list choice starts its key mode with the row cursor, so that the same touch
// acts on the row under it. In key mode a touch from the press key, or the
// release key of the key routing, on the focused box ends the mode. True when
// the key mode handled the touch.
bool listbox_press(LoopRun& run, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  const std::int32_t s = op_scrn;
  const bool focused = fld_focus[s][1] != 0 && fld_tsw_idx[s] == index;
  if (run.listbox_mode && focused && (run.tags & (kTagPressKey | kTagLeaveList)) != 0) {
    listbox_mode_end(run);
    listbox_redraw(1, &sw);
    return true;
  }
  if (!focused) {
    focus_holder_release(run);
    focus_move(run.group, run.member_pos, index, 0, 0, 0);
  }
  if ((run.tags & kTagFocusOnly) != 0) return false;
  if ((run.tags & (kTagPanel | kTagListChoice)) != 0) {
    focus_bytes_take(run, index);
    // A box that starts its key mode is drawn with its row cursor.
    if (!run.listbox_mode || !focused) run.list_changed = true;
    run.listbox_mode = true;
    list_row_cursor = 1;
  }
  if (!run.listbox_mode) return false;
  if (run.list_key != 0) {
    listbox_key(run, switches, index);
  } else {
    listbox_hit(run, switches, index);
  }
  return true;
}

// ---- actions ----

// The action of one switch kind on switch index of the operated screen:
// false when the pass ends there.
using KindAction = bool (*)(LoopRun& run, TouchSwitch* switches, int index);

// Runs a bit switch's action; a momentary switch that sets its bit is
// noted so that the bit goes off at the release or at the run's end.
void bit_action(LoopRun& run, const TouchSwitch& sw, int index) {
  const TswBitAction& a = alternate_block(sw).bit;
  tsw_bit_write(a, a.op);
  if (sw.kind == kTswMomentary && a.op != kTswBitInvert) {
    run.momentary = {1, op_scrn, index};
  }
}

// Asks for the group named by text: false when the popup decision refuses
// it (the pass ends).
bool group_request(LoopRun& run, const char* text, std::int16_t key) {
  copy_text(grp_request, sizeof grp_request, text);
  func_top = grp_request;
  if (popup_open_decide(base_grp_name, func_top, &popup_target) != 0) return false;
  popup_open_note();
  run.exit = key;
  return true;
}

// A signal switch, and a check box unless the press only moved the focus or
// the box writes no output.
bool signal_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  if (gplicense != nullptr && gplicense->triggered != 0) notice_text_export();
  if (sw.type == kTswCheckBox && ((run.tags & kTagFocusOnly) != 0 || sw.output_mode == 0)) {
    return true;
  }
  bit_action(run, sw, index);
  return true;
}

bool word_action(LoopRun& /*run*/, TouchSwitch* switches, int index) {
  const TswWordAction& w = alternate_block(switches[index]).word;
  write_var_word(w.kind, static_cast<std::int16_t>(w.value), &w.location);
  return true;
}

// Runs the call text on the refreshed screen; the text "ERRCNTPAGE..." makes
// the base group run again (the run ends).
bool function_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  const char* name = scrn_name_at(op_scrn);
  scrn_ready_select(name != nullptr ? name : "");
  scrn_refresh();
  const char* text = alternate_block(sw).text;
  tsw_call_text(text);
  if (std::strncmp(text, kErrCountPage, kErrCountPageLength) != 0) return true;
  action_info_for_switch(&sw);
  copy_text(grp_request, sizeof grp_request, base_grp_name);
  func_top = grp_request;
  run.exit = 0;
  run.ends = true;
  run.action_done = true;
  run.action_type = sw.type;
  return false;
}

bool screen_call_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  if (!group_request(run, alternate_block(sw).text, sw.key_code)) return false;
  clear_screen_redraw_request();
  return true;
}

// A key-in switch takes the key-in link while its screen holds the focus.
bool keyin_action(LoopRun& /*run*/, TouchSwitch* switches, int index) {
  fld_focus[op_scrn][0] = 1;
  if (fld_focus[op_scrn][1] != 0) {
    keyin_link_set(&switches[index]);
  } else {
    keyin_link_clear();
  }
  return true;
}

// Exchanges the sub-screen shown at the switch's member position.
bool subscreen_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  action_info_for_switch(&sw);
  const char* name = sw.block1.text;
  std::int16_t screen = scrn_name_index(name);
  if (screen < 0) screen = scrn_name_register(name);
  if (screen < 0) {
    exec_err_print("too many screen number\n");
    run.exit = kExitFatal;
    return false;
  }
  if (scrn_grp_member_pos(run.group, run.count, screen) >= 0) return true;
  const std::int32_t old = op_scrn;
  scrn_lists_select(old);
  keyin_end_field();
  scrn_grp_member_exchange(run.group, static_cast<std::int16_t>(old), screen, 1);
  if (scrn_files_load(name, run.member_pos) != 0) {
    exec_err_print("change screen error\n");
    err_printf("Internal name(Main:%s->Sub:%s.crt)\n", run.group, name);
    char group_design[kDesignNameSize] = {};
    char screen_design[kDesignNameSize] = {};
    crtconv_lookup(0, run.group, group_design, sizeof group_design);
    crtconv_lookup(0, name, screen_design, sizeof screen_design);
    err_printf("Windows name(Main:%s->Sub:%s)\n", group_design, screen_design);
    run.exit = kExitFatal;
    return false;
  }
  listbox_mode_end(run);
  run.subscrn_flags = kSubscrnLeaveOld;
  run.subscrn_old = old;
  key_table_update_pos(run.group, name, run.member_pos);
  if (focus_after_subscreen(run.group, name, run.member_pos) != 0) {
    run.subscrn_flags |= kSubscrnFocusMoved;
  }
  if (keyin_link != nullptr && keyin_link->active != 0) keyin_unlinked = 1;
  tsw_outputs_reset(op_scrn);
  if (fld_focus[run.member][0] != 0 && fld_focus[run.member][1] != 0) focus_word_finish();
  op_scrn = run.member;
  scrn_lists_select(run.member);
  return true;
}

// The output switches 9 and 10 write their bit as a signal switch does and
// stop their time.
bool output_action(LoopRun& run, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  bit_action(run, sw, index);
  sw.on_time = 0;
  return true;
}

// A timed function switch runs its call text; its time runs while it is on.
bool group_function_action(LoopRun& /*run*/, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  tsw_call_text(alternate_block(sw).text);
  sw.on_time = sw.state != 0 ? tsw_now_seconds() : 0;
  return true;
}

// A screen call that also sets the bit of its second name.
bool screen_output_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  if (!group_request(run, sw.block1.text, sw.key_code)) return false;
  SignalLocation at;
  const std::uint8_t kind = resolve_byte_var(sw.second_name, &at);
  write_var_bit(kind, sw.second_bit, kVarBitSet, &at);
  return true;
}

// The return switch of a popup.
bool return_action(LoopRun& run, TouchSwitch* switches, int index) {
  if (PopUpCntr <= 0) return true;
  if (popup_levels[PopUpCntr - 1].name[0] == '\0') return true;
  popup_close_note();
  run.exit = switches[index].key_code;
  return true;
}

// The screen call of a key-in switch.
bool keyin_screen_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  if ((run.tags & kTagFocusOnly) != 0) return true;
  copy_text(grp_request, sizeof grp_request, sw.screen_name);
  func_top = grp_request;
  if (popup_open_decide(base_grp_name, func_top, &popup_target) != 0) return false;
  if (popup_target != 0) {
    focus_word_stack_open();
  } else {
    focus_word_stack_reset();
  }
  run.exit = sw.key_code;
  keyin_popup_pending = 1;
  keyin_link_set(&sw);
  return true;
}

bool radio_action(LoopRun& run, TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  if ((run.tags & kTagFocusOnly) != 0) return true;
  if (sw.radio_bit < 0 || sw.radio_bit > kRadioBitMax) return true;
  SignalLocation at;
  if (!signal_location_offset(sw.block1.bit.location, sw.radio_bit / 8, &at)) return true;
  write_var_bit(sw.block1.bit.kind, sw.radio_bit % 8, kVarBitSet, &at);
  return true;
}

// A list box redraws when the pass moved or changed its selection.
bool listbox_action(LoopRun& run, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  if (sw.listbox != nullptr && (run.list_changed || sw.listbox->changed != 0)) {
    listbox_redraw(0, &sw);
  }
  return true;
}

// Opens the drop-down of a combo box touched from the panel or the press key
// and writes the item chosen into the box's word.
bool combo_action(LoopRun& run, TouchSwitch* switches, int index) {
  TouchSwitch& sw = switches[index];
  if ((run.tags & kTagLeaveList) != 0) {
    tsw_toggle_pressed(switches);
    return true;
  }
  if ((run.tags & (kTagPanel | kTagPressKey)) == 0) return true;
  if (sw.combo == nullptr || sw.combo->item_count <= 0) return true;
  ListPopupDesc desc;
  if (combo_popup_desc(index, &desc) != 0) return true;
  action_info_for_switch(&sw);
  grp_refresh_all_keep(run.group);
  std::int32_t by_enter = 0;
  const int chosen = show_list_popup(&desc, &by_enter);
  if (chosen <= 0) return true;
  tsw_word_write(&sw, static_cast<std::int16_t>(chosen - 1));
  if (by_enter == 1 && sw.auto_move != 1) focus_move_pending = 1;
  return true;
}

// Opens the pad of a data-input switch over the operated screen, refreshed
// first, unless the press only moved the focus or put it back.
bool data_input_action(LoopRun& run, TouchSwitch* switches, int index) {
  PadDesc desc;
  if (tsw_pad_info(index, &desc) != 0) return true;
  action_info_for_switch(&switches[index]);
  grp_refresh_all_keep(run.group);
  pad_view_origin_set(tenkey_x, tenkey_y);
  if ((run.tags & (kTagFocusOnly | kTagReentry)) == 0) {
    if (desc.pad_kind == 1) {
      pad_view_origin_set(-1, -1);
      input_field_value(&desc);
    } else if (desc.pad_kind == 0 || desc.pad_kind == 2) {
      input_field_value_big(&desc);
    }
  }
  pad_view_origin_set(-1, -1);
  return true;
}

// The action of each switch kind by its type; a type without one (a list or
// combo box that lost its record) only notes the action done.
constexpr std::array<KindAction, kTswTypeLast + 1> kKindActions = [] {
  std::array<KindAction, kTswTypeLast + 1> table{};
  table[kTswSignal] = signal_action;
  table[kTswWord] = word_action;
  table[kTswFunction] = function_action;
  table[kTswScreenCall] = screen_call_action;
  table[kTswKeyIn] = keyin_action;
  table[kTswScreenCall7] = subscreen_action;
  table[kTswDataInput] = data_input_action;
  table[kTswOutput9] = output_action;
  table[kTswOutput10] = output_action;
  table[kTswGroupFunction] = group_function_action;
  table[kTswScreenOutput] = screen_output_action;
  table[kTswScreenCall13] = return_action;
  table[kTswKeyInScreen14] = keyin_screen_action;
  table[kTswKeyInScreen15] = keyin_screen_action;
  table[kTswDataInputNoLabel] = data_input_action;
  table[kTswRadio] = radio_action;
  table[kTswCheckBox] = signal_action;
  table[kTswListBox] = listbox_action;
  table[kTswComboBox] = combo_action;
  return table;
}();

// The block test of the key-code dispatch: true when the switch may act.
bool action_allowed(TouchSwitch* switches, int index) {
  switch (switches[index].type) {
    case kTswKeyIn:
    case kTswGroupFunction:
      return true;
    case kTswDataInput:
    case kTswDataInputNoLabel:
      keyin_link_clear();
      return tsw_blocked_fn(index, switches) == 0;
    case kTswOutput9:
    case kTswOutput10:
      if (tsw_hold_off(index, switches) == 1) return false;
      return tsw_interlocked(index, switches) == 0;
    default:
      return tsw_interlocked(index, switches) == 0;
  }
}

// Runs the action of switch index of the operated screen: false when the
// pass ends there.
bool switch_action(LoopRun& run, int index) {
  TouchSwitch* switches = tsw_cur_switches();
  const TouchSwitch& sw = switches[index];
  grp_member_turns.operating = static_cast<std::int16_t>(run.member_pos);
  setup_member_pos = -1;
  focus_flags |= kFocusFunctionRan;
  if (sw.type == kTswScreenCall13 && gplicense != nullptr) gplicense->triggered = 0;
  if (sw.type == kTswScreenCall13 && gpmsgbox != nullptr && gpmsgbox->state == kMsgBoxShown) {
    // The last byte of the record carries the answer: the switch's index.
    gpmsgbox->spare = static_cast<std::uint8_t>(index);
    gpmsgbox->state = kMsgBoxAnswered;
  }
  if (!action_allowed(switches, index)) return false;
  const KindAction action = sw.type <= kTswTypeLast ? kKindActions[sw.type] : nullptr;
  if (action != nullptr && !action(run, switches, index)) return false;
  run.action_done = true;
  run.action_type = sw.type;
  return true;
}

}  // namespace

// ---- the touch ----

bool touch_dispatch(LoopRun& run) {
  const std::int16_t code = touched_key(run);
  if (code == 0) {
    touch_poll.mode = kTouchPollActive;
    grp_refresh_pass(run.group);
    return false;
  }
  TouchSwitch* switches = tsw_cur_switches();
  const int count = tsw_cur_switch_count();
  const int index = tsw_find_by_key(code);
  if (index >= count) return false;
  if (tsw_list_focus_release(op_scrn, switches, index, run.group, run.count) == 1) {
    listbox_mode_end(run);
  }
  TouchSwitch& sw = switches[index];
  pressed_switch = index;
  // The common tail toggles the pressed state and refreshes the screen,
  // except when the press touched the focused switch again; a radio button
  // has set its own state.
  bool kept = false;
  bool toggle = true;
  bool list_handled = false;
  // An interlocked switch ignores the touch before anything of its press
  // happens: a key-in switch keeps the focus where it was and its focus
  // word is not written.
  if (tsw_interlocked(index, switches) == 1) return false;
  if (tsw_takes_input(sw.type)) {
    switch (focus_press(run, switches, index)) {
      case FocusPress::kEndPass:
        return false;
      case FocusPress::kKeep:
        kept = true;
        break;
      case FocusPress::kToggle:
        break;
    }
  }
  switch (sw.type) {
    case kTswScreenCall:
    case kTswScreenCall7:
    case kTswScreenOutput:
    case kTswScreenCall13:
      ctrlnum_info[kCtrlNumTestRunning] = 0;
      break;
    case kTswOutput9:
    case kTswOutput10:
      if (!exclusive_press(switches, count, index)) return false;
      break;
    case kTswGroupFunction:
      timed_press(switches, count, index);
      break;
    case kTswRadio:
      radio_press(run, switches, count, index);
      toggle = false;
      break;
    case kTswCheckBox:
      focus_move_tagged(run, index);
      break;
    case kTswListBox:
      if (sw.listbox != nullptr) list_handled = listbox_press(run, switches, index);
      break;
    default:
      break;
  }
  pressed_switch = index;
  // The common tail: a press restarts the time of the timed switch that is
  // on.
  if (sw.type != kTswGroupFunction) {
    for (int i = 0; i < count; ++i) {
      if (switches[i].type == kTswGroupFunction && switches[i].on_time != 0) {
        switches[i].on_time = tsw_now_seconds();
        break;
      }
    }
  }
  run.held = code;
  run.key = code;
  const bool focus_only_unfocused = (run.tags & kTagFocusOnly) != 0 && fld_focus[op_scrn][0] == 0;
  if ((run.tags & kTagStartInput) == 0 && !kept && !list_handled) {
    if (toggle && !focus_only_unfocused) tsw_toggle_pressed(switches);
    scrn_refresh();
  }
  touch_feedback_on();
  return true;
}

// ---- the release ----

void release_dispatch(LoopRun& run) {
  op_scrn = run.member;
  scrn_lists_select(run.member);
  TouchSwitch* switches = tsw_cur_switches();
  const int index = tsw_find_by_key(run.held);
  bool list_box = false;
  if (index < tsw_cur_switch_count()) {
    const TouchSwitch& sw = switches[index];
    list_box = sw.type == kTswListBox;
    if ((sw.type == kTswSignal || sw.type == kTswOutput10) && sw.kind != kTswAlternateTwo &&
        sw.block1.bit.op != kTswBitInvert) {
      tsw_bit_write(sw.block1.bit, kVarBitReset);
      if (sw.type == kTswSignal && run.momentary.flag != 0 && run.momentary.screen == op_scrn &&
          run.momentary.index == index) {
        run.momentary = {};
      }
    }
  }
  if (run.listbox_mode && run.list_button > 0 && run.list_button <= tsw_cur_win_count()) {
    listbox_button_draw(0, tsw_cur_win_elems(), run.list_button - 1);
  }
  run.list_button = 0;
  run.held = 0;
  if (!list_box) tsw_release_pressed(switches);
  if ((run.subscrn_flags & kSubscrnLeaveOld) != 0) {
    op_scrn = run.subscrn_old;
    scrn_lists_select(run.subscrn_old);
    scrn_leave();
    op_scrn = run.member;
    scrn_lists_select(run.member);
    run.subscrn_flags = static_cast<std::uint8_t>(run.subscrn_flags & ~kSubscrnLeaveOld);
  }
}

// ---- the key code ----

bool key_code_dispatch(LoopRun& run) {
  const std::int16_t code = run.key;
  switch (code) {
    case kKeyRight:
      mdi_cursor_next();
      return true;
    case kKeyLeft:
      mdi_cursor_prev();
      return true;
    case kKeyDown:
      field_cursor_next();
      return true;
    case kKeyUp:
      field_cursor_prev();
      return true;
    default:
      break;
  }
  if (code >= kFunctionKeyFirst && code <= kFunctionKeyLast) {
    if (softkey_cnc_blocked() == 0 && scrn_change_inhibited() == 0) {
      run.exit = static_cast<std::int16_t>(kFunctionKeyExit | static_cast<std::uint16_t>(code));
      popups_exit(0);
    }
    return true;
  }
  const int index = tsw_find_by_key(code);
  if (index >= tsw_cur_switch_count()) return true;
  // The action may operate other screens on the way (a screen call leaves
  // the popup levels under it): the switch's type is taken before.
  const std::uint8_t type = tsw_cur_switches()[index].type;
  if (!switch_action(run, index)) return false;
  if (type != kTswScreenCall7 && type != kTswDataInput && type != kTswDataInputNoLabel &&
      type != kTswComboBox) {
    touch_poll.mode = kTouchPollIdle;
    grp_refresh_pass(run.group);
    op_scrn = run.member;
    scrn_lists_select(run.member);
    action_info_for_switch(&tsw_cur_switches()[index]);
  }
  return true;
}
