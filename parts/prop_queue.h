// prop_queue.h - the queue of part property changes requested by scripts of
// the other interpreters, taken whole by the screen loop, and the checks that
// every property change passes first. The queue header gpropchg_tbl is
// allocated with the per-screen definition tables (base/def_tables.h).
#ifndef QV_PARTS_PROP_QUEUE_H
#define QV_PARTS_PROP_QUEUE_H

#include <cstdint>

#include "base/def_tables.h"
#include "base/part_records.h"

constexpr int kPropChgQueueMax = 256;

// Results of the property operations.
enum PropResult : int {
  kPropDone = 0,
  kPropBadScreen = -1,
  kPropNoPart = -3,
  kPropBadCode = -4,
  kPropNotForPart = -5,
  kPropBadValue = -6,
  kPropNoItem = -7,
  kPropNoItems = -9,
  kPropNotSwitch = -10,
  kPropRefused = -11,
  kPropNoMemory = -12,
  kPropNoItemText = -13,
};

// Longest item text a list or combo box takes.
constexpr int kPropItemTextMax = 1020;

// A change from task index 0 is applied at once (apply_property_change),
// one from another index is queued (set_property_request).
int property_set_choice(std::int32_t screen, const char* part_id, std::int32_t code,
                        const char* value_text, std::int32_t value, int task_index);
// Checks a change and appends a copy of it to the queue under the
// semaphore-253 lock: 0, or the check's negative result; -11 when the queue
// is missing or full (nothing queued is lost).
int set_property_request(std::int32_t screen, const char* part_id, std::int32_t code,
                         const char* value_text, std::int32_t value, int task_index);
// The screen and part a change names: 0, -1 (screen), -11 (neither cached
// nor loaded nor operated; no part id text), -3 (empty text), -4 (code), -5
// (code not for the part's class).
int property_target_check(std::int32_t operated, std::int32_t screen, const char* part_id,
                          const PartId* id, std::int32_t code);
// The value of a change: 0, -5 (codes 41 and 42), -6.
int property_value_check(const PartId* id, std::int32_t code, const char* value_text,
                         std::int32_t value);
// The value text of colour and limit codes: 0 or -6.
int property_text_check(const PartId* id, std::int32_t code, const char* value_text);
// 1 for a property code that exists, else 0.
int property_code_valid(std::int32_t code);
// The screen index of a script's screen number (conv_screen_no); 0xFFFF for
// none and for a number beyond 16 bits, which names no screen.
std::uint16_t prop_screen_index(std::int32_t screen);
// 1 when the code applies to the class of the part, else 0.
int property_applies(const PartId* id, std::int32_t code);
// Links the node at the end of the queue (the caller holds the lock).
void prop_queue_append(PropChgNode* node);

// Frees every row with its texts and the row array; count 0. 0.
int free_prop_rows(PropRowList* list);

#endif
