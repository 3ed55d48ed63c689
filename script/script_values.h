// script_values.h - script variables by number, the per-task work block, the
// string slots and the integer conversions with their range checks.
//
// Variable numbers:
//   990000000..990000099  system variables (script result, field input, ...)
//   9900001nn..9900009nn  the ScriptWork block of the running task index
//   everything else       CNC custom macro or P-code variables; numbers above
//                         9999999 carry the CNC path in their leading digits
#ifndef QV_SCRIPT_SCRIPT_VALUES_H
#define QV_SCRIPT_SCRIPT_VALUES_H

#include <cstddef>
#include <cstdint>

#include "base/alloc.h"  // kScriptTaskIndexes
#include "datafunc/field_inputs.h"

// The work block of a script task index: the ScriptWork variables of the
// scripts (the power-on sequence allocates the block of task index 0).
constexpr int kScriptWorkValues = 10;
constexpr int kScriptWorkArgs = 14;
struct ScriptWork {
  std::int8_t bval[kScriptWorkValues];
  std::int16_t wval[kScriptWorkValues];
  std::int32_t lval[kScriptWorkValues];
  std::uint8_t ubval[kScriptWorkValues];
  std::uint16_t uwval[kScriptWorkValues];
  std::uint32_t ulval[kScriptWorkValues];
  double dval[kScriptWorkValues];
  std::int32_t args[kScriptWorkArgs];
  std::int32_t str_results[kScriptWorkArgs];  // text handles
};

// The work block of a task index (null when none is set).
ScriptWork* script_work_get(int task_index);
void script_work_set(ScriptWork* block, int task_index);

// ---- variable numbers ----
constexpr std::uint32_t kVarResult = 990000000;      // script_result_value
constexpr std::uint32_t kVarInputI8 = 990000001;     // field input, signed 8-bit
constexpr std::uint32_t kVarInputI16 = 990000002;
constexpr std::uint32_t kVarInputI32 = 990000003;
constexpr std::uint32_t kVarInputU8 = 990000004;
constexpr std::uint32_t kVarInputU16 = 990000005;
constexpr std::uint32_t kVarInputU32 = 990000006;
constexpr std::uint32_t kVarInputDouble = 990000007;
constexpr std::uint32_t kVarMsgBoxAnswer = 990000008;
constexpr std::uint32_t kVarScratch = 990000099;
constexpr std::uint32_t kVarStringFirst = 990000900;  // string variables 900..909

// Result codes of the reads and writes by number.
constexpr int kVarOk = 0;
constexpr int kVarReadFailed = 5;   // a read failed on task index 1 or 2
constexpr int kVarWriteFailed = 6;  // a write failed (the writer showed its box)
constexpr int kVarReadOnly = 7;     // a read-only system variable
constexpr int kVarNanResult = 10;   // NaN refused by the result variable

// The script result 990000000 (script_result_value) and the field input
// values are declared in datafunc/field_inputs.h.
// The 16-bit error word set by the reads and writes on task index 1.
extern std::int16_t script_var_error;

// Reads variable number into *value: 0 or 5. Reads never fail on task index
// 0: a variable that cannot be read shows its box and reads as 0.
int script_var_read(std::uint32_t number, double* value, int task_index);
// Writes value into variable number: 0, 6, 7 or 10.
int script_var_write(std::uint32_t number, double value, int task_index);

// CNC macro (and P-code) variables through the platform; numbers above
// 9999999 select the CNC path of their leading digits for the access. The
// platform's return code.
int macro_var_read(double* value, std::uint32_t number, int task_index);
int macro_var_write(double value, std::uint32_t number, int task_index);

// Integer conversions of script values: NaN gives 0; a value outside the
// target range (infinities included) reports a range error (name code says
// what was converted) and gives 0; otherwise the value cut toward zero (the
// uint32 form keeps the low 32 bits, so -1 gives 0xFFFFFFFF).
std::int32_t script_to_int32(double value, std::uint32_t name_code, int task_index);
std::uint32_t script_to_uint32(double value, std::uint32_t name_code, int task_index);
// Name codes of the conversions (ScriptWork writes pass the variable number).
constexpr std::uint32_t kNameScriptResult = 101;
constexpr std::uint32_t kNameCallArgs = 102;
constexpr std::uint32_t kNameShiftLeft = 103;
constexpr std::uint32_t kNameShiftRight = 104;
constexpr std::uint32_t kNameAnd = 105;
constexpr std::uint32_t kNameOr = 106;
constexpr std::uint32_t kNameXor = 107;
constexpr std::uint32_t kNameVarNumber = 201;
// Reports a range error: the box on task index 0, ComParm on the others.
// uint_format 1 shows the value by "%.0f", else "%.0f.".
void script_range_error(std::uint32_t name_code, double value, int uint_format, int task_index);


// The answer of the last script message box (990000008) is stored by
// msgbox_answer_set (script/msgbox.h).

// ---- string slots and text handles ----
// Eleven slots of 256 bytes shared by all task indexes: slots 0-9 hold the
// string variables 990000900..990000909, slot 10 the text read by rdstr.
// Scripts see a text as a handle number, never as an address.
constexpr int kScriptStringSlots = 11;
constexpr std::size_t kScriptStringSize = 256;
constexpr int kScriptStringRdstr = 10;
// Allocates the slots when still missing.
void script_strings_alloc();
// The handle of slot n (0..10); handles are nonzero.
std::int32_t script_string_handle(int slot);
// The slot of a handle (0..10), -1 when the value names no slot.
int script_string_slot_of(double value);
// The text of the string slot a handle names, null for an unknown handle.
const char* script_text_of_handle(std::int32_t handle);
// Copies text (at most 255 characters, the rest of the slot zeroed) into a
// slot that exists.
void script_string_set(int slot, const char* text);
// Empties the 11 slots and the 14 string results of the task index, and a
// result variable that holds a slot handle (before every run).
void script_strings_clear(int task_index);

// Bodies of the script methods getmacvalstr / setmacvalstr / getmacval.
// *text is the text of the variable (null when it has none): 0 or 5.
int macro_var_read_str(std::uint32_t number, const char** text, int task_index);
// 0, 6 or 7.
int SetMacroValueStr(std::uint32_t number, const char* text, int task_index);
double macro_var_get(std::uint32_t number, int task_index);

// The body of the QV function wrstr as scripts call it: the string
// variables 0-9 are accepted as sources (the row itself refuses them for
// call texts of the screen data).
struct QvResult;
QvResult wrstr_from_script(void* args, int second);

// Clears the error fields of ComParm (script number -1, the others 0).
void comparm_clear_error();

// The shown script number of a task index: the current number below 1000,
// the number minus 1000 from 1000 on.
int script_shown_number(int task_index);
// The current script number of a task index, kept by the runners.
std::uint16_t script_current_number(int task_index);
void script_current_number_set(std::uint16_t number, int task_index);

// No variable error, no box answer, the string slots and the work blocks
// freed (a caller that lent a block of its own takes it back first).
void script_values_reset();

#endif
