// zel6 - task 6: environment block 5, then yields to the other tasks for ever.
#include "executor/task_entry.h"
#include "tasks/task_entries_internal.h"
#include "tovi.h"

int main_task6(void) {
  sliinit(5);
  for (;;) f_rettask();
}
