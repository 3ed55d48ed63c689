// prop_get.h - property getters and the item texts of list and combo boxes.
#ifndef QV_PARTS_PROP_GET_H
#define QV_PARTS_PROP_GET_H

// Copies at most n characters of item's text in the current language from
// texts[language][item] into the zeroed out: 0, or -1 when the text is
// missing.
int mlt_text_cell(char* const* const* texts, int item, int n, char* out);

#include <cstdint>

// The value of a switch-backed part's property as an allocated block of
// 32-bit integers {count, value 1 .. value count} ({code} for an error);
// never null. part_id may be "RadioGroup" and a number.
std::int32_t* get_property_value(std::int32_t screen, const char* part_id, std::int32_t code);
// The text of a list or combo box item: "000" and the text, or "-" and the
// error code as two digits; allocated, never null.
char* get_property_str(std::int32_t screen, const char* part_id, std::int32_t code,
                       std::int32_t item);
// Frees a block or text of the getters (nothing for null).
void free_property_result(void* result);

#endif
