// keyin_field.cpp - the string input field that shows the key-in line: the
// key-in text is set up on it while the input cursor rests on it, and its
// colour, character kind and place follow the line's state.
#include <cstdint>

#include "base/alloc.h"
#include "base/graphics.h"
#include "base/keyin_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "datafunc/var_names.h"
#include "parts/data_field.h"
#include "tovi.h"

namespace {

// The field's own buffer while it shows the key-in text, and the buffer
// record that points it at the key-in text.
const void* keyin_saved_cell = nullptr;
VarBuffer keyin_cell = {};
std::int32_t keyin_screen = -1;
std::uint8_t keyin_state = 0;

// Characters of size bytes in a character kind (two bytes a character in
// kinds 1 and 2, three in kind 3).
std::int32_t keyin_capacity(const DataField* f) {
  const int per_char = f->char_kind == 1 || f->char_kind == 2 ? 2 : f->char_kind == 3 ? 3 : 1;
  return f->size / per_char;
}

// The key-in buffer field of a screen, or null.
DataField* keyin_field_of(std::int32_t screen) {
  if (ScreenList == nullptr || screen < 0 || screen >= Max_Op_Sc) return nullptr;
  const KeyInFieldRec* rec = ScreenList[screen].keyin_field;
  return rec != nullptr ? rec->field : nullptr;
}

}  // namespace

std::uint8_t keyin_edit_state() { return keyin_state; }

void keyin_begin_field() {
  DataField* f = field_cursor_field();
  if (f == nullptr || f->field_class != kFieldInput || f->data_type != kFieldTypeText) return;
  if (crsp != nullptr) return;
  crsp = static_cast<char*>(checked_calloc(static_cast<std::size_t>(f->size) + 1, 1));
  crss = keyin_capacity(f);
  kidx = 0;
  keyin_saved_cell = f->value_cell;
  keyin_cell = {crsp, static_cast<std::size_t>(f->size) + 1};
  f->value_cell = &keyin_cell;
  f->attr2 = static_cast<std::uint8_t>(f->attr2 | kFieldKeyinLinked);
  keyin_field = f;
  keyin_screen = op_scrn;
  keyin_state = 1;
}

void keyin_end_field() {
  DataField* f = field_cursor_field();
  if (crsp == nullptr || f == nullptr || f != keyin_field || keyin_screen != op_scrn) return;
  f_free(crsp);
  crsp = nullptr;
  crss = 0;
  kidx = 0;
  f->value_cell = keyin_saved_cell;
  // Its own text again: no longer shown as the key-in text.
  f->attr2 = static_cast<std::uint8_t>(f->attr2 & ~kFieldKeyinLinked);
  keyin_saved_cell = nullptr;
  keyin_cell = {};
  keyin_field = nullptr;
  keyin_screen = -1;
  keyin_state = 0;
}

void set_keyin_field_attr(int color, int char_kind, int x, int y) {
  DataField* f = keyin_field_of(op_scrn);
  for (std::int32_t s = 0; f == nullptr && ScreenList != nullptr && s < Max_Op_Sc; ++s) {
    f = keyin_field_of(s);
  }
  if (f == nullptr) return;
  f->color = static_cast<std::uint8_t>(color);
  f->char_kind = static_cast<std::int16_t>(char_kind);
  f->x = static_cast<std::int16_t>(x);
  f->y = static_cast<std::int16_t>(y);
}

int QV_defcrt(const std::int16_t* mode) {
  if (mode != nullptr && *mode == 1) set_full_cliprgn();
  if (keyin_edit_state() == 1) keyin_begin_field();
  text_console_init();
  return 0;
}

void keyin_field_reset() {
  keyin_saved_cell = nullptr;
  keyin_cell = {};
  keyin_screen = -1;
  keyin_state = 0;
}
