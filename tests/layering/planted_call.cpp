// planted_call.cpp - a call from a floor to the floor above it by name, for
// the link check's own test: linked with that floor and the floors below it
// alone it must be refused. QV_PLANTED_<FLOOR> picks the floor.
#if defined(QV_PLANTED_BASE)
// base calls the executor.
extern "C" int main_task1(void);
int planted_upward_call() { return main_task1(); }
#elif defined(QV_PLANTED_DATAFUNC)
// datafunc calls the scripts.
#include "script/script_qvfuncs.h"
int planted_upward_call() { return static_cast<int>(qv_script(nullptr, 0).value); }
#elif defined(QV_PLANTED_SCRIPT)
// script calls the parts.
#include "parts/parts_qvfuncs.h"
int planted_upward_call() { return static_cast<int>(qv_setproperty(nullptr, 0).value); }
#elif defined(QV_PLANTED_PARTS)
// parts calls the screen-definition readers.
#include "loaders/crt_reader.h"
int planted_upward_call() { return crt_record_kind(""); }
#elif defined(QV_PLANTED_LOADERS)
// loaders calls the executor.
#include "executor/task_entry.h"
int planted_upward_call() {
  executor_hooks_install();
  return 0;
}
#elif defined(QV_PLANTED_EXECUTOR)
// the executor calls a task library.
extern "C" int main_task4(void);
int planted_upward_call() { return main_task4(); }
#else
#error "planted_call.cpp: define QV_PLANTED_<FLOOR>"
#endif
