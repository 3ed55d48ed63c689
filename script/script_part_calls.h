// script_part_calls.h - the part properties that the screen module of the
// scripts sets and reads, called through a record that the executor fills
// at task entry: the parts stand above the scripts, so no file of script/
// calls them by name.
#ifndef QV_SCRIPT_SCRIPT_PART_CALLS_H
#define QV_SCRIPT_SCRIPT_PART_CALLS_H

#include <cstdint>

// The parts' functions of the calls (parts/prop_queue.h, parts/prop_get.h).
// The record starts with safe defaults: a change is refused (-11), the
// getters give the refusal as their result ({-11} and "-11"), never null,
// and the free releases a block or text of either.
struct ScriptPartCalls {
  // Applies a change at once from task index 0, queues it from the others:
  // 0 or a negative property result.
  int (*property_set_choice)(std::int32_t screen, const char* part_id, std::int32_t code,
                             const char* value_text, std::int32_t value, int task_index);
  // The state of a switch-backed part as an allocated block of words:
  // {code} an error (or 0, no radio on), {1, value}, or {n, i1 .. in}.
  // Never null.
  std::int32_t* (*get_property_value)(std::int32_t screen, const char* part_id,
                                      std::int32_t code);
  // The text of item k of a list or combo box: "000" and the text, or "-"
  // and the error code as two digits. Never null.
  char* (*get_property_str)(std::int32_t screen, const char* part_id, std::int32_t code,
                            std::int32_t item);
  // Frees a block or text of the getters (nothing for null).
  void (*free_property_result)(void* result);
};
extern ScriptPartCalls script_part_calls;
// Puts the safe defaults back into script_part_calls.
void script_part_calls_reset();

#endif
