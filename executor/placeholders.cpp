// Stand-ins for executor services. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer.
#include "base/signals.h"
#include "base/upper_services.h"
#include "executor/action_info_internal.h"
#include "executor/cursor_focus.h"
#include "executor/fatal.h"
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
#include "tovi.h"

// ---- main loop ----
// Task 1 idles after power-on, one tick a pass.
void main_loop() {
  for (;;) f_os_wait_tim(0);
}
// The user screen counts as shown.
void wait_user_scrn() {}
// Of the pending screen changes only the CNC's request for its screen is
// seen (full check, kind 2); a change frees the page of the slot and clears
// the press feedback.
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t /*flag*/) {
  const int result = kind == 2 && f_crt_scrchginf() != 0 ? 2 : 0;
  if (result != 0) {
    if (slot >= 1 && slot <= kPopupPages) popup_page_saved[slot - 1] = kPopupPageFree;
    touch_feedback_off();
  }
  return result;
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

// ---- conversion tables ----
void gconv_table_build() {}

// ---- touch input ----
// Touches are taken from the ring as they come; positions are the view
// coordinates of the platform, not rescaled.
TouchPoint touch_point = {};
namespace {
TplEntry last_touch = {};
}
std::int32_t read_touch(TouchPoint* out, int hold) {
  std::uint32_t r = tpl_load(drmTplQue.read);
  if (r != tpl_load(drmTplQue.write)) {
    last_touch = tpl_entry(r);
    if (hold == 0 || last_touch.state != 0) r = (r + 1) % kTplQueueEntries;
    tpl_store(drmTplQue.read, r);
  }
  if (last_touch.state == 0) return 0;
  const tovi_xycoord p = f__getviewcoord(static_cast<std::int16_t>(last_touch.x),
                                         static_cast<std::int16_t>(last_touch.y));
  out->x = p.xcoord;
  out->y = p.ycoord;
  return static_cast<std::int32_t>(last_touch.state);
}
std::int32_t input_fetch(int /*no_walk*/) {
  const std::int32_t state = read_touch(&touch_point, 0);
  if (state != 0) mdi_touch_signal(1);
  return state;
}
// The pressed states are not kept: nothing changes.
void tsw_toggle(TouchSwitch* /*sw*/) {}

// ---- group run and screen loop ----
char base_grp_name[kBaseGroupNameSize] = {};
std::uint8_t popup_target = 0;
std::int32_t keyin_unlinked = 0;
std::int16_t popup_focus_levels = 0;
std::uint8_t focus_held = 0;
std::int32_t input_popup_ended = 0;

// ---- cursor focus ----
// No group has a focus.
const char* cursor_group_name() { return ""; }
void focus_frame_clear() {}

// ---- action information lines ----
// No walk runs, no switch is pressed; lines are not wrapped into the window
// and signals have no notation.
std::uint8_t action_info_mode = 0;
std::int32_t pressed_switch = -1;
char info_lines[kInfoRows + 1][kInfoRowSize] = {};
std::int16_t info_line_count = 0;
void info_line_add(const char* /*text*/) {}
const char* path_prefix_text(std::int16_t /*path*/) { return ""; }
void signal_notation(std::uint8_t /*flags*/, std::int16_t* path, char* letter,
                     std::uint16_t* address, const SignalLocation& /*location*/) {
  *path = 0;
  *letter = 'z';
  *address = 0;
}

// ---- switch actions ----
// No switch is blocked or hidden.
int tsw_interlocked(int /*index*/, const TouchSwitch* /*switches*/) { return 0; }
int tsw_show_state(int /*index*/, const TouchSwitch* /*switches*/) { return 0; }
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
