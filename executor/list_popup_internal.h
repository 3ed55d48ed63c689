// list_popup_internal.h - the list popup of a combo box: a drop-down list over the
// screen from which the operator chooses one item by touch or by keys.
#ifndef QV_EXECUTOR_LIST_POPUP_INTERNAL_H
#define QV_EXECUTOR_LIST_POPUP_INTERNAL_H

#include <cstdint>

#include "base/tsw_records.h"

constexpr int kListPopupWidth = 200;

// Kinds of move of list_popup_scroll.
enum ListPopupMove : int {
  kListMoveNone = 0,
  kListMoveUp = 1,
  kListMoveDown = 2,
  kListMovePageBack = 3,
  kListMovePageOn = 4,
};

// The drop-down of one combo box. The list area, the arrows and the scroll
// bar are given 12 dots up and left of where they are drawn; the popup's own
// place is a screen position.
struct ListPopupDesc {
  std::int16_t x;
  std::int16_t y;
  std::int16_t height;  // the popup is kListPopupWidth dots wide
  std::int16_t face_color;
  std::int16_t list_x1;
  std::int16_t list_y1;
  std::int16_t list_x2;
  std::int16_t list_y2;
  std::int16_t spare[2];
  std::int16_t row_height;
  std::int16_t rows;  // visible rows
  std::int16_t text_dx;
  std::int16_t text_dy;
  std::int16_t selected_text_color;
  std::int16_t text_color;
  std::int16_t list_back_color;
  std::int16_t cursor_row_color;
  std::int16_t selected_row_color;
  std::int16_t list_frame_color;
  std::int16_t item_count;
  TswItemTexts items;
  std::int16_t top;       // first item shown
  std::int16_t selected;  // the switch's value, -1 none
  std::int16_t cursor;
  std::int16_t text_width;  // characters of an item text
  std::uint8_t arrows;      // 1: arrow buttons and a scroll bar
  std::int16_t up[4];       // x1, y1, x2, y2
  std::int16_t up_triangle[6];
  std::int16_t down[4];
  std::int16_t down_triangle[6];
  std::int16_t arrow_color;
  std::int16_t arrow_pressed_color;
  std::int16_t triangle_color;
  std::int16_t bar[4];
  std::int16_t bar_color;
  std::int16_t bar_frame_color;  // frame of the arrows and the scroll bar
  std::int16_t thumb_color;
};

// Shows the list over the screen until an item is chosen (its number 1..item
// count), the list is cancelled by a touch outside it (0), or a pending
// screen change ends it (-1, the area under it not put back). ended_by_enter
// becomes 1 when the choice came with the INPUT key. Changes the top and
// cursor indexes of desc.
int show_list_popup(ListPopupDesc* desc, std::int32_t* ended_by_enter);
// The key of a touched region: 1 for a row (1..rows), 139 for the up arrow
// (rows + 1), 138 for the down arrow (rows + 2), 0 for the popup body
// (rows + 3), -1 outside.
int list_popup_region_key(int region, int rows);
// Moves the top and cursor indexes for a key (139, 138, 143, 142): the kind
// of move, kListMoveNone when nothing moved.
int list_popup_scroll(int key, int count, int rows, std::int16_t* top, std::int16_t* cursor);
// The thumb's offset and height in a track of that many dots.
struct ListThumb {
  int offset;
  int height;
};
ListThumb list_popup_thumb(int track, int count, int rows, int top);

#endif
