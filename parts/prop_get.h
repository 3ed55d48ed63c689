// prop_get.h - property getters and the item texts of list and combo boxes.
#ifndef QV_PARTS_PROP_GET_H
#define QV_PARTS_PROP_GET_H

#include <cstdint>

#include "base/parts_services.h"

// Copies at most n characters of item's text in the current language from
// texts[language][item] into the zeroed out: 0, or -1 when the text is
// missing.
int mlt_text_cell(char* const* const* texts, int item, int n, char* out);

#endif
