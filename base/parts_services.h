// parts_services.h - what the script modules and the controller data
// functions, which stand below the parts, call in them: declared here,
// defined in parts/.
//
// The screen module of the scripts sets and reads part properties, and the
// QV function "msghis" hands its arguments to the history queries. Every
// other name of the parts is declared in its own header of parts/, which the
// floors above include directly.
#ifndef QV_BASE_PARTS_SERVICES_H
#define QV_BASE_PARTS_SERVICES_H

#include <cstdint>

#include "base/func_link.h"

// ---- property changes and getters of the script modules ----

// A change from task index 0 is applied at once (apply_property_change),
// one from another index is queued (set_property_request).
int property_set_choice(std::int32_t screen, const char* part_id, std::int32_t code,
                        const char* value_text, std::int32_t value, int task_index);
// The state of a switch-backed part (codes 101 check box, 102 radio group -
// the part id text may be "RadioGroup" and the group number -, 103 list or
// combo selection) as an allocated block of words: {code} an error (or 0,
// no radio on), {1, value}, or {n, i1 .. in} the selected items. Never null.
std::int32_t* get_property_value(std::int32_t screen, const char* part_id, std::int32_t code);
// The text of item k of a list or combo box (code 104): "000" and the text,
// or "-" and the error code as two digits. Never null.
char* get_property_str(std::int32_t screen, const char* part_id, std::int32_t code,
                       std::int32_t item);
// Frees a block or text of the getters (nothing for null).
void free_property_result(void* result);

// ---- the message histories ----

// The body of the QV function "msghis": texts of a message log or history
// part (kinds 0 to 4) and its commands (kinds 20 to 22); log 1..4, or 0 for
// the log of the part on the link. task is the interpreter index.
QvResult msghis(std::int32_t log, std::int32_t kind, std::int32_t link, std::int32_t line,
                std::int32_t unused, std::int32_t value, std::int32_t value2, int task);

#endif
