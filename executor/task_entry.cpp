// task_entry.cpp - task 1 entry, per-task environment set-up, identification.
#include "executor/task_entry.h"

#include "base/byte_order.h"
#include "executor/main_task_internal.h"
#include "tovi.h"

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
