// zel4 - task 4: environment block 3, then waits for ever.
#include "executor/task_entry.h"
#include "tasks/task_entries_internal.h"
#include "tovi.h"

int main_task4(void) {
  sliinit(3);
  for (;;) f_os_wait_tim(-1);
}
