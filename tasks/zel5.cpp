// zel5 - task 5: environment block 4, then ends.
#include "executor/task_entry.h"
#include "tasks/task_entries_internal.h"

int main_task5(void) {
  sliinit(4);
  return 0;
}
