// change_check.cpp - the screen-change check of every waiting loop (the user
// screen lost, a CNC screen asked for, a language switch, an F-ROM write),
// the wait for the user screen and the new-alarm check of the CNC paths.
#include "executor/change_check_internal.h"

#include "base/call_layer.h"
#include "base/mdi_keys.h"
#include "base/mlt_lang.h"
#include "base/screen_change_signals.h"
#include "base/sram.h"
#include "base/text_conv.h"
#include "executor/fatal_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_tables_internal.h"
#include "tovi.h"

// ---- constants ----

// Bits of f_crt_pcinfo that report a CNC screen change.
constexpr std::uint16_t kPcinfoWide = 0x80;
constexpr std::uint16_t kPcinfoMaskWide = 0x70;
constexpr std::uint16_t kPcinfoMaskNarrow = 0x60;
// Bits of the user-screen state.
constexpr int kUserScrnShown = 0x01;
constexpr int kUserScrnLeaving = 0x02;

// Parameter 3111: bit 7 set turns the alarm screen change off.
constexpr int kAlarmScreenParam = 3111;
constexpr std::uint8_t kAlarmScreenOff = 0x80;
constexpr int kAlarmPaths = 15;

// ---- exported words ----

std::uint8_t user_scrn_lost = 0;
std::uint8_t cnc_scrn_req = 0;
std::uint8_t lang_switched = 0;
volatile std::uint8_t FROMWriteData[2] = {};

// ---- local helpers ----

namespace {

// Alarm status per path: as reported last and as seen at the previous check.
std::int32_t alarm_status_now[kAlarmPaths] = {};
std::int32_t alarm_status_seen[kAlarmPaths] = {};

}  // namespace

// ---- public functions ----

void change_check_reset() {
  user_scrn_lost = 0;
  cnc_scrn_req = 0;
  lang_switched = 0;
  FROMWriteData[0] = 0;
  FROMWriteData[1] = 0;
  for (std::int32_t& s : alarm_status_now) s = 0;
  for (std::int32_t& s : alarm_status_seen) s = 0;
}

int exec_screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag) {
  if (switch_walk_running() != 0) return kChangeNone;
  int result = kChangeNone;
  if (user_scrn_polled != 0 && (kind == kCheckUserScreen || kind == kCheckFull)) {
    const int state = call_user_scrn_state();
    if ((state & kUserScrnShown) == 0 || (state & kUserScrnLeaving) != 0 || flag != 0) {
      result = kChangeUserScreenLost;
    }
  }
  if (result == kChangeNone && pcinfo_watch != 0 &&
      (kind == kCheckCncReport || kind == kCheckFull)) {
    const std::uint16_t info = f_crt_pcinfo();
    const std::uint16_t mask = (info & kPcinfoWide) != 0 ? kPcinfoMaskWide : kPcinfoMaskNarrow;
    if ((info & mask) != 0) result = kChangeCncScreen;
  }
  if (result == kChangeNone && kind == kCheckFull) {
    if (f_crt_scrchginf() != 0) {
      result = kChangeCncScreen;
    } else {
      if (get_mlt_lang_flag() != 0) {
        const int source = mlt_get_select_source();
        int switched = 0;
        if (source == 0) switched = mlt_lang_switch_param();
        if (source == 1) switched = mlt_lang_switch_pmc();
        if (switched == 1) {
          result = kChangeLanguage;
          lang_switched = 1;
        }
      }
      if (result == kChangeNone && FROMWriteData[0] != 0) result = kChangeFromWrite;
    }
  }
  if (result != kChangeNone) {
    if (slot >= 1 && slot <= kPopupPages) popup_page_saved[slot - 1] = kPopupPageFree;
    touch_feedback_off();
  }
  return result;
}

void wait_user_scrn() {
  for (;;) {
    const int state = call_user_scrn_state();
    if ((state & kUserScrnShown) == 0 && exec_screen_change_check(kCheckCncReport, 0, 0) != 0) {
      ZELE_cncscrn_wait();
      return;
    }
    f_os_wait_tim(0);
    if ((state & kUserScrnShown) != 0) return;
  }
}

int alarm_screen_check() {
  if (switch_walk_running() != 0 || Qvprmcntl[kQvprmNoAlarmScreen] != 0) return 0;
  std::uint8_t setting = 0;
  if (cnc_param_byte(kAlarmScreenParam, &setting) != 0) return 0;
  if ((setting & kAlarmScreenOff) != 0) return 0;
  int current = 0;
  int count = 0;
  if (call_cnc_getpath(&current, &count) != 0) return 0;
  int result = 0;
  int walked = 0;
  const int paths = cnc_path_count < kAlarmPaths ? cnc_path_count : kAlarmPaths;
  for (int path = 1; path <= paths; ++path) {
    if (call_cnc_setpath(path) != 0) break;
    walked = path;
    std::int32_t status = 0;
    if (f_cnc_alarm2(&status) == 0) alarm_status_now[path - 1] = status;
    if (alarm_status_now[path - 1] != alarm_status_seen[path - 1]) {
      alarm_status_seen[path - 1] = alarm_status_now[path - 1];
      if (alarm_status_now[path - 1] != 0) result = 1;
    }
  }
  if (walked != current) call_cnc_setpath(current);
  return result;
}
