// part_id.h - part identifiers: the class and number of a part, written as
// six digits in the screen data, with a role and a sub-kind.
#ifndef QV_PARTS_PART_ID_H
#define QV_PARTS_PART_ID_H

#include <cstdint>

#include "base/part_records.h"

// The classes, roles and flag bits of a PartId are given with the record
// (base/part_records.h).

// 0, or -1 when id or text is null, the text is not exactly six digits or its
// class is outside 1 to 37: sets class, number and flags 0, then the sub-kind
// unless negative.
int parse_part_id(PartId* id, const char* text, int subkind);
// Writes role & 15 into the low four bits of the flags (255 keeps them).
void part_id_set_role(PartId* id, int role);
// Writes the sub-kind & 7 into bits 4 to 6 of the flags (255 keeps them);
// the flags byte (0 for null).
int part_id_set_subkind(PartId* id, int subkind);
// Bits 4 to 6 of the flags (0 for null).
int part_id_subkind(const PartId* id);
// 1 when a is of class 11 and a and b have the same class and number.
int is_same_tqvinput(const PartId* a, const PartId* b);

// The role nibble (0 for null).
int part_id_role(const PartId* id);
// 1 when class and number are equal (the flags are not compared).
int part_id_equal(const PartId* a, const PartId* b);

// ---- lookups of a screen's parts and their switches ----

// A check box found for a part: on is 0 or 1, switch -1 none.
struct PartSwitchRef {
  PartId id;
  std::int16_t on;
  std::int16_t switch_index;
};

struct ComboBoxData;
struct ListBoxData;
struct TswBitGroup;

// A combo box found for a part (switch -1, pressed -1, data null, count 0
// when none).
struct ComboRef {
  PartId id;
  std::int16_t switch_index;
  std::int16_t pressed_index;
  ComboBoxData* combo;
  std::int16_t combo_count;
};

// A list box found for a part.
struct ListRef {
  PartId id;
  std::int16_t switch_index;
  std::int16_t pressed_index;
  ListBoxData* listbox;
  TswBitGroup* bit_groups;
  std::int16_t bit_group_count;
};

// The state of a radio group as a part's lookup gives it.
struct RadioRef {
  std::int16_t group;
  std::int16_t state;  // selected radio index, -1 none on, -2 no radio, -3 group not offered
};

// What a switch found by its rectangle holds.
struct SwitchRectInfo {
  std::int16_t pressed_index;
  std::int16_t state;
  std::int16_t group;
  std::int16_t radio_index;
  std::uint8_t output_mode;
};

// The first displayed part of the screen with that identifier whose kind is
// not 11 and whose role is 1, 4 or 8; null when none.
DispPartRec* find_display_part(std::int32_t screen, const PartId* id);
// (selected member's radio index) + 1 of the screen's radio group, 0 when no
// member is on; -3 for group 0 or no radio switch of that group, -11 when
// the screen has no touch switches.
int radio_group_state(std::int32_t screen, int group);
// 0; fills out for the radio group of the part (left untouched when neither
// a part nor the screen's no-radio list names the group).
int find_radio_part(std::int32_t screen, const PartId* id, int group, RadioRef* out);
// The selection of the radio group as property 102 gives it: -10 when the
// group has no radio, else the selected member + 1 (0 none).
int radio_group_value(std::int32_t screen, const PartId* id, int group);
// Index of the screen's first switch of that type with exactly that
// rectangle, with its details in *out; -1 when none.
int find_switch_by_rect(int type, std::int32_t screen, int x1, int y1, int x2, int y2,
                        SwitchRectInfo* out);
// The check box / combo box / list box switch of a part: 0, or -3 when the
// part has none.
int find_checkbox_part(std::int32_t screen, const PartId* id, PartSwitchRef* out);
int find_combo_part(std::int32_t screen, const PartId* id, ComboRef* out);
int find_list_part(std::int32_t screen, const PartId* id, ListRef* out);
// Property 101 of a part: 0 or 1, -10 for a part whose getters answer so,
// -3 when it has no check box.
int checkbox_value(std::int32_t screen, const PartId* id);
// Fill a reference from the screen's switch index (negative: the empty
// reference).
void combo_ref_fill(std::int32_t screen, int index, ComboRef* out);
void list_ref_fill(std::int32_t screen, int index, ListRef* out);

// Index of the position a displayed part stands at, with the position in
// *out: the value of its position source (0 without one); -1 when that index
// is not one of its positions.
int part_position(const DispPartRec* part, PartPos* out);

#endif
