// prop_rows.h - property rows of changed parts and colour texts.
#ifndef QV_PARTS_PROP_ROWS_H
#define QV_PARTS_PROP_ROWS_H

#include <cstdint>

#include "parts/part_id.h"

// One changed part of a screen; texts are owned copies (null when none).
struct PropRow {
  PartId id;            // bit 7 of the flags is the changed bit
  std::uint8_t hidden;  // low nibble requested display-off value, high nibble in force
  std::uint8_t nibble41;
  char* prev_text2;
  char* prev_text1;
  char* text2;
  char* text1;
  char* item_text;
  std::int32_t item_value;
};

struct PropRowList {
  std::uint16_t count;
  PropRow* rows;
};

// Frees every row with its texts and the row array; count 0. 0.
int free_prop_rows(PropRowList* list);
// Colour-substitution flags of the part's class (0 for null).
int part_class_color_flags(const PartId* id);
// "@%02X%02X%02X" of the palette colour of an index into 8 bytes; an index
// below 0 or above 255 gives eight zero bytes.
void color_index_to_text(int index, char* out);
// The name under which the symbol readers know it.
inline constexpr void (*color_to_hex_text)(int, char*) = color_index_to_text;

#endif
