// Stand-ins for executor services. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer.
#include "base/error_box.h"
#include "base/upper_services.h"
#include "executor/action_info_internal.h"
#include "executor/cursor_focus.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_run.h"
#include "executor/keyin.h"
#include "executor/list_items.h"
#include "executor/main_loop_internal.h"
#include "executor/power_on.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables.h"
#include "executor/touch_input.h"
#include "executor/touch_switches.h"
#include "script/runners.h"
#include "executor/tsw_actions_internal.h"
#include "tovi.h"

// ---- main loop ----
// Task 1 idles after power-on, one tick a pass.
void main_loop() {
  for (;;) f_os_wait_tim(0);
}
// The user screen counts as shown.
void wait_user_scrn() {}
// No screen change is ever pending.
int screen_change_check(std::int16_t /*kind*/, std::int16_t /*slot*/, std::int32_t /*flag*/) {
  return 0;
}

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

// ---- group run and screen loop ----
char base_grp_name[kBaseGroupNameSize] = {};
std::uint8_t popup_target = 0;
std::int32_t keyin_unlinked = 0;
std::int16_t popup_focus_levels = 0;
std::uint8_t focus_held = 0;

// ---- cursor focus ----
// No group has a focus.
const char* cursor_group_name() { return ""; }
void focus_frame_clear() {}

// ---- switch actions ----
void tsw_outputs_reset(std::int32_t /*screen*/) {}

// ---- automatic change ----
void autochg_popup_rect(const char* /*name*/, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                        std::int16_t* height) {
  *x = 0;
  *y = 0;
  *width = 0;
  *height = 0;
}

// ---- key-in line ----
KeyInLink* keyin_link = nullptr;
void keyin_reset() {}

// ---- key parts ----
// The data fields carry no pressed colours yet: nothing is redrawn.
void key_part_press(std::int16_t /*key*/) {}
void key_part_release(std::int16_t /*key*/) {}
