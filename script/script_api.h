// script_api.h - the record a script module method leaves in ComParm when a
// call fails on the second interpreter, the API numbers of the methods, the
// substitute functions of the second interpreter and the checked allocation
// of the methods.
#ifndef QV_SCRIPT_SCRIPT_API_H
#define QV_SCRIPT_SCRIPT_API_H

#include <mruby.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/func_link.h"

// ComParm kind of a failed API call (with kComParmErrorBit).
constexpr std::uint16_t kComParmKindApiCall = 11;

// One row of the API number table: a module method's function and its
// number (200..470).
struct ScriptApiNumberRow {
  mrb_func_t function;
  std::int16_t number;
};

// The API number table in ascending order of number.
extern const std::span<const ScriptApiNumberRow> script_api_number_tbl;

// Records a failed call of a QV function: flags kind 11 with the error bit,
// the running script of interpreter index 1 and the function's FuncList
// code (when it has one). The text is not kept.
void script_api_error_set(mrb_state* mrb, const char* text, QvFunc function);
// The API number of the first row with that function; 0 when none.
int script_api_number_of(mrb_func_t function);
// On interpreter index 1 and a nonzero return code: the record of a failed
// module method with its API number, the code and the detail's low 16 bits.
void script_api_error_detail(mrb_state* mrb, mrb_func_t function, int return_code,
                             std::int32_t detail);
// The same for every return code.
void script_api_error_detail_always(mrb_state* mrb, mrb_func_t function, int return_code,
                                    std::int32_t detail);
// Interpreter index 1: keeps the record and clears ComParm.
void script_api_error_save(mrb_state* mrb);
// Interpreter index 1: puts the kept record back unless a new one was made.
void script_api_error_restore(mrb_state* mrb);
// The function to call for a QV function: on interpreter index 1 the
// substitute of the script link table with the same FuncList code, when
// there is one; otherwise the function itself.
QvFunc script_api_func_for_state(mrb_state* mrb, QvFunc function);
// A zeroed block of n + 1 bytes from the state's allocator (null for n
// below 1); when memory is short it raises RuntimeError "malloc error".
// Freed with mrb_free.
void* script_api_alloc(mrb_state* mrb, mrb_int n);

// No record saved.
void script_api_reset();

#endif
