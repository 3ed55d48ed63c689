// script_values.h - script variables and the per-task work block.
#ifndef QV_SCRIPT_SCRIPT_VALUES_H
#define QV_SCRIPT_SCRIPT_VALUES_H

// The work block of a script task index (its layout is the executor's).
struct ScriptWork;

// The work block of a task index (null when none is set).
ScriptWork* script_work_get(int task_index);
void script_work_set(ScriptWork* block, int task_index);

#endif
