// script_task_zero.h - task 0's mruby interpreter opened for a test case over
// a script work area, a timer parameter block and an exception text of the
// case's own, and closed again with what it replaced put back (no GoogleTest
// here).
#ifndef QV_TESTS_SUPPORT_SCRIPT_TASK_ZERO_H
#define QV_TESTS_SUPPORT_SCRIPT_TASK_ZERO_H

#include "base/script_status.h"
#include "script/bytecode.h"
#include "script/runners.h"
#include "script/script_values.h"

struct ScriptTaskZero {
  ComParm parm = {0, -1, 0, 0, 0, 0, 0};
  char message[kMrubyExceptionMsgSize] = {};
  ScriptWork work{};

  // Installs the blocks and opens the interpreter: false when it cannot open.
  bool open() {
    saved_parm_ = drmTimerSetting.pComParm;
    drmTimerSetting.pComParm = &parm;
    saved_message_ = mrubyExceptionMsg;
    mrubyExceptionMsg = message;
    script_work_set(&work, 0);
    qvs_stack_alloc(0);
    return script_state_open(0) == 0;
  }

  // Closes the interpreter and puts back what open replaced.
  void close() {
    script_state_close(0);
    script_number_set(0, 0);
    script_work_set(nullptr, 0);
    qvs_stack_set_depth(0, 0);
    drmTimerSetting.pComParm = saved_parm_;
    mrubyExceptionMsg = saved_message_;
  }

 private:
  ComParm* saved_parm_ = nullptr;
  char* saved_message_ = nullptr;
};

#endif
