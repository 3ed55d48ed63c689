// list_items.h - the items of list boxes and combo boxes as the screens show
// them.
#ifndef QV_EXECUTOR_LIST_ITEMS_H
#define QV_EXECUTOR_LIST_ITEMS_H

#include <cstdint>

#include "base/export.h"

// The language index whose item texts the boxes show.
extern "C" QV_EXPORT std::int16_t ListBox_Lang;

// The refresh of the list boxes and the combo boxes of the operated screen,
// once a pass of the screen loop.
void listbox_refresh();
void combo_refresh();

struct TouchSwitch;
// Draws the visible rows of a list box of the operated screen, with all or
// focus set also its scroll buttons and thumb; listbox_redraw is
// listbox_draw(0, focus, box).
void listbox_draw(int all, int focus, TouchSwitch* box);
void listbox_redraw(int focus, TouchSwitch* box);
// Draws visible row row (1-based) of a list box, highlighted or not.
void listbox_line_draw(TouchSwitch* box, int row, int highlighted);
// The first drawing of the list boxes and combo boxes of a screen after it
// was loaded: 0.
int listcombo_load_draw(std::int32_t screen);

// Stops the runtime on the shape-data screen: kind 1 names the position of
// the part without a drawing.
[[noreturn]] void shape_data_error(int kind, int x, int y);

#endif
