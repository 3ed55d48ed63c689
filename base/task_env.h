// task_env.h - the per-task blocks of the runtime environment, shared with
// the platform's standard functions, and the error numbers the platform
// stores in them.
//
// The platform finds the blocks by their exported name and stores a task's
// error number in that task's block; the scripts, the drive files and the
// executor read it here.
#ifndef QV_BASE_TASK_ENV_H
#define QV_BASE_TASK_ENV_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// One block of the per-task runtime environment, shared with the platform's
// standard functions. Only the fields below are the runtime's; the rest of
// the block belongs to the platform and is never read or written here.
struct TaskEnv {
  std::uint8_t bytes[5000];
};
static_assert(sizeof(TaskEnv) == 5000);

namespace task_env {
constexpr std::size_t kErrno = 0;               // u16 error number of the task
constexpr std::size_t kStreamSlots[3] = {8, 44, 80};  // first u32: 0 while free
constexpr std::size_t kWord560 = 560;
constexpr std::size_t kWords654[3] = {654, 658, 662};
constexpr std::size_t kByte666 = 666;
constexpr std::size_t kCurrentDrive = 670;      // "A:"
constexpr std::size_t kCurrentDirs = 1056;      // 26 texts of 128 bytes
constexpr std::size_t kCurrentDirSize = 128;
constexpr int kDrives = 26;
constexpr int kBlocks = 6;
}  // namespace task_env

// Block n belongs to task n + 1.
extern "C" QV_EXPORT TaskEnv _env[task_env::kBlocks];

// Error number of task 1 as the platform last stored it (0..65535).
int get_errno();
// Stores an error number in task 1's errno word, as the platform does.
void set_errno(std::uint16_t value);
// Error number of the task that runs the interpreter of a script task index
// (0 task 1, 1 task 3, 2 task 2): the platform stores it in the block of the
// task that made the call. 0 for another index.
int get_script_errno(int task_index);

// Every block cleared.
void task_env_reset();

#endif
