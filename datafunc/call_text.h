// call_text.h - QV function calls stored as text: a name and its arguments
// in parentheses ("rdpmc(9,100,0)") or in brackets ("rdpmc[9_100_0]").
//
// Screen data names the function of a button, the source of a lamp or meter
// and the reader or writer of a field by a call text. The plain form gives
// decimal integer arguments separated by ","; names beginning with "usr_",
// "str_" or "histOpButton" take their argument text unparsed (raw form). The
// bracket form, with the arguments joined by "_", serves the error traces.
#ifndef QV_DATAFUNC_CALL_TEXT_H
#define QV_DATAFUNC_CALL_TEXT_H

#include <cstddef>
#include <cstdint>

#include "datafunc/qvfunc_table.h"

// Result codes of the call-text functions (0 or more: success).
constexpr int kCallTextNoFunction = -1;
constexpr int kCallTextSyntax = -2;  // ")" missing, too many arguments, a number too long
constexpr int kCallTextFailed = -3;  // the function ran and set qvfunc_err_flag
constexpr int kCallTextOtherFunction = -4;
// Result of the bracket-form helpers for a bad count or text.
constexpr int kFuncArgsBad = 101;

// Longest raw argument text; the raw buffer holds it and a terminator.
constexpr std::size_t kRawArgMax = 80;
// Longest name of the bracket form.
constexpr std::size_t kBracketNameMax = 30;

// Set to 1 by a failing QV function; the evaluators of call texts clear it
// before each call and turn it into kCallTextFailed.
extern std::int32_t qvfunc_err_flag;

// Parses a plain call text: *function (illegal_qvfunc for an unknown name),
// up to max slots of args (the caller clears them) and the row's task-index
// flag. Returns the slots filled, or -2 for a syntax error (nothing to call). Fewer
// arguments than the row's count minus one show "QVfunc argument is wrong"
// with the text; the result stands.
int call_text_parse(const char* text, QvFunc* function, QvFuncArgs* args, int max,
                    std::uint8_t* task_index_flag);
// 1 when name is the row of a PMC real writer (kQvRealWriter) and slot is
// 3, its double argument: text is read as a double into slots[3] and
// slots[4]; else 0.
int parse_real_write_value(const char* name, int slot, const char* text, std::int32_t* slots);
// Reads a value through a read call text. *decimals holds the field's
// decimal places on entry and the value's (-1 none) on return; *error is set
// to 0 on entry, nonzero on failure.
void field_read_call(const char* text, std::int32_t* value, std::int16_t* decimals, int* error);
// Room for a call text that field_call_rebuild makes: a name and 15 numbers.
constexpr std::size_t kRebuiltCallSize = 256;
// The call text "name(a0,a1,...)" of a reader row that a field reads with its
// decimal count: its rebuilt_argc arguments from args (0 where args is
// null), cut to size bytes.
void field_call_rebuild(const QvFuncRow& row, const QvFuncArgs* args, char* text,
                        std::size_t size);
// The value sources of key fields (args: the field's FkParamRow of
// base/field_param_rows.h). FKfunc gives a 32-bit value in value, FKfuncDouble a
// double in real.
QvResult FKfunc(void* args, int second);
QvResult FKfuncDouble(void* args, int second);

// call_text_parse without the flag, max 15.
int call_text_parse_args(const char* text, QvFunc* function, QvFuncArgs* args);
// Parses a raw-form call text: *function and the argument text in raw (at
// least kRawArgMax + 1 bytes). Returns the characters copied (0 also without
// "("), or kCallTextSyntax when no ")" ends them within kRawArgMax.
int call_text_split(const char* text, QvFunc* function, char* raw);

// Evaluates a call text and returns the function's result as the row's
// result kind gives it (texts as the whole QvResult only). On failure *error
// gets -1, -2 or -3 and the code (parse failures) or the function's result
// comes back; success leaves *error untouched.
QvResult call_text_eval(const char* text, int* error);
// call_text_eval narrowed to 32 bits (texts give 0, doubles their integer
// part clamped to 32 bits, a NaN 0).
std::int32_t call_text_exec(const char* text, int* error);
// Evaluates the call text of a PMC real reader (kQvRealReader) into
// *value: *error -4 for another function, a negative parse code, -3 when
// the function failed, else unchanged; 0.
int call_text_read_real(const char* text, double* value, int* error);
// The same for the call text of a PMC real writer (kQvRealWriter) with the
// value to write (slots 3 and 4 of the record).
void call_text_write_real(const char* text, double value, int* error);
// Evaluates a call text and hands value to the function as its second
// parameter (rows with the task-index flag get task index 0 instead): 0, or
// the negative parse code (also in *error).
int call_text_call_with_value(const char* text, int* error, std::int32_t value);

// Writes value (with its decimal count; -1 an empty input) through a write
// call text; *error gets a negative code when the text cannot be parsed.
void field_write_call(const char* text, std::int32_t value, std::int16_t decimals, int* error);
// The same through the row the text names as its record keeps it (the
// switch's TswAction::row), so that the writer's facts are not looked up by
// name again.
void field_write_row(const QvFuncRow* row, const char* text, std::int32_t value,
                     std::int16_t decimals, int* error);

// Bracket form of a call into out (out_size bytes, cut to fit): the name, "["
// the n values joined by "_" and "]": 0; n outside 1..15 gives the name and
// "[]" and kFuncArgsBad.
int func_args_join(const char* name, int n, const std::int32_t* values, char* out,
                   std::size_t out_size);
// Splits a bracket-form text into its name (at least kBracketNameMax + 1
// bytes), *n and up to 15 values: 0, or kFuncArgsBad when no "]" ends the
// arguments within 80 characters or a value does not fit 32 bits.
int func_args_split(const char* text, char* name, int* n, std::int32_t* values);

// No error of a QV function noted.
void call_text_reset();

#endif
