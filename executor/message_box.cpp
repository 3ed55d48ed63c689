// message_box.cpp - the error box, the background-task error box, the text
// box and the ready check of the data input.
#include "executor/change_check_internal.h"
#include "executor/message_box_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/colors.h"
#include "base/console.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/func_link.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/mdi_keys.h"
#include "base/mlt_lang.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "executor/fatal_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/input_pad_internal.h"
#include "executor/power_on_words_internal.h"
#include "script/runners.h"
#include "tovi.h"

namespace {

constexpr int kOkWidth = 100;
constexpr int kOkHeight = 50;
constexpr int kTextOrigin = 20;

// Geometry of the error box and the text box, by the display layout.
struct BoxGeometry {
  int width;       // the error box
  int height;      // of both, before extra lines
  int text_width;  // the text box
  int ok_x;        // the error box's OK button
  int ok_y;        // of both, before extra lines
  int line_step;
};
constexpr BoxGeometry kBoxLarge = {456, 185, 616, 178, 115, 25};
constexpr BoxGeometry kBoxSmall = {248, 158, 328, 74, 88, 16};
constexpr int kTextBoxPlainLines = 3;  // lines that fit without extra height
constexpr int kTextBoxLineBytes = 36;

// Character sets of the text box by language index.
constexpr int kLangJapaneseIndex = 15;

const BoxGeometry& box_geometry() { return intenv_opt.opt2 == 1 ? kBoxLarge : kBoxSmall; }

// How a box reads its OK press and draws its lines.
struct BoxStyle {
  bool crt_text;  // the one-shot CRT-text flag before each line
  bool drain;     // swallow a touch or key still on OK from before
  bool pad_keys;  // key 149 read through the pad's key poll
  bool text_box;  // the text box's lines, else errbox_lines
};

// The lines the box shows.
int box_line_count(const BoxStyle& style) {
  const int count = style.text_box ? text_box_lines.count : errbox_lines.count;
  const int limit = style.text_box ? kTextBoxLines : kErrBoxLineCount;
  return std::clamp(count, 0, limit);
}
const char* box_line(const BoxStyle& style, int i) {
  return style.text_box ? text_box_lines.line[i] : errbox_lines.line[i];
}

void box_lines_draw(const BoxStyle& style, int x, int y, int step) {
  for (int i = 0; i < box_line_count(style); ++i) {
    if (style.crt_text) msg_conv_mode2 = 1;
    draw_text_plain(box_line(style, i), static_cast<std::int16_t>(x),
                    static_cast<std::int16_t>(y + i * step), std_color[kStdBlack],
                    std_color[kStdWhite]);
  }
}

// 1 when OK is pressed in this pass: a touch on the button, or, without one,
// a waiting key 149.
bool box_ok_pressed(const BoxStyle& style, int x, int y) {
  if (popup_button_hit(x, y, 1, &ok_button) == 1) return true;
  if (style.pad_keys) return pad_key_poll(1) == kPadKeyCancel;
  return ZELE_kbhit(1) != 0 && ZELE_getkey(0) == kKeyCan;
}

// Throws away touches on OK and keys 149 left from before the box.
void box_drain(int x, int y) {
  for (;;) {
    const bool on_ok = popup_button_hit(x, y, 1, &ok_button) == 1;
    const bool clear_key = ZELE_kbhit(1) != 0 && ZELE_getkey(0) == kKeyCan;
    if (!on_ok && !clear_key) return;
    f_os_wait_tim(0);
  }
}

int box_run(int width, int height, int text_x, int text_y, int step, const BoxStyle& style) {
  const int x = (ScreenWidth - width) / 2;
  const int y = (ScreenHeight - height) / 2;
  const PopupBack back = popup_back_save(x, y, width, height, box_back_saves);
  draw_frame_3d(x, y, width, height, std_color[kStdWhite], std_color[kStdYellow],
                std_color[kStdYellow]);
  box_lines_draw(style, x + text_x, y + text_y, step);
  popup_button_draw(x, y, 0, &ok_button);
  if (style.drain) box_drain(x, y);
  bool pressed_before = false;
  for (;;) {
    script_error_check();
    const bool pressed = box_ok_pressed(style, x, y);
    if (!pressed && pressed_before) {
      popup_back_restore(back);
      return 0;
    }
    if (pressed && !pressed_before) {
      touch_feedback_on();
      popup_button_draw(x, y, 1, &ok_button);
      pressed_before = true;
    }
    const int change = exec_screen_change_check(2, back.page, 0);
    if (change != 0) {
      popup_back_drop(back);
      return change;
    }
    f_os_wait_tim(0);
  }
}

// Before the first screen is up the lines go to the console and the runtime
// stops.
[[noreturn]] void box_lines_to_console(const BoxStyle& style) {
  char line[kTextBoxLineSize + 2];
  for (int i = 0; i < box_line_count(style); ++i) {
    std::snprintf(line, sizeof line, "%.*s\n", kTextBoxLineSize - 1, box_line(style, i));
    exec_err_print(line);
  }
  exec_err_print("\n");
  exec_fatal_error_screen();
}

void ok_button_place(int x, int y) {
  ok_button.x = static_cast<std::int16_t>(x);
  ok_button.y = static_cast<std::int16_t>(y);
}

// Splits text into the text box's lines: at most 14, each of up to 36 bytes
// (35 when the 36th byte would split a double-byte character); a line feed
// ends a line and is consumed.
void text_box_split(const char* text) {
  text_box_lines.count = 0;
  const char* p = text;
  while (*p != '\0' && text_box_lines.count < kTextBoxLines) {
    char* out = text_box_lines.line[text_box_lines.count++];
    const int limit =
        mb_cut_inside(p, kTextBoxLineBytes) != 0 ? kTextBoxLineBytes - 1 : kTextBoxLineBytes;
    int n = 0;
    while (n < limit && p[n] != '\0' && p[n] != '\n') ++n;
    std::memcpy(out, p, static_cast<std::size_t>(n));
    out[n] = '\0';
    p += n;
    if (n < limit && *p == '\n') ++p;
  }
}

void text_box_frame() {
  const BoxStyle style = {true, true, false, true};
  if (init_scrn == 0) box_lines_to_console(style);
  const BoxGeometry& g = box_geometry();
  const int extra = text_box_lines.count > kTextBoxPlainLines
                        ? g.line_step * (text_box_lines.count - kTextBoxPlainLines)
                        : 0;
  ok_button_place((g.text_width - kOkWidth) / 2, g.ok_y + extra);
  box_run(g.text_width, g.height + extra, kTextOrigin, kTextOrigin, g.line_step, style);
}

}  // namespace

TextBoxLines text_box_lines = {};
PopupButton ok_button = {0,
                         0,
                         kOkWidth,
                         kOkHeight,
                         &std_color[kStdBlack],
                         &std_color[kStdGreen],
                         &std_color[kStdLightGrey],
                         &std_color[kStdGrey],
                         &std_color[kStdBlack],
                         "\x82\x6e\x82\x6a"};  // "OK" in full-width letters

int exec_show_error_box() {
  if (script_running() != 0) return 1;
  const BoxStyle style = {true, true, false, false};
  if (init_scrn == 0) box_lines_to_console(style);
  const BoxGeometry& g = box_geometry();
  ok_button_place(g.ok_x, g.ok_y);
  return box_run(g.width, g.height, kTextOrigin, kTextOrigin, g.line_step, style);
}

void show_task_error_box(std::int32_t status, std::int32_t error1, std::int32_t error2) {
  char lines[3][kTextBoxLineSize];
  std::snprintf(lines[0], sizeof lines[0], "BACK1 TASK Error(%ld)", static_cast<long>(status));
  std::snprintf(lines[1], sizeof lines[1], "  Detail = %d", static_cast<int>(error1));
  std::snprintf(lines[2], sizeof lines[2], "  Number = %ld", static_cast<long>(error2));
  for (int k = 0; k < 3; ++k) copy_text(errbox_lines.line[k], kErrBoxLineSize, lines[k]);
  errbox_lines.count = 3;
  const BoxGeometry& g = box_geometry();
  ok_button_place(g.ok_x, g.ok_y);
  const BoxStyle style = {false, false, true, false};
  box_run(g.width, g.height, kTextOrigin, kTextOrigin, g.line_step, style);
}

void exec_show_text_box(const char* text, int language) {
  const std::uint8_t saved = ChCode;
  ChCode = language == 0 || language == 1 ? 0 : language == kLangJapaneseIndex ? 1 : 2;
  text_box_split(text != nullptr ? text : "");
  text_box_frame();
  ChCode = saved;
}

void show_text_box_lang(const char* const* pairs, int index) {
  const int language = cnc_lang_index();
  show_text_box(pairs[2 * index + language], language);
}

int screen_ready_check(const QvFuncRow* reader) {
  // Only the readers through an indirect block wait for the ready screen.
  if (!qvfunc_row_has(reader, kQvIndirectReader) || scrn_ready.kind == 0) return 0;
  if ((read_signal(scrn_ready.kind, &scrn_ready.location) & scrn_ready.mask) != 0) return 0;
  show_error_lines("Screen is in preparation.", "Please wait a little");
  return 1;
}

void message_box_reset() {
  text_box_lines = {};
  ok_button_place(0, 0);
}
