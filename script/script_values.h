// script_values.h - script variables and the per-task work block.
#ifndef QV_SCRIPT_SCRIPT_VALUES_H
#define QV_SCRIPT_SCRIPT_VALUES_H

#include <cstdint>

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

// The script result 990000000: the value the QV function "script" returns.
extern double script_result_value;

// ---- field input values (990000001..990000007), set by a field write ----
void set_field_input_char(std::int8_t value);
void set_field_input_short(std::int16_t value);
void set_field_input_long(std::int32_t value);
void set_field_input_uchar(std::uint8_t value);
void set_field_input_ushort(std::uint16_t value);
void set_field_input_ulong(std::uint32_t value);
void set_field_input_double(double value);

#endif
