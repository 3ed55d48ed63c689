// bytecode.h - the interpreter of the system's own bytecode scripts
// (numbers below 1000).
#ifndef QV_SCRIPT_BYTECODE_H
#define QV_SCRIPT_BYTECODE_H

// Runs a bytecode script once, to its end: 0 after a run (whatever its
// outcome), -1 when it was not started.
int run_qv_bytecode(int number, int task_index);
// Allocates the 20-entry value stack of a task index.
void qvs_stack_alloc(int task_index);

#endif
