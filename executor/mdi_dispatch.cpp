// mdi_dispatch.cpp - the MDI keys of the screen loop: the key reader of the
// list-box key mode.
#include <cstdint>

#include "base/env_settings.h"
#include "base/mdi_keys.h"
#include "executor/cursor_focus_internal.h"
#include "executor/keyin_internal.h"
#include "executor/notice_screen_internal.h"

std::int16_t press_key_read() {
  const std::int16_t key = ZELE_getkey(injected_key);
  injected_key = 0;
  notice_key_note(key);
  // A list key acts on the list box that holds the focus.
  focus_point_copy();
  const bool press_key = key == static_cast<std::int16_t>(intenv_opt.opt10);
  return press_key || is_list_key(key) ? key : 0;
}
