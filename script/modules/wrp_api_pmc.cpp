// wrp_api_pmc.cpp - the WrpApi methods over PMC signals and values, script
// and macro variables, P-code string variables and the caller's arguments.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/string.h>

#include <cmath>
#include <cstring>
#include <iterator>

#include "base/call_layer.h"
#include "datafunc/qvfunc_table.h"
#include "script/modules/wrp_api_internal.h"
#include "script/runners.h"
#include "script/script_api.h"
#include "script/script_values.h"

namespace {

// Characters of a text read by rdstr that reach the script.
constexpr std::size_t kRdstrMax = 256;
// Argument words handed back by getarg.
constexpr int kGetargWords = 5;

// Records a failed script-variable access on interpreter index 1 under the
// function number of the QV function row.
void record_var_error(mrb_state* mrb, QvRowId row) {
  if (script_state_index(mrb) == 1 && script_var_error != 0) {
    script_api_error_set(mrb, nullptr, wrp_api_qv(row));
  }
}

// The twin call of a row under its own function number.
QvResult twin_call(mrb_state* mrb, QvRowId row, QvFuncArgs* block, int second) {
  const QvFunc function = wrp_api_qv(row);
  return wrp_api_twin_call(mrb, function, block, second, function);
}

}  // namespace

WRP_API_TWIN(rdpmcb, "iiiii", kWrpSubstitute, WrpResult::kFixnum)
WRP_API_TWIN(rdpmc, "iii|i", kWrpSubstitute, WrpResult::kFixnum)
WRP_API_TWIN(wrpmcb, "iiiiii", kWrpSubstitute, WrpResult::kFixnum)
WRP_API_TWIN(wrpmc, "iiii|i", kWrpSubstitute, WrpResult::kFixnum)
WRP_API_TWIN(rdpmcbr, "iiiiiiiiiiii", kWrpMainOnly, WrpResult::kFixnum)
WRP_API_TWIN(wrpmcbr, "iiiiiiiiiiii", kWrpMainOnly, WrpResult::kFixnum)
WRP_API_TWIN(rdpmcreal, "iii|i", kWrpAll, WrpResult::kReal)

// The double takes elements 3 and 4 (low word first), the optional unit
// element 5. A failed write shows only in the record.
mrb_value wrp_api_wrpmcreal(mrb_state* mrb, mrb_value /*self*/) {
  QvFuncArgs block{};
  mrb_float value = 0.0;
  mrb_get_args(mrb, "iiif|i", &block.arg[0], &block.arg[1], &block.arg[2], &value, &block.arg[5]);
  std::memcpy(&block.arg[3], &value, sizeof value);
  twin_call(mrb, kQvRow_wrpmcreal, &block, 0);
  return mrb_fixnum_value(0);
}

mrb_value wrp_api_getmacval(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int number = 0;
  mrb_get_args(mrb, "i", &number);
  script_var_error = 0;
  const double value =
      macro_var_get(static_cast<std::uint32_t>(number), script_state_index(mrb));
  record_var_error(mrb, kQvRow_getmacval);
  return mrb_float_value(mrb, value);
}

mrb_value wrp_api_setmacval(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int number = 0;
  mrb_float value = 0.0;
  mrb_get_args(mrb, "if", &number, &value);
  // Any NaN a script writes is the vacant value.
  if (std::isnan(value)) value = macro_vacant();
  script_var_error = 0;
  const int rc =
      script_var_write(static_cast<std::uint32_t>(number), value, script_state_index(mrb));
  record_var_error(mrb, kQvRow_setmacval);
  return mrb_fixnum_value(rc);
}

mrb_value wrp_api_getmacvalstr(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int number = 0;
  mrb_get_args(mrb, "i", &number);
  script_api_error_save(mrb);
  const char* text = nullptr;
  macro_var_read_str(static_cast<std::uint32_t>(number), &text, script_state_index(mrb));
  wrp_api_record_failure(mrb, wrp_api_qv(kQvRow_getmacval));
  script_api_error_restore(mrb);
  return mrb_str_new_cstr(mrb, text != nullptr ? text : "");
}

mrb_value wrp_api_setmacvalstr(mrb_state* mrb, mrb_value /*self*/) {
  mrb_int number = 0;
  mrb_value text;
  mrb_get_args(mrb, "iS", &number, &text);
  const char* chars = mrb_string_value_cstr(mrb, &text);
  script_api_error_save(mrb);
  const int rc =
      SetMacroValueStr(static_cast<std::uint32_t>(number), chars, script_state_index(mrb));
  wrp_api_record_failure(mrb, wrp_api_qv(kQvRow_setmacval));
  script_api_error_restore(mrb);
  return mrb_fixnum_value(rc);
}

// The argument words of interpreter index 0, whatever interpreter asks.
mrb_value wrp_api_getarg(mrb_state* mrb, mrb_value /*self*/) {
  mrb_value words[kGetargWords];
  const ScriptWork* work = script_work_get(0);
  for (int i = 0; i < kGetargWords; ++i) {
    words[i] = mrb_fixnum_value(work != nullptr ? work->args[i] : 0);
  }
  return mrb_ary_new_from_values(mrb, std::size(words), words);
}

mrb_value wrp_api_rdstr(mrb_state* mrb, mrb_value /*self*/) {
  QvFuncArgs block{};
  wrp_api_int_args(mrb, "iiiiii|i", &block);
  const QvResult r = twin_call(mrb, kQvRow_rdstr, &block, script_state_index(mrb));
  return wrp_api_text(mrb, r.text, kRdstrMax);
}

// The write as a script makes it: the string variables 0-9 are accepted as
// sources on every interpreter. Nothing is recorded by the method itself.
mrb_value wrp_api_wrstr(mrb_state* mrb, mrb_value /*self*/) {
  QvFuncArgs block{};
  wrp_api_int_args(mrb, "iiiiiii|i", &block);
  script_api_error_save(mrb);
  wrstr_from_script(&block, script_state_index(mrb));
  script_api_error_restore(mrb);
  return mrb_fixnum_value(0);
}
