// prop_rows_internal.h - property values, colour texts and the property rows of
// changed parts.
//
// A property change names a part, a property code and a value text; it is
// decoded into a PropValues record. Colours travel as texts "@RRGGBB" and
// map onto the fixed 3-3-2 palette of 256 colours. A screen keeps one
// PropRow per part whose properties were changed: its texts, its display-off
// nibbles and a changed bit that the redraw clears.
#ifndef QV_PARTS_PROP_ROWS_INTERNAL_H
#define QV_PARTS_PROP_ROWS_INTERNAL_H

#include <cstdint>

#include "base/part_records.h"
#include "parts/part_id.h"
#include "parts/part_redraw.h"

// Property codes.
enum PropCode : int {
  kPropText2 = 1,
  kPropText1 = 2,
  kPropTexts = 3,
  kPropColorFirst = 11,  // text colour of state 2
  kPropTextColor1 = 12,
  kPropTextColors = 13,
  kPropColorLast = 24,  // list colour 5
  kPropMaximum = 31,
  kPropMinimum = 32,
  kPropNibble41 = 41,
  kPropDisplayOff = 42,
  kPropAddItem = 51,
  kPropDeleteItem = 52,
};

// Colour slots of attribute entries, and the bits of a class's colour flags
// that pick which fills take which colour.
constexpr std::uint8_t kSlotFill = 0;
constexpr std::uint8_t kSlotBorder1 = 1;
constexpr std::uint8_t kSlotBorder2 = 2;
constexpr int kFlagsOneFill = 0x01;
constexpr int kFlagsFirstAndThird = 0x02;
constexpr int kFlagsLabel = 0x04;
constexpr int kFlagsLastFill = 0x08;
constexpr int kFlagsPairedFill = 0x10;
constexpr int kFlagsBaseAsFace = 0x20;
constexpr int kFlagsBaseBack = 0x40;
constexpr int kFlagsFaceSwap = 0x80;

// kColorTextSize, the size of a colour text, is given in parts/part_redraw.h.
constexpr int kPropColorSlots = kPropColorLast - kPropColorFirst + 1;

// Bits of PropValues::range_flags and of the nibble bytes.
constexpr std::uint8_t kPropMaxGiven = 0x01;
constexpr std::uint8_t kPropMinGiven = 0x02;
constexpr std::uint8_t kPropNibbleGiven = 0x80;

// Forms of prop_values_fill.
constexpr int kPropFormPlain = 0;
constexpr int kPropFormLabel = 1;

// One decoded change. Texts are borrowed from the change (null not given);
// a colour slot whose first byte is 0 is not given.
struct PropValues {
  std::uint8_t range_flags;
  std::uint8_t nibble42;
  std::uint8_t nibble41;
  const char* text2;
  const char* text1;
  char colors[kPropColorSlots][kColorTextSize];  // slot of code c at c - 11
  double maximum;
  double minimum;
  std::int32_t item_value;  // -1 none
  const char* item_text;
  std::int32_t delete_index;  // -1 none
};

// The colour slot of a code 11 to 24.
inline char* prop_color_slot(PropValues* v, int code) { return v->colors[code - kPropColorFirst]; }

// Clears the record (texts null, item value and delete index -1). With the
// free flag the three texts are first freed as owned copies.
void prop_values_reset(PropValues* v, int free_texts);
// Stores a change in its slot; the label form also sets the state-1 text for
// code 1 and colour slot 12 for code 11. Other codes change nothing.
void prop_values_fill(int form, int code, const char* text, std::int32_t value, PropValues* v);

// ---- colours ----

// "@" + the six characters + NUL into out (kColorTextSize bytes).
void color_text(char* out, const char* six);
// -1 for an empty text; else the palette index nearest to the colour after
// its first character.
int color_text_to_index(const char* text);
// Palette index 0..255 nearest to the hexadecimal RRGGBB text (Manhattan
// distance, the lowest index on a tie).
int color_text_index(const char* hex);
// red | green << 8 | blue << 16 of a palette index.
std::uint32_t palette_rgb(int index);
// Colour-substitution flags of the part's class (0 for null).
int part_class_color_flags(const PartId* id);

// ---- property rows ----

// 1-based index of the screen's prop_chg_crt row with that class and number
// into *out, 0 when none.
void prop_row_find(std::int32_t screen, const PartId* id, std::uint16_t* out);
// Appends a row for id: the new count (the row's 1-based index); -1 for a
// null argument, -2 when the rows cannot grow.
int prop_row_append(PropRowList* list, const PartId* id);
// A nonzero index is handed back as it is; 0 appends a row for id to the
// screen's prop_chg_crt list. 0, or -11 when that fails.
int prop_row_get(std::uint16_t index, std::int32_t screen, const PartId* id, std::uint16_t* out);
// The screen's prop_chg_crt row of id, found or appended: 0; -1 null id; -11
// when the append fails.
int prop_row_find_or_add(std::int32_t screen, const PartId* id, std::uint16_t* out);
// Bit 7 of the row's flags (0 for null) / set / clear.
int prop_row_changed(const PropRow* row);
void prop_row_set_changed(PropRow* row);
void prop_row_clear_changed(PropRow* row);
// Clears the row; with the free flag its five texts are freed first.
void prop_row_reset(PropRow* row, int free_texts);

#endif
