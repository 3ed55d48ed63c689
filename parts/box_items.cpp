// box_items.cpp - list-box and combo-box items, selection bits and words.
#include "parts/box_items.h"

#include <algorithm>
#include <cstring>

#include "base/alloc.h"
#include "base/focus_records.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "datafunc/pmc_image.h"
#include "tovi.h"

std::int32_t list_row_cursor = 0;

namespace {

constexpr int kThumbMin = 5;
constexpr int kPercent = 100;

// The box of that type at a switch index of a screen, or null.
TouchSwitch* switch_at(std::int32_t screen, int index, std::uint8_t type) {
  if (tsw_list == nullptr || screen < 0 || screen >= Max_Op_Sc) return nullptr;
  const TswListRow& row = tsw_list[screen];
  if (row.switches == nullptr || index < 0 || index >= row.switch_count) return nullptr;
  TouchSwitch* sw = &row.switches[index];
  if (sw->type != type) return nullptr;
  if (type == kTswListBox && sw->listbox == nullptr) return nullptr;
  if (type == kTswComboBox && sw->combo == nullptr) return nullptr;
  return sw;
}

// A copy of the text up to its first line feed, at most 1029 characters,
// from the plain allocator (null when no memory is left).
char* item_text_copy(const char* text) {
  std::size_t n = 0;
  while (n < kListItemTextMax && text[n] != '\0' && text[n] != '\n') ++n;
  char* copy = static_cast<char*>(heap_malloc(n + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, n);
  copy[n] = '\0';
  return copy;
}

// Appends a text to the slots: 0, or 1 when full or without memory.
int items_append(char** slots, std::int16_t* count, int slot_count, const char* text) {
  if (slots == nullptr || text == nullptr || *count < 0 || *count >= slot_count) return 1;
  char* copy = item_text_copy(text);
  if (copy == nullptr) return 1;
  slots[*count] = copy;
  ++*count;
  return 0;
}

// Removes item from the slots, moving the following texts down: 0, or 1
// when there is no such item.
int items_remove(char** slots, std::int16_t* count, int slot_count, int item) {
  const int n = std::min<int>(*count, slot_count);
  if (slots == nullptr || n <= 0 || item < 0 || item >= n || slots[item] == nullptr) return 1;
  f_free(slots[item]);
  for (int k = item; k + 1 < n; ++k) slots[k] = slots[k + 1];
  slots[n - 1] = nullptr;
  --*count;
  return 0;
}

// The scroll thumb of a list box follows its item count.
void thumb_update(std::int32_t screen, const TouchSwitch& sw) {
  const ListBoxData& lb = *sw.listbox;
  if (lb.visible_rows <= 0 || lb.visible_rows >= lb.item_count) return;
  const TswListRow& row = tsw_list[screen];
  const int e = tsw_box_elem(row, sw, kElemListScrollBar, 0);
  if (e < 0) return;
  row.elements[e].w[kElemThumbHeight] = static_cast<std::int16_t>(
      listbox_thumb_height(lb.visible_rows, lb.item_count, sw.y2 - sw.y1));
}

TswBitGroup* bit_group_of(const TouchSwitch& sw) {
  screen_index_check("tsw_list", op_scrn);
  TswListRow& row = tsw_list[op_scrn];
  for (int g = 0; g < row.bit_group_count; ++g) {
    if (row.bit_groups[g].key == sw.watch) return &row.bit_groups[g];
  }
  return nullptr;
}

}  // namespace

void box_items_reset() { list_row_cursor = 0; }

// ---- items ----

int listbox_item_add(std::int32_t screen, int index, const char* text) {
  TouchSwitch* sw = switch_at(screen, index, kTswListBox);
  if (sw == nullptr) return 1;
  ListBoxData& lb = *sw->listbox;
  char** slots = tsw_item_slots(lb.item_texts, lb.lang_count, ListBox_Lang);
  if (items_append(slots, &lb.item_count, lb.item_slots, text) != 0) return 1;
  lb.changed = 1;
  thumb_update(screen, *sw);
  return 0;
}

int listbox_item_delete(std::int32_t screen, int index, int item) {
  TouchSwitch* sw = switch_at(screen, index, kTswListBox);
  if (sw == nullptr) return 1;
  ListBoxData& lb = *sw->listbox;
  char** slots = tsw_item_slots(lb.item_texts, lb.lang_count, ListBox_Lang);
  if (items_remove(slots, &lb.item_count, lb.item_slots, item) != 0) return 1;
  lb.changed = 1;
  lb.current_item = 0;
  lb.top_item = 0;
  if (screen == op_scrn) listbox_bits_clear(tsw_list[screen].switches, index);
  thumb_update(screen, *sw);
  if (tsw_holds_focus(screen, index)) list_row_cursor = 0;
  return 0;
}

int combo_item_add(std::int32_t screen, int index, const char* text) {
  TouchSwitch* sw = switch_at(screen, index, kTswComboBox);
  if (sw == nullptr) return 1;
  ComboBoxData& c = *sw->combo;
  char** slots = tsw_item_slots(c.item_texts, c.lang_count, c.current_lang);
  if (items_append(slots, &c.item_count, c.item_slots, text) != 0) return 1;
  if (c.item_count == 1) tsw_word_write(sw, 0);
  c.changed = 1;
  return 0;
}

int combo_item_delete(std::int32_t screen, int index, int item) {
  TouchSwitch* sw = switch_at(screen, index, kTswComboBox);
  if (sw == nullptr) return 1;
  ComboBoxData& c = *sw->combo;
  char** slots = tsw_item_slots(c.item_texts, c.lang_count, c.current_lang);
  if (items_remove(slots, &c.item_count, c.item_slots, item) != 0) return 1;
  c.changed = 1;
  tsw_word_write(sw, c.item_count > 0 ? 0 : -1);
  return 0;
}

// ---- lookups ----

char** tsw_item_slots(TswItemTexts texts, int languages, int lang) {
  if (texts == nullptr || lang < 0 || lang >= languages) return nullptr;
  return texts[lang];
}

int tsw_box_elem(const TswListRow& row, const TouchSwitch& sw, int kind, int number,
                 bool fallback) {
  int first = -1;
  for (int e = 0; e < row.element_count; ++e) {
    const std::int16_t* w = row.elements[e].w;
    if (w[kElemSubKind] != kind || w[kElemOwner] != sw.watch) continue;
    if (number == 0 || w[kElemRowNumber] == number) return e;
    if (first < 0) first = e;
  }
  return fallback ? first : -1;
}

bool tsw_holds_focus(std::int32_t screen, int index) {
  if (screen != op_scrn || fld_focus == nullptr || fld_tsw_idx == nullptr) return false;
  return fld_focus[screen][1] != 0 && fld_tsw_idx[screen] == index;
}

// ---- bits and words ----

int tsw_bit_write_nth(const TswBitAction& action, int n, int op) {
  SignalLocation at;
  if (!signal_location_offset(action.location, n / 8, &at)) return -1;
  return write_var_bit(action.kind, n % 8, op, &at);
}

TswBitGroup* listbox_bit_group(const TouchSwitch* sw) { return bit_group_of(*sw); }

std::int16_t listbox_bits_clear(TouchSwitch* switches, int index) {
  const TouchSwitch& sw = switches[index];
  TswBitGroup* group = sw.listbox != nullptr ? bit_group_of(sw) : nullptr;
  if (group != nullptr) {
    for (int j = 0; j < sw.listbox->item_slots; ++j) {
      if (tsw_bit_write_nth(sw.block1.bit, j, kVarBitReset) == 0) group->selected[j] = 0;
    }
  }
  screen_index_check("tsw_list", op_scrn);
  return tsw_list[op_scrn].bit_group_count;
}

std::int16_t tsw_word_read(const TouchSwitch* sw) {
  return read_signal_word(sw->block1.word.kind, &sw->block1.word.location);
}

int tsw_word_write(const TouchSwitch* sw, std::int16_t value) {
  return write_var_word(sw->block1.word.kind, value, &sw->block1.word.location);
}

int listbox_thumb_height(int visible, int count, int h) {
  if (visible <= 0 || count <= 0) return kThumbMin;
  const int thumb = visible * kPercent / count * (h - h / visible * 2) / kPercent;
  return std::max(thumb, kThumbMin);
}
