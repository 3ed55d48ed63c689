// prop_get.cpp - the getters of switch-backed parts: check-box state, radio
// group selection, list and combo box selection and item texts.
#include "parts/prop_get.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/alloc.h"
#include "base/console.h"
#include "base/screen_index.h"
#include "base/text_conv.h"
#include "base/tsw_records.h"
#include "parts/part_id.h"
#include "parts/prop_queue.h"
#include "tovi.h"

namespace {

constexpr char kRadioGroupText[] = "RadioGroup";
// sizeof counts the terminator, so one is taken off to leave the ten letters that the prefix
// compare uses.
constexpr std::size_t kRadioGroupLength = sizeof kRadioGroupText - 1;
// Four digits keep the group number at 9999 or less, so it fits the 16-bit field of PartId it is
// cast to.
constexpr std::size_t kRadioGroupDigitsMax = 4;
constexpr int kCodeCheckBox = 101;
constexpr int kCodeRadio = 102;
constexpr int kCodeSelection = 103;
constexpr int kCodeItemText = 104;
// Room of one item text (and its terminator).
constexpr int kItemTextRoom = 1030;
// Two bytes more than the copy limit, so even a text cut at kItemTextRoom characters is followed
// by zero bytes from heap_calloc.
constexpr int kItemTextExtra = 1032;
constexpr int kErrorTextSize = 5;

// The callers use their pointer without another null test after this call, so fatal_error_screen
// must not return.
[[noreturn]] void out_of_memory(const char* text) {
  err_print(text);
  fatal_error_screen();
}

// The words are copied in order into heap memory that passes to the caller; null means the
// allocation failed.
std::int32_t* block_of(std::initializer_list<std::int32_t> words) {
  auto* b = static_cast<std::int32_t*>(heap_calloc(words.size(), sizeof(std::int32_t)));
  if (b == nullptr) return nullptr;
  std::size_t i = 0;
  for (std::int32_t w : words) b[i++] = w;
  return b;
}

// The group number of "RadioGroup" + 1 to 4 digits; -1 when the rest is not.
int radio_group_number(const char* text) {
  // The caller must have matched the prefix already, otherwise this pointer could lie past the end
  // of a shorter text.
  const char* rest = text + kRadioGroupLength;
  const std::size_t n = std::strlen(rest);
  if (n == 0 || n > kRadioGroupDigitsMax) return -1;
  int value = 0;
  for (const char* p = rest; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return -1;
    // "RadioGroup12" gives 1, then 1 * 10 + 2 = 12. Leading zeros are accepted, so "RadioGroup007"
    // is group 7.
    value = value * 10 + (*p - '0');
  }
  return value;
}

// Searches for the group whose key equals the list's pressed index. The result points into the
// groups of ref and must not be freed; null means no key matched.
const TswBitGroup* list_bits(const ListRef& ref) {
  for (int i = 0; i < ref.bit_group_count; ++i) {
    if (ref.bit_groups[i].key == ref.pressed_index) return &ref.bit_groups[i];
  }
  return nullptr;
}

// n blanks and the item's text.
char* item_text_with_blanks(int n, char* const* const* texts, int count, int k, int* code) {
  if (count <= 0 || k < 0 || k >= count) {
    *code = kPropNoItem;
    return nullptr;
  }
  // A negative count would move the text start in front of the buffer, so it is treated as no
  // blanks.
  if (n < 0) n = 0;
  auto* out = static_cast<char*>(heap_calloc(static_cast<std::size_t>(n) + kItemTextExtra, 1));
  if (out == nullptr) {
    *code = kPropNoMemory;
    return nullptr;
  }
  std::memset(out, ' ', static_cast<std::size_t>(n));
  // The text goes in behind the n blanks. On failure the buffer is released here, so the caller
  // gets either a complete text or null with a code.
  if (mlt_text_cell(texts, k, kItemTextRoom, out + n) != 0) {
    f_free(out);
    *code = kPropNoItemText;
    return nullptr;
  }
  if (n > 0) std::memset(out, ' ', static_cast<std::size_t>(n));
  return out;
}

// The box's switch lookup: 0 with the reference filled, or the code.
int box_lookup(std::int32_t screen, const PartId* id, ListRef* list, ComboRef* combo) {
  int r = 0;
  PartId found{};
  if (id->part_class == kPartClassList) {
    r = find_list_part(screen, id, list);
    found = list->id;
  } else {
    r = find_combo_part(screen, id, combo);
    found = combo->id;
  }
  if (r != 0) return r;
  // A lookup can return 0 and still leave the class at 0, which counts as part not found.
  if (found.part_class == 0) return kPropNoPart;
  const int role = part_id_role(&found);
  if (role == kRoleStatic || role == kRoleLookupOnly) return kPropNotSwitch;
  return 0;
}

// Item k counts from 0. On success *code is 0 and the caller owns the text; on failure the result
// is null and *code says why.
char* box_item_text(int n, std::int32_t screen, const PartId* id, int k, int* code) {
  ListRef list{};
  ComboRef combo{};
  *code = box_lookup(screen, id, &list, &combo);
  if (*code != 0) return nullptr;
  if (id->part_class == kPartClassList) {
    const TswBitGroup* bits = list_bits(list);
    // A list must have a bit group for its pressed index even though only its texts are read here,
    // the same condition box_selection sets.
    if (list.listbox == nullptr || bits == nullptr) {
      *code = kPropNoItem;
      return nullptr;
    }
    return item_text_with_blanks(n, list.listbox->item_texts, list.listbox->item_count, k, code);
  }
  if (combo.combo == nullptr) {
    *code = kPropNoItem;
    return nullptr;
  }
  return item_text_with_blanks(n, combo.combo->item_texts, combo.combo->item_count, k, code);
}

// Builds the answer to code 103. A combo box gives one index, {1, selected_item}, while a list box
// gives a count followed by the index of each selected item.
std::int32_t* box_selection(std::int32_t screen, const PartId* id, int* code) {
  ListRef list{};
  ComboRef combo{};
  *code = box_lookup(screen, id, &list, &combo);
  if (*code != 0) return nullptr;
  if (id->part_class == kPartClassCombo) {
    if (combo.combo == nullptr || combo.combo->item_count <= 0) {
      *code = kPropNoItems;
      return nullptr;
    }
    std::int32_t* b = block_of({1, combo.combo->selected_item});
    if (b == nullptr) *code = kPropNoMemory;
    return b;
  }
  const TswBitGroup* bits = list_bits(list);
  if (list.listbox == nullptr || bits == nullptr || list.listbox->item_count <= 0) {
    *code = kPropNoItems;
    return nullptr;
  }
  // Items past kTswBitGroupItems are not reported, because the loop below reads one entry of
  // selected for each item counted here.
  const int count = list.listbox->item_count < kTswBitGroupItems ? list.listbox->item_count
                                                                 : kTswBitGroupItems;
  // One word more than the items, so that the leading count still fits when every item is
  // selected.
  auto* b = static_cast<std::int32_t*>(
      heap_calloc(static_cast<std::size_t>(count) + 1, sizeof(std::int32_t)));
  if (b == nullptr) {
    *code = kPropNoMemory;
    return nullptr;
  }
  int n = 0;
  for (int i = 0; i < count; ++i) {
    // Pre-increment keeps b[0] free for the count: with items 0 and 2 of four selected the block
    // becomes {2, 0, 2}, and the remaining words stay 0.
    if (bits->selected[i] == 1) b[++n] = i;
  }
  b[0] = n;
  return b;
}

}  // namespace

// Turns the part id into a PartId, runs the common target check and then branches on the code.
// Errors found on the way are collected in error and turned into a one-word block at the end, so
// the caller has one kind of result to read and free.
std::int32_t* get_property_value(std::int32_t screen, const char* part_id, std::int32_t code) {
  const std::uint16_t index = prop_screen_index(screen);
  int error = 0;
  int group = 0;
  PartId id{};
  if (index == 0xFFFF) {
    error = kPropBadScreen;
  } else if (part_id != nullptr && std::strlen(part_id) > kRadioGroupLength &&
             std::strncmp(part_id, kRadioGroupText, kRadioGroupLength) == 0) {
    group = radio_group_number(part_id);
    if (group < 0) {
      error = kPropRefused;
    } else {
      // A group text names no single part, so an id with only the radio class and the group number
      // is built for the class check.
      id = PartId{0, kPartClassRadio, static_cast<std::int16_t>(group)};
    }
  } else if (part_id != nullptr && part_id[0] != '\0' && parse_part_id(&id, part_id, 0) != 0) {
    error = kPropRefused;
  }
  // A null or empty part id skips the parsing above with a zeroed id; this check is what turns it
  // away.
  if (error == 0) error = property_target_check(op_scrn, index, part_id, &id, code);
  std::int32_t* block = nullptr;
  if (error == 0) {
    if (code == kCodeCheckBox) {
      const int v = checkbox_value(index, &id);
      block = v >= 0 ? block_of({1, v}) : block_of({v});
    } else if (code == kCodeRadio) {
      // group is nonzero only for a "RadioGroup" text with a number above 0; any other id ends as
      // part not found.
      const int v = group == 0 ? kPropNoPart : radio_group_value(index, &id, group);
      // The group value counts from 1 and the answer from 0: 3 becomes {1, 2}, 0 becomes {0} for
      // no radio on, and a negative code is passed on alone.
      block = v == 0 ? block_of({0}) : v < 0 ? block_of({v}) : block_of({1, v - 1});
    } else if (code == kCodeSelection) {
      block = box_selection(index, &id, &error);
    } else {
      // Codes such as 11 can pass the target check for a part but have no getter here.
      error = kPropRefused;
    }
  }
  if (block == nullptr && error != kPropNoMemory) block = block_of({error});
  if (block == nullptr) {
    char text[96];
    std::snprintf(text, sizeof text, "The memory is insufficient.(QvGetPropertyValue:[%ld %ld])\n",
                  static_cast<long>(code), static_cast<long>(error));
    out_of_memory(text);
  }
  return block;
}

char* get_property_str(std::int32_t screen, const char* part_id, std::int32_t code,
                       std::int32_t item) {
  const std::uint16_t index = prop_screen_index(screen);
  int error = 0;
  PartId id{};
  if (index == 0xFFFF) {
    error = kPropBadScreen;
  } else if (part_id != nullptr && part_id[0] != '\0' && parse_part_id(&id, part_id, 0) != 0) {
    error = kPropRefused;
  }
  if (error == 0) error = property_target_check(op_scrn, index, part_id, &id, code);
  char* text = nullptr;
  if (error == 0) {
    if ((id.part_class == kPartClassList || id.part_class == kPartClassCombo) && code == kCodeItemText) {
      // Three blanks are reserved in front of the text and then overwritten with "000", without a
      // terminator, so "OK" comes back as "000OK".
      text = box_item_text(3, index, &id, item, &error);
      if (text != nullptr) std::memcpy(text, "000", 3);
    } else {
      error = kPropRefused;
    }
  }
  if (text == nullptr && error != kPropNoMemory) {
    text = static_cast<char*>(heap_calloc(kErrorTextSize, 1));
    if (text != nullptr) {
      // The sign is written separately and the remainder keeps the number to two digits, so -4
      // becomes "-04" and fits the five bytes.
      std::snprintf(text, kErrorTextSize, "-%02d", std::abs(error) % 100);
    }
  }
  if (text == nullptr) {
    char line[112];
    std::snprintf(line, sizeof line,
                  "The memory is insufficient.(QvGetPropertyStr:[%ld %ld %ld])\n",
                  static_cast<long>(code), static_cast<long>(error), static_cast<long>(item));
    out_of_memory(line);
  }
  return text;
}

void free_property_result(void* result) {
  if (result != nullptr) f_free(result);
}
