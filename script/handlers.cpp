// handlers.cpp - the script event handlers: the pool of 100 entries shared
// through drmTimerSetting, its five lists, registration and removal, the
// firing cursors, the nestable locks of semaphores 251 and 255 and the timer
// handlers.
//
// The first entry of a list holds 0 in its previous field, and 0 is also a
// valid entry index: the head is always found by comparing with the list's
// head index, never by its previous field.
#include "script/handlers.h"

#include "base/alloc.h"
#include "base/semaphores.h"
#include "datafunc/qvfunc_rows.h"
#include "script/script_qvfuncs.h"
#include "script/bytecode.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "tovi.h"

namespace {

// Keeps script handlers as rows of one pool, chained by row index into lists, and runs the timer
// handlers when they are due. Registration checks the request and looks up the script before
// taking semaphore 255, then appends a free row to the list of its kind. A row is free exactly
// while both links are -1, which allocation, linking and clearing rely on. Removal first moves the
// firing cursors off the row, then joins its neighbours and clears it, so a list can shrink during
// a walk. The timer poll collects due scripts under the lock and runs them after releasing it.
NestableSemLock sem255 = {kHandlerSemaphore, {}};
NestableSemLock sem251 = {kAsyncQueueSemaphore, {}};

constexpr std::int32_t kMostScreen = 65535;
constexpr std::int32_t kMostEventCode = 30000;
// One hour, which timer_ticks turns into 450000 ticks.
constexpr std::int32_t kMostTimerMs = 3600000;
constexpr std::int32_t kMostScriptNumber = 1999;

HandlerEntry* pool() { return drmTimerSetting.pExeQue; }

// Also serves as the end-of-list test, because a next field of -1 is not a valid row.
bool valid_row(int n) { return n >= 0 && n < kHandlerPoolRows; }

// -1 stands for an open value; 0 is refused.
bool open_or_in(std::int32_t v, std::int32_t most) { return v == -1 || (v >= 1 && v <= most); }

bool is_timer(std::int32_t kind) {
  return kind == kHandlerCyclicTimer || kind == kHandlerOneShotTimer;
}

// The entry after n in its list (-1 at the end or for a bad row).
std::int16_t next_of(int n) { return valid_row(n) ? pool()[n].next : std::int16_t{-1}; }

// An open value of -1 equals only another -1 here, so a handler for all screens and one for screen
// 5 are different handlers.
bool same_handler(const HandlerEntry& e, const HandlerRequest& r) {
  if (e.script != r.script) return false;
  switch (r.kind) {
    case kHandlerCyclicTimer:
    case kHandlerOneShotTimer:
      // Cyclic and one-shot timers with the same script and period count as the same handler, so
      // one blocks registering the other. value2 is left out because a timer row keeps its start
      // tick there.
      return is_timer(e.kind) && e.value == r.value;
    case kHandlerScreen:
      return e.value == r.value && e.value2 == r.value2;
    case kHandlerEventCode:
      return e.value == r.value && e.value2 == r.value2 && e.value3 == r.value3;
    default:
      return true;
  }
}

// The number a registration stores: a number of RBScript.lst names the
// mruby script number + 1000.
std::int32_t mapped_script(std::int32_t number) {
  // If 5 is in the list, it is stored as 5 + kFirstMrubyScript; handler_script_run later picks the
  // interpreter by comparing with that same constant.
  return script_list_find(kRbScriptList, number) == number ? number + kFirstMrubyScript : number;
}

// The request is a copy, so mapping the number does not change the caller's. What can fail without
// the lists is tested before the lock, and from the lock on there is one way out, which keeps lock
// and unlock paired.
int register_handler(HandlerRequest r, int task_index, bool async) {
  const int check = handler_request_check(&r);
  if (check != kHandlerOk) return check;
  HandlerEntry* rows = pool();
  if (rows == nullptr) return kHandlerNoPool;
  int list = 0;
  // The result can be ignored, since the check above has already refused unknown kinds.
  handler_list_of_kind(&r, &list);
  if (!async) r.script = mapped_script(r.script);
  if (script_file_find(r.script, task_index) != 0) return kHandlerBadScript;

  sem255.lock(task_index);
  int code = kHandlerOk;
  std::int16_t entry = -1;
  std::int16_t& head = drmTimerSetting.list_heads[list];
  std::int16_t duplicate = -1;
  // Allocation only finds a row and reserves nothing, so the duplicate branch has nothing to give
  // back. Because it comes first, a full pool is reported even when the handler already exists.
  if (handler_pool_alloc(rows, &entry) != 0) {
    code = kHandlerPoolFull;
  } else if (head == -1) {
    head = entry;
    // Must not be -1: with next also -1, a sole entry would look free and the next registration
    // would overwrite it.
    rows[entry].prev = 0;
    rows[entry].next = -1;
  } else if (handler_find_duplicate(rows, &r, &duplicate) == 1) {
    code = kHandlerExists;
  } else {
    const int last = handler_list_last(list);
    rows[entry].prev = static_cast<std::int16_t>(last);
    rows[entry].next = -1;
    rows[last].next = entry;
  }
  if (code == kHandlerOk) {
    handler_entry_fill(rows, &r, entry);
    // Has to follow handler_entry_fill, which sets async to 0.
    rows[entry].async = async ? 1 : 0;
  }
  sem255.unlock(task_index);
  return code;
}

HandlerRequest request_of(const void* args) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  return {a->arg[0], a->arg[1], a->arg[2], a->arg[3], a->arg[4]};
}

QvResult int_result(int value) {
  QvResult r;
  r.value = value;
  return r;
}

// Ticks of a timer of ms milliseconds, rounded up (8 ms a tick).
std::uint32_t timer_ticks(std::int32_t ms) {
  // Rounding up keeps short periods from becoming 0 ticks: 1 ms gives 8 / 8 = 1, 9 ms gives 16 / 8
  // = 2, and 1000 ms gives 1007 / 8 = 125.
  return (static_cast<std::uint32_t>(ms) + 7u) / 8u;
}

}  // namespace

// ---- locks ----

void sem255_lock(int task_index) { sem255.lock(task_index); }
void sem255_unlock(int task_index) { sem255.unlock(task_index); }
int sem255_count(int task_index) { return sem255.count(task_index); }
void sem251_lock(int task_index) { sem251.lock(task_index); }
void sem251_unlock(int task_index) { sem251.unlock(task_index); }

// ---- the pool and its lists ----

int handler_request_check(const HandlerRequest* r) {
  if (r->kind < kHandlerCyclicTimer || r->kind > kHandlerOther) return kHandlerBadKind;
  switch (r->kind) {
    case kHandlerScreen:
      if (!open_or_in(r->value, kMostScreen)) return kHandlerBadValue;
      if (r->value2 != 0 && r->value2 != 1) return kHandlerBadValue2;
      break;
    case kHandlerEventCode:
      if (!open_or_in(r->value, kMostScreen)) return kHandlerBadValue;
      if (!open_or_in(r->value2, kMostEventCode)) return kHandlerBadValue2;
      if (!open_or_in(r->value3, kMostEventCode)) return kHandlerBadValue3;
      break;
    case kHandlerCyclicTimer:
    case kHandlerOneShotTimer:
      if (r->value < 1 || r->value > kMostTimerMs) return kHandlerBadValue;
      break;
    default:
      break;
  }
  if (r->script < 0 || r->script > kMostScriptNumber) return kHandlerBadScript;
  return kHandlerOk;
}

// Screen handlers are split by value2: 1 goes to the close list, anything else to the open list.
// *list stays untouched for an unknown kind.
int handler_list_of_kind(const HandlerRequest* r, int* list) {
  switch (r->kind) {
    case kHandlerCyclicTimer:
    case kHandlerOneShotTimer:
      *list = kHandlerListTimer;
      return 0;
    case kHandlerScreen:
      *list = r->value2 == 1 ? kHandlerListClose : kHandlerListOpen;
      return 0;
    case kHandlerEventCode:
      *list = kHandlerListValue;
      return 0;
    case kHandlerOther:
      *list = kHandlerListOther;
      return 0;
    default:
      return kHandlerBadKind;
  }
}

// 1 means found, with the row in *cursor; 0 means not found. A bad kind returns its own code, so
// callers compare with 1 instead of testing for nonzero. Both callers hold semaphore 255, as the
// links must not change during the walk.
int handler_find_duplicate(const HandlerEntry* rows, const HandlerRequest* r,
                           std::int16_t* cursor) {
  int list = 0;
  if (handler_list_of_kind(r, &list) != 0) return kHandlerBadKind;
  std::int16_t n = drmTimerSetting.list_heads[list];
  // A list holds at most every row once.
  for (int steps = 0; valid_row(n) && steps < kHandlerPoolRows; ++steps) {
    if (same_handler(rows[n], *r)) {
      *cursor = n;
      return 1;
    }
    n = rows[n].next;
  }
  return 0;
}

int handler_pool_alloc(const HandlerEntry* rows, std::int16_t* index) {
  for (int n = 0; n < kHandlerPoolRows; ++n) {
    // Both links are needed for the test: the last entry of a list also has next -1, but its prev
    // is 0 or a row index.
    if (rows[n].prev == -1 && rows[n].next == -1) {
      *index = static_cast<std::int16_t>(n);
      return 0;
    }
  }
  return kHandlerPoolFull;
}

void handler_entry_fill(HandlerEntry* rows, const HandlerRequest* r, int index) {
  HandlerEntry& e = rows[index];
  e.script = static_cast<std::int16_t>(r->script);
  e.kind = static_cast<std::int16_t>(r->kind);
  e.value = r->value;
  e.value3 = r->value3;
  // A timer row uses value2 for the tick its period started, so the value2 of a timer request is
  // dropped.
  e.value2 = is_timer(r->kind) ? static_cast<std::int32_t>(f_clock()) : r->value2;
  e.async = 0;
}

// Setting both links to -1 returns the row to the pool, so it may be called only once no
// neighbour, head or cursor refers to the row.
void handler_entry_clear(int n) {
  if (pool() == nullptr || !valid_row(n)) return;
  HandlerEntry& e = pool()[n];
  e.prev = -1;
  e.next = -1;
  e.script = -1;
  e.kind = -1;
  e.value = -1;
  e.value2 = -1;
  e.value3 = -1;
}

int handler_list_last(int list) {
  if (pool() == nullptr || list < 0 || list >= kHandlerLists) return -1;
  std::int16_t n = drmTimerSetting.list_heads[list];
  if (!valid_row(n)) return -1;
  // The step limit ends the walk even if the links formed a circle.
  for (int steps = 0; valid_row(pool()[n].next) && steps < kHandlerPoolRows; ++steps) {
    n = pool()[n].next;
  }
  return n;
}

// Steps a running cursor back so that the next advance reaches the follower. In a list 4, 7, 9
// with the cursor on 7, removing 7 puts it on 4, and after relinking the next entry is 9. A pair
// with cursor -1 is idle and skipped.
void handler_cursor_unlink(HandlerCursor* pair, int list, int entry) {
  if (pair->cursor == -1 || !valid_row(entry)) return;
  // The head needs its own case: its prev is 0, which would otherwise be taken for row 0.
  const std::int16_t before =
      drmTimerSetting.list_heads[list] == entry ? std::int16_t{-1} : pool()[entry].prev;
  if (pair->cursor == entry) {
    drmTimerSetting.list_changed = 1;
    pair->cursor = before;
  }
  // The end moves back as well; otherwise the walk would wait for a row that is no longer in the
  // list.
  if (pair->end_index == entry) pair->end_index = before;
}

void handler_entry_remove(int list, int entry) {
  if (pool() == nullptr || !valid_row(entry) || list < 0 || list >= kHandlerLists) return;
  // Runs before the relinking, because it needs the row's old prev and the old list head.
  for (HandlerCursor& pair : drmTimerSetting.cursors) handler_cursor_unlink(&pair, list, entry);
  HandlerEntry* rows = pool();
  const std::int16_t next = rows[entry].next;
  std::int16_t& head = drmTimerSetting.list_heads[list];
  if (head == entry) {
    head = next;
    // The new head takes the 0 of a first entry; keeping the removed row's index would leave a
    // link to a free row.
    if (valid_row(next)) rows[next].prev = 0;
  } else {
    const std::int16_t prev = rows[entry].prev;
    if (valid_row(prev)) rows[prev].next = next;
    if (valid_row(next)) rows[next].prev = prev;
  }
  handler_entry_clear(entry);
}

// ---- registration ----

int set_handler(const HandlerRequest* request, int task_index) {
  return register_handler(*request, task_index, false);
}

int set_handlerasync(const HandlerRequest* request, int task_index) {
  return register_handler(*request, task_index, true);
}

int remove_handler(const HandlerRequest* request, int task_index) {
  int list = 0;
  // kHandlerExists doubles as the "nothing removed" result here: for a missing pool, an unknown
  // kind and a handler that is not listed. Values are not range-checked, they just match no row.
  if (pool() == nullptr || handler_list_of_kind(request, &list) != 0) return kHandlerExists;
  HandlerRequest r = *request;
  r.script = mapped_script(r.script);
  sem255.lock(task_index);
  std::int16_t entry = -1;
  const bool found = handler_find_duplicate(pool(), &r, &entry) == 1;
  if (found) handler_entry_remove(list, entry);
  sem255.unlock(task_index);
  return found ? kHandlerOk : kHandlerExists;
}

QvResult qv_set_handler(void* args, int second) {
  const HandlerRequest r = request_of(args);
  return int_result(set_handler(&r, second));
}

QvResult qv_set_handlerasync(void* args, int second) {
  const HandlerRequest r = request_of(args);
  return int_result(set_handlerasync(&r, second));
}

QvResult qv_remove_handler(void* args, int second) {
  const HandlerRequest r = request_of(args);
  return int_result(remove_handler(&r, second));
}

// ---- firing cursors ----

void handler_cursor_start(std::int16_t* cursor, std::int16_t* end_index, int list) {
  // The cursor starts on the first entry, ready to be handled before any advance. The end is fixed
  // now, so entries appended during the walk are not visited. For an empty or unknown list both
  // are -1.
  const bool listed = pool() != nullptr && list >= 0 && list < kHandlerLists;
  *cursor = listed ? drmTimerSetting.list_heads[list] : std::int16_t{-1};
  *end_index = static_cast<std::int16_t>(listed ? handler_list_last(list) : -1);
}

int handler_cursor_next(std::int16_t* cursor, std::int16_t* end_index, int list) {
  if (*cursor == *end_index || pool() == nullptr || list < 0 || list >= kHandlerLists) return -1;
  // A cursor of -1 with an end still set means the head was removed during the walk, so the walk
  // goes on at the new head.
  const std::int16_t next = *cursor == -1 ? drmTimerSetting.list_heads[list] : next_of(*cursor);
  if (!valid_row(next)) return -1;
  *cursor = next;
  return 0;
}

// Marks the pair idle, so later removals leave it alone.
void handler_cursor_reset(HandlerCursor* pair) {
  pair->end_index = -1;
  pair->cursor = -1;
}

// ---- running a fired handler ----

void handler_script_run(std::int32_t script, std::int32_t async) {
  // An async handler is only handed over as a request, while the other two branches run the script
  // on task index 0 within this call.
  if (async != 0) {
    ScriptAsyncRequest request = {};
    request.number = script;
    qv_scriptasync(&request, 0);
  } else if (script < kFirstMrubyScript) {
    run_qv_bytecode(script, 0);
  } else {
    run_mruby_script(script, 0);
  }
}

void handlers_timer_poll() {
  HandlerEntry* rows = pool();
  if (rows == nullptr || drmTimerSetting.list_heads[kHandlerListTimer] == -1) return;
  struct Due {
    std::int16_t script;
    std::int32_t async;
  };
  Due due[kHandlerPoolRows];
  int n = 0;
  // One reading serves all timers of this poll, so they are measured against the same tick.
  const std::uint32_t now = f_clock();
  sem255.lock(0);
  HandlerCursor& pair = drmTimerSetting.cursors[1];
  handler_cursor_start(&pair.cursor, &pair.end_index, kHandlerListTimer);
  while (valid_row(pair.cursor)) {
    HandlerEntry& e = rows[pair.cursor];
    // The unsigned difference survives a wrap of the tick counter: a start at 0xFFFFFFFE and now
    // at 3 give 5 ticks, enough for a 40 ms timer.
    if (now - static_cast<std::uint32_t>(e.value2) >= timer_ticks(e.value) &&
        n < kHandlerPoolRows) {
      // Copied before the removal below, which resets the row's script to -1.
      due[n++] = {e.script, e.async};
      if (e.kind == kHandlerOneShotTimer) {
        // Removal moves this pair's cursor back, so the advance at the loop's end reaches the
        // follower. The row is gone before the script runs, which lets a one-shot script register
        // itself again.
        handler_entry_remove(kHandlerListTimer, pair.cursor);
      } else {
        // The next period counts from this poll, not from the due time, so a long pause leads to
        // one run rather than several.
        e.value2 = static_cast<std::int32_t>(now);
      }
    }
    if (handler_cursor_next(&pair.cursor, &pair.end_index, kHandlerListTimer) == -1) break;
  }
  handler_cursor_reset(&pair);
  sem255.unlock(0);
  // Runs from the copies with the lock released, so handlers these scripts set or remove do not
  // affect the finished walk.
  for (int i = 0; i < n; ++i) handler_script_run(due[i].script, due[i].async);
}

// Gives both locks fresh counts, so neither may be held at this point; the pool and its lists keep
// their content.
void handlers_reset() {
  sem255 = {kHandlerSemaphore, {}};
  sem251 = {kAsyncQueueSemaphore, {}};
}
