// mdi_dispatch.cpp - the MDI keys of the screen loop: the key routing of the
// cursor focus first, then the CNC function keys for the loop and every
// other key into the key-in line; the key reader of the list-box key mode.
#include <cstdint>

#include "base/env_settings.h"
#include "base/mdi_keys.h"
#include "executor/cursor_focus_internal.h"
#include "executor/keyin_internal.h"
#include "executor/notice_screen_internal.h"

namespace {

constexpr std::int16_t kKeyEobAsChar = ';';

// The routing of a key read from the keyboard: true when the dispatch ends
// there with *result.
bool routed(std::int16_t raw, std::int16_t* k, std::int16_t* result) {
  *k = key_route(raw);
  const bool as_touch = (*k & (kKeyRoutedAsTouch | kKeyBoundAsTouch)) != 0;
  key_clrbuf_flag = static_cast<std::int16_t>(as_touch ? key_clrbuf_flag | 1 : key_clrbuf_flag & ~1);
  if ((*k & (kKeyStartInput | kKeyRoutedAsTouch)) != 0) {
    injected_key = 0;
    *result = *k;
    return true;
  }
  if ((*k & kKeyBoundAsTouch) != 0 || injected_key != 0) {
    injected_key = 0;
    *result = 0;
    return true;
  }
  if (is_nav_key(*k) != 0 && (key_state & kKeyActNow) == 0) {
    *result = 0;
    return true;
  }
  return false;
}

}  // namespace

int is_nav_key(std::int16_t key) {
  switch (key) {
    case kKeyDelete:
    case kKeyRight:
    case kKeyLeft:
    case kKeyDown:
    case kKeyUp:
    case kKeyPageDown:
    case kKeyPageUp:
    case kKeyCan:
    case 150:
    case 154:
    case 254:
    case 255:
      return 1;
    default:
      return key >= 240 && key <= 249 ? 1 : 0;
  }
}

std::int16_t mdi_key_dispatch(std::int16_t key) {
  std::int16_t raw = 0;
  std::int16_t k = 0;
  if (deferred_key == 0) {
    if (key == 0) {
      raw = ZELE_getkey(injected_key);
      k = raw;
    } else {
      k = key;
    }
  }
  if (raw != 0) {
    std::int16_t result = 0;
    if (routed(raw, &k, &result)) return result;
  }
  if (deferred_key != 0) {
    k = deferred_key;
    deferred_key = 0;
  }
  notice_key_note(k);
  if (k == 0) return 0;
  if (k == kKeyEob) k = kKeyEobAsChar;
  if ((k >= kKeyRight && k <= kKeyUp) || (k >= kKeyPageDown && k <= 144) || k == 150 ||
      k == 154) {
    keyin_shift = 0;
    return 0;
  }
  if (k >= kFunctionKeyFirst && k <= kFunctionKeyLast) {
    // The keyed text is dropped.
    kidx = 0;
    if (crsp != nullptr) crsp[0] = '\0';
    keyin_shift = 0;
    return k;
  }
  keyin_edit(k);
  keyin_field_redraw();
  return 0;
}

std::int16_t press_key_read() {
  const std::int16_t key = ZELE_getkey(injected_key);
  injected_key = 0;
  notice_key_note(key);
  // A list key acts on the list box that holds the focus.
  focus_point_copy();
  const bool press_key = key == static_cast<std::int16_t>(intenv_opt.opt10);
  return press_key || is_list_key(key) ? key : 0;
}
