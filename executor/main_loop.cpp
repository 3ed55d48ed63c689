// main_loop.cpp - the endless loop over screen groups: runs one group at a
// time and acts on its exit code (the next group, a hand-over of the display
// to a CNC screen and back, an F-ROM write, or the fatal stop).
#include <cstring>

#include "base/call_layer.h"
#include "base/colors.h"
#include "base/env_settings.h"
#include "base/helpers.h"
#include "base/mdi_keys.h"
#include "base/screen_change_signals.h"
#include "base/text_output.h"
#include "executor/change_check_internal.h"
#include "executor/fatal_internal.h"
#include "executor/group_run_internal.h"
#include "executor/main_loop_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_tables_internal.h"
#include "loaders/def_reader.h"
#include "parts/display_list.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "tovi.h"

// ---- constants ----

// Graphics set-up of the main loop: the palette call of the platform.
constexpr std::int16_t kPaletteAll = -1;
constexpr std::int16_t kPaletteDefault = 1;

// Hand-over states between two passes.
constexpr std::int16_t kAfterGroupChange = 0;
constexpr std::int16_t kAfterCncScreen = -2;

// Answer of the script message box when the operator left it for the CNC.
constexpr std::int32_t kMsgBoxAnswerLeft = 3;

// ---- local helpers ----

namespace {

// The state of one pass of the main loop that lives across passes.
struct MainLoopState {
  bool graphics_open = false;
  bool opened_now = false;
  bool start_request_open = true;
  std::int16_t hand_over = kAfterGroupChange;
};

[[noreturn]] void main_loop_fatal() {
  script_state_close(0);
  exec_fatal_error_screen();
}

void graphics_open_first(MainLoopState* st) {
  ZELE_opengr();
  main_gr_ready = 0;
  ZELE_setmode(kGraphicsTextMode);
  exec_set_video_mode(kVideoModeGraphics);
  text_console_init();
  graphics_setup(0, 0);
  f_crt_setpalette(kPaletteAll, kPaletteDefault);
  ZELE_remapallpalette(screen_palette);
  main_gr_ready = 1;
  st->graphics_open = true;
  st->opened_now = true;
}

// Back from a CNC screen: the operator's choice of user screen names the
// group to run.
void user_screen_choice(const MainLoopState& st) {
  if (st.hand_over != kAfterCncScreen || user_scrn_codes == nullptr) return;
  const std::int32_t current = ZELE_getcurscrn();
  for (std::int32_t i = 0; i < user_scrn_count; ++i) {
    if (user_scrn_codes[i] != current) continue;
    if (user_scrn_names != nullptr) {
      copy_text(ent_CRT, sizeof ent_CRT,
                user_scrn_names + static_cast<std::size_t>(i) * kUserScrnTextSize);
    }
    if (gpmsgbox != nullptr && gpmsgbox->state == kMsgBoxShown) {
      gpmsgbox->state = kMsgBoxNone;
      msgbox_answer_set(kMsgBoxAnswerLeft);
    }
    if (gplicense != nullptr) gplicense->triggered = 0;
  }
}

void hand_over_to_cnc(MainLoopState* st, int low, int high) {
  ZELE_closegr();
  st->graphics_open = false;
  ZELE_fkey_cncscrn(static_cast<std::int16_t>(low), static_cast<std::int16_t>(high));
  if (FROMWriteData[0] != 0) from_write_handshake();
  if (user_scrn_polled != 0) wait_user_scrn();
  alarm_screen_check();
  copy_text(prev_CRT_name, sizeof prev_CRT_name, ent_CRT);
  pre_CRT = prev_CRT_name;
  st->hand_over = kAfterCncScreen;
}

void group_change(MainLoopState* st) {
  copy_text(next_CRT, sizeof next_CRT, func_top != nullptr ? func_top : ent_CRT);
  if (next_CRT[0] == '\0') {
    if (pre_CRT == nullptr || pre_CRT[0] == '\0') main_loop_fatal();
    copy_text(next_CRT, sizeof next_CRT, prev_CRT_name);
  }
  copy_text(prev_CRT_name, sizeof prev_CRT_name, ent_CRT);
  copy_text(ent_CRT, sizeof ent_CRT, next_CRT);
  pre_CRT = prev_CRT_name;
  st->hand_over = kAfterGroupChange;
}

// One pass: runs the group (unless a start request of the CNC screen
// information stands for its exit code) and acts on the exit code.
void main_loop_pass(MainLoopState* st) {
  if (def_header_init() != 0) {
    exec_err_print("Insufficient memory 7");
    main_loop_fatal();
  }
  cncscrn_request = 0;
  std::int16_t exit_code = 0;
  if (st->start_request_open && CncScreenInfo.request != 0) {
    exit_code = cnc_key_code(CncScreenInfo.value);
    st->start_request_open = false;
  } else {
    st->opened_now = false;
    if (!st->graphics_open) graphics_open_first(st);
    if (init_scrn != 0 && st->opened_now) user_screen_choice(*st);
    init_scrn = 1;
    exit_code = scrn_change(ent_CRT);
  }
  if (exit_code == kExitFatal) {
    exec_err_print("Cannot open screen for the above reason");
    main_loop_fatal();
  }
  if (exit_code == kExitFromWrite) from_write_handshake();
  if (cncscrn_request != 0) get_cncscrn_request(&exit_code);
  const int low = exit_code & 0xFF;
  const int high = exit_code >> 8;
  if (user_scrn_lost != 0) user_scrn_return();
  if (cnc_scrn_req != 0) cnc_scrn_visit();
  if (low >= kFunctionKeyFirst && low <= kHandOverLast) {
    hand_over_to_cnc(st, low, high);
  } else {
    group_change(st);
  }
}

}  // namespace

// ---- public functions ----

void main_loop() {
  MainLoopState st;
  for (;;) main_loop_pass(&st);
}

void user_scrn_return() {
  ZELE_closegr();
  wait_user_scrn();
  user_scrn_lost = 0;
  graphics_reopen();
}

void cnc_scrn_visit() {
  if (user_scrn_polled == 0) call_gr_mode_notify(0);
  for (std::uint16_t& n : autochg_req.requested) n = 0;
  autochg_write_screen_no(0, 0, &autochg_req);
  ZELE_closegr();
  ZELE_cncscrn_wait();
  cnc_scrn_req = 0;
  graphics_reopen();
}

void from_write_handshake() {
  exec_err_print(
      "MEM\x83t\x83@\x83" "C\x83\x8B\x82\xF0" "F-ROM\x82\xC9\x83\x8D\x81[\x83h\x82\xB7\x82\xE9\x97"
      "v\x8B\x81\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81" "BQUVANE\x82\xF0\x92\xE2\x8E"
      "~\x82\xB5\x82\xDC\x82\xB7\x81" "B\n");
  exec_err_print("\x83\x8D\x81[\x83h\x92\x86...\n");
  exec_err_print("There was a demand to load the MEM file into F-ROM. QUVANE is stopped.\n");
  exec_err_print("Loading...\n\n");
  FROMWriteData[1] = 1;
  while (FROMWriteData[0] != kFromWriteDone) f_os_wait_tim(1);
  exec_err_print(
      "F-ROM\x82\xC9\x83\x8D\x81[\x83h\x82\xAA\x8A\xAE\x97\xB9\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81"
      "B\n"
      "\x90V\x82\xB5\x82\xA2\x89\xE6\x96\xCA\x83" "f\x81[\x83^\x82\xF0\x97L\x8C\xF8\x82\xC9\x82\xB7"
      "\x82\xE9\x82\xC9\x82\xCD\x81" "ACNC\x82\xF0\x8D\xC4\x8BN\x93\xAE\x82\xB5\x82\xC4\x89\xBA\x82"
      "\xB3\x82\xA2\x81" "B\n");
  exec_err_print(
      "The loading into F-ROM was completed.\n"
      "Turn on power again to activate the new screen data.\n\n");
  reload_done_screen();
}

