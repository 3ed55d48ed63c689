// The body of task 1: the power-on sequence, then the main loop. Kept in a
// file of its own so that a test runtime can supply its own body.
#include "executor/main_loop_internal.h"
#include "executor/main_task_internal.h"
#include "executor/power_on_internal.h"

void main_task_body() {
  power_on_sequence();
  main_loop();
}
