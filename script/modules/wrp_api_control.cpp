// wrp_api_control.cpp - the WrpApi methods that control the script
// environment: user functions by code, event handlers, the clock, sleeping,
// a character on the MDI display and a full garbage collection.
#include <mruby.h>
#include <mruby/string.h>

#include "base/script_status.h"
#include "base/text_conv.h"
#include "datafunc/qvfunc_table.h"
#include "script/modules/wrp_api_internal.h"
#include "script/runners.h"
#include "script/script_api.h"
#include "script/script_data.h"

namespace {

// Answer of a handler request for a script the TMScript list does not name.
constexpr std::int32_t kHandlerRefused = 5;
// Handler kinds that need a TMScript list script.
constexpr std::int32_t kHandlerTimerKindFirst = 1;
constexpr std::int32_t kHandlerTimerKindLast = 2;
constexpr std::uint16_t kUserfuncFailedFlags = kComParmErrorBit | kComParmKindApiCall;
constexpr char kUserfuncError[] = "userfunc error";

bool in_tm_list(std::int32_t number) { return script_list_find(kTmScriptList, number) != 9999; }

bool in_rb_list(std::int32_t number) {
  const int found = script_list_find(kRbScriptList, number);
  return found != 9999 && found >= 0;
}

enum class HandlerCheck { kNone, kTimerKinds, kAlways };

// Parses (script number, kind, value, value 2, value 3), applies the script
// lists and calls the handler row.
mrb_value handler_request(mrb_state* mrb, QvRowId row, HandlerCheck check) {
  QvFuncArgs block{};
  wrp_api_int_args(mrb, "iiiii", &block);
  std::int32_t& number = block.arg[0];
  const std::int32_t kind = block.arg[1];
  const bool timer_kind = kind >= kHandlerTimerKindFirst && kind <= kHandlerTimerKindLast;
  if ((check == HandlerCheck::kAlways || (check == HandlerCheck::kTimerKinds && timer_kind)) &&
      !in_tm_list(number)) {
    return mrb_fixnum_value(kHandlerRefused);
  }
  if (in_rb_list(number)) number += kFirstMrubyScript;
  const QvFunc function = wrp_api_qv(row);
  const QvResult r =
      wrp_api_twin_call(mrb, function, &block, script_state_index(mrb), function);
  return mrb_fixnum_value(static_cast<std::int32_t>(r.value));
}

[[noreturn]] void raise_userfunc_error(mrb_state* mrb) {
  mrb_exc_raise(mrb, mrb_exc_new(mrb, mrb_class_get(mrb, "RuntimeError"), kUserfuncError,
                                 sizeof kUserfuncError - 1));
}

}  // namespace

// Only rows whose function takes a text are called with the String's
// characters; any other row would read an argument record past the text and
// counts as unknown.
mrb_value wrp_api_userfunc(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int code = 0;
  mrb_value text;
  mrb_get_args(mrb, "iS", &code, &text);
  char* chars = const_cast<char*>(mrb_string_value_cstr(mrb, &text));
  const int index = script_state_index(mrb);
  FuncLinkRow row{};
  const QvFuncRow* qv_row = nullptr;
  if (funclist_find_code(code, &row, index) == 0 && row.function != nullptr) {
    qv_row = qvfunc_row_of(row.function);
  }
  if (qv_row == nullptr || qv_row->arg_kind != QvArgKind::kText) {
    ComParm* parm = drmTimerSetting.pComParm;
    if (index == 1 && parm != nullptr) {
      parm->function_number = static_cast<std::int16_t>(code);
      parm->flags = kUserfuncFailedFlags;
    }
    raise_userfunc_error(mrb);
  }
  return mrb_fixnum_value(static_cast<std::int32_t>(row.function(chars, 0).value));
}

mrb_value wrp_api_set_handler(mrb_state* mrb, mrb_value /*self*/) {
  return handler_request(mrb, kQvRow_set_handler, HandlerCheck::kTimerKinds);
}

mrb_value wrp_api_set_handlerasync(mrb_state* mrb, mrb_value /*self*/) {
  return handler_request(mrb, kQvRow_set_handlerasync, HandlerCheck::kAlways);
}

mrb_value wrp_api_remove_handler(mrb_state* mrb, mrb_value /*self*/) {
  return handler_request(mrb, kQvRow_remove_handler, HandlerCheck::kNone);
}

WRP_API_TWIN(clock, nullptr, kWrpAll, WrpResult::kFixnum)
WRP_API_TWIN(sleep, "i", kWrpPassIndex, WrpResult::kZero)
WRP_API_TWIN(putc, "i", kWrpAll, WrpResult::kZero)

mrb_value wrp_api_mrbgc(mrb_state* mrb, mrb_value /*self*/) {
  mrb_gc_arena_restore(mrb, mrb_gc_arena_save(mrb));
  mrb_full_gc(mrb);
  return mrb_fixnum_value(0);
}
