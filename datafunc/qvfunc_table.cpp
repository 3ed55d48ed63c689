// qvfunc_table.cpp - the QV function table.
#include "datafunc/qvfunc_table.h"

#include "base/upper_services.h"

char illegal_func_name[kQvFuncNameSize] = "";

QvResult illegal_qvfunc(void* /*args*/, int /*task_index*/) {
  err_print("Function name is illegal !!\n");
  err_print(illegal_func_name);
  err_print("\n");
  fatal_error_screen();
}
