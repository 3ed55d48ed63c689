// runners.cpp - the asynchronous script queue: scripts handed to the
// receiving task through task2_param_inf.
#include <cstring>

#include "base/alloc.h"
#include "datafunc/qvfunc_rows.h"
#include "script/script_qvfuncs.h"
#include "script/handlers.h"
#include "script/runners.h"

// Holds a first-in, first-out linked list of script requests. qv_scriptasync_row unpacks the
// call's words, qv_scriptasync appends a copy at last under semaphore 251, and the receiver takes
// nodes from first. A null first alone means empty, so last is not consulted then.
ScriptAsyncQueue task2_param_inf = {};

int qv_scriptasync(const ScriptAsyncRequest* request, int task_index) {
  if (request == nullptr) return 0;
  if (request->number < kFirstMrubyScript) return -1;
  sem251_lock(task_index);
  auto* node = static_cast<ScriptAsyncNode*>(checked_malloc(sizeof(ScriptAsyncNode)));
  std::memcpy(&node->request, request, sizeof node->request);
  node->zero = 0;
  node->next = nullptr;
  if (task2_param_inf.first != nullptr) {
    task2_param_inf.last->next = node;
  } else {
    task2_param_inf.first = node;
  }
  task2_param_inf.last = node;
  sem251_unlock(task_index);
  return 0;
}

// Row "scriptasync": the script number and the 13 words after it.
QvResult qv_scriptasync_row(void* args, int second) {
  QvResult r;
  if (args == nullptr) return r;
  const auto* a = static_cast<const QvFuncArgs*>(args);
  ScriptAsyncRequest request;
  // The request is 14 words, 56 bytes, so the memcpy below must not read past arg.
  static_assert(sizeof request <= sizeof a->arg);
  std::memcpy(&request, a->arg, sizeof request);
  r.value = qv_scriptasync(&request, second);
  return r;
}

void runners_reset() {
  while (ScriptAsyncNode* node = task2_param_inf.first) {
    // next lies inside the node, so the head moves on before the free.
    task2_param_inf.first = node->next;
    f_free(node);
  }
  // Also clears last, which would otherwise still point to a freed node.
  task2_param_inf = {};
}
