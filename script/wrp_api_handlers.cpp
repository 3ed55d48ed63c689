// wrp_api_handlers.cpp - the WrpApi methods that register and remove event
// handlers, and the PMC writes that scripts of the demo use.
#include <mruby.h>

#include "base/script_status.h"
#include "datafunc/qvfunc_rows.h"
#include "script/handlers.h"
#include "script/runners.h"
#include "script/script_api.h"
#include "script/script_data.h"
#include "script/script_modules.h"

namespace {

// Refusal of a handler whose script TMScript.lst does not list.
constexpr mrb_int kHandlerRefused = 5;

bool tm_listed(mrb_int number) {
  return script_list_find(kTmScriptList, static_cast<int>(number)) == number;
}

// The call of a QV function from a method: the API error record kept
// around it, and on interpreter index 1 a nonzero ComParm return code
// recorded against the function.
template <typename Call>
mrb_int recorded_call(mrb_state* mrb, QvFunc function, Call call) {
  script_api_error_save(mrb);
  const mrb_int result = call();
  const ComParm* parm = drmTimerSetting.pComParm;
  if (script_state_index(mrb) == 1 && parm != nullptr && parm->return_code != 0) {
    script_api_error_set(mrb, nullptr, function);
  }
  script_api_error_restore(mrb);
  return result;
}

enum class HandlerMethod { kSet, kSetAsync, kRemove };

mrb_value handler_method(mrb_state* mrb, HandlerMethod method) {
  mrb_int script = 0;
  mrb_int kind = 0;
  mrb_int value = 0;
  mrb_int value2 = 0;
  mrb_int value3 = 0;
  mrb_get_args(mrb, "iiiii", &script, &kind, &value, &value2, &value3);
  const bool timer = kind == kHandlerCyclicTimer || kind == kHandlerOneShotTimer;
  if ((method == HandlerMethod::kSet && timer && !tm_listed(script)) ||
      (method == HandlerMethod::kSetAsync && !tm_listed(script))) {
    return mrb_fixnum_value(kHandlerRefused);
  }
  if (script_list_find(kRbScriptList, static_cast<int>(script)) == script) {
    script += kFirstMrubyScript;
  }
  const HandlerRequest request = {static_cast<std::int32_t>(script),
                                  static_cast<std::int32_t>(kind),
                                  static_cast<std::int32_t>(value),
                                  static_cast<std::int32_t>(value2),
                                  static_cast<std::int32_t>(value3)};
  const int index = script_state_index(mrb);
  switch (method) {
    case HandlerMethod::kSet:
      return mrb_fixnum_value(
          recorded_call(mrb, qv_set_handler, [&] { return set_handler(&request, index); }));
    case HandlerMethod::kSetAsync:
      return mrb_fixnum_value(recorded_call(
          mrb, qv_set_handlerasync, [&] { return set_handlerasync(&request, index); }));
    case HandlerMethod::kRemove:
      break;
  }
  return mrb_fixnum_value(
      recorded_call(mrb, qv_remove_handler, [&] { return remove_handler(&request, index); }));
}

// A PMC write: the integers of the format fill a zeroed block from its first
// element; the QV function (or the substitute of interpreter index 1) is
// called with it.
mrb_value pmc_write(mrb_state* mrb, const char* format, QvFunc function) {
  QvFuncArgs block = {};
  mrb_int v[6] = {};
  mrb_get_args(mrb, format, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]);
  for (int i = 0; i < 6; ++i) block.arg[i] = static_cast<std::int32_t>(v[i]);
  const QvFunc call = script_api_func_for_state(mrb, function);
  return mrb_fixnum_value(recorded_call(mrb, function, [&] {
    return static_cast<mrb_int>(static_cast<std::int32_t>(call(&block, 0).value));
  }));
}

}  // namespace

mrb_value wrp_api_set_handler(mrb_state* mrb, mrb_value /*self*/) {
  return handler_method(mrb, HandlerMethod::kSet);
}

mrb_value wrp_api_set_handlerasync(mrb_state* mrb, mrb_value /*self*/) {
  return handler_method(mrb, HandlerMethod::kSetAsync);
}

mrb_value wrp_api_remove_handler(mrb_state* mrb, mrb_value /*self*/) {
  return handler_method(mrb, HandlerMethod::kRemove);
}

mrb_value wrp_api_wrpmcb(mrb_state* mrb, mrb_value /*self*/) {
  return pmc_write(mrb, "iiiiii", qv_wrpmcb);
}

mrb_value wrp_api_wrpmc(mrb_state* mrb, mrb_value /*self*/) {
  return pmc_write(mrb, "iiii|i", qv_wrpmc);
}
