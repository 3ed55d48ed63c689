// task_entry.h - the entry of task 1, the per-task runtime environment and
// the library identification that zel1 exports.
#ifndef QV_EXECUTOR_TASK_ENTRY_H
#define QV_EXECUTOR_TASK_ENTRY_H

#include <cstddef>
#include <cstdint>

#include "base/task_errno.h"
#include "base/export.h"
#include "base/task_errno.h"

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

extern "C" QV_EXPORT TaskEnv _env[task_env::kBlocks];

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
// Prepares block n (task number - 1, 0..5) and opens the task's standard
// streams on the console. An n outside 0..5 changes nothing.
extern "C" QV_EXPORT void sliinit(int n);
// Library series identifier for the platform.
extern "C" QV_EXPORT int ZeleLibSeriesID(void);

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h, base/task_errno.h; the comments are there).
int exec_get_errno();
int exec_get_script_errno(int task_index);
void exec_set_errno(std::uint16_t value);
const char* exec_edition_text();

// The task environment blocks and the edition copy cleared.
void task_entry_reset();

#endif
