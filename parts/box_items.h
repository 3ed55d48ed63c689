// box_items.h - the items of the list boxes and combo boxes as the screens
// keep them: items added and deleted at run time (by the part properties and
// the executor alike), the selection bits of a list box, the word of a combo
// box and the scroll thumb's height.
//
// Item texts are kept per language, one array of item slots a language
// (base/tsw_records.h); a text holds at most 1029 characters. A switch is
// given by screen and switch index; a screen index must be a row of
// tsw_list.
#ifndef QV_PARTS_BOX_ITEMS_H
#define QV_PARTS_BOX_ITEMS_H

#include <cstdint>

#include "base/tsw_records.h"

constexpr int kListItemTextMax = 1029;
// Word of a list box's scroll-bar row that holds its thumb's height.
constexpr int kElemThumbHeight = 32;

// 1 while the cursor walks the rows of the list box that holds the focus.
extern std::int32_t list_row_cursor;
// Power-on state: the list cursor on the first row (list_row_cursor 0).
void box_items_reset();

// ---- items (0 done, 1 refused) ----

int listbox_item_add(std::int32_t screen, int index, const char* text);
int listbox_item_delete(std::int32_t screen, int index, int item);
int combo_item_add(std::int32_t screen, int index, const char* text);
int combo_item_delete(std::int32_t screen, int index, int item);

// ---- bits and words ----

// Changes bit n mod 8 of the byte n / 8 after the action's location
// (kVarBitSet, kVarBitReset): 0, or -1 when the write fails or the byte lies
// outside the variable.
int tsw_bit_write_nth(const TswBitAction& action, int n, int op);
// Deselects every item of list box index of the operated screen (its bits
// reset, each flag cleared whose write succeeded); the bit-group count of
// the operated screen.
std::int16_t listbox_bits_clear(TouchSwitch* switches, int index);
// The bit group of a list box of the operated screen (its key is the box's
// watch index); null when none.
TswBitGroup* listbox_bit_group(const TouchSwitch* sw);
// The 16-bit value of the switch's word variable (block 1).
std::int16_t tsw_word_read(const TouchSwitch* sw);
// Writes it: 0, or -1.
int tsw_word_write(const TouchSwitch* sw, std::int16_t value);

// ---- lookups ----

// The item slots of one language, null when the box has no such language.
char** tsw_item_slots(TswItemTexts texts, int languages, int lang);
// The list row of the box of that sub-kind (and row number for list rows)
// in the screen's row; with fallback the box's first one of the kind when no
// row has the number; -1 when none.
int tsw_box_elem(const TswListRow& row, const TouchSwitch& sw, int kind, int number,
                 bool fallback = false);
// True when switch index of the operated screen holds the screen's focus.
bool tsw_holds_focus(std::int32_t screen, int index);

// Thumb height of a list of count items, visible rows shown, in a box h dots
// high: at least 5.
int listbox_thumb_height(int visible, int count, int h);

#endif
