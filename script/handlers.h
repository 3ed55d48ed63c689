// handlers.h - the script event handlers: the handler pool shared with the
// other tasks through drmTimerSetting, its lists and their firing cursors.
#ifndef QV_SCRIPT_HANDLERS_H
#define QV_SCRIPT_HANDLERS_H

#include <cstddef>
#include <cstdint>

#include "base/script_status.h"

// One handler (24 bytes, shared with other tasks). A free entry has every
// field from offset 0 to 16 set to -1.
struct HandlerEntry {
  std::int16_t prev;    // the list head holds 0; -1 in a free entry
  std::int16_t next;    // -1 at the end of a list and in a free entry
  std::int16_t script;  // script number
  std::int16_t kind;    // 1 to 5
  std::int32_t value;   // kinds 3 and 4: screen filter, -1 any screen
  std::int32_t value2;  // kind 4: lowest event code, -1 open
  std::int32_t value3;  // kind 4: highest event code, -1 open
  std::int32_t async;   // 1: the script is queued instead of run
};
static_assert(sizeof(HandlerEntry) == 24);
static_assert(offsetof(HandlerEntry, script) == 4);
static_assert(offsetof(HandlerEntry, value) == 8);
static_assert(offsetof(HandlerEntry, value2) == 12);
static_assert(offsetof(HandlerEntry, value3) == 16);
static_assert(offsetof(HandlerEntry, async) == 20);

constexpr int kHandlerPoolRows = 100;

// Sets every field of pool row n to -1 (free).
void handler_entry_clear(int n);

// Starts a walk over handler list: *cursor = the list head, *end_index = its
// last entry.
void handler_cursor_start(std::int16_t* cursor, std::int16_t* end_index, int list);
// 0 with *cursor on the next entry (the head when it was -1); nonzero when the
// cursor is at the end index.
int handler_cursor_next(std::int16_t* cursor, std::int16_t* end_index, int list);
// Both words of the pair to -1.
void handler_cursor_reset(HandlerCursor* pair);

// Nestable lock of semaphore 255 (the handler pool), one count per script
// task index, in the form of the lock of semaphore 253.
void sem255_lock(int task_index);
void sem255_unlock(int task_index);

#endif
