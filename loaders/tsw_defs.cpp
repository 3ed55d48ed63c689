// tsw_defs.cpp - parsing the touch-switch and list-row records of a ".def"
// member, and reading the item texts of list and combo boxes.
#include "loaders/tsw_defs.h"

#include <algorithm>
#include <cstring>

#include "base/alloc.h"
#include "base/data_field_record.h"
#include "base/helpers.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/var_names.h"
#include "loaders/crt_reader.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

constexpr int kSwitchRecordNumber = 1;
constexpr int kListRowRecordNumber = 2;
constexpr int kWord16 = 16;
constexpr int kWord80 = 80;
constexpr int kQuoted80 = 80;
constexpr char kNoItems[] = "NULL";
constexpr int kLangMemberNameSize = 32;

// The fields of one record, read in order. The first field that cannot be
// read ends the reading: it and every later read answer false and leave
// their targets as they were.
class RecordReader {
 public:
  explicit RecordReader(DefCursor* cursor) : c_(cursor) {}

  bool ok() const { return ok_; }
  DefCursor* cursor() { return c_; }

  bool number(std::int16_t* out) { return step(def_get_short(out, c_)); }
  bool number(std::int32_t* out) { return step(def_get_int(out, c_)); }
  bool byte(std::uint8_t* out) { return step(def_get_byte(out, c_)); }

  // A word of at most max characters, kept cut to the field.
  bool word(char* field, std::size_t size, int max) {
    char word[kWord80 + 1];
    if (!step(def_get_word(word, c_, max))) return false;
    copy_text(field, size, word);
    return true;
  }
  bool quoted(char* out, int max) { return step(def_get_quoted(out, c_, max)); }

  // "name bit op": a bit variable, its bit number and the operation.
  bool bit_action(TswBitAction* a) {
    char name[kWord80 + 1];
    if (!step(def_get_word(name, c_, kWord80))) return false;
    a->kind = resolve_byte_var(name, &a->location);
    return number(&a->bit) && byte(&a->op);
  }
  // "name mode value": a word variable, the mode byte and the value.
  bool word_action(TswWordAction* a) {
    char name[kWord80 + 1];
    if (!step(def_get_word(name, c_, kWord80))) return false;
    a->kind = resolve_word_var(name, &a->location);
    return byte(&a->mode) && number(&a->value);
  }
  bool bit_var(TswBitAction* a) {
    char name[kWord80 + 1];
    if (!step(def_get_word(name, c_, kWord80))) return false;
    a->kind = resolve_byte_var(name, &a->location);
    return true;
  }
  bool word_var(TswWordAction* a) {
    char name[kWord80 + 1];
    if (!step(def_get_word(name, c_, kWord80))) return false;
    a->kind = resolve_word_var(name, &a->location);
    return true;
  }
  bool text(TswAction* block) {
    if (!word(block->text, sizeof block->text, kWord80)) return false;
    block->row = qvfunc_row_named(block->text);
    return true;
  }
  bool neighbours(TouchSwitch* sw) {
    for (std::int16_t& n : sw->neighbours) {
      if (!number(&n)) return false;
    }
    return true;
  }

 private:
  bool step(int result) {
    if (!ok_) return false;
    ok_ = result == kDefTokenOk;
    return ok_;
  }

  DefCursor* c_;
  bool ok_ = true;
};

bool alternate_two(const TouchSwitch& sw) { return sw.kind == kTswAlternateTwo; }

// ---- fields by type ----

// Types 2, 3, 4: interlock, the action (both blocks for kind 1), key.
bool read_action_switch(RecordReader& r, TouchSwitch* sw) {
  if (!(r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
        r.number(&sw->interlock_bit))) {
    return false;
  }
  const int blocks = alternate_two(*sw) ? 2 : 1;
  TswAction* block[2] = {&sw->block1, &sw->block2};
  for (int b = 0; b < blocks; ++b) {
    const bool read = sw->type == kTswSignal ? r.bit_action(&block[b]->bit)
                      : sw->type == kTswWord ? r.word_action(&block[b]->word)
                                             : r.text(block[b]);
    if (!read) return false;
  }
  return r.number(&sw->key_number);
}

// Types 5, 7, 13: screen name, interlock, key.
bool read_screen_call(RecordReader& r, TouchSwitch* sw) {
  return r.word(sw->block1.text, sizeof sw->block1.text, kWord16) &&
         r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
         r.number(&sw->interlock_bit) && r.number(&sw->key_number);
}

// The focus fields and the two texts of types 6, 14 and 15.
bool read_keyin_tail(RecordReader& r, TouchSwitch* sw) {
  return r.number(&sw->cursor_order) && r.neighbours(sw) && r.number(&sw->auto_move) &&
         r.number(&sw->part_number) && r.text(&sw->block1) && r.text(&sw->block2) &&
         r.number(&sw->text_option);
}

// Type 6: the interlock name may be a word of 80 characters (31 kept).
bool read_keyin(RecordReader& r, TouchSwitch* sw) {
  return r.word(sw->interlock_name, sizeof sw->interlock_name, kWord80) &&
         r.number(&sw->interlock_bit) && read_keyin_tail(r, sw);
}

// Types 14, 15.
bool read_keyin_screen(RecordReader& r, TouchSwitch* sw) {
  return r.word(sw->screen_name, sizeof sw->screen_name, kWord16) &&
         r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
         r.number(&sw->interlock_bit) && read_keyin_tail(r, sw);
}

// From the read function on, types 8 and 16.
bool read_data_input_tail(RecordReader& r, TouchSwitch* sw) {
  return r.text(&sw->block1) && r.text(&sw->block2) &&
         r.word(sw->second_name, sizeof sw->second_name, kWord80) && r.number(&sw->second_bit) &&
         r.number(&sw->cursor_order) && r.neighbours(sw) && r.number(&sw->auto_move) &&
         r.number(&sw->part_number);
}

// Type 8: the quoted label takes the interlock name's place, cut to 20
// bytes (19 when the 20th would end inside a double-byte character).
bool read_data_input(RecordReader& r, TouchSwitch* sw) {
  char label[kQuoted80 + 1];
  if (!r.quoted(label, kQuoted80)) return false;
  const int keep = mb_cut_inside(label, kTswLabelMax) != 0 ? kTswLabelMax - 1 : kTswLabelMax;
  copy_text(sw->interlock_name, static_cast<std::size_t>(keep) + 1, label);
  sw->interlock_bit = -1;
  return read_data_input_tail(r, sw);
}

// Type 16: no label; the interlock bit comes first.
bool read_data_input_plain(RecordReader& r, TouchSwitch* sw) {
  sw->interlock_name[0] = '\0';
  return r.number(&sw->interlock_bit) && read_data_input_tail(r, sw);
}

// Types 9, 10: output signal (both blocks for kind 1), interlock, hold
// signal, group, state from signal, key.
bool read_output(RecordReader& r, TouchSwitch* sw) {
  if (!r.bit_action(&sw->block1.bit)) return false;
  if (alternate_two(*sw) && !r.bit_action(&sw->block2.bit)) return false;
  return r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
         r.number(&sw->interlock_bit) && r.word(sw->second_name, sizeof sw->second_name, kWord16) &&
         r.number(&sw->second_bit) && r.number(&sw->group) && r.byte(&sw->state_from_signal) &&
         r.number(&sw->key_number);
}

// Type 11: the function texts and the group.
bool read_group_function(RecordReader& r, TouchSwitch* sw) {
  if (!r.text(&sw->block1)) return false;
  if (alternate_two(*sw) && !r.text(&sw->block2)) return false;
  return r.number(&sw->group);
}

// Type 12: screen name, interlock, output signal, key.
bool read_screen_output(RecordReader& r, TouchSwitch* sw) {
  return r.word(sw->block1.text, sizeof sw->block1.text, kWord16) &&
         r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
         r.number(&sw->interlock_bit) && r.word(sw->second_name, sizeof sw->second_name, kWord16) &&
         r.number(&sw->second_bit) && r.number(&sw->key_number);
}

bool read_radio(RecordReader& r, TouchSwitch* sw) {
  return r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
         r.number(&sw->interlock_bit) && r.bit_var(&sw->block1.bit) && r.number(&sw->radio_bit) &&
         r.number(&sw->group) && r.number(&sw->initial_state) && r.neighbours(sw) &&
         r.number(&sw->auto_move) && r.number(&sw->part_number) && r.number(&sw->key_number);
}

bool read_check_box(RecordReader& r, TouchSwitch* sw) {
  std::int16_t check_initial = 0;
  std::int16_t output_mode = 0;
  if (!(r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
        r.number(&sw->interlock_bit) && r.bit_var(&sw->block1.bit))) {
    return false;
  }
  sw->block2.bit.kind = sw->block1.bit.kind;
  sw->block2.bit.location = sw->block1.bit.location;
  if (!(r.number(&sw->block1.bit.bit) && r.number(&check_initial) && r.number(&output_mode))) {
    return false;
  }
  sw->block2.bit.bit = sw->block1.bit.bit;
  sw->check_initial = check_initial == 1 ? 1 : 0;
  sw->output_mode =
      output_mode >= 0 && output_mode <= 2 ? static_cast<std::uint8_t>(output_mode) : 0;
  return r.neighbours(sw) && r.number(&sw->auto_move) && r.number(&sw->part_number) &&
         r.number(&sw->key_number);
}

// Counts that size the arrays of a box: item slots 0..2048, visible rows
// and item count not negative.
bool box_sizes_ok(std::int16_t slots, std::int16_t rows, std::int16_t items) {
  return slots >= 0 && slots <= kTswBitGroupItems && rows >= 0 && items >= 0;
}

// The box's three text colours and its drop-down's colour are drawn through
// the palette: a colour outside 0 to 255 makes the line bad rather than
// drawing the colour of its low byte.
bool combo_colours_ok(const ComboBoxData& box) {
  return fits<std::uint8_t>(box.text_colors[0], box.text_colors[1], box.text_colors[2],
                            box.dropdown_color);
}

bool read_list_box(RecordReader& r, TouchSwitch* sw) {
  if (!(r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
        r.number(&sw->interlock_bit) && r.bit_var(&sw->block1.bit))) {
    return false;
  }
  auto* box = static_cast<ListBoxData*>(checked_calloc(1, sizeof(ListBoxData)));
  const bool read = r.word(box->item_member, sizeof box->item_member, kWord16) &&
                    r.word(box->second_name, sizeof box->second_name, kWord16) &&
                    r.number(&box->visible_rows) && r.number(&box->item_slots) &&
                    r.number(&box->text_len_scroll) && r.number(&box->text_len_plain) &&
                    r.number(&box->item_count) && r.byte(&box->selection_mode) &&
                    r.byte(&box->scroll_always) && r.number(&box->inhibit_draw) &&
                    box_sizes_ok(box->item_slots, box->visible_rows, box->item_count);
  if (!read) {
    f_free(box);
    return false;
  }
  sw->listbox = box;
  return r.neighbours(sw) && r.number(&sw->part_number);
}

bool read_combo_box(RecordReader& r, TouchSwitch* sw) {
  if (!(r.word(sw->interlock_name, sizeof sw->interlock_name, kWord16) &&
        r.number(&sw->interlock_bit) && r.word_var(&sw->block1.word))) {
    return false;
  }
  auto* box = static_cast<ComboBoxData*>(checked_calloc(1, sizeof(ComboBoxData)));
  bool read = r.word(box->item_member, sizeof box->item_member, kWord16) &&
              r.number(&box->item_slots) && r.number(&box->visible_rows) &&
              r.number(&box->selected_item) && r.number(&box->box_text_len) &&
              r.number(&box->text_len_scroll) && r.number(&box->text_len_plain) &&
              r.number(&box->box_text_y) && r.number(&box->item_count) &&
              r.byte(&box->scroll_always);
  for (std::int16_t& color : box->text_colors) read = read && r.number(&color);
  read = read && r.number(&box->value) && r.number(&box->dropdown_color) &&
         box_sizes_ok(box->item_slots, box->visible_rows, box->item_count) &&
         combo_colours_ok(*box);
  if (!read) {
    f_free(box);
    return false;
  }
  sw->state = 0;
  sw->combo = box;
  return r.neighbours(sw) && r.number(&sw->auto_move) && r.number(&sw->part_number);
}

bool read_type_fields(RecordReader& r, TouchSwitch* sw) {
  switch (sw->type) {
    case kTswSignal:
    case kTswWord:
    case kTswFunction:
      return read_action_switch(r, sw);
    case kTswScreenCall:
    case kTswScreenCall7:
    case kTswScreenCall13:
      return read_screen_call(r, sw);
    case kTswKeyIn:
      return read_keyin(r, sw);
    case kTswDataInput:
      return read_data_input(r, sw);
    case kTswDataInputNoLabel:
      return read_data_input_plain(r, sw);
    case kTswOutput9:
    case kTswOutput10:
      return read_output(r, sw);
    case kTswGroupFunction:
      return read_group_function(r, sw);
    case kTswScreenOutput:
      return read_screen_output(r, sw);
    case kTswKeyInScreen14:
    case kTswKeyInScreen15:
      return read_keyin_screen(r, sw);
    case kTswRadio:
      return read_radio(r, sw);
    case kTswCheckBox:
      return read_check_box(r, sw);
    case kTswListBox:
      return read_list_box(r, sw);
    case kTswComboBox:
      return read_combo_box(r, sw);
    default:
      return false;
  }
}

// What each type sets after its fields are read.
void type_settings(TouchSwitch* sw) {
  switch (sw->type) {
    case kTswRadio:
      sw->state = sw->initial_state == 1 ? 1 : 0;
      break;
    case kTswCheckBox:
      sw->block1.bit.op = kTswBitInvert;
      sw->block2.bit.op = kTswBitInvert;
      break;
    case kTswOutput9:
    case kTswOutput10:
    case kTswGroupFunction:
      // No automatic release: the system's automatic-off setting is 0.
      sw->auto_off_time = 0;
      sw->on_time = 0;
      break;
    default:
      break;
  }
}

// The rectangle, the watch index and the end of the record. Only a function
// switch may carry its texts again after the watch index (they replace the
// ones read before).
bool read_tail(RecordReader& r, TouchSwitch* sw) {
  std::int16_t watch = -1;
  if (!(r.number(&sw->x1) && r.number(&sw->y1) && r.number(&sw->x2) && r.number(&sw->y2) &&
        r.number(&watch))) {
    return false;
  }
  if (watch < -1 || watch > kTswWatchMax) return false;
  sw->watch = watch;
  DefCursor rest = *r.cursor();
  if (std::strcmp(rest, "\n") == 0) return true;
  if (sw->type != kTswFunction) return false;
  if (!r.text(&sw->block1)) return false;
  return !alternate_two(*sw) || r.text(&sw->block2);
}

// Reads the item lines of one language into items: the number read.
int read_items(char** items, int slots) {
  char line[kTswItemLineSize];
  int n = 0;
  while (n < slots && memfile_gets(line, kTswItemLineSize) != nullptr) {
    const char* text = std::strlen(line) > kTswItemNumbering ? line + kTswItemNumbering : "";
    const std::size_t len = std::strcspn(text, "\n");
    char* item = static_cast<char*>(checked_malloc(len + 1));
    std::memcpy(item, text, len);
    item[len] = '\0';
    if (items[n] != nullptr) f_free(items[n]);
    items[n++] = item;
  }
  return n;
}

// Opens the item member of a language: the language's own member with the
// multi-language table, the plain member without it or when the language
// has none. False when neither opens.
bool open_item_member(int lang, const char* name, bool multi_language) {
  if (multi_language) {
    char lang_name[kLangMemberNameSize] = {};
    mlt_file_name_lang(lang, name, lang_name);
    if (lang_name[0] != '\0' && memfile_open(lang_name, "r") != 0) return true;
    memfile_close();
  }
  if (memfile_open(name, "r") != 0) return true;
  memfile_close();
  return false;
}

}  // namespace

int parse_tsw_def(DefCursor* cursor, TouchSwitch* sw) {
  sw->listbox = nullptr;
  sw->combo = nullptr;
  RecordReader r(cursor);
  std::uint8_t kind = 0;
  std::uint8_t type = 0;
  if (!r.byte(&kind) || kind > kTswAlternateOne) return 1;
  sw->kind = kind;
  if (!r.byte(&type)) return 1;
  sw->key_number = -1;
  for (std::int16_t& n : sw->neighbours) n = 0;
  sw->auto_move = -1;
  sw->part_number = 0;
  sw->watch = -1;
  if (type < kTswTypeFirst || type > kTswTypeLast) return 1;
  sw->type = type;
  const bool fields = read_type_fields(r, sw);
  if (sw->type == kTswListBox && sw->listbox == nullptr) sw->type = kTswNone;
  if (sw->type == kTswComboBox && sw->combo == nullptr) sw->type = kTswNone;
  if (!fields) return 1;
  type_settings(sw);
  return read_tail(r, sw) ? 0 : 1;
}

int def_tsw_record(DefCursor* cursor, TouchSwitch* sw) {
  std::int32_t number = 0;
  if (def_get_int(&number, cursor) != kDefTokenOk || number != kSwitchRecordNumber) return 1;
  return parse_tsw_def(cursor, sw);
}

int parse_tsw_list_def(DefCursor* cursor, TswWinElem* elem) {
  RecordReader r(cursor);
  for (int w = 1; w <= 4; ++w) {
    if (!r.number(&elem->w[w])) return 1;
  }
  std::uint8_t sub_kind = 0;
  if (!r.byte(&sub_kind) || sub_kind < kElemListRow || sub_kind > kElemComboScrollBar) return 1;
  elem->w[kElemSubKind] = sub_kind;
  static constexpr int kListRowWords[] = {6, 7, 8, 11, 9, 12, 10, 13, 14, 15, 16, 17, 18, 19, 20};
  static constexpr int kComboRowWords[] = {6, 7, 11, 12, 9, 10, 8, 21, 16, 19};
  static constexpr int kButtonWords[] = {22, 23, 24, 25, 26, 27, 28, 29, 30};
  static constexpr int kListBarWords[] = {31, 32, 33, 34};
  static constexpr int kComboBarWords[] = {33, 35};
  // The words that hold colours, whatever the sub-kind that reads them:
  // palette indexes, so a number outside 0 to 255 makes the line bad rather
  // than drawing the colour of its low byte.
  static constexpr int kColourWords[] = {8, 9, 10, 11, 12, 13, 14, 15, 21, 28, 29, 30, 33, 34, 35};
  auto read_words = [&](const auto& words) {
    for (int w : words) {
      if (!r.number(&elem->w[w])) return false;
      const bool colour = std::find(std::begin(kColourWords), std::end(kColourWords), w) !=
                          std::end(kColourWords);
      if (colour && !fits<std::uint8_t>(elem->w[w])) return false;
    }
    return true;
  };
  bool read = false;
  switch (sub_kind) {
    case kElemListRow:
      read = read_words(kListRowWords);
      break;
    case kElemComboRow:
      read = read_words(kComboRowWords);
      break;
    case kElemListScrollBar:
      read = read_words(kListBarWords);
      break;
    case kElemComboScrollBar:
      read = read_words(kComboBarWords);
      break;
    default:  // the scroll buttons 2, 3, 6, 7
      read = read_words(kButtonWords);
      break;
  }
  return read && r.number(&elem->w[kElemOwner]) ? 0 : 1;
}

int def_tsw_list_record(DefCursor* cursor, TswWinElem* elem) {
  std::int32_t number = 0;
  if (def_get_int(&number, cursor) != kDefTokenOk || number != kListRowRecordNumber) return 1;
  return parse_tsw_list_def(cursor, elem);
}

int build_listbox_items(TouchSwitch* sw) {
  ListBoxData* list = sw->type == kTswListBox ? sw->listbox : nullptr;
  ComboBoxData* combo = sw->type == kTswComboBox ? sw->combo : nullptr;
  if (list == nullptr && combo == nullptr) return 0;
  char name[kTswItemMemberSize];
  copy_text(name, sizeof name, list != nullptr ? list->item_member : combo->item_member);
  const std::int16_t languages = list != nullptr ? list->lang_count : combo->lang_count;
  const std::int16_t slots = list != nullptr ? list->item_slots : combo->item_slots;
  TswItemTexts texts = list != nullptr ? list->item_texts : combo->item_texts;
  std::int16_t* item_count = list != nullptr ? &list->item_count : &combo->item_count;
  const int default_lang = mlt_default_lang_index();
  if (combo != nullptr) combo->current_lang = static_cast<std::int16_t>(default_lang);
  if (std::strcmp(name, kNoItems) == 0) {
    *item_count = 0;
    if (combo != nullptr) combo->selected_item = -1;
    return 0;
  }
  const bool multi_language = get_mlt_lang_flag() != 0;
  int base_lang = 0;
  if (multi_language) base_lang = get_now_idx() != -1 ? get_now_idx() : default_lang;
  ListBox_Lang = static_cast<std::int16_t>(default_lang);
  // The count is the base language's; it never passes the item slots.
  if (*item_count > slots) *item_count = slots;
  for (int lang = 0; lang < languages; ++lang) {
    if (!open_item_member(lang, name, multi_language)) return -1;
    const int n = texts != nullptr && texts[lang] != nullptr ? read_items(texts[lang], slots) : 0;
    if (lang == base_lang) *item_count = static_cast<std::int16_t>(n);
    memfile_close();
  }
  return 0;
}
