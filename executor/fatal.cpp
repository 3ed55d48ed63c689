// fatal.cpp - console error output, the video-mode switch, and the screens
// that stop the runtime or warn at start-up.
#include "executor/fatal_internal.h"

#include <cstdio>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/colors.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/task_env.h"
#include "base/text_conv.h"
#include "base/version_texts.h"
#include "executor/crtconv_names_internal.h"
#include "executor/err_format_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_tables_internal.h"
#include "tovi.h"

std::int32_t console_mode = 0;
std::int32_t screen_redraw_whole = 0;

namespace {

constexpr int kPagesForPopups = 3;  // video pages needed to save a popup in page 2
constexpr std::uint16_t kPcinfoPageBits = 0x88;

// The error soft key: group 3 of the SYSTEM screen's menu, screen 50
// (kErrorUserScreen >> 8), labelled with the product name.
constexpr int kSoftKeyGroup = 3;
constexpr int kSoftKeySet = 1;
constexpr std::int32_t kSoftKeyLarge = 49;
constexpr std::int32_t kSoftKeyNormal = 41;
constexpr std::int32_t kSoftKeyScreen = 50;
constexpr std::int32_t kSoftKeyLabel[12] = {'Q', 'U', 'V', 'A', 'N', 'E',
                                            ' ', ' ', ' ', ' ', ' ', ' '};
static_assert(kErrorUserScreen >> 8 == kSoftKeyScreen &&
              (kErrorUserScreen & 0xFF) == kSoftKeyGroup);

constexpr char kStartUpName[] = "Start-up";
constexpr std::size_t kNameSize = 128;

constexpr char kSoftKeyPrompt[] =
    "Push Soft-KEY displayed as \"QUVANE\" or \"KAVRO\" of the SYSTEM screen\n"
    "to return to this screen.\n";

// List for the screens when the user-screen list is missing: 0x3203 alone.
std::int32_t own_list[1];

// The partner name screen_name returns, kept until its next call.
char partner_name[kNameSize];

// Set once the memory fatal screen has begun.
bool memory_fatal_entered = false;

// ---- the picture kept across the console ----

// The pictures of the shown page and of the video pages that hold a popup's
// background, taken when a message leaves the running screens' graphics: the
// mode change that brings graphics back gives empty pages, and what the
// screens gathered since their groups loaded (chart traces, sampled values,
// needles, flowing positions, typed text, lists, property changes) is in
// these pixels alone. Page 0 is the shown page; page p + 1 holds popup level
// p's background.
constexpr int kKeptPages = 1 + kPopupPages;
void* kept_pages[kKeptPages] = {};

void kept_pages_free() {
  for (void*& block : kept_pages) {
    if (block != nullptr) f_free(block);
    block = nullptr;
  }
}

// Page `page` whole into a new block; null when the heap cannot hold it
// (taken from the platform's heap without releasing cached screens).
void* page_take(int page, std::int16_t width, std::int16_t height) {
  const auto right = static_cast<std::int16_t>(width - 1);
  const auto bottom = static_cast<std::int16_t>(height - 1);
  const std::int32_t size = f__imagesize(0, 0, right, bottom);
  void* block = size > 0 ? f_malloc(static_cast<std::size_t>(size)) : nullptr;
  if (block == nullptr) return nullptr;
  f__setactivepage(static_cast<std::int16_t>(page));
  f__getimage(0, 0, right, bottom, block);
  f__setactivepage(0);
  return block;
}

// Keeps the pictures while the running screens still show them: only once
// the main loop opened graphics, and only while the display is in graphics.
void pictures_keep() {
  kept_pages_free();
  if (main_gr_ready == 0) return;
  tovi_videoconfig config = {};
  if (f__getvideoconfig(&config) == nullptr || config.numxpixels <= 0 || config.numypixels <= 0) {
    return;
  }
  kept_pages[0] = page_take(0, config.numxpixels, config.numypixels);
  if (kept_pages[0] == nullptr) return;
  for (int level = 0; level < kPopupPages && level + 1 < config.numvideopages; ++level) {
    if (popup_page_saved[level] != kPopupPageSaved) continue;
    kept_pages[level + 1] = page_take(level + 1, config.numxpixels, config.numypixels);
    if (kept_pages[level + 1] == nullptr) {
      kept_pages_free();
      return;
    }
  }
}

// Puts the kept pictures back on the pages graphics came back with, the
// popup backgrounds marked saved again: true when the screen is the picture
// it was (false: nothing was kept, the groups must be drawn again).
bool pictures_put_back() {
  if (kept_pages[0] == nullptr) return false;
  for (int page = 0; page < kKeptPages; ++page) {
    if (kept_pages[page] == nullptr) continue;
    f__setactivepage(static_cast<std::int16_t>(page));
    f__putimage(0, 0, kept_pages[page], TOVI_GPSET);
    if (page > 0) popup_page_saved[page - 1] = kPopupPageSaved;
  }
  f__setactivepage(0);
  kept_pages_free();
  return true;
}

void leave_graphics() {
  if (console_mode == 1) return;
  pictures_keep();
  exec_set_video_mode(kVideoModeConsole);
  ZELE_closegr();
  console_mode = 1;
}

bool large_unit() { return (f_crt_gettype() & kUnitTypeLarge) != 0; }

// The name the screens show: the partner of the operated screen's name in
// the screen-name conversion lists, or "Start-up" before any screen has a
// name (none, or an empty one while power-on fills the table).
const char* screen_name() {
  auto& partner = partner_name;
  const char* name = scrn_name_at(op_scrn);
  if (name == nullptr || name[0] == '\0') return kStartUpName;
  crtconv_lookup(0, name, partner, sizeof partner);
  return partner;
}

// Waits for a touch or a key; a key reading 0 ends the wait only when
// zero_key_ends is set.
void wait_touch_or_key(bool zero_key_ends) {
  for (;;) {
    if (f_aux_tpl_read(nullptr) != 0) return;
    if (f_kbhit() != 0 && (f_getch() != 0 || zero_key_ends)) return;
    f_os_wait_tim(0);
  }
}

void wait_touch_release() {
  while (f_aux_tpl_read(nullptr) != 0) f_os_wait_tim(0);
}

// For ever: each touch or key shows the CNC screen.
[[noreturn]] void hand_over_for_ever(bool zero_key_ends, bool report) {
  for (;;) {
    wait_touch_or_key(zero_key_ends);
    const int r = call_crt_cncscrn(kFatalCncScreen);
    if (r != 0 && report) err_printf("crt_cncscrn : %d, Errno : %d\n", r, get_errno());
    wait_touch_release();
  }
}

struct ErrorScreenList {
  std::int32_t* codes;
  int count;  // user screens before the error screen's entry
};

// Common preparation of the fatal-error and reload screens: the user-screen
// list with the error screen after the last user screen, the path count, the
// console.
ErrorScreenList prepare_error_screen() {
  int count = user_scrn_count > 0 ? user_scrn_count : 0;
  if (user_scrn_codes == nullptr) {
    user_scrn_codes = static_cast<std::int32_t*>(
        heap_calloc(static_cast<std::size_t>(count) + 1, sizeof(std::int32_t)));
    cnc_path_count = 0;
  }
  std::int32_t* codes = user_scrn_codes;
  if (codes == nullptr) {
    codes = own_list;
    count = 0;
  }
  if (cnc_path_count == 0) cnc_path_count = count_cnc_paths();
  codes[count] = kErrorUserScreen;
  leave_graphics();
  f_crt_setswt(0);
  return {codes, count};
}

// Registers the list and the soft key on every path, then hands the display
// over for ever.
[[noreturn]] void error_screen_tail(const ErrorScreenList& list) {
  if (call_cnc_setpath(1) != 0) {
    int path = 0;
    int max_path = 0;
    const int r = call_cnc_getpath(&path, &max_path);
    err_printf("cnc_getpath : %d, Path : %d, Max : %d\n", r, path, max_path);
  }
  for (int path = 1; path <= cnc_path_count; ++path) {
    const int r = call_crt_setuserscrn(path, list.count + 1, list.codes);
    if (r != 0) err_printf("crt_setuserscrn2 : %d, Path : %d, Errno : %d\n", r, path, get_errno());
  }
  error_softkey_set(cnc_path_count);
  hand_over_for_ever(false, true);
}

}  // namespace

void exec_err_print(const char* text) {
  leave_graphics();
  f_printf("%s", text);
}

int exec_err_print_lang(const char* japanese, const char* english) {
  exec_err_print(lang_is_japanese() == 1 ? japanese : english);
  return 0;
}

void errprint2(std::int32_t n) {
  leave_graphics();
  f_printf("errprint2 %ld\n", static_cast<long>(n));
}

void graphics_reopen() {
  ZELE_opengr();
  ZELE_setmode(kGraphicsTextMode);
  exec_set_video_mode(kVideoModeGraphics);
  ZELE_remapallpalette(screen_palette);
}

// Only a warning that left the screens' graphics brings them back; during
// power-on the main loop has not opened them yet and opens them itself.
void exec_warning_answered() {
  if (console_mode != 1 || main_gr_ready == 0) return;
  graphics_reopen();
  console_mode = 0;
  screen_redraw_whole = pictures_put_back() ? kRedrawPictureBack : kRedrawGroups;
}

void console_message_answer() {
  if (console_mode != 1 || main_gr_ready == 0) return;
  exec_err_print(kHitKeyPrompt);
  wait_touch_or_key(false);
  exec_warning_answered();
}

int lang_is_japanese() {
  std::uint8_t code = 0;
  if (cnc_param_byte_retry(kCncLangParameter, &code) != 0) return 0;
  return code == kCncLangJapanese ? 1 : 0;
}

void exec_set_video_mode(std::int16_t mode) {
  if (vga_on_xga == 1) call_crt_chgdspsize(1);
  f__setvideomode(mode);
  video_pages_init();
  if (mode == kVideoModeGraphics && user_scrn_polled == 0) call_gr_mode_notify(1);
}

// Page 3 is never used; page 1 is free in every mode, page 2 when the mode
// has the pages (or, where the user screen is polled, unless the display
// information says otherwise). Bit 3 of the start-up trace flags skips the
// query of the pages.
void video_pages_init() {
  for (std::uint8_t& p : popup_page_saved) p = kPopupPageNone;
  if (user_scrn_polled != 0) {
    popup_page_saved[0] = kPopupPageFree;
    const bool page2_taken = pcinfo_watch != 0 && (f_crt_pcinfo() & kPcinfoPageBits) != 0;
    popup_page_saved[1] = page2_taken ? kPopupPageNone : kPopupPageFree;
    return;
  }
  if ((Qvprmcntl[kQvprmStartupTrace] & kStartupTraceNoPageQuery) == 0) {
    tovi_videoconfig config = {};
    if (f__getvideoconfig(&config) != nullptr && config.numvideopages >= kPagesForPopups) {
      popup_page_saved[1] = kPopupPageFree;
    }
  }
  popup_page_saved[0] = kPopupPageFree;
}

void error_softkey_set(int path_count) {
  tovi_userskey def = {};
  def.key = large_unit() ? kSoftKeyLarge : kSoftKeyNormal;
  def.minus_one = -1;
  def.screen = kSoftKeyScreen;
  def.label = kSoftKeyLabel;
  for (int path = 1; path <= path_count; ++path) {
    const int r = call_crt_setuserskey(path, kSoftKeyGroup, kSoftKeySet, &def);
    if (r != 0) err_printf("crt_setuserskey2 : %d, Path : %d, Errno : %d\n", r, path, get_errno());
  }
}

void touch_feedback_off() {
  if (intenv_sig3.type != kPmcSignalNone) pmc_bit_clear(&intenv_sig3);
}

void touch_feedback_on() {
  const bool walk_found_several = Qvprmcntl[kQvprmSwitchWalk] != 0 &&
                                  ctrlnum_info[kCtrlNumTestRunning] != 0 && switch_walk.found > 1;
  if (walk_found_several) return;
  if (touch_panel_info != nullptr) *touch_panel_info |= 1;
  if (intenv_sig3.type != kPmcSignalNone) pmc_bit_set(&intenv_sig3);
}

void startup_error_screen(int kind) {
  const char* name = screen_name();
  if (kind == kStartupWarning || kind == kStartupError) {
    err_printf("\n%s is detected in \"%s\" with QV driver:%s",
               kind == kStartupWarning ? "Warning" : "Error", name, GetDrvVersion());
  }
  err_printf("\nTouch the screen or push any key to continue the \"%s\".\n", name);
  wait_touch_or_key(true);
  exec_warning_answered();
}

void exec_fatal_error_screen() {
  const ErrorScreenList list = prepare_error_screen();
  err_printf("\nError is detected in \"%s\" with QV driver:%s", screen_name(), GetDrvVersion());
  exec_err_print("\nTouch any place the screen to return to the CNC screen.\n");
  exec_err_print(kSoftKeyPrompt);
  error_screen_tail(list);
}

void reload_done_screen() {
  const ErrorScreenList list = prepare_error_screen();
  // "Push any MDI key to switch to the CNC screen. To come back, push the soft
  // key "QUVANE" or "KAVRO" of the SYSTEM screen." in Japanese.
  exec_err_print(
      "\x82\xA2\x82\xB8\x82\xEA\x82\xA9\x82\xCCMDI\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xB1\x82"
      "\xC6\x82\xC5"
      "CNC\x89\xE6\x96\xCA\x82\xC9\x90\xD8\x82\xE8\x91\xD6\x82\xED\x82\xE8\x82\xDC\x82\xB7\x81"
      "B\n");
  exec_err_print(
      "\x82\xB1\x82\xCC\x89\xE6\x96\xCA\x82\xC9\x96\xDF\x82\xE9\x82\xC9\x82\xCDSYSTEM\x89\xE6\x96"
      "\xCA\x82\xCC\x81uQUVANE\x81v\x82\xA9\x81uKAVRO\x81v\x82\xAA\x95\x5C\x8E\xA6\x82\xB3\x82\xEA"
      "\x82\xBD\n");
  exec_err_print(
      "\x83\x5C\x83t\x83g\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2"
      "\x81"
      "B\n");
  exec_err_print("Push any MDI key to switch to CNC screen\n");
  exec_err_print(kSoftKeyPrompt);
  error_screen_tail(list);
}

void exec_memory_fatal_screen(int kind, const char* detail) {
  // A shortage met while this screen sets itself up (the registration copies
  // the list through checked allocation) goes straight to the hand-over: the
  // text is already on the console.
  if (memory_fatal_entered) hand_over_for_ever(true, false);
  memory_fatal_entered = true;

  const std::int32_t paths = count_cnc_paths();
  call_cnc_setpath(1);
  int count = user_scrn_count;
  std::int32_t* codes = user_scrn_codes;
  if (count <= 0 || codes == nullptr) {
    count = 0;
    codes = own_list;
  }
  codes[count] = kErrorUserScreen;
  leave_graphics();
  f_crt_setswt(0);

  exec_err_print("** FATAL ERROR OCCURRED IN QUVANE. **\n");
  if (kind == kFatalMemory) {
    exec_err_print("\n");
    exec_err_print("The D-RAM capacity is insufficient to acquire a new memory block.\n");
    exec_err_print(detail != nullptr ? detail : "");
  } else if (kind == kFatalScript) {
    exec_err_print("\n");
    exec_err_print(detail != nullptr ? detail : "");
  }
  if (large_unit()) {
    exec_err_print("\n");
    exec_err_print("Touch any place on the screen to escape to the NC screen.\n");
    exec_err_print("If you want to return to this screen, push the Soft-KEY as \"QUVANE\" ");
    exec_err_print("of the SYSTEM screen.\n\n");
  } else {
    exec_err_print("\n");
    exec_err_print("Touch any place on this screen to switch to the NC screen.\n");
    exec_err_print("If you want to return to this screen again, push the soft key displayed as\n");
    exec_err_print("\"QUVANE\" in the SYSTEM screen.\n");
  }
  exec_err_print("QV Driver:");
  exec_err_print(GetDrvVersion());
  exec_err_print("\n");

  for (int path = 1; path <= paths; ++path) call_crt_setuserscrn(path, count + 1, codes);
  error_softkey_set(paths);
  hand_over_for_ever(true, false);
}

void fatal_reset() {
  console_mode = 0;
  screen_redraw_whole = 0;
  kept_pages_free();
  own_list[0] = 0;
  partner_name[0] = '\0';
  memory_fatal_entered = false;
}
