// screen_loop.cpp - the screen operation loop: the set-up of a run, its
// passes, the automatic changes served inside it and the end of the run.
#include <cstdio>

#include "base/alloc.h"
#include "base/autochg.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/noact_table.h"
#include "base/screen_change_signals.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/text_output.h"
#include "datafunc/pmc_image.h"
#include "datafunc/prog_folders.h"
#include "executor/autochg_requests_internal.h"
#include "executor/change_check_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/cursor_focus_internal.h"
#include "executor/fatal_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/group_run_internal.h"
#include "executor/keyin_internal.h"
#include "executor/list_items_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/message_box_internal.h"
#include "executor/notice_screen_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_leave_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_refresh_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "loaders/symbol_parts.h"
#include "parts/data_field.h"
#include "parts/message_log.h"
#include "script/handlers.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "tovi.h"

// The handlers of a pass until the dispatch is installed: no switch under a
// touch, nothing to release, a key code that ends nothing.
constexpr LoopDispatch kLoopDispatchNone = {[](LoopRun&) { return false; }, [](LoopRun&) {},
                                            [](LoopRun&) { return true; }};

std::uint8_t task_error_shown = 0;
char grp_request[kGroupNameSize] = {};
LoopDispatch loop_dispatch = kLoopDispatchNone;

namespace {

// Routing bits of a dispatched key.
constexpr std::int16_t kKeyLeaveListMode = 0x4008;
constexpr std::int16_t kKeyListChoice = 0x400D;

// Code of a request whose target is not a main screen.
constexpr int kAutoChgNotMain = -2;
// Answers of the popup decision for a target under the top popup.
constexpr int kPopupTargetUnder = 2;
constexpr int kPopupTargetRefused = 3;

bool same_group(const char* a, const char* b) {
  return text_equal_nocase(a, b, kScreenGroupNameSize);
}

// ---- the group's display signal ----

void display_signal_write(const char* group, int op) {
  SignalLocation at;
  const std::uint8_t kind = scrn_grp_display_signal(group, &at);
  if (kind != 0) write_var_bit(kind, scrn_grp_display_bit(group), op, &at);
}

// ---- set-up ----

void wait_touch_released(const char* group) {
  while (input_fetch(0) != 0) {
    grp_refresh_pass(group);
    if (exec_screen_change_check(kCheckFull, 0, 0) != 0) break;
  }
}

void focus_after_setup(LoopRun& run) {
  const bool noted = input_switch_note.flag != 0 && same_group(input_switch_note.group, run.group);
  if (input_popup_ended != 0 && noted && input_done == 0) {
    focus_clear(run.group);
  } else {
    run.reentry = static_cast<std::int16_t>(focus_reenter(run.group));
  }
  input_popup_ended = 0;
  input_switch_note = {};
}

// False when the set-up failed.
bool run_setup(LoopRun& run) {
  touch_poll.mode = kTouchPollArm;
  touch_pending_check(&touch_poll);
  text_read_window = 0;
  run.count = scrn_grp_member_count(run.group);
  grp_member_turn_reset(run.count);
  focus_held = 0;
  list_row_cursor = 0;
  cur_group_set(run.group, run.count);
  touch_poll.mode = kTouchPollIdle;
  if (_setup(run.group) == -1) {
    exec_err_print("_setup error\n");
    return false;
  }
  focus_word_select(run.group);
  key_table_build(run.group, run.count);
  for (int p = 0; p < run.count; ++p) {
    const std::int16_t s = scrn_grp_member(run.group, p);
    if (s >= 0 && s < Max_Op_Sc) tsw_outputs_reset(s);
  }
  display_signal_write(run.group, kVarBitSet);
  clear_screen_redraw_request();
  touch_poll.mode = kTouchPollIdle;
  wait_touch_released(run.group);
  touch_ring_empty();
  focus_after_setup(run);
  loop_member_select(run, 0);
  return true;
}

// ---- outside requests ----

// What the popup of a level covers, taken again from the group just drawn
// under it (the page or image taken when it opened holds the empty pages).
void popup_background_retake(int level, const char* popup) {
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::int16_t width = 0;
  std::int16_t height = 0;
  autochg_popup_rect(popup, &x, &y, &width, &height);
  if (level < kPopupPages && popup_page_saved[level] != kPopupPageNone) {
    popup_page_saved[level] = kPopupPageFree;
    popup_page_save(x, y, width, height, level);
    return;
  }
  const PopupImageSlot& slot = popup_levels[level].slots[0];
  if (slot.image != nullptr) {
    f__getimage(slot.x, slot.y, static_cast<std::int16_t>(slot.x + width - 1),
                static_cast<std::int16_t>(slot.y + height - 1), slot.image);
  }
}

// Graphics came back after an answered warning. With the pictures put back
// the screen is already what it showed; otherwise (no heap for them) every
// group shown is drawn again as its set-up draws it, from the group under
// the lowest popup up, and each popup's background is taken again. A touch
// that answered the warning is let go of first, so that it presses nothing.
void whole_redraw(LoopRun& run) {
  const bool picture_back = screen_redraw_whole == kRedrawPictureBack;
  screen_redraw_whole = 0;
  touch_poll.mode = kTouchPollIdle;
  if (!picture_back) {
    const int levels = PopUpCntr < kPopupLevels ? PopUpCntr : kPopupLevels;
    for (int level = 0; level < levels; ++level) {
      if (popup_levels[level].name[0] != '\0') {
        scrn_grp_draw_again(popup_levels[level].name, level > 0);
      }
      popup_background_retake(level,
                              level + 1 < levels ? popup_levels[level + 1].name : run.group);
    }
    scrn_grp_draw_again(run.group, levels > 0);
    loop_member_select(run, run.member_pos);
  }
  wait_touch_released(run.group);
  touch_ring_empty();
}

void message_logs_check() {
  history_request_finish();
  for (int log = 0; log < kMessageLogs; ++log) {
    if (LogBlockMg[log].blocks == 0 || LogBlockData.changed[log] != 1) continue;
    LogBlockData.changed[log] = 0;
    LogBlockData.redraw[log] = 1;
  }
}

// True when the screen-change check ends the loop.
bool screen_change_served(LoopRun& run) {
  const int r = exec_screen_change_check(kCheckFull, 0, pending_switch);
  if (r == 0 && lang_switched == 0) return false;
  popups_exit(1);
  grp_change_flag = 1;
  run.exit = 0;
  if (r == kChangeUserScreenLost) {
    user_scrn_lost = 1;
    pending_switch = 0;
  }
  if (r == kChangeCncScreen) cnc_scrn_req = 1;
  if (r == kChangeLanguage || lang_switched != 0) {
    lang_switched = 0;
    grp_change_flag = 0;
  }
  if (r == kChangeFromWrite) run.exit = kExitFromWrite;
  return true;
}

void ready_bit(bool on) {
  if (on) {
    pmc_bit_set(&autochg_sig[kAutoChgReady]);
  } else {
    pmc_bit_clear(&autochg_sig[kAutoChgReady]);
  }
}

bool from_function() { return (autochg_req.autochg_flags & kAutoChgByFunction) != 0; }

enum class Served { kGoOn, kEndLoop, kEndRun };

// A CNC key request: the loop ends with the code when the popups accept it.
Served cnc_key_request(LoopRun& run, std::uint16_t number) {
  const std::int16_t code = cnc_key_code(number);
  if (cnc_key_ends_popups(code, kCncKeyRange) == 1) {
    if (!from_function()) autochg_ack_toggle();
    run.exit = code;
    return Served::kEndLoop;
  }
  if (!from_function()) ready_bit(true);
  char number_line[16];
  std::snprintf(number_line, sizeof number_line, "(0x%04X)", number);
  show_error_lines("Auto change CNC screen", "number not found.", number_line);
  run.exit = 0;
  return Served::kGoOn;
}

// The top popup is closed because the request's target lies under it.
bool popup_close_for_request() {
  if (PopUpCntr <= 0 || popup_levels[PopUpCntr - 1].name[0] == '\0') return false;
  popup_close_note();
  autochg_applied = 1;
  autochg_done = 1;
  return true;
}

void top_popup_close(const char* group);

// A screen-number request: the code of the step, or an end.
Served screen_number_request(LoopRun& run, int* code) {
  const std::int32_t n = autochg_resolve(base_grp_name, &autochg_req, 1);
  if ((static_cast<std::uint32_t>(n) & kAutoChgUnknown) != 0 || n < 0) {
    *code = kAutoChgNotMain;
    return Served::kGoOn;
  }
  copy_text(autochg_target, sizeof autochg_target, autochg_req.names[0]);
  if ((n & 1) != 0) {
    if (main_screen_check(autochg_target, 1) < 0) {
      *code = kAutoChgNotMain;
      return Served::kGoOn;
    }
    const int answer = popup_open_decide(base_grp_name, autochg_target, &popup_target);
    const bool may_close = from_function() ? (swscreen_value & kSwscreenUnderPopup) != 0
                                           : Qvprmcntl[kQvprmPopupClose] == 1;
    if (answer == 0) {
      *code = autochg_validate(&autochg_req, 0, 1);
      if (*code == 0) *code = autochg_apply();
      if (*code == 0) {
        autochg_applied = 1;
        autochg_done = 1;
        run.exit = 0;
        return Served::kEndRun;
      }
    } else if ((answer == kPopupTargetUnder || answer == kPopupTargetRefused) && may_close) {
      if (answer == kPopupTargetUnder && popup_close_for_request()) {
        top_popup_close(run.group);
        return Served::kEndRun;
      }
    } else {
      autochg_req.autochg_flags |= kAutoChgRefused;
    }
  } else if (n > 1) {
    *code = autochg_validate(&autochg_req, 1, 1);
    if (*code == 0) {
      *code = sub_scrn_change(run.group, run.count, &autochg_req, &run.subscrn_flags);
      listbox_mode_end(run);
    }
  }
  return Served::kGoOn;
}

Served autochg_served(LoopRun& run) {
  std::uint16_t number = 0;
  bool key_mode = false;
  if (swscreen_pending != 0 &&
      (run.held == 0 || (Qvprmcntl[kQvprmDisplay] & kQvprmSwscreenWhileHeld) != 0)) {
    autochg_req.autochg_flags |= kAutoChgByFunction;
    swscreen_pending = 0;
    key_mode = (swscreen_value & kSwscreenNumberBits) == 0;
    number = static_cast<std::uint16_t>(swscreen_value & 0xFFFF);
    if (!key_mode) {
      autochg_req.requested[0] = static_cast<std::uint16_t>(swscreen_value & ~kSwscreenNumberBits);
      for (int i = 1; i < kAutoChgPositions; ++i) autochg_req.requested[i] = 0;
    }
  } else if (autochg_req_signal() != autochg_ack_signal()) {
    autochg_req.autochg_flags =
        static_cast<std::uint8_t>(autochg_req.autochg_flags & ~kAutoChgByFunction);
    ready_bit(false);
    autochg_read_screen_no(&number, &autochg_req);
    key_mode = autochg_key_mode_signal() == 1;
  } else {
    return Served::kGoOn;
  }
  int code = 0;
  if (key_mode) {
    if (cnc_key_request(run, number) == Served::kEndLoop) return Served::kEndLoop;
  } else {
    const Served s = screen_number_request(run, &code);
    if (s != Served::kGoOn) return s;
  }
  if (code == kAutoChgNotMain) {
    if (!from_function()) ready_bit(true);
    code = 0;
  }
  if (code == kExitFatal) {
    run.exit = kExitFatal;
    return Served::kEndRun;
  }
  if ((autochg_req.autochg_flags & (kAutoChgByFunction | kAutoChgRefused)) == 0) {
    autochg_ack_toggle();
  }
  autochg_req.autochg_flags =
      static_cast<std::uint8_t>(autochg_req.autochg_flags & ~kAutoChgRefused);
  return Served::kGoOn;
}

// ---- input of the pass ----

void touch_input(LoopRun& run, std::uint8_t tags) {
  run.touch = true;
  run.tags = static_cast<std::uint8_t>(run.tags | tags);
}

// The loop's own input: re-entry, the end of an input, a pending focus move.
void loop_state_input(LoopRun& run) {
  if (run.reentry == 1 || run.reentry == 2) {
    touch_input(run, run.reentry == 2 ? kTagFocusOnly : 0);
    return;
  }
  if (input_done != 0) {
    const bool level_focus = (popup_focus_levels & PopUpCntr) != 0;
    if (PopUpCntr > 0 && !level_focus) {
      if (keyin_popup_pending != 0) {
        if (first_type13_point(run.group) == 1) {
          touch_input(run, 0);
          ctrlnum_info[kCtrlNumTestRunning] = 0;
        }
        keyin_popup_pending = 0;
      } else {
        input_done = 0;
      }
      return;
    }
    if (cursor_auto_move(run.group) == 1) {
      ctrlnum_info[kCtrlNumTestRunning] = 0;
      touch_poll.mode = kTouchPollIdle;
      grp_refresh_pass(run.group);
      loop_member_select(run, run.member_pos);
      touch_input(run, 0);
    }
    input_done = 0;
    run.held = 0;
    return;
  }
  if (focus_move_pending != 0) {
    if (cursor_auto_move(run.group) == 1) touch_input(run, kTagFocusOnly);
    run.held = 0;
    focus_move_pending = 0;
    return;
  }
  if ((run.subscrn_flags & kSubscrnFocusMoved) != 0 &&
      (run.subscrn_flags & kSubscrnLeaveOld) == 0) {
    if (focus_point_if_held(run.group) == kKeyRoutedAsTouch) touch_input(run, kTagFocusOnly);
    run.subscrn_flags = 0;
    return;
  }
  const std::uint8_t t = input_switch_note.type;
  const bool input_type = t == kTswDataInput || t == kTswDataInputNoLabel ||
                          t == kTswKeyInScreen14 || t == kTswKeyInScreen15;
  if (auto_move_none != 0 && input_popup_ended != 0 && input_switch_note.flag != 0 &&
      same_group(input_switch_note.group, run.group) && input_type) {
    if (focus_to_point() == 1) {
      touch_input(run, kTagFocusOnly);
      run.held = 0;
    }
    auto_move_none = 0;
    input_popup_ended = 0;
    input_switch_note = {};
    run.tags |= kTagReentry;
  }
}

void focus_flags_serve() {
  const std::uint16_t after = kFocusAfterFunction | kFocusFunctionRan;
  if ((focus_flags & after) == after) focus_flags |= kFocusRequestDue;
  focus_flags = static_cast<std::uint16_t>(focus_flags & ~after);
  const std::uint16_t request = kFocusRequest | kFocusRequestDue;
  if ((focus_flags & request) == request) {
    focus_flags = static_cast<std::uint16_t>(focus_flags & ~request);
    injected_key = static_cast<std::int16_t>(focus_request_apply());
  } else if ((focus_flags & kFocusDropDue) != 0) {
    if (focus_point_if_set() == 1) {
      focus_drop(cursor_group_name());
      injected_key = kKeyRoutedAsTouch;
    }
    focus_flags = static_cast<std::uint16_t>(focus_flags & ~kFocusDropDue);
  }
}

void key_input(LoopRun& run) {
  const bool key_waits = ZELE_kbhit(0) != 0;
  if (!key_waits && deferred_key == 0 && injected_key == 0) {
    run.key = ZELE_readfkey();
    return;
  }
  if (run.listbox_mode) {
    const std::int16_t k = press_key_read();
    if (k == 0) return;
    if (k == static_cast<std::int16_t>(intenv_opt.opt10)) {
      touch_input(run, kTagPressKey);
      run.held = 0;
    } else {
      touch_input(run, 0);
      run.list_key = k;
      run.held = 0;
    }
    return;
  }
  const std::int16_t k = mdi_key_dispatch(0);
  if (k == (static_cast<std::int16_t>(intenv_opt.opt10) | kKeyRoutedAsTouch)) {
    focus_point_copy();
    touch_input(run, kTagPressKey);
    run.held = 0;
  } else if ((k & kKeyRoutedAsTouch) != 0) {
    touch_input(run, k == kKeyLeaveListMode ? kTagLeaveList
                     : k == kKeyListChoice  ? kTagListChoice
                                            : kTagFocusOnly);
    run.held = 0;
  } else if ((k & kKeyStartInput) != 0) {
    touch_input(run, kTagStartInput);
    run.held = 0;
  } else if (k != 0) {
    run.key = k;
  }
}

void panel_input(LoopRun& run) {
  if (Qvprmcntl[kQvprmSwitchWalk] != 0) walk_held_key = run.held;
  if (input_fetch(0) != 0) {
    touch_input(run, kTagPanel);
    return;
  }
  touch_feedback_off();
  const bool idle = ZELE_kbhit(0) == 0 && deferred_key == 0 && injected_key == 0 && run.held == 0;
  if (idle) focus_flags_serve();
  if (run.held != 0 && injected_key == 0) return;
  key_input(run);
}

// ---- the rest of the pass ----

void list_redraws() {
  TouchSwitch* switches = tsw_cur_switches();
  const int count = tsw_cur_switch_count();
  for (int i = 0; i < count; ++i) {
    TouchSwitch& sw = switches[i];
    if (sw.type != kTswListBox || sw.list_redraw == 0) continue;
    listbox_draw(sw.list_redraw == 2 ? 1 : 0, sw.list_redraw == 2 ? 1 : 0, &sw);
    sw.list_redraw = 0;
  }
}

void idle_pass_end(LoopRun& run) {
  focus_block_check();
  list_redraws();
  if (msgbox_answer_take()) return;
  touch_poll.mode = kTouchPollActive;
  grp_refresh_pass(run.group);
}

// True when the key the pass read completes the key sequence of the licence
// notice: its group is the next (the run ends).
bool notice_requested(LoopRun& run) {
  if (gplicense == nullptr || gplicense->last_key == 0 || gplicense->triggered != 0) return false;
  if (gpmsgbox != nullptr && gpmsgbox->state != kMsgBoxNone) return false;
  if (notice_key_detect() != 1) return false;
  copy_text(grp_request, sizeof grp_request, kNoticeGroup);
  func_top = grp_request;
  popup_open_note();
  key_table_update_pos(run.group, kNoticeGroup, run.member_pos);
  run.exit = 0;
  return true;
}

// True when the message box asks for its popup screen (the run ends).
bool message_box_opens(LoopRun& run) {
  if (gpmsgbox == nullptr || gpmsgbox->state != kMsgBoxToOpen) return false;
  char screen[sizeof gpmsgbox->screen + 1] = {};
  copy_text(screen, sizeof screen, gpmsgbox->screen);
  copy_text(grp_request, sizeof grp_request, screen);
  func_top = grp_request;
  popup_target = 1;
  popup_open_note();
  key_table_update_pos(run.group, grp_request, run.member_pos);
  gpmsgbox->state = kMsgBoxShown;
  run.exit = 0;
  return true;
}

enum class PassEnd { kNext, kEndLoop, kEndRun };

PassEnd pass_steps(LoopRun& run) {
  // A message printed while the screens went on waits for its answer before
  // the pass reads anything, and the screen comes back whole.
  console_message_answer();
  touch_poll.mode = kTouchPollArm;
  touch_pending_check(&touch_poll);
  console_charset_reset();
  script_error_check();
  handlers_timer_poll();
  Back1Status back1 = {};
  GetBack1Error(&back1);
  if (back1.status != kBack1Ready && task_error_shown == 0) {
    show_task_error_box(back1.status, back1.error1, back1.error2);
    task_error_shown = 1;
  }
  message_logs_check();
  if (screen_change_served(run)) return PassEnd::kEndLoop;
  if (alarm_screen_check() == 1) {
    run.exit = kExitNewAlarm;
    popups_exit(0);
    return PassEnd::kEndLoop;
  }
  switch (autochg_served(run)) {
    case Served::kEndLoop:
      return PassEnd::kEndLoop;
    case Served::kEndRun:
      return PassEnd::kEndRun;
    case Served::kGoOn:
      break;
  }
  if (screen_redraw_whole != 0) whole_redraw(run);

  keyin_deleted = 0;
  run.touch = false;
  run.tags = 0;
  run.list_key = 0;
  run.list_changed = false;
  run.key = 0;
  run.ends = false;
  run.action_done = false;
  if (autochg_applied == 0) {
    loop_state_input(run);
    if (!run.touch) panel_input(run);
    if (!run.touch && notice_requested(run)) return PassEnd::kEndRun;
  }

  if (run.touch && (run.held == 0 || run.reentry == 1)) {
    run.reentry = 0;
    if (!loop_dispatch.touch(run)) {
      run.key = 0;
      list_redraws();
      prop_queue_drain();
      return PassEnd::kNext;
    }
  } else if (run.touch) {
    touch_poll.mode = kTouchPollActive;
    grp_refresh_pass(run.group);
    loop_member_select(run, run.member_pos);
    return PassEnd::kNext;
  } else if (run.held != 0) {
    loop_dispatch.release(run);
  } else {
    autochg_applied = 0;
  }
  if (run.held == 0 && tsw_mdi_key != 0) {
    run.key = mdi_key_dispatch(tsw_mdi_key);
    injected_key = tsw_mdi_key;
    tsw_mdi_key = 0;
  }
  if (run.key != 0) {
    if (!loop_dispatch.key_code(run)) return run.ends ? PassEnd::kEndRun : PassEnd::kNext;
  } else {
    idle_pass_end(run);
  }
  list_redraws();
  prop_queue_drain();
  if (message_box_opens(run)) return PassEnd::kEndRun;
  if (screen_redraw_requested() != 0) {
    touch_poll.mode = kTouchPollIdle;
    scrn_grp_redraw(run.group);
    clear_screen_redraw_request();
  }
  return PassEnd::kNext;
}

// A pass ended early (an ignored touch, a blocked action, a key without a
// switch) still yields once, so that the loop never spins without giving
// the other tasks their turn.
PassEnd pass_run(LoopRun& run) {
  const std::uint32_t passes = refresh_pass_count;
  const PassEnd end = pass_steps(run);
  if (end == PassEnd::kNext && refresh_pass_count == passes) f_os_wait_tim(0);
  return end;
}

// ---- end of the loop and of the run ----

// Closes the popup on top, the group this run shows: what its own window
// covered comes back.
void top_popup_close(const char* group) {
  if (PopUpCntr <= 0) return;
  if ((popup_focus_levels & PopUpCntr) != 0) {
    popup_focus_levels = static_cast<std::int16_t>(popup_focus_levels & ~PopUpCntr);
  }
  popup_close_top(group);
}

void loop_end(LoopRun& run) {
  if (!run.action_done) return;
  const std::uint8_t t = run.action_type;
  if (t != kTswScreenCall && t != kTswScreenOutput && t != kTswScreenCall13 &&
      t != kTswKeyInScreen14 && t != kTswKeyInScreen15) {
    return;
  }
  const int r = exec_screen_change_check(kCheckFull, 0, 0);
  if (t != kTswScreenCall13) return;
  if (r != 0) {
    popups_exit(1);
  } else {
    top_popup_close(run.group);
  }
}

bool any_screen_kept_for_popup() {
  for (int s = 0; s < Max_Op_Sc && CanRlsMem != nullptr; ++s) {
    if (CanRlsMem[s] != 0) return true;
  }
  return false;
}

void run_end(LoopRun& run) {
  if (Qvprmcntl[kQvprmNoCache] != 0 && input_popup_ended == 0 && popup_target == 0 &&
      !any_screen_kept_for_popup()) {
    symbol_list_free();
  }
  ctrlnum_info[kCtrlNumTestRunning] = 0;
  swscreen_pending = 0;
  progpdf_free(kProgPdfAll);
  grp_member_turn_reset(0);
  field_cursor_free_all();
  display_signal_write(run.group, kVarBitReset);
  if (run.momentary.flag != 0) {
    const std::int32_t s = run.momentary.screen;
    run.momentary.flag = 0;
    if (s >= 0 && s < Max_Op_Sc && run.momentary.index < tsw_switch_count(s)) {
      const TswBitAction& a = tsw_switches(s)[run.momentary.index].block1.bit;
      write_var_bit(a.kind, a.bit, kVarBitReset, &a.location);
    }
  }
  if (run.exit == kExitFatal) return;
  for (int p = 0; p < run.count; ++p) {
    const std::int16_t s = scrn_grp_member(run.group, p);
    if (s < 0 || s >= Max_Op_Sc) continue;
    op_scrn = s;
    scrn_lists_select(s);
    scrn_leave();
  }
}

}  // namespace

bool msgbox_answer_take() {
  if (gpmsgbox == nullptr || gpmsgbox->state != kMsgBoxAnswered) return false;
  msgbox_answer_set(gpmsgbox->spare);
  gpmsgbox->spare = 0;
  // The box stays answered while its script runs: that script opens no
  // box of its own.
  if (gpmsgbox->script >= 1000) run_mruby_script(gpmsgbox->script, 0);
  gpmsgbox->state = kMsgBoxNone;
  return true;
}

void listbox_mode_end(LoopRun& run) {
  run.listbox_mode = false;
  list_row_cursor = 0;
}

void loop_member_select(LoopRun& run, int p) {
  const std::int16_t s = scrn_grp_member(run.group, p);
  run.member_pos = p;
  run.member = s >= 0 && s < Max_Op_Sc ? s : 0;
  op_scrn = run.member;
  scrn_lists_select(run.member);
}

std::int16_t intfunc(const char* group) {
  LoopRun run = {};
  run.group = group;
  run.exit = 0;
  if (!run_setup(run)) {
    run.exit = kExitFatal;
    run_end(run);
    return run.exit;
  }
  PassEnd end = PassEnd::kNext;
  do {
    end = pass_run(run);
  } while (end == PassEnd::kNext && run.exit == 0 && cncscrn_request == 0);
  if (end != PassEnd::kEndRun) loop_end(run);
  run_end(run);
  return run.exit;
}

void screen_loop_reset() {
  task_error_shown = 0;
  grp_request[0] = '\0';
  loop_dispatch = kLoopDispatchNone;
}
