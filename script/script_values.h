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

// The current script number of a task index (shared by both interpreters).
std::uint16_t script_current_number(int task_index);
void script_current_number_set(std::uint16_t number, int task_index);

#endif
