// Stand-ins for executor services. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer.
#include "base/error_box.h"
#include "base/mdi_keys.h"
#include "base/screen_index.h"
#include "base/text_output.h"
#include "base/upper_services.h"
#include "executor/action_info_internal.h"
#include "executor/change_steps.h"
#include "executor/cursor_focus.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_lookup.h"
#include "executor/group_run.h"
#include "executor/keyin.h"
#include "executor/list_items.h"
#include "executor/main_loop_internal.h"
#include "executor/power_on.h"
#include "executor/screen_events.h"
#include "executor/screen_load.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables.h"
#include "executor/touch_input.h"
#include "executor/touch_switches.h"
#include "datafunc/pmc_image.h"
#include "script/runners.h"
#include "executor/tsw_actions_internal.h"
#include "tovi.h"

// ---- popup windows ----
// No popup window is kept: every rectangle is 0.
void popup_rect(int /*level*/, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                std::int16_t* height) {
  *x = 0;
  *y = 0;
  *width = 0;
  *height = 0;
}

// ---- input pad ----
void pad_labels_init() {}

// ---- list boxes and combo boxes ----
std::int16_t ListBox_Lang = 0;
// The boxes are not drawn.
void listbox_refresh() {}
void combo_refresh() {}
[[noreturn]] void shape_data_error(int /*kind*/, int /*x*/, int /*y*/) { fatal_error_screen(); }

// ---- conversion tables ----
void gconv_table_build() {}
void MakeScreenNameTbl() {}

// ---- error box ----
ErrBoxLines errbox_lines = {};
// Until the box is drawn, its lines go to the text console (graphics stay).
int show_error_box() {
  if (script_running() != 0) return 1;
  const int n = errbox_lines.count < kErrBoxLineCount ? errbox_lines.count : kErrBoxLineCount;
  for (int i = 0; i < n; ++i) f_printf("%.26s\n", errbox_lines.line[i]);
  return 0;
}
// ---- touch input ----
// The pressed states are not kept: nothing changes.
void tsw_toggle(TouchSwitch* /*sw*/) {}

// ---- screen loop ----
std::int16_t popup_focus_levels = 0;
std::uint8_t focus_held = 0;

// ---- cursor focus ----
// No group has a focus.
const char* cursor_group_name() { return ""; }
void focus_frame_clear() {}

// ---- switch actions ----
void tsw_outputs_reset(std::int32_t /*screen*/) {}

// ---- key-in line ----
KeyInLink* keyin_link = nullptr;
void keyin_reset() {}

// ---- key parts ----
// The data fields carry no pressed colours yet: nothing is redrawn.
void key_part_press(std::int16_t /*key*/) {}
void key_part_release(std::int16_t /*key*/) {}

// ---- screen loop ----
std::uint32_t text_read_window = 0;

// Sets the group up and shows its display signal, then passes, one tick
// each, until a screen change is pending (as the operation loop answers it),
// a new alarm comes, a function key is pressed or a CNC screen is requested;
// the display signal is reset and the member screens are left at the end.
std::int16_t intfunc(const char* name) {
  if (_setup(name) != 0) {
    err_print("_setup error\n");
    return -1;
  }
  func_top = nullptr;
  SignalLocation display{};
  const std::uint8_t display_kind = scrn_grp_display_signal(name, &display);
  const std::int16_t display_bit = scrn_grp_display_bit(name);
  if (display_kind != 0) write_var_bit(display_kind, display_bit, kVarBitSet, &display);
  std::int16_t exit_code = 0;
  for (;;) {
    f_os_wait_tim(0);
    const int r = screen_change_check(kCheckFull, 0, pending_switch);
    if (r != kChangeNone || lang_switched != 0) {
      grp_change_flag = 1;
      if (r == kChangeUserScreenLost) {
        user_scrn_lost = 1;
        pending_switch = 0;
      } else if (r == kChangeCncScreen) {
        cnc_scrn_req = 1;
      } else if (r == kChangeFromWrite) {
        exit_code = kExitFromWrite;
      } else {
        lang_switched = 0;
        grp_change_flag = 0;
      }
      break;
    }
    if (alarm_screen_check() == 1) {
      exit_code = kExitNewAlarm;
      break;
    }
    const std::int16_t key = ZELE_readfkey();
    if (key != 0) {
      exit_code = static_cast<std::int16_t>(0xFF00 | key);
      break;
    }
    if (cncscrn_request != 0) break;
  }
  if (display_kind != 0) write_var_bit(display_kind, display_bit, kVarBitReset, &display);
  const int count = scrn_grp_member_count(name);
  for (int i = 0; i < count; ++i) {
    op_scrn = scrn_grp_member(name, i);
    scrn_lists_select(op_scrn);
    scrn_leave();
  }
  return exit_code;
}

// ---- automatic change requests ----
// No number names a screen; nothing is accepted.
std::int32_t autochg_resolve(const char* /*group*/, AutoChgRequest* /*request*/, int /*show*/) {
  return 0;
}
int autochg_validate(AutoChgRequest* /*request*/, int /*drop_shown*/, int /*show*/) { return -2; }
int main_screen_check(const char* /*name*/, int /*show*/) { return -1; }
int cnc_key_ends_popups(std::int16_t /*code*/, int /*range*/) { return 0; }

// ---- screen-change and popup steps ----
// A requested screen always opens normally, never as a popup.
int popup_open_decide(const char* /*group*/, const char* /*requested*/, std::uint8_t* popup) {
  *popup = 0;
  return 0;
}
int autochg_apply() { return 0; }
void popups_exit(int /*back*/) {}
void focus_release_on_leave() {}

// ---- screen events and the focus word ----
// No handler runs; there is no focus word.
void handlers_fire(int /*list*/, std::int32_t /*value*/) {}
void focus_word_finish() {}

// ---- focus ----
std::uint16_t focus_flags = 0;
int focus_after_subscreen(const char* /*group*/, const char* /*screen*/, int /*position*/) {
  return 0;
}

// ---- pressed states and key slots ----
// The pressed-state bytes stay as they are; no key is bound.
void swwatch_init(TouchSwitch* /*switches*/, int /*count*/) {}
void key_table_update_pos(const char* /*group*/, const char* /*screen*/, int /*p*/) {}

// ---- list boxes and combo boxes ----
int listcombo_load_draw(std::int32_t /*screen*/) { return 0; }
