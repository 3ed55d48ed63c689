// Stand-ins for executor services. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer.
#include "base/mdi_keys.h"
#include "base/signals.h"
#include "base/upper_services.h"
#include "executor/action_info_internal.h"
#include "executor/autochg_requests.h"
#include "executor/change_steps.h"
#include "executor/screen_events.h"
#include "executor/screen_load.h"
#include "executor/cursor_focus.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_run.h"
#include "executor/keyin.h"
#include "executor/main_loop_internal.h"
#include "executor/power_on.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables.h"
#include "executor/touch_input.h"
#include "executor/touch_ring.h"
#include "executor/touch_switches.h"
#include "executor/tsw_actions_internal.h"
#include "executor/tsw_defs.h"
#include "script/runners.h"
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

// ---- group run and screen loop ----
std::int16_t popup_focus_levels = 0;
std::uint8_t focus_held = 0;

// ---- cursor focus ----
// No group has a focus: nothing moves it and no touch is put on it.
std::uint16_t focus_flags = 0;
std::int16_t focus_screen = 0;
std::int16_t focus_row = 0;
const char* cursor_group_name() { return ""; }
std::int32_t focus_moved = 0;
std::int32_t focus_move_tick = 0;
void cur_group_set(const char* /*group*/, int /*members*/) {}
void focus_frame_clear() {}
void focus_take(const char* /*group*/, TouchSwitch* /*sw*/, int /*position*/) {}
void focus_clear(const char* /*group*/) {}
int focus_drop(const char* /*group*/) { return 0; }
int focus_reenter(const char* /*group*/) { return 0; }
int focus_request_apply() { return 0; }
int focus_after_subscreen(const char* /*group*/, const char* /*screen*/, int /*position*/) {
  return 0;
}
int cursor_auto_move(const char* /*group*/) { return 0; }
int focus_to_point() { return 0; }
int focus_point_if_set() { return 0; }
int focus_point_if_held(const char* /*group*/) { return 0; }
void focus_point_copy() {}
int first_type13_point(const char* /*group*/) { return 0; }
void focus_block_check() {}
void focus_frame_clear_kind12(const char* /*group*/) {}
void saved_frame_clear(const char* /*group*/) {}

// ---- key-in line ----
void keyin_reset() {}

// ---- key parts ----
// The data fields carry no pressed colours yet: nothing is redrawn.
void key_part_press(std::int16_t /*key*/) {}
void key_part_release(std::int16_t /*key*/) {}

// ---- key-in line and key dispatch ----
void keyin_link_set(const TouchSwitch* /*sw*/) {}
// No key is read.
std::int16_t mdi_key_dispatch(std::int16_t /*key*/) { return 0; }
std::int16_t press_key_read() { return 0; }
