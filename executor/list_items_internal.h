// list_items_internal.h - the list boxes and combo boxes as the screens show
// them: the selection bits of a list box, its scrolling, and the drawing of
// both kinds of box. Their items, added and removed at run time, and the
// bits and words they write are in parts/box_items.h.
//
// The boxes of the operated screen are drawn after a screen load and
// refreshed once a pass of the screen loop.
#ifndef QV_EXECUTOR_LIST_ITEMS_INTERNAL_H
#define QV_EXECUTOR_LIST_ITEMS_INTERNAL_H

#include <cstdint>

#include "base/executor_services.h"
#include "base/export.h"
#include "base/tsw_records.h"
#include "parts/box_items.h"

// list_row_cursor and listbox_thumb_height are declared in
// parts/box_items.h.

// ---- counting, bits, scrolling ----

// The language of the boxes: the multi-language index, its default when none
// is chosen, 0 without multi-language texts.
std::int16_t listbox_lang();
// Leading non-empty slots of the box language (0 when the box has no such
// language), at most slots.
int listbox_lang_item_count(TswItemTexts texts, int languages, int slots);
// Reads the selection flags of list box index from its bits (only the
// visible rows when visible_only): 1 when a flag changed.
int listbox_bits_refresh(TouchSwitch* switches, int index, int visible_only);
// True when the box shows its scroll layout (scroll bar always on, or more
// items than rows): its rows lie in their first rectangles, else in their
// second.
bool listbox_scrolls(const ListBoxData& lb);
// A page back (key 143) or on (any other key): 1 when the list moved.
int listbox_page(TouchSwitch* sw, TouchSwitch* switches, int key, TswWinElem* elems, int count);
// A line up (key 139) or down (any other key): 1 when the list moved.
int listbox_line(TouchSwitch* sw, TouchSwitch* switches, int key, TswWinElem* elems, int count);

// ---- drawing (the operated screen) ----

// Draws the visible rows of a list box, with all or focus set also its
// scroll buttons and thumb; listbox_redraw is listbox_draw(0, focus, box).
void listbox_draw(int all, int focus, TouchSwitch* box);
void listbox_redraw(int focus, TouchSwitch* box);
// Draws visible row row (1-based) of a list box, highlighted or not.
void listbox_line_draw(TouchSwitch* box, int row, int highlighted);
// The scroll bar of a list box with its thumb (the bar only when bar_shown
// is 1), and one scroll button.
void listbox_thumb_draw(TouchSwitch* switches, int index, TswWinElem* elems, int count,
                        int bar_shown);
void listbox_button_draw(int pressed, TswWinElem* elems, int elem);
// Draws the selected text of a combo box: which 0 in its normal or open
// colour, 1 in its inhibited colour.
void combo_text_draw(int index, TouchSwitch* switches, int which);
// Gives every combo box of the operated screen the display-part edge row
// that stands at its top left corner (-1 when none does).
void combo_edge_rows_set();
// The first drawing of the boxes after a screen load: 0.
int listcombo_load_draw(std::int32_t screen);
// The refresh of the list boxes and the combo boxes of the operated screen,
// once a pass of the screen loop.
void listbox_refresh();
void combo_refresh();
// shape_data_error, which the part drawing calls too, is declared in
// base/executor_services.h.

// ---- behind the hook record ----
// Each answers the call of its name without the prefix (base/executor_services.h,
// base/console.h; the comments are there).
void exec_shape_data_error(int kind, int x, int y);

#endif
