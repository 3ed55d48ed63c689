// touch_switches_internal.h - operations on the touch switches of the screens: the
// rows of tsw_list (base/tsw_records.h), their lookups by key code and by
// rectangle, the states set after a screen's switches are loaded, the word
// of a combo box and the selection bits of a list box.
//
// "Current" means the operated screen op_scrn. Screen indexes given here come
// from the runtime itself and must be rows of the tables.
#ifndef QV_EXECUTOR_TOUCH_SWITCHES_INTERNAL_H
#define QV_EXECUTOR_TOUCH_SWITCHES_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "base/tsw_records.h"
#include "parts/box_items.h"

struct DataField;

// ---- accessors ----

TouchSwitch* tsw_switches(std::int32_t screen);
std::int16_t tsw_switch_count(std::int32_t screen);
TswListRow* tsw_cur_row();
TouchSwitch* tsw_cur_switches();
std::int16_t tsw_cur_switch_count();
TswWinElem* tsw_cur_win_elems();
std::int16_t tsw_cur_win_count();
TswBitGroup* tsw_cur_bitgrps();
std::int16_t tsw_cur_bitgrp_count();
std::int16_t tsw_cur_combo_count();

// ---- lookups ----

// Index of the current screen's first switch with that key code; the switch
// count when none.
std::int16_t tsw_find_by_key(std::int16_t key_code);
// key_part_field and key_link_count are declared in base/screen_lists.h.
// The screen's switch array; *index = the last switch with exactly that
// rectangle that is a list box (kind character '#') or a combo box ('"'), -1
// when none or for another character.
TouchSwitch* tsw_find_list_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2,
                                   char kind_char, std::int16_t* index);
// tsw_state_set_by_rect, checkbox_state_by_rect and tsw_rect_mode2, which
// the parts call too, are declared in base/tsw_records.h, and
// tsw_rect_has_cursor in base/focus_records.h.

// ---- values ----

// tsw_word_read, tsw_word_write, listbox_bits_clear and listbox_bit_group
// are declared in parts/box_items.h.
// Selects or deselects the current item of list box index; a single-choice
// box first deselects every other item.
void listbox_item_toggle(TouchSwitch* switches, int index);

struct ListPopupDesc;
// Fills the drop-down description of combo box index of the current screen:
// 0, or -1 when desc is null, the switch has no combo data, or one of its
// drop-down elements is missing or of another sub-kind. The elements lie
// relative to the drop-down, which is centred on the screen.
int combo_popup_desc(int index, ListPopupDesc* desc);

// Shows the key part of a key link in its pressed or its normal colours.
void key_part_press(std::int16_t key);
void key_part_release(std::int16_t key);
// The display-part side of a data field's colour change: the parts that
// show field f of fields are drawn again, and the first key part (kind 9)
// among them takes the field's colours (keep 0 also clears its pressed
// flag).
void field_part_sync(DataField* fields, int f, int keep);

// init_tsw_states, which gives the switches of a screen just read their key
// codes and first states, is declared in parts/tsw_states.h: the ".def"
// reader calls it.

#endif
