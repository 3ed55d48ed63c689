// task_errno.h - the error number of task 1, kept in its block of the
// runtime environment where the platform's standard functions store it.
// Answered through the executor's hook record (base/executor_services.h).
#ifndef QV_BASE_TASK_ERRNO_H
#define QV_BASE_TASK_ERRNO_H

#include <cstdint>

// Error number of task 1 as the platform last stored it (0..65535).
int get_errno();
// Stores an error number in task 1's errno word, as the platform does.
void set_errno(std::uint16_t value);
// Error number of the task that runs the interpreter of a script task index
// (0 task 1, 1 task 3, 2 task 2): the platform stores it in the block of the
// task that made the call. 0 for another index.
int get_script_errno(int task_index);

#endif
