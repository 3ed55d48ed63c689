// main_task_internal.h - the body of task 1.
#ifndef QV_EXECUTOR_MAIN_TASK_INTERNAL_H
#define QV_EXECUTOR_MAIN_TASK_INTERNAL_H

// Runs the power-on sequence and then the main loop; never returns.
void main_task_body();

#endif
