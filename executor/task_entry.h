// task_entry.h - the entry of task 1, the preparation of a task's block of
// the runtime environment and the library identification that zel1 exports.
#ifndef QV_EXECUTOR_TASK_ENTRY_H
#define QV_EXECUTOR_TASK_ENTRY_H

#include "base/export.h"
#include "base/task_env.h"

// Entry of task 1: installs the executor's hooks, prepares block 0 and runs
// the main task body.
extern "C" QV_EXPORT int main_task1(void);
// Puts the executor's functions into the hook record of the floors below
// (base/executor_services.h) and the dispatch's handlers of a pass into the
// operation loop (loop_dispatch), binds the rows of the QV function table whose
// bodies are script services or parts (qvfunc_bind) and puts the parts'
// property functions into the record the script modules call
// (script/script_part_calls.h). The tests that run executor code call it
// through their fixtures.
void executor_hooks_install();
// Prepares block n of _env (base/task_env.h; task number - 1, 0..5) and opens
// the task's standard streams on the console. An n outside 0..5 changes
// nothing.
extern "C" QV_EXPORT void sliinit(int n);
// Library series identifier for the platform.
extern "C" QV_EXPORT int ZeleLibSeriesID(void);

#endif
