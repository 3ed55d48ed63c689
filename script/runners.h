// runners.h - running scripts by number and the mruby interpreter states.
#ifndef QV_SCRIPT_RUNNERS_H
#define QV_SCRIPT_RUNNERS_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// Scripts numbered from here on are compiled mruby scripts; below, bytecode.
constexpr int kFirstMrubyScript = 1000;

// Runs the mruby script once, to its end, on the interpreter of the task
// index: 0, or -1 when it could not run.
int run_mruby_script(int number, int task_index);
// 1 while an mruby script runs (ScriptType set), else 0.
int script_running();
// Opens the mruby interpreter of a task index: 0, or -1 on a memory shortage.
int script_state_open(int task_index);
// Closes it.
void script_state_close(int task_index);

// A request of the asynchronous script queue (56 bytes): the script number
// (1000 or more) and 13 words passed on.
struct ScriptAsyncRequest {
  std::int32_t number;
  std::int32_t words[13];
};
static_assert(sizeof(ScriptAsyncRequest) == 56);

// A queue node: the request, a zero word and the next node. The receiving
// task takes nodes off and frees them.
struct ScriptAsyncNode {
  ScriptAsyncRequest request;
  std::int32_t zero;
  ScriptAsyncNode* next;
};

// The asynchronous script queue, guarded by semaphore 251.
struct ScriptAsyncQueue {
  ScriptAsyncNode* first;
  ScriptAsyncNode* last;
};

extern "C" {
// 1 while an mruby script runs on any task index.
QV_EXPORT extern std::int16_t ScriptType;
// The asynchronous script request queue, emptied outside the system.
QV_EXPORT extern ScriptAsyncQueue task2_param_inf;
}

// Queues the request's script: 0 queued, -1 when its number is below 1000;
// 0 without a request.
int qv_scriptasync(const ScriptAsyncRequest* request, int task_index);

#endif
