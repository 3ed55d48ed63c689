// task_entry.cpp - task 1 entry, per-task environment set-up, identification.
#include "executor/task_entry.h"

#include "base/byte_order.h"
#include "base/helpers.h"
#include "executor/main_task_internal.h"
#include "executor/power_on_words_internal.h"
#include "tovi.h"

TaskEnv _env[task_env::kBlocks];

namespace {

// The errno word of an _env block, as the platform stores it.
int block_errno(int block) {
  return le_u16(_env[block].bytes + task_env::kErrno);
}

}  // namespace

void sliinit(int n) {
  using namespace task_env;
  if (n < 0 || n >= kBlocks) return;
  std::uint8_t* b = _env[n].bytes;
  le_put_u32(b + kWord560, 1);
  for (std::size_t off : kWords654) le_put_u32(b + off, 0);
  b[kByte666] = 7;
  b[kCurrentDrive] = 'A';
  b[kCurrentDrive + 1] = ':';
  for (int i = 0; i < kDrives; ++i) {
    std::uint8_t* dir = b + kCurrentDirs + kCurrentDirSize * static_cast<std::size_t>(i);
    dir[0] = '\\';
    dir[1] = '\0';
  }
  for (std::size_t off : kStreamSlots) le_put_u32(b + off, 0);
  // The platform gives the streams a task opens to its free slots in order:
  // standard input, output and error. Failures leave the slot to the platform.
  f_fopen("CON", "r");
  f_fopen("CON", "r+");
  f_fopen("CON", "r+");
}

int main_task1(void) {
  executor_hooks_install();
  sliinit(0);
  main_task_body();
  return 0;
}

int ZeleLibSeriesID(void) { return 1; }

// Another task writes the edition text: the copy ends within its 16 bytes.
namespace {

// The copy exec_edition_text returns.
char edition_copy[kQvEditionSize + 1];

}  // namespace

const char* exec_edition_text() {
  auto& edition = edition_copy;
  copy_text(edition, sizeof edition, QVEdition);
  return edition;
}

int exec_get_errno() { return block_errno(0); }

int exec_get_script_errno(int task_index) {
  // The _env block of the task of each interpreter: tasks 1, 3 and 2.
  constexpr int kBlockOfIndex[] = {0, 2, 1};
  if (task_index < 0 || task_index > 2) return 0;
  return block_errno(kBlockOfIndex[task_index]);
}

void exec_set_errno(std::uint16_t value) { le_put_u16(_env[0].bytes + task_env::kErrno, value); }

void task_entry_reset() {
  for (TaskEnv& block : _env) block = {};
  edition_copy[0] = '\0';
}
