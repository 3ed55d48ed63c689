// pad_run.cpp - the loops of the small pad and of the big pad: saving the
// screen under the pad, drawing it, taking keys by touch and from the MDI
// keys, showing the value typed, and putting the screen back.
#include <cstring>

#include "base/alloc.h"
#include "base/colors.h"
#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/mdi_keys.h"
#include "base/sram.h"
#include "base/text_output.h"
#include "datafunc/call_text.h"
#include "executor/change_check_internal.h"
#include "executor/fatal_internal.h"
#include "executor/input_pad_internal.h"
#include "tovi.h"

namespace {

constexpr std::uint8_t kTypeUnsigned32 = 6;
constexpr std::uint8_t kTypeMacro = 7;
constexpr std::uint8_t kTypeText = 8;
constexpr int kFormatExponent = 5;
constexpr int kInterlockBits = 8;
// Height of the big pad's name caption in either layout.
constexpr int kCaptionHeight = 24;
// The big pad's captions start this far from its left edge; the title's text
// stands this far inside its frame.
constexpr int kCaptionX = 10;
constexpr int kTitleInset = 8;

// Where a pad stands and how it draws its parts.
struct PadView {
  bool big;
  bool large;  // the large screen layout
  PadLayout layout;
  int x;
  int y;
  int width;
  int height;
  int box_x;  // the value box, from the pad's corner
  int box_y;
  int box_width;
  int box_height;
  int text_x;  // the value text, from the pad's corner
  int text_y;
  int text_height;
  const PopupButton* keys;
  // The big pad's captions, from the pad's corner: the name caption's line,
  // the title frame (its text inset by kTitleInset) and the line of the
  // present value. The present value stands in the value box's column at
  // text_height; the new value's caption on the value box's line.
  int name_y;
  int title_x;
  int title_y;
  int title_width;
  int old_y;
};

PadView small_view(int x, int y, bool real) {
  PadView v{};
  v.large = intenv_opt.opt2 == 1;
  v.layout = v.large ? kPadLayoutLarge : real ? kPadLayoutReal : kPadLayoutInteger;
  v.x = x;
  v.y = y;
  v.box_x = 5;
  v.box_y = 5;
  v.text_y = 5;
  switch (v.layout) {
    case kPadLayoutLarge:
      v.width = 255;
      v.height = 168;
      v.box_width = 208;
      v.box_height = 33;
      v.text_x = 5;
      break;
    case kPadLayoutReal:
      v.width = 202;
      v.height = 135;
      v.box_width = 192;
      v.box_height = 24;
      v.text_x = 13;
      break;
    default:
      v.width = 191;
      v.height = 135;
      v.box_width = 128;
      v.box_height = 24;
      v.text_x = 13;
      break;
  }
  v.text_height = v.box_height;
  v.keys = pad_small_keys(v.layout);
  return v;
}

PadView big_view(int x, int y) {
  PadView v{};
  v.big = true;
  v.large = intenv_opt.opt2 == 1;
  v.x = x;
  v.y = y;
  v.width = v.large ? 315 : 275;
  v.height = v.large ? 346 : 337;
  v.box_x = 74;
  v.box_y = v.large ? 87 : 78;
  v.box_width = v.large ? 224 : 192;
  v.box_height = 24;
  v.text_x = v.large ? 90 : 82;
  v.text_y = v.box_y;
  v.text_height = v.large ? 33 : 24;
  v.keys = pad_big_keys();
  v.name_y = v.large ? 20 : 10;
  v.title_x = 58;
  v.title_y = 10;
  v.title_width = v.large ? 240 : 200;
  v.old_y = v.large ? 53 : 44;
  return v;
}

int std_c(int n) { return std_color[n]; }

void key_draw(const PadView& v, int n, int pressed) {
  const PopupButton* k = &v.keys[n - 1];
  if (v.big && v.large && n >= kPadKeyClear && n <= kPadKeyInput) {
    popup_button_draw_small(v.x, v.y, pressed, k);
  } else {
    popup_button_draw(v.x, v.y, pressed, k);
  }
  if (!v.big && n == kPadKeyInput) pad_enter_glyph_draw(v.x, v.y, v.layout);
}

void value_box_draw(const PadView& v, bool error) {
  draw_frame_3d(v.x + v.box_x, v.y + v.box_y, v.box_width, v.box_height,
                std_c(error ? kStdRed : kStdYellow), std_c(kStdBlack), std_c(kStdWhite));
}

// The caption area of the big pad with the field's name and present value.
void caption_draw(const PadView& v, PadField* f, std::int16_t decimals) {
  const int h = v.text_height;
  const int ink = std_c(kStdBlack);
  auto caption = [&](int dy, int height, const char* text) {
    if (v.large) {
      popup_text_small(v.x + kCaptionX, v.y + dy, 0, height, text, ink, kNoBackColor);
    } else {
      popup_text(v.x + kCaptionX, v.y + dy, 0, height, text, ink, kNoBackColor);
    }
  };
  // The name's caption keeps the small height in the large layout too.
  caption(v.name_y, kCaptionHeight, pad_caption_name);
  draw_frame_3d(v.x + v.title_x, v.y + v.title_y, v.title_width, h, std_c(kStdBlue),
                std_c(kStdBlack), std_c(kStdWhite));
  if ((f->flags & kPadPlainTitle) != 0) msg_conv_mode2 = 1;
  const int title_x = v.x + v.title_x + kTitleInset;
  if (v.large) {
    popup_text_max14(title_x, v.y + v.title_y, 0, h, f->title, std_c(kStdWhite), kNoBackColor);
  } else {
    popup_text(title_x, v.y + v.title_y, 0, h, f->title, std_c(kStdWhite), kNoBackColor);
  }
  caption(v.old_y, h, pad_caption_old);
  draw_frame_3d(v.x + v.box_x, v.y + v.old_y, v.box_width, v.box_height, std_c(kStdYellow),
                std_c(kStdBlack), std_c(kStdWhite));
  const int tx = v.x + v.text_x;
  const int ty = v.y + v.old_y;
  const int flags = f->flags;
  if (pad_real_type(f->data_type)) {
    pad_text_real(tx, ty, h, f->present_real, f->data_type, f->format, ink, kNoBackColor, flags);
  } else if (f->data_type == kTypeMacro && decimals == -1) {
    pad_text_signed22(tx, ty, h, f->present, -1, ink, kNoBackColor, flags);
  } else if (f->data_type == kTypeUnsigned32) {
    pad_text_unsigned22(tx, ty, h, static_cast<std::uint32_t>(f->present), f->decimals, ink,
                        kNoBackColor, flags);
  } else {
    pad_text_signed22(tx, ty, h, f->present, f->decimals, ink, kNoBackColor, flags);
  }
  f->flags = static_cast<std::uint8_t>(f->flags & ~kPadVacant);
  caption(v.box_y, h, pad_caption_new);
}

// The value typed, drawn into the value box: 0, or nonzero when it did not
// fit.
int value_draw(const PadView& v, const PadField& f, std::int16_t decimals, const PadIntRun& run,
               const PadRealRun& real) {
  const int x = v.x + v.text_x;
  const int y = v.y + v.text_y;
  const int h = v.text_height;
  const int ink = std_c(kStdBlack);
  if (pad_real_type(f.data_type)) {
    return v.big ? pad_text_entry22(x, y, h, real.entry, ink, kNoBackColor, f.flags)
                 : pad_text_entry12(x, y, h, real.entry, ink, kNoBackColor, f.flags);
  }
  int shown = f.decimals;
  if (f.data_type == kTypeMacro) {
    shown = decimals == -1 ? -1 : run.entered;
  } else if (run.free_decimals) {
    shown = f.decimals == 0 ? 0 : run.entered;
  }
  if (f.data_type == kTypeUnsigned32 && !run.negative) {
    const auto u = static_cast<std::uint32_t>(run.entry);
    return v.big ? pad_text_unsigned22(x, y, h, u, shown, ink, kNoBackColor, f.flags)
                 : pad_text_unsigned12(x, y, h, u, shown, ink, kNoBackColor, f.flags);
  }
  return v.big ? pad_text_signed22(x, y, h, run.entry, shown, ink, kNoBackColor, f.flags)
               : pad_text_signed12(x, y, h, run.entry, shown, ink, kNoBackColor, f.flags);
}

// True when the interlock function's answer has the interlock bit on.
bool interlocked(const PadField& f) {
  if (f.interlock == nullptr || f.interlock[0] == '\0' || std::strcmp(f.interlock, "NULL") == 0) {
    return false;
  }
  if (f.interlock_bit < 0 || f.interlock_bit >= kInterlockBits) return false;
  int error = 0;
  const std::int32_t r = call_text_exec(f.interlock, &error);
  return ((r & 0xFF) >> f.interlock_bit & 1) != 0;
}

int key_read(const PadView& v, int allowed, bool point_active) {
  int k = v.big ? popup_button_hit(v.x, v.y, allowed, v.keys)
                : pad_key_hit(v.x, v.y, allowed, v.keys);
  if (k == kPadKeyNone && deferred_key != 0) {
    k = pad_char_key(deferred_key, point_active ? 1 : 0);
    deferred_key = 0;
  }
  if (k == kPadKeyNone) k = pad_key_poll(point_active ? 1 : 0);
  return k;
}

std::int16_t pad_run(const PadView& v, PadField* f, std::int16_t* decimals) {
  const bool real = pad_real_type(f->data_type);
  const bool free = f->data_type != kTypeMacro && f->data_type != kTypeText &&
                    Qvprmcntl[kQvprmPointAlways] != 0 && f->decimals != -1;
  const PopupBack back = popup_back_save(v.x, v.y, v.width, v.height, popup_back_saves);
  draw_frame_3d(v.x, v.y, v.width, v.height, std_c(kStdGrey), std_c(kStdWhite), std_c(kStdBlack));
  if (v.big) caption_draw(v, f, *decimals);
  value_box_draw(v, false);
  const bool macro_point = f->data_type == kTypeMacro && *decimals != -1;
  if (macro_point || free || (real && f->format == 0)) {
    pad_point_label_set(kPadPointDot);
  } else if (real && f->format == kFormatExponent) {
    pad_point_label_set(kPadPointExponent);
  } else {
    pad_point_label_set(kPadPointNone);
  }
  for (int n = 1; n <= kPadKeyCount; ++n) key_draw(v, n, 0);
  touch_release_wait();
  PadIntRun run{};
  pad_int_entry_start(*f, *decimals, free, &run);
  PadRealRun entry{};
  pad_real_entry_reset(&entry);
  f->flags = static_cast<std::uint8_t>(f->flags & ~kPadUnknown);
  const bool point_active = macro_point || free || real;
  const int allowed = point_active ? kPadKeyCount : kPadKeyCount - 1;
  int previous = kPadKeyNone;
  int result = 0;
  // Each turn ends with a zero-tick wait, also a turn left early.
  for (;; f_os_wait_tim(0)) {
    script_error_check();
    if (exec_screen_change_check(2, back.page, 0) != 0) {
      popup_back_drop(back);
      return 1;
    }
    if (interlocked(*f)) {
      result = 1;
      break;
    }
    bool& redraw = real ? entry.redraw : run.redraw;
    if (redraw) {
      if (value_draw(v, *f, *decimals, run, entry) != 0) run.overflow = true;
      redraw = false;
    }
    const int k = key_read(v, allowed, point_active);
    if (k == previous) continue;  // a key held down acts once
    const bool done = real ? entry.done : run.done;
    if (k == kPadKeyNone && done) break;
    if (real) {
      pad_real_entry_key(k, f, &entry);
    } else {
      pad_int_entry_key(k, f, decimals, &run);
    }
    if (previous != kPadKeyNone) {
      key_draw(v, previous, 0);
      touch_feedback_off();
    }
    if (k != kPadKeyNone) {
      key_draw(v, k, 1);
      touch_feedback_on();
    }
    previous = k;
    if (real ? entry.redraw : run.redraw) value_box_draw(v, real ? entry.error : run.error);
  }
  if (result == 0) result = real ? entry.result : run.result;
  popup_back_restore(back);
  return static_cast<std::int16_t>(result);
}

}  // namespace

std::int16_t pad_small_run(int x, int y, PadField* field, std::int16_t* decimals) {
  return pad_run(small_view(x, y, pad_real_type(field->data_type)), field, decimals);
}

std::int16_t pad_big_run(int x, int y, PadField* field, std::int16_t* decimals) {
  return pad_run(big_view(x, y), field, decimals);
}
