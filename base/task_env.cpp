// task_env.cpp - the per-task environment blocks and their errno words.
#include "base/task_env.h"

#include "base/byte_order.h"

TaskEnv _env[task_env::kBlocks];

namespace {

// The errno word of an _env block, as the platform stores it.
int block_errno(int block) { return le_u16(_env[block].bytes + task_env::kErrno); }

}  // namespace

int get_errno() { return block_errno(0); }

int get_script_errno(int task_index) {
  // The _env block of the task of each interpreter: tasks 1, 3 and 2.
  constexpr int kBlockOfIndex[] = {0, 2, 1};
  if (task_index < 0 || task_index > 2) return 0;
  return block_errno(kBlockOfIndex[task_index]);
}

void set_errno(std::uint16_t value) { le_put_u16(_env[0].bytes + task_env::kErrno, value); }

void task_env_reset() {
  for (TaskEnv& block : _env) block = {};
}
