// task_errno.h - the error number of task 1, kept in its block of the
// runtime environment where the platform's standard functions store it.
// Defined in executor/.
#ifndef QV_BASE_TASK_ERRNO_H
#define QV_BASE_TASK_ERRNO_H

#include <cstdint>

// Error number of task 1 as the platform last stored it (0..65535).
int get_errno();
// Stores an error number in task 1's errno word, as the platform does.
void set_errno(std::uint16_t value);

#endif
