// Stand-ins for executor services. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer.
#include "base/executor_services.h"
#include "base/mdi_keys.h"
#include "base/signals.h"
#include "executor/action_info_internal.h"
#include "executor/autochg_requests_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/cursor_focus_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_run_internal.h"
#include "executor/keyin_internal.h"
#include "executor/main_loop_internal.h"
#include "executor/notice_screen_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "executor/tsw_defs_internal.h"
#include "script/runners.h"
#include "tovi.h"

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
// The focus centre is the centre of the switch that holds the focus of the
// focused member screen.
void focus_point_copy() {
  if (fld_focus == nullptr || fld_tsw_idx == nullptr) return;
  if (focus_screen < 0 || focus_screen >= Max_Op_Sc || fld_focus[focus_screen][1] == 0) return;
  const int i = fld_tsw_idx[focus_screen];
  if (i < 0 || i >= tsw_switch_count(focus_screen)) return;
  const TouchSwitch& sw = tsw_switches(focus_screen)[i];
  touch_point = {(sw.x1 + sw.x2) / 2, (sw.y1 + sw.y2) / 2};
}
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
// The key is taken as the dispatch takes it, without the focus routing and
// the key-in line: it is noted for the licence notice, a CNC function key
// goes back to the loop and every other key is used up. An injected key acts
// only through the routing.
std::int16_t mdi_key_dispatch(std::int16_t key) {
  std::int16_t k = key;
  if (deferred_key != 0) {
    k = deferred_key;
    deferred_key = 0;
  } else if (key == 0) {
    k = ZELE_getkey(injected_key);
    if (k != 0 && injected_key != 0) {
      injected_key = 0;
      return 0;
    }
  }
  notice_key_note(k);
  return k >= kFunctionKeyFirst && k <= kFunctionKeyLast ? k : 0;
}
