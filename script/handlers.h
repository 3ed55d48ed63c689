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

// The lists of the kinds (kind 3 takes list 2 or 3 by its value2).
constexpr int kHandlerListTimer = 0;     // kinds 1 and 2
constexpr int kHandlerListOther = 1;     // kind 5
constexpr int kHandlerListOpen = 2;      // kind 3, value2 0: before a screen's set-up
constexpr int kHandlerListClose = 3;     // kind 3, value2 1: after a screen's loop
constexpr int kHandlerListValue = 4;     // kind 4: touch-switch event codes

// Handler kinds.
constexpr std::int32_t kHandlerCyclicTimer = 1;
constexpr std::int32_t kHandlerOneShotTimer = 2;
constexpr std::int32_t kHandlerScreen = 3;
constexpr std::int32_t kHandlerEventCode = 4;
constexpr std::int32_t kHandlerOther = 5;

// The arguments of set_handler, set_handlerasync and remove_handler.
struct HandlerRequest {
  std::int32_t script;
  std::int32_t kind;
  std::int32_t value;
  std::int32_t value2;
  std::int32_t value3;
};

// Result codes of the registration.
enum HandlerCode : int {
  kHandlerOk = 0,
  kHandlerExists = 1,   // also remove_handler: not found
  kHandlerPoolFull = 2,
  kHandlerBadScript = 3,
  kHandlerBadKind = 4,
  kHandlerBadValue = 5,
  kHandlerBadValue2 = 6,
  kHandlerBadValue3 = 7,
  kHandlerNoPool = 8,
};

// Registers the script as a handler (run on the task that fires it): a
// HandlerCode. A number listed in RBScript.lst is taken as number + 1000.
int set_handler(const HandlerRequest* request, int task_index);
// The same for a handler whose script is queued on the asynchronous script
// queue when it fires; the number is taken as given.
int set_handlerasync(const HandlerRequest* request, int task_index);
// Removes the equal handler: 0, or 1 when there is none (also without a
// pool or for a bad kind).
int remove_handler(const HandlerRequest* request, int task_index);

// The checks of a request in order: 0 or the HandlerCode of the first fault.
int handler_request_check(const HandlerRequest* request);
// *list := the list of the request's kind: 0, or 4 for a bad kind.
int handler_list_of_kind(const HandlerRequest* request, int* list);
// Walks the request's list from its head for an equal handler: 1 with
// *cursor on it, 0 none, 4 for a bad kind.
int handler_find_duplicate(const HandlerEntry* pool, const HandlerRequest* request,
                           std::int16_t* cursor);
// *index := the first free row: 0, or 2 when the pool is full.
int handler_pool_alloc(const HandlerEntry* pool, std::int16_t* index);
// Fills row index from the request (links untouched; value2 of a timer is
// the current tick; the asynchronous flag 0).
void handler_entry_fill(HandlerEntry* pool, const HandlerRequest* request, int index);
// Unlinks row index from the list, moving both firing cursors off it, and
// frees the row.
void handler_entry_remove(int list, int index);
// The last entry of a list, or -1 when it is empty.
int handler_list_last(int list);
// Moves a cursor pair off entry (when it stands on it) to the entry's
// previous one, -1 for the head; a moved cursor sets the list-changed word.
void handler_cursor_unlink(HandlerCursor* pair, int list, int entry);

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
// The nesting count of a task index on semaphore 255 (0 for another index).
int sem255_count(int task_index);
// The same lock for semaphore 251 (the asynchronous script queue).
void sem251_lock(int task_index);
void sem251_unlock(int task_index);

// Runs the script of a fired handler on task index 0: queued on the
// asynchronous script queue when async is set, else at once (bytecode below
// 1000, mruby from 1000).
void handler_script_run(std::int32_t script, std::int32_t async);

// Runs the timer handlers that are due, on task index 0: a cyclic timer
// (kind 1) every value milliseconds from its registration, a one-shot timer
// (kind 2) once, value milliseconds after its registration, after which it
// is removed. The list is walked with firing cursor pair 1 under the
// semaphore-255 lock and the scripts run after the release, in list order.
void handlers_timer_poll();

// No handler semaphore held.
void handlers_reset();

#endif
