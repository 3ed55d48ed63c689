// wrp_api_common.cpp - what the WrpApi method bodies share: the
// main-interpreter rule, argument blocks, QV twin calls and results.
#include <mruby.h>
#include <mruby/string.h>

#include <cstring>

#include "base/script_status.h"
#include "datafunc/qvfunc_table.h"
#include "script/modules/wrp_api_internal.h"
#include "script/runners.h"
#include "script/script_api.h"

// Carries a script call from its mruby arguments to a QV function and back. wrp_api_twin drives
// the sequence: the main-interpreter check, parsing into a zeroed block, choice of function and
// second argument, the call inside the save and restore of the error record, and conversion of the
// result. The check here also writes the refusal flags into the shared ComParm, when there is one,
// so it is more than a query.
bool wrp_api_off_main(mrb_state* mrb) {
  if (script_state_index(mrb) == 0) return false;
  if (ComParm* parm = drmTimerSetting.pComParm) parm->flags = kWrpOffMainFlags;
  return true;
}

mrb_value wrp_api_off_main_value(mrb_state* mrb, WrpResult result) {
  switch (result) {
    case WrpResult::kText:
      return mrb_str_new_cstr(mrb, "");
    case WrpResult::kReal:
      return mrb_float_value(mrb, -1.0);
    default:
      return mrb_fixnum_value(-1);
  }
}

mrb_int wrp_api_int_args(mrb_state* mrb, const char* format, QvFuncArgs* block) {
  std::int32_t* a = block->arg;
  // All 15 slots are offered, but mrb_get_args fills only those the format names: "ii|i" reaches
  // a[0] to a[2] at most. A format may therefore name no more than 15 integers.
  return mrb_get_args(mrb, format, &a[0], &a[1], &a[2], &a[3], &a[4], &a[5], &a[6], &a[7],
                      &a[8], &a[9], &a[10], &a[11], &a[12], &a[13], &a[14]);
}

QvFunc wrp_api_qv(QvRowId row) { return qvfunc_row(row)->function; }

QvResult wrp_api_call(QvFunc function, void* block, int second) {
  return qvfunc_call(function, QvArgKind::kRecord, block, second);
}

void wrp_api_record_failure(mrb_state* mrb, QvFunc recorded_as) {
  const ComParm* parm = drmTimerSetting.pComParm;
  // The return code is read from the shared ComParm, so this must run straight after the call,
  // before another one can change it.
  if (script_state_index(mrb) == 1 && parm != nullptr && parm->return_code != 0) {
    script_api_error_set(mrb, nullptr, recorded_as);
  }
}

QvResult wrp_api_twin_call(mrb_state* mrb, QvFunc function, void* block, int second,
                           QvFunc recorded_as) {
  script_api_error_save(mrb);
  const QvResult r = wrp_api_call(function, block, second);
  wrp_api_record_failure(mrb, recorded_as);
  script_api_error_restore(mrb);
  return r;
}

mrb_value wrp_api_twin(mrb_state* mrb, const QvFuncRow* row, const char* format, unsigned call,
                       WrpResult result) {
  if ((call & kWrpMainOnly) != 0 && wrp_api_off_main(mrb)) {
    return wrp_api_off_main_value(mrb, result);
  }
  // Zeroing comes first because mrb_get_args leaves omitted optional arguments untouched: "i|i"
  // called with 7 alone gives 7 and 0.
  QvFuncArgs block{};
  if (format != nullptr) wrp_api_int_args(mrb, format, &block);
  const QvFunc own = row != nullptr ? row->function : nullptr;
  const QvFunc function = (call & kWrpSubstitute) != 0 ? script_api_func_for_state(mrb, own) : own;
  const int second = (call & kWrpPassIndex) != 0 ? script_state_index(mrb) : 0;
  // A failure is recorded under the row's own function, even when the substitute was called.
  return wrp_api_result(mrb, wrp_api_twin_call(mrb, function, &block, second, own), result);
}

mrb_value wrp_api_result(mrb_state* mrb, const QvResult& r, WrpResult result) {
  switch (result) {
    case WrpResult::kFixnum:
      return mrb_fixnum_value(static_cast<std::int32_t>(r.value));
    case WrpResult::kShort:
      return mrb_fixnum_value(static_cast<std::int16_t>(r.value));
    case WrpResult::kZero:
      return mrb_fixnum_value(0);
    case WrpResult::kText:
      return mrb_str_new_cstr(mrb, r.text != nullptr ? r.text : "");
    case WrpResult::kReal:
      return mrb_float_value(mrb, r.real);
  }
  return mrb_nil_value();
}

mrb_value wrp_api_text(mrb_state* mrb, const char* text, std::size_t max) {
  if (text == nullptr) return mrb_str_new_cstr(mrb, "");
  // strnlen stops at max, so text of that length needs no terminator: "ABCDEF" with max 4 gives
  // "ABCD".
  return mrb_str_new(mrb, text, strnlen(text, max));
}
