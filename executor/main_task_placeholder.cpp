// Stand-in for the body of task 1 until power-on and the main loop are built:
// task 1 idles, one tick a pass. Kept in a file of its own so that a test
// runtime can supply its own body.
#include "executor/main_task.h"
#include "tovi.h"

void main_task_body() {
  for (;;) f_os_wait_tim(0);
}
