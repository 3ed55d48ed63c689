// planted_call.cpp - a call from a floor to the floor above it by name, for
// the link check's own test: linked with that floor and the floors below it
// alone it must be refused. QV_PLANTED_<FLOOR> picks the floor, and
// QV_PLANTED_EXECUTOR_<LEVEL> an inner level of the executor, whose call
// names a function of the level above it.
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
#elif defined(QV_PLANTED_EXECUTOR_TABLES)
// the tables call the popups.
#include "executor/popup_draw_internal.h"
#define QV_PLANTED_INNER_CALL popup_draw_reset()
#elif defined(QV_PLANTED_EXECUTOR_POPUPS)
// the popups call the input.
#include "executor/touch_input_internal.h"
#define QV_PLANTED_INNER_CALL touch_input_reset()
#elif defined(QV_PLANTED_EXECUTOR_INPUT)
// the input calls the refresh.
#include "executor/screen_refresh_internal.h"
#define QV_PLANTED_INNER_CALL screen_refresh_reset()
#elif defined(QV_PLANTED_EXECUTOR_REFRESH)
// the refresh calls the load.
#include "executor/screen_load_internal.h"
#define QV_PLANTED_INNER_CALL scrn_mcd_load("")
#elif defined(QV_PLANTED_EXECUTOR_LOAD)
// the load calls the group run.
#include "executor/group_run_internal.h"
#define QV_PLANTED_INNER_CALL group_run_reset()
#elif defined(QV_PLANTED_EXECUTOR_GROUP_RUN)
// the group run calls the loop.
#include "executor/main_loop_internal.h"
#define QV_PLANTED_INNER_CALL cnc_scrn_visit()
#elif defined(QV_PLANTED_EXECUTOR_LOOP)
// the loop calls the dispatch level.
#include "executor/task_entry.h"
#define QV_PLANTED_INNER_CALL executor_hooks_install()
#else
#error "planted_call.cpp: define QV_PLANTED_<FLOOR> or QV_PLANTED_EXECUTOR_<LEVEL>"
#endif

#ifdef QV_PLANTED_INNER_CALL
int planted_upward_call() {
  QV_PLANTED_INNER_CALL;
  return 0;
}
#endif
