// prop_get.h - property getters and the item texts of list and combo boxes.
#ifndef QV_PARTS_PROP_GET_H
#define QV_PARTS_PROP_GET_H

#include <cstdint>

// Copies at most n characters of item's text in the current language from
// texts[language][item] into the zeroed out: 0, or -1 when the text is
// missing.
int mlt_text_cell(char* const* const* texts, int item, int n, char* out);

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

#endif
