// prop_queue.cpp - the checks every property change passes, the queue of
// changes from the other interpreters and its lock.
#include "parts/prop_queue.h"

#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "parts/part_id.h"
#include "parts/prop_apply.h"
#include "parts/prop_rows_internal.h"
#include "tovi.h"

namespace {

// The classes each property code applies to, as ranges of class numbers.
struct ClassRange {
  // Both ends are included. A first of 0 marks an unused slot, which property_applies skips.
  std::uint8_t first;
  std::uint8_t last;
};
struct CodeClasses {
  std::int16_t first_code;
  std::int16_t last_code;
  // Slots not listed in a row are zero-filled and so count as unused. The longest row below fills
  // seven.
  ClassRange ranges[10];
};
// Each code may stand in one row only, because property_applies decides on the first row that
// holds it. Code 22, for example, falls in the row 20 to 24 and applies to classes 34 and 35.
constexpr CodeClasses kCodeClasses[] = {
    {1, 1, {{2, 6}, {23, 24}, {30, 30}}},
    {2, 2, {{2, 5}, {23, 24}}},
    {3, 3, {{32, 33}}},
    {11, 11, {{2, 13}, {18, 18}, {23, 24}, {30, 30}, {34, 35}}},
    {12, 12, {{2, 5}, {8, 9}, {11, 13}, {23, 24}, {34, 35}}},
    {13, 13, {{32, 33}}},
    {14, 14, {{2, 5}, {8, 9}, {11, 13}, {23, 24}, {32, 35}}},
    {15, 15, {{2, 5}, {9, 9}, {11, 13}, {23, 24}, {32, 35}}},
    {16, 16, {{5, 8}, {10, 10}, {14, 20}, {26, 26}, {28, 29}, {31, 33}}},
    {17, 17, {{31, 31}}},
    {18, 18, {{2, 20}, {23, 25}, {27, 27}, {31, 35}}},
    {19, 19, {{2, 20}, {23, 24}, {31, 35}}},
    {20, 24, {{34, 35}}},
    {31, 32, {{9, 9}, {11, 11}, {19, 21}, {36, 36}}},
    {41, 42, {{2, 7}, {9, 9}, {11, 11}, {17, 18}, {23, 24}, {31, 31}, {33, 35}}},
    {51, 52, {{34, 35}}},
    {101, 101, {{33, 33}}},
    {102, 102, {{32, 32}}},
    {103, 104, {{34, 35}}},
};

constexpr int kColorHexDigits = 6;

bool is_box_class(const PartId* id) {
  return id != nullptr && (id->part_class == kPartClassList || id->part_class == kPartClassCombo);
}

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Null in gives null out, so a caller must look at the source text to tell a missing text from a
// failed allocation.
char* text_copy(const char* text) {
  if (text == nullptr) return nullptr;
  const std::size_t n = std::strlen(text) + 1;
  auto* out = static_cast<char*>(heap_malloc(n));
  if (out != nullptr) std::memcpy(out, text, n);
  return out;
}

}  // namespace

std::uint16_t prop_screen_index(std::int32_t screen) {
  // The range is tested before narrowing to 16 bits; otherwise 65537 would wrap to screen 1.
  // Callers test for 0xFFFF as a bad screen.
  if (screen < INT16_MIN || screen > INT16_MAX) return 0xFFFF;
  return conv_screen_no(static_cast<std::int16_t>(screen));
}

int property_code_valid(std::int32_t code) {
  for (const CodeClasses& row : kCodeClasses) {
    if (code >= row.first_code && code <= row.last_code) return 1;
  }
  return 0;
}

int property_applies(const PartId* id, std::int32_t code) {
  if (id == nullptr || id->part_class < 1 || id->part_class > kPartClassLast + 1) return 0;
  for (const CodeClasses& row : kCodeClasses) {
    if (code < row.first_code || code > row.last_code) continue;
    for (const ClassRange& r : row.ranges) {
      if (r.first != 0 && id->part_class >= r.first && id->part_class <= r.last) return 1;
    }
    // The row for the code was found but no range holds the class. Code 13 applies to class 32,
    // for instance, but class 34 ends here.
    return 0;
  }
  return 0;
}

// Shared by the getters and the change requests. The order of the tests decides which code is
// reported when several things are wrong. The getters compare the result with 0, so kPropDone must
// stay 0.
int property_target_check(std::int32_t operated, std::int32_t screen, const char* part_id,
                          const PartId* id, std::int32_t code) {
  // Must come first, since screen indexes Cache and ScreenFlg in the next tests.
  if (screen < 0 || screen >= Max_Op_Sc) return kPropBadScreen;
  // A screen neither cached nor flagged is refused unless it is the operated one; whatever gets
  // past this still needs a flag of exactly 1.
  if (Cache[screen] == 0 && ScreenFlg[screen] == 0 && screen != operated) return kPropRefused;
  if (ScreenFlg[screen] != 1) return kPropBadScreen;
  if (part_id == nullptr) return kPropRefused;
  if (part_id[0] == '\0') return kPropNoPart;
  // property_applies also gives 0 for an unknown code, so validity is tested first to report a bad
  // code as such.
  if (property_code_valid(code) == 0) return kPropBadCode;
  if (property_applies(id, code) == 0) return kPropNotForPart;
  return kPropDone;
}

int property_value_check(const PartId* id, std::int32_t code, const char* value_text,
                         std::int32_t value) {
  // These two codes are turned down for every part, even where the class table lists them.
  if (code == kPropNibble41 || code == kPropDisplayOff) return kPropNotForPart;
  // Only a delete may come without text. The checks that follow, here and in property_text_check,
  // read value_text without testing it for null.
  if (value_text == nullptr && code != kPropDeleteItem) return kPropBadValue;
  if (is_box_class(id) && code == kPropAddItem) {
    // 1 to 1020 characters, no line break.
    const std::size_t n = std::strlen(value_text);
    if (n == 0 || n > static_cast<std::size_t>(kPropItemTextMax)) return kPropBadValue;
    if (std::strpbrk(value_text, "\r\n") != nullptr) return kPropBadValue;
  }
  // Only the lower bound is tested here; the number is not compared with the box's item count.
  if (is_box_class(id) && code == kPropDeleteItem && value < 0) return kPropBadValue;
  return kPropDone;
}

int property_text_check(const PartId* /*id*/, std::int32_t code, const char* value_text) {
  if (code >= kPropColorFirst && code <= kPropColorLast) {
    for (int i = 0; i < kColorHexDigits; ++i) {
      // A text shorter than six characters fails at its terminator, which is no hex digit, so the
      // loop does not read beyond the end.
      if (!hex_digit(value_text[i])) return kPropBadValue;
    }
    return kPropDone;
  }
  if (code == kPropMaximum || code == kPropMinimum) {
    for (const char* p = value_text; *p != '\0'; ++p) {
      // A minus counts only as the first character: "-12" passes, while "1-2", "+5" and "1.5" are
      // refused.
      const bool sign = p == value_text && *p == '-';
      if (!sign && (*p < '0' || *p > '9')) return kPropBadValue;
    }
  }
  return kPropDone;
}

// Adds at the tail, so changes stay in order of arrival. The caller must hold the queue lock, have
// checked that gpropchg_tbl exists, and pass a node whose next is null.
void prop_queue_append(PropChgNode* node) {
  PropChgQueue* q = gpropchg_tbl;
  if (q->first == nullptr) {
    q->first = node;
  } else {
    PropChgNode* last = q->first;
    // The walk stops at the counted length or at a null next, whichever comes first.
    for (int i = 1; i < q->count && last->next != nullptr; ++i) last = last->next;
    last->next = node;
  }
  ++q->count;
}

// Checks the change first and takes the lock only for the queue work, so a rejected change does
// not touch the lock. kPropDone means the change was queued, not that it has been applied.
int set_property_request(std::int32_t screen, const char* part_id, std::int32_t code,
                         const char* value_text, std::int32_t value, int task_index) {
  const std::uint16_t index = prop_screen_index(screen);
  if (index == 0xFFFF) return kPropBadScreen;
  PartId id{};
  if (part_id != nullptr && part_id[0] != '\0' && parse_part_id(&id, part_id, 0) != 0) {
    return kPropRefused;
  }
  int r = property_target_check(op_scrn, index, part_id, &id, code);
  if (r == kPropDone) r = property_value_check(&id, code, value_text, value);
  if (r == kPropDone) r = property_text_check(&id, code, value_text);
  if (r != kPropDone) return r;
  sem253_lock(task_index);
  // The count is read under the lock so that it still holds when the node is added. Every way out
  // from here on must unlock first.
  if (gpropchg_tbl == nullptr || gpropchg_tbl->count >= kPropChgQueueMax) {
    sem253_unlock(task_index);
    return kPropRefused;
  }
  // The zeroed node has a null next, which prop_queue_append needs for a new tail.
  auto* node = static_cast<PropChgNode*>(heap_calloc(1, sizeof(PropChgNode)));
  char* id_copy = text_copy(part_id);
  char* value_copy = text_copy(value_text);
  // A null copy is a failure only if there was a text to copy; a delete may have none.
  if (node == nullptr || (part_id != nullptr && id_copy == nullptr) ||
      (value_text != nullptr && value_copy == nullptr)) {
    sem253_unlock(task_index);
    err_print("The memory is insufficient.(set gpropchg_tbl)\n");
    fatal_error_screen();
  }
  // The node keeps the screen number as the caller gave it, not the converted index, along with
  // its own copies of both texts, so the caller may reuse its buffers.
  node->screen = screen;
  node->part_id = id_copy;
  node->code = code;
  node->value_text = value_copy;
  node->value = value;
  prop_queue_append(node);
  sem253_unlock(task_index);
  return kPropDone;
}

int property_set_choice(std::int32_t screen, const char* part_id, std::int32_t code,
                        const char* value_text, std::int32_t value, int task_index) {
  // Task 0 applies the change at once and gets the result of doing so; other tasks go through the
  // queue and learn only whether the request was accepted.
  if (task_index == 0) return apply_property_change(screen, part_id, code, value_text, value);
  return set_property_request(screen, part_id, code, value_text, value, task_index);
}
