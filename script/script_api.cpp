// script_api.cpp - the API error record of the second interpreter, the API
// numbers and the checked allocation of the script module methods.
#include "script/script_api.h"

#include <cstring>

#include "base/script_status.h"
#include "datafunc/qvfunc_table.h"
#include "script/runners.h"

namespace {

// Keeps the failure record in ComParm for interpreter index 1; on other states the record
// functions change nothing. Save copies the record into one static slot and clears ComParm, and
// restore copies it back only while flags is still 0. The slot holds one record, so a second save
// before the restore replaces the first. Function lookups by number and by link table, and a
// zeroing allocator, serve the same module methods.
constexpr std::uint16_t kApiCallFailed = kComParmErrorBit | kComParmKindApiCall;

// The five fields of a saved record.
struct SavedRecord {
  std::uint16_t flags;
  std::int16_t script_number;
  std::int16_t function_number;
  std::int16_t return_code;
  std::int32_t detail;
};
// The same values that script_api_error_save leaves in ComParm, so restoring without a save
// changes nothing in a cleared record.
constexpr SavedRecord kNoSavedRecord = {0, -1, 0, 0, 0};
SavedRecord saved = kNoSavedRecord;

// ComParm when the state is interpreter index 1, else null.
ComParm* second_record(mrb_state* mrb) {
  // The result is also null when pComParm itself is null, so one check in each caller covers both
  // cases.
  return script_state_index(mrb) == 1 ? drmTimerSetting.pComParm : nullptr;
}

std::int16_t running_script() {
  // Script 1005 is recorded as 5; before any script number is set, 0 gives -1000.
  return static_cast<std::int16_t>(script_mrb_number(1) - kFirstMrubyScript);
}

void detail_record(ComParm* parm, mrb_func_t function, int return_code, std::int32_t detail) {
  parm->flags = kApiCallFailed;
  parm->script_number = running_script();
  parm->function_number = static_cast<std::int16_t>(script_api_number_of(function));
  parm->return_code = static_cast<std::int16_t>(return_code);
  // Only the low 16 bits stay, read as signed: 40000 becomes -25536.
  parm->detail = static_cast<std::int16_t>(detail);
}

}  // namespace

void script_api_error_set(mrb_state* mrb, const char* /*text*/, QvFunc function) {
  ComParm* parm = second_record(mrb);
  if (parm == nullptr) return;
  const int code = funclist_code_of(function);
  // Without a FuncList code the earlier function_number stays, as return_code and detail do in
  // either case.
  if (code >= 0) parm->function_number = static_cast<std::int16_t>(code);
  parm->flags = kApiCallFailed;
  parm->script_number = running_script();
}

int script_api_number_of(mrb_func_t function) {
  for (const ScriptApiNumberRow& row : script_api_number_tbl) {
    if (row.function == function) return row.number;
  }
  return 0;
}

void script_api_error_detail(mrb_state* mrb, mrb_func_t function, int return_code,
                             std::int32_t detail) {
  ComParm* parm = second_record(mrb);
  // A return code of 0 leaves an earlier record untouched.
  if (parm != nullptr && return_code != 0) detail_record(parm, function, return_code, detail);
}

void script_api_error_detail_always(mrb_state* mrb, mrb_func_t function, int return_code,
                                    std::int32_t detail) {
  ComParm* parm = second_record(mrb);
  if (parm != nullptr) detail_record(parm, function, return_code, detail);
}

void script_api_error_save(mrb_state* mrb) {
  ComParm* parm = second_record(mrb);
  if (parm == nullptr) return;
  saved = {parm->flags, parm->script_number, parm->function_number, parm->return_code,
           parm->detail};
  parm->flags = 0;
  parm->script_number = -1;
  parm->function_number = 0;
  parm->return_code = 0;
  parm->detail = 0;
}

void script_api_error_restore(mrb_state* mrb) {
  ComParm* parm = second_record(mrb);
  // Nonzero flags mean a failure was recorded since the save, and that newer record wins.
  if (parm == nullptr || parm->flags != 0) return;
  parm->flags = saved.flags;
  parm->script_number = saved.script_number;
  parm->function_number = saved.function_number;
  parm->return_code = saved.return_code;
  parm->detail = saved.detail;
}

QvFunc script_api_func_for_state(mrb_state* mrb, QvFunc function) {
  if (script_state_index(mrb) != 1 || drmTimerSetting.pFuncLinkTable == nullptr) return function;
  const int code = funclist_code_of(function);
  // A row with a null function ends the table.
  for (const FuncLinkRow* row = drmTimerSetting.pFuncLinkTable; row->function != nullptr; ++row) {
    if (row->code == code) return row->function;
  }
  return function;
}

void* script_api_alloc(mrb_state* mrb, mrb_int n) {
  if (n < 1) return nullptr;
  // The extra byte stays zero, so n bytes of text written here remain terminated: n = 5 takes 6
  // bytes.
  const std::size_t size = static_cast<std::size_t>(n) + 1;
  void* block = mrb_malloc_simple(mrb, size);
  if (block == nullptr) {
    // mrb_malloc_simple returns null instead of raising, so the error is raised here;
    // mrb_exc_raise does not return, and the memset never sees null.
    mrb_exc_raise(mrb, mrb_exc_new(mrb, mrb_class_get(mrb, "RuntimeError"), "malloc error",
                                   sizeof "malloc error" - 1));
  }
  std::memset(block, 0, size);
  return block;
}

void script_api_reset() { saved = kNoSavedRecord; }
