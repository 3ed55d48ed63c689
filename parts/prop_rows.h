// prop_rows.h - property rows of changed parts and colour texts.
#ifndef QV_PARTS_PROP_ROWS_H
#define QV_PARTS_PROP_ROWS_H

#include <cstdint>

#include "base/part_records.h"
#include "parts/part_id.h"
// Colour-substitution flags of the part's class (0 for null).
int part_class_color_flags(const PartId* id);
// "@%02X%02X%02X" of the palette colour of an index into 8 bytes; an index
// below 0 or above 255 gives eight zero bytes.
void color_index_to_text(int index, char* out);
// The name under which the symbol readers know it.
inline constexpr void (*color_to_hex_text)(int, char*) = color_index_to_text;

#endif
