// Stand-ins for the scripting services that the base services and the
// executor call. Each keeps the interface of the real one, declared in its
// module's header, and gives its neutral answer: no script runs, no list
// holds a number, the handler lists are empty.
#include <cstdint>

#include "script/handlers.h"
#include "script/runners.h"

// ---- runners ----
ScriptAsyncQueue task2_param_inf = {};
int qv_scriptasync(const ScriptAsyncRequest* request, int /*task_index*/) {
  return request != nullptr ? -1 : 0;
}

// ---- handlers ----
void handler_entry_clear(int /*n*/) {}
void handler_cursor_start(std::int16_t* cursor, std::int16_t* end_index, int /*list*/) {
  *cursor = -1;
  *end_index = -1;
}
int handler_cursor_next(std::int16_t* /*cursor*/, std::int16_t* /*end_index*/, int /*list*/) {
  return -1;
}
void handler_cursor_reset(HandlerCursor* pair) {
  pair->end_index = -1;
  pair->cursor = -1;
}
void sem255_lock(int /*task_index*/) {}
void sem255_unlock(int /*task_index*/) {}

