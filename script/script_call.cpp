// script_call.cpp - the QV function "script": runs a script by number on task
// index 0 with up to 14 arguments and returns its result.
#include <cstdio>
#include <cstring>

#include "base/script_status.h"
#include "datafunc/qvfunc_rows.h"
#include "script/script_qvfuncs.h"
#include "datafunc/qvfunc_table.h"
#include "script/bytecode.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_values.h"

void script_call_without_member_text(long number, const char* when, char* text,
                                     std::size_t size) {
  std::snprintf(text, size,
                "script(%ld) called%s, but the screen data has no \"QVScript.Dat\": no script runs",
                number, when);
}

QvResult qv_script(void* args, int /*second*/) {
  QvResult r;
  if (args == nullptr) return r;
  const auto* a = static_cast<const QvFuncArgs*>(args);
  ScriptWork* work = script_work_get(0);
  if (work == nullptr) {
    // No script work without "QVScript.Dat": the call does nothing.
    char text[kScriptErrorTextSize];
    script_call_without_member_text(a->arg[0], "", text, sizeof text);
    script_member_missing_report(text);
    return r;
  }
  const std::int32_t number = a->arg[0];
  if (number < 0) return r;
  // A script called from inside a running one leaves the caller's run as it was.
  const QvsNestedRun keep(0);
  script_current_number_set(static_cast<std::uint16_t>(number), 0);
  qvs_stack_set_depth(0, 0);
  std::memcpy(work->args, &a->arg[1], sizeof work->args);
  if (number < kFirstMrubyScript) {
    run_qv_bytecode(number, 0);
  } else {
    run_mruby_script(number, 0);
  }
  r.value = script_to_uint32(script_result_value, kNameScriptResult, 0);
  return r;
}
