// action_info.cpp - the part action information window and the screen-name
// conversion lists of "CRTCONV.TXT".
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/colors.h"
#include "base/def_tables.h"
#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/part_records.h"
#include "base/screen_change_signals.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/text_output.h"
#include "base/tsw_records.h"
#include "datafunc/pmc_signo.h"
#include "datafunc/var_names.h"
#include "executor/action_info_internal.h"
#include "executor/change_check_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/popup_draw_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

constexpr char kInfoOverflow[] = "The number of maximum messages was exceeded.";
constexpr char kNull[] = "NULL";
// Twice kTextInset: the text starts 12 pixels inside the frame and keeps the same distance on the
// far side.
constexpr int kMargin = 24;
constexpr int kTextInset = 12;
// Measured with f_clock from the moment the wait begins, so the time the finger still rests on the
// panel counts too.
constexpr std::uint32_t kShowTicks = 250;
constexpr int kSmallKind = 4;
// Lines are built at this size and cut to kInfoRowSize only when copied into a row.
constexpr int kLineSize = 256;

}  // namespace


namespace {

bool walk_set_up() { return Qvprmcntl[kQvprmSwitchWalk] != 0; }
bool is_null_name(const char* name) { return std::strcmp(name, kNull) == 0; }

// ---- lines ----

void info_reset() {
  // Setting the count to 0 is enough for the ordinary rows, because they are read only below the
  // count. The extra row at index kInfoRows holds the overflow message and is tested by its
  // content, so it must be emptied by hand.
  info_line_count = 0;
  info_lines[kInfoRows][0] = '\0';
}

// Drops a window that holds only the lamp header.
void lamp_header_drop() {
  // Valid only right after info_reset and action_info_lamps: a count of 1 then means the header
  // was written and no lamp followed it.
  if (info_line_count == 1) info_reset();
}

// The line label followed by the notation of a signal: its path, area
// letter, byte address and bit (no bit for a word), or in the sequential
// notation of the PMC model that numbers its signals.
void signal_line(const char* label, std::uint8_t flags, const SignalLocation& location, int bit,
                 bool word) {
  std::int16_t path = 0;
  char letter = 'z';
  std::uint16_t address = 0;
  signal_notation(flags, &path, &letter, &address, location);
  const char* p = path_prefix_text(path);
  char line[kLineSize];
  // This model shows one running number in place of address and bit. A word has no bit of its own,
  // so it is converted as bit 0.
  if (pmc_model_code == 1) {
    const char* area = "";
    std::int32_t number = 0;
    pmc_letter_to_signo(letter, address, word ? 0 : bit, &area, &number);
    std::snprintf(line, sizeof line, "%s%s%s%05ld", label, p, area, static_cast<long>(number));
  } else if (word) {
    std::snprintf(line, sizeof line, "%s%s%c%04d", label, p, letter, address);
  } else {
    // Letter R, address 100 and bit 3 give "R0100#3" after the label and the path prefix.
    std::snprintf(line, sizeof line, "%s%s%c%04d#%d", label, p, letter, address, bit);
  }
  action_info_line(line);
}

// A signal named in the switch record, when it is not "NULL".
void named_signal_line(const char* label, const char* name, int bit) {
  if (is_null_name(name)) return;
  SignalLocation location;
  // The record keeps only the name of this signal, so it is resolved anew for each window, unlike
  // the output actions, which carry a ready location.
  const std::uint8_t flags = resolve_byte_var(name, &location);
  signal_line(label, flags, location, bit, false);
}

// "label%s" with a function text, wrapped into the window; rewritten into
// the sequential notation first for the PMC model that numbers its signals.
void function_line(const char* label, const char* text) {
  char converted[kLineSize] = {};
  // When the conversion does not return 0 the text stays as the record has it, so the line still
  // appears in the ordinary notation.
  if (pmc_model_code == 1 && convert_func_pmc_args(text, converted) == 0) text = converted;
  char line[kLineSize];
  std::snprintf(line, sizeof line, "%s%s", label, text);
  info_line_add(line);
}

// "Screen call : %s" with the name the screen is shown under; for "NULL" the
// group under the top popup, when one is open.
void screen_call_line(const char* name, bool popup_fallback) {
  if (is_null_name(name)) {
    // PopUpCntr is used as a 1-based index into popup_levels, so a value outside 1 to kPopupMax
    // adds no line instead of reading beyond the table.
    if (!popup_fallback || PopUpCntr <= 0 || PopUpCntr > kPopupMax) return;
    name = popup_levels[PopUpCntr - 1].name;
  }
  char shown[kInfoRowSize] = {};
  // A screen without an entry in the conversion list is shown under its internal name.
  if (crtconv_lookup(0, name, shown, sizeof shown) == 0) copy_text(shown, sizeof shown, name);
  char line[kLineSize];
  std::snprintf(line, sizeof line, "Screen call : %s", shown);
  action_info_line(line);
}

// Builds the line from the action's operation and its resolved signal: op 1 of the "On" action
// gives the label "On style(1) : " followed by the notation. An op above kTswBitInvert has no
// entry in kStyles and must be turned away before the lookup.
void bit_style_line(const char* on_off, const TswBitAction& a) {
  static constexpr const char* kStyles[] = {"(0)", "(1)", "(0/1)"};
  if (a.op > kTswBitInvert) {
    action_info_line("Error output signal mode.");
    return;
  }
  char label[32];
  std::snprintf(label, sizeof label, "%s style%s : ", on_off, kStyles[a.op]);
  signal_line(label, a.kind, a.location, a.bit, false);
}

// The number in brackets is the value of the word action, so a value of 5 gives "On style(5) : "
// and then the word address without a bit.
void word_style_line(const char* on_off, const TswWordAction& a) {
  char label[48];
  std::snprintf(label, sizeof label, "%s style(%ld) : ", on_off, static_cast<long>(a.value));
  signal_line(label, a.kind, a.location, 0, true);
}

// ---- lamp lines ----

constexpr std::int16_t kLampKindBlink = 4;
constexpr std::int16_t kLampKindSkipped = 7;
constexpr std::uint8_t kOptionLight = 0;
constexpr std::uint8_t kOptionBlink = 1;
constexpr int kConditionBits = 8;

// 1 when the touch point lies on the part's first position (its size
// included) and the part is one whose lamp signal is listed.
bool lamp_under_touch(const DispPartRec& part) {
  if (part.pos_count <= 0 || part.positions == nullptr) return false;
  const PartPos& at = part.positions[0];
  // Both edges count as inside: a part at x 10 with width 5 is hit from 10 to 15.
  if (touch_point.x < at.x || touch_point.x > at.x + part.width || touch_point.y < at.y ||
      touch_point.y > at.y + part.height) {
    return false;
  }
  return part.kind != kLampKindSkipped &&
         !(part.kind == kLampKindBlink && part.signal_mode == kOptionBlink);
}

// The bit of the first condition's mask; 8 when it names none.
int lamp_condition_bit(const DispPartRec& part) {
  if (part.cond_count <= 0 || part.conds == nullptr) return kConditionBits;
  const int mask = part.conds[0].mask & 0xFF;
  for (int b = 0; b < kConditionBits; ++b) {
    // Only a mask with exactly one bit set matches: 0x08 gives 3, while 0x0C or 0 runs through the
    // loop and gives 8.
    if (mask == 1 << b) return b;
  }
  return kConditionBits;
}

// 1 when the signal is a pressed-state byte of the switches.
bool in_watch_bytes(const SignalRef& sig) {
  // The memory kind also covers the PMC image, so the kind alone does not settle it; the address
  // has to be compared with the bounds of the watch buffer, kSwWatchBytes for each of Max_Op_Sc
  // screens.
  if (signal_kind(sig.flags) != kSignalMemory || SWwatch == nullptr) return false;
  if (sig.location.tag != SignalLocation::Tag::kMemory) return false;
  const std::uint8_t* p = sig.location.mem;
  return p >= SWwatch && p < SWwatch + static_cast<std::size_t>(Max_Op_Sc) * kSwWatchBytes;
}

// The lines of one lamp: false when it adds none.
bool lamp_lines(const DispPartRec& part) {
  // Indexed by data_type - 1, so the order must follow the data types 1 to 6.
  static constexpr const char* kRangeLabels[] = {
      "Light signal(7colorBYTE) : ",  "Light signal(7colorWORD) : ",
      "Light signal(7colorLONG) : ",  "Light signal(7colorUBYTE) : ",
      "Light signal(7colorUWORD) : ", "Light signal(7colorULONG) : "};
  const SignalRef& sig = part.signal;
  const int bit = lamp_condition_bit(part);
  switch (part.kind) {
    case kLampKindBlink:
      signal_line("Blink signal : ", sig.flags, sig.location, bit, false);
      return true;
    case kPartLamp:
      signal_line("Light signal(7colorBIT) : ", sig.flags, sig.location, bit, false);
      return true;
    case kPartRangeLamp:
      if (part.data_type >= 1 && part.data_type <= 6) {
        signal_line(kRangeLabels[part.data_type - 1], sig.flags, sig.location, 0, true);
      } else {
        action_info_line("Error data type of Light signal.");
      }
      // A bit of -1 marks a range lamp without a blink signal. Such a lamp can add two lines, one
      // for its value and one for its blinking.
      if (part.blink_signal.bit != -1) {
        signal_line("Blink signal : ", part.blink_signal.ref.flags, part.blink_signal.ref.location,
                    part.blink_signal.bit, false);
      }
      return true;
    default:
      break;
  }
  // Reached only by kinds not handled above. A false return here lets the search in
  // action_info_lamps go on to another part under the same point.
  if (in_watch_bytes(sig)) return false;
  if (part.signal_mode == kOptionLight) {
    signal_line("Light signal : ", sig.flags, sig.location, bit, false);
  } else if (part.signal_mode == kOptionBlink) {
    signal_line("Blink signal : ", sig.flags, sig.location, bit, false);
  } else {
    return false;
  }
  return true;
}

// ---- the window ----

int info_rows_shown() {
  // The count stops at kInfoRows, so the overflow message in the extra row has to be added as one
  // more row.
  return info_line_count + (info_line_count >= kInfoRows && info_lines[kInfoRows][0] != '\0');
}

// Waits while the finger rests on the panel, then until the window has stood
// for its time: false when a pending screen change ended the wait, which it
// may do at any pass.
bool info_window_wait(const PopupBack& back) {
  // Taken before the finger is lifted: after a press longer than kShowTicks the second loop ends
  // at once and the window closes on release.
  const std::uint32_t start = f_clock();
  while (input_fetch(1) != 0) {
    if (exec_screen_change_check(2, back.page, 0) != 0) return false;
    f_os_wait_tim(0);
  }
  // The unsigned difference stays right when the clock wraps past its highest value.
  while (f_clock() - start < kShowTicks) {
    if (exec_screen_change_check(2, back.page, 0) != 0) return false;
    f_os_wait_tim(0);
  }
  return true;
}

}  // namespace

// Lines beyond kInfoRows are lost, but each of them writes the overflow message into the extra row
// and leaves the count alone. info_lines therefore needs kInfoRows + 1 rows, and callers can add
// lines without checking for room.
void action_info_line(const char* text) {
  if (info_line_count >= kInfoRows) {
    copy_text(info_lines[kInfoRows], kInfoRowSize, kInfoOverflow);
    return;
  }
  copy_text(info_lines[info_line_count], kInfoRowSize, text);
  ++info_line_count;
}

// Writes the header before it knows whether a lamp will follow, so callers run lamp_header_drop
// afterwards. The search ends with the first part that lies under the touch point and yields
// lines; parts that yield none are passed over.
void action_info_lamps() {
  action_info_line("- Lamp Action -");
  const DispPartsList* list = get_disp_parts_list(op_scrn);
  if (list == nullptr || list->parts == nullptr) return;
  for (int i = 0; i < list->count; ++i) {
    const DispPartRec& part = list->parts[i];
    if (lamp_under_touch(part) && lamp_lines(part)) return;
  }
}

// Adds the lines that fit the switch type. Which member of block1 and block2 is read depends on
// the type, so a new type must pick the member its record really fills. Key-in switches return
// before the header and leave the window as it was.
void action_info_button(const TouchSwitch* sw) {
  if (sw->type == kTswKeyIn || sw->type == kTswKeyInScreen14) return;
  action_info_line("- Button Action -");
  if (sw->kind != kTswMomentary && sw->kind != kTswAlternateTwo) {
    action_info_line("Error button type.");
    return;
  }
  // For most output and function types block2 is the off action, listed only for a two-state
  // switch. Data input uses block2 for its write function and lists it whatever the kind.
  const bool two = sw->kind == kTswAlternateTwo;
  const auto interlock = [sw] {
    named_signal_line("Interlock signal : ", sw->interlock_name, sw->interlock_bit);
  };
  switch (sw->type) {
    case kTswSignal:
    case kTswCheckBox:
      interlock();
      bit_style_line("On", sw->block1.bit);
      if (two) bit_style_line("Off", sw->block2.bit);
      break;
    case kTswWord:
      interlock();
      word_style_line("On", sw->block1.word);
      if (two) word_style_line("Off", sw->block2.word);
      break;
    case kTswFunction:
      interlock();
      function_line("Function call(ON) : ", sw->block1.text);
      if (two) function_line("Function call(OFF) : ", sw->block2.text);
      break;
    case kTswScreenCall:
    case kTswScreenCall7:
    case kTswScreenCall13:
      interlock();
      screen_call_line(sw->block1.text, true);
      break;
    case kTswDataInput:
    case kTswDataInputNoLabel:
      // Here second_name holds a function text, while in the output types below it names a signal.
      if (!is_null_name(sw->second_name)) function_line("Interlock function : ", sw->second_name);
      function_line("Read function : ", sw->block1.text);
      function_line("Write function : ", sw->block2.text);
      break;
    case kTswOutput9:
    case kTswOutput10:
      named_signal_line("Interlock signal(on) : ", sw->interlock_name, sw->interlock_bit);
      named_signal_line("Interlock signal(off) : ", sw->second_name, sw->second_bit);
      signal_line("Output signal : ", sw->block1.bit.kind, sw->block1.bit.location,
                  sw->block1.bit.bit, false);
      break;
    case kTswGroupFunction:
      function_line("Function call(ON) : ", sw->block1.text);
      if (two) function_line("Function call(OFF) : ", sw->block2.text);
      break;
    case kTswScreenOutput:
      interlock();
      screen_call_line(sw->block1.text, false);
      named_signal_line("Output signal : ", sw->second_name, sw->second_bit);
      break;
    case kTswKeyInScreen15:
      interlock();
      screen_call_line(sw->screen_name, false);
      break;
    default:
      action_info_line("Error action type.");
      break;
  }
}

// Draws the collected lines, waits, and then gives the background back. During a switch walk the
// shown counter lets one window through while action_info_mode is set; a call with the mode at 0
// clears the counter.
void action_info_show() {
  if (walk_set_up() && action_info_mode != 0) {
    if (switch_walk.shown > 0) return;
    ++switch_walk.shown;
  } else if (action_info_mode == 0) {
    switch_walk.shown = 0;
  }
  // The same option selects the cell size here and the drawing call below; the two must agree or
  // the text will not fit the box.
  const int kind = intenv_opt.opt2 == 1 ? kSmallKind : 0;
  const int w = cell_width(kind);
  const int h = cell_height(kind);
  const int rows = info_rows_shown();
  std::size_t longest = 0;
  for (int i = 0; i < rows; ++i) longest = std::max(longest, std::strlen(info_lines[i]));
  int width = static_cast<int>(longest) * w + kMargin;
  const int height = rows * h + kMargin;
  // The window goes to the half of the screen away from the finger. On a 640 pixel screen, 30
  // characters of 8 pixels make a width of 264, and a touch at x 100 puts the left edge at 375.
  int x0 = touch_point.x < ScreenWidth / 2 ? ScreenWidth - width - 1 : 0;
  // A line wider than the screen would give a negative edge, so the window then starts at 0 and
  // its width is cut on the next step.
  x0 = std::max(x0, 0);
  width = std::min(width, ScreenWidth - 1);
  // Must come before the first rectangle, since it keeps what the window is about to cover.
  const PopupBack back = popup_back_save(x0, 0, width + 1, height + 1, popup_back_saves);
  f__setcolor(std_color[kStdBlack]);
  f__rectangle(TOVI_GFILLINTERIOR, static_cast<std::int16_t>(x0), 0,
               static_cast<std::int16_t>(x0 + width - 1), static_cast<std::int16_t>(height - 1));
  // White inset by 4 and black again by 8 leave a white frame 4 pixels thick between black areas.
  f__setcolor(std_color[kStdWhite]);
  f__rectangle(TOVI_GFILLINTERIOR, static_cast<std::int16_t>(x0 + 4), 4,
               static_cast<std::int16_t>(x0 + width - 5), static_cast<std::int16_t>(height - 5));
  f__setcolor(std_color[kStdBlack]);
  f__rectangle(TOVI_GFILLINTERIOR, static_cast<std::int16_t>(x0 + 8), 8,
               static_cast<std::int16_t>(x0 + width - 9), static_cast<std::int16_t>(height - 9));
  for (int i = 0; i < rows; ++i) {
    char line[kInfoRowSize];
    // Upper case is made in a copy, so the stored lines stay unchanged.
    copy_text(line, sizeof line, info_lines[i]);
    text_to_upper(line);
    const auto x = static_cast<std::int16_t>(x0 + kTextInset);
    const auto y = static_cast<std::int16_t>(kTextInset + i * h);
    if (intenv_opt.opt2 == 1) {
      f_gr_dispsstr(line, x, y, std_color[kStdWhite], kNoBackColor);
    } else {
      f_gr_dispstr(line, x, y, std_color[kStdWhite], kNoBackColor);
    }
  }
  if (!info_window_wait(back)) {
    // A screen change is pending, so the saved background is given up without being drawn back.
    popup_back_drop(back);
    return;
  }
  popup_back_restore(back);
}

// Finds the first switch under the touch point, both edges included, and decides whether its key
// code goes out or its information is shown instead. During a walk each call continues behind the
// switch found last, so overlapping switches are reached one after another. With no hit the result
// is 0 and pressed_switch keeps its old value.
std::int16_t show_action_info(TouchSwitch* switches, int count) {
  const bool walk = walk_set_up();
  std::int16_t result = 0;
  int found = -1;
  for (int i = 0; i < count; ++i) {
    const TouchSwitch& sw = switches[i];
    // With switches 2 and 5 under the point, the first call stops at 2, the next at 5, and the
    // third finds nothing and moves on to the next member.
    if (walk && i <= switch_walk.last_found) continue;
    if (touch_point.x < sw.x1 || touch_point.x > sw.x2 || touch_point.y < sw.y1 ||
        touch_point.y > sw.y2) {
      continue;
    }
    found = i;
    if (walk) {
      switch_walk.last_found = static_cast<std::int16_t>(i);
      // A point_x beyond the screen width means that no point is stored yet, so only the first hit
      // of the walk records its position.
      if (switch_walk.point_x > ScreenWidth) {
        switch_walk.point_x = static_cast<std::int16_t>(touch_point.x);
        switch_walk.point_y = static_cast<std::int16_t>(touch_point.y);
      }
    }
    result = sw.key_code;
    pressed_switch = i;
    break;
  }
  if (walk) {
    if (found < 0) {
      ++switch_walk.member_pos;
      // The next member has its own switch list, so the search must start again from index 0.
      // After the last member the information mode is switched off.
      switch_walk.last_found = -1;
      if (switch_walk.member_pos >= switch_walk.member_count) action_info_mode = 0;
    } else {
      ++switch_walk.found;
    }
  }
  if (action_info_mode_signal() == 0) return result;
  info_reset();
  if (found < 0) {
    action_info_lamps();
    // Needed before the count is tested below; otherwise a touch on an empty spot would open a
    // window with just the header.
    lamp_header_drop();
  } else if (action_info_touch_signal() != 0) {
    action_info_lamps();
    lamp_header_drop();
    action_info_button(&switches[found]);
    // The caller receives 0 as if no switch had been hit, although pressed_switch still holds the
    // index. When the touch signal is off, the key code is returned and no line is added here;
    // action_info_for_switch covers that case.
    result = 0;
  }
  if (info_line_count > 0) action_info_show();
  return result;
}

void action_info_for_switch(const TouchSwitch* sw) {
  // The counterpart of the touch-signal branch in show_action_info: with that signal on, the
  // window was already handled there, so this call adds nothing. The lamp lines still come from
  // the current touch_point, not from the position of sw.
  if (action_info_mode_signal() == 0 || action_info_touch_signal() != 0) return;
  info_reset();
  action_info_lamps();
  lamp_header_drop();
  action_info_button(sw);
  if (info_line_count > 0) action_info_show();
}
