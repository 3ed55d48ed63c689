// task_entries_internal.h - entries of tasks 4, 5 and 6. Each prepares its task's
// block of the runtime environment through zel1's sliinit, then idles or
// returns; none does any other work.
#ifndef QV_TASKS_TASK_ENTRIES_INTERNAL_H
#define QV_TASKS_TASK_ENTRIES_INTERNAL_H

#include "base/export.h"

extern "C" QV_EXPORT int main_task4(void);  // idles for ever
extern "C" QV_EXPORT int main_task5(void);  // returns 0
extern "C" QV_EXPORT int main_task6(void);  // gives the processor away for ever

#endif
