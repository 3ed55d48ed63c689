// list_popup.cpp - the list popup of a combo box.
#include "executor/change_check_internal.h"
#include "executor/list_popup_internal.h"

#include <algorithm>

#include "base/alloc.h"
#include "base/colors.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/heap_containers.h"
#include "base/mdi_keys.h"
#include "executor/loop_flags_internal.h"
#include "executor/popup_draw_internal.h"
#include "parts/prop_get.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

// Runs the drop-down list as a modal loop: it saves the screen area, draws the popup, then polls
// touches and keys until a choice, a cancel or a pending screen change ends it. Position, colours,
// item texts and the top and cursor indexes all sit in one ListPopupDesc, which the drawing reads
// and the scrolling changes. Touches arrive as region numbers, so the order in which the regions
// are built must match the order in which they are decoded. Each move repaints the rows and, when
// the items do not all fit, the scroll bar.
constexpr int kOffset = 12;  // the list's coordinates lie 12 dots up and left
constexpr int kRegionOutside = -1;
constexpr int kRegionsAfterRows = 4;  // up arrow, down arrow, popup body, whole screen
constexpr int kTwoRows = 2;           // a list of two rows has arrows but no scroll bar
constexpr int kThumbMin = 5;
constexpr int kPercent = 100;

enum ListArrow { kArrowUp, kArrowDown };

// Draws the visible rows: the list background, then each row that holds an
// item in its cursor, selected or plain look with the item's text.
void list_popup_rows_draw(const ListPopupDesc& d) {
  popup_rect_fill(d.list_x1, d.list_y1, d.list_x2, d.list_y2, d.list_back_color);
  // A negative width counts as 0, so the cast to size_t below cannot turn it into a huge
  // allocation.
  const int width = std::max<int>(d.text_width, 0);
  char* text = static_cast<char*>(checked_malloc(static_cast<std::size_t>(width) + 2));
  // Rows past the last item keep the plain background: with top 3, 5 rows and 6 items, only items
  // 3 to 5 are drawn.
  for (int i = 0; i < d.rows && d.top + i < d.item_count; ++i) {
    const int item = d.top + i;
    const int y1 = d.list_y1 + d.row_height * i;
    // The cursor look wins over the selected look for the background, but the text colour below
    // still follows the selection.
    if (item == d.cursor) {
      popup_rect_fill(d.list_x1, y1, d.list_x2, y1 + d.row_height - 1, d.cursor_row_color);
    } else if (item == d.selected) {
      popup_rect_fill(d.list_x1, y1, d.list_x2, y1 + d.row_height - 1, d.selected_row_color);
    }
    if (mlt_text_cell(d.items, item, width, text) != 0) continue;
    const int color = item == d.selected ? d.selected_text_color : d.text_color;
    draw_text_line(text, width, d.list_x1 + d.text_dx + kOffset, y1 + d.text_dy + kOffset, color);
  }
  f_free(text);
}

void list_popup_arrow_draw(ListArrow which, int color, const ListPopupDesc& d) {
  const std::int16_t* r = which == kArrowUp ? d.up : d.down;
  // The fill covers the whole button, so the triangle has to be drawn again after it.
  popup_rect_fill(r[0], r[1], r[2], r[3], color);
  popup_triangle_fill(which == kArrowUp ? d.up_triangle : d.down_triangle, d.triangle_color);
}

void list_popup_thumb_draw(const ListPopupDesc& d) {
  const ListThumb t = list_popup_thumb(d.bar[3] - d.bar[1], d.item_count, d.rows, d.top);
  popup_rect_fill(d.bar[0], d.bar[1] + t.offset, d.bar[2], d.bar[1] + t.offset + t.height,
                  d.thumb_color);
}

void list_popup_scrollbar_draw(const ListPopupDesc& d) {
  if (d.arrows != 1 || d.rows == kTwoRows) return;
  // Filling the whole bar first wipes the thumb from its former place.
  popup_rect_fill(d.bar[0], d.bar[1], d.bar[2], d.bar[3], d.bar_color);
  if (d.item_count > d.rows) list_popup_thumb_draw(d);
}

void list_popup_frame_around(const std::int16_t* r, int color) {
  // The frame lies one dot outside the rectangle, so later fills of the arrows or the bar leave it
  // intact.
  popup_rect_frame(r[0] - 1, r[1] - 1, r[2] + 1, r[3] + 1, color);
}

void list_popup_draw(const ListPopupDesc& d) {
  draw_frame_3d(d.x, d.y, kListPopupWidth, d.height, d.face_color, std_color[kStdWhite],
                std_color[kStdBlack]);
  popup_rect_frame(d.list_x1 - 1, d.list_y1 - 1, d.list_x2 + 1, d.list_y2 + 1, d.list_frame_color);
  list_popup_rows_draw(d);
  if (d.arrows != 1) return;
  list_popup_frame_around(d.up, d.bar_frame_color);
  list_popup_frame_around(d.down, d.bar_frame_color);
  list_popup_arrow_draw(kArrowUp, d.arrow_color, d);
  list_popup_arrow_draw(kArrowDown, d.arrow_color, d);
  if (d.rows != kTwoRows) list_popup_frame_around(d.bar, d.bar_frame_color);
  list_popup_scrollbar_draw(d);
}

PopupRegion arrow_region(const ListPopupDesc& d, const std::int16_t* r) {
  // Without arrows a placeholder still takes the slot, which keeps the popup body at rows + 3 and
  // the whole screen at rows + 4.
  if (d.arrows != 1) return {-1, -1, -1, -1};
  return {screen_coord(r[0] + kOffset), screen_coord(r[1] + kOffset), screen_coord(r[2] - r[0]),
          screen_coord(r[3] - r[1])};
}

// The touch regions in the order of list_popup_region_key.
HeapVector<PopupRegion> list_popup_regions(const ListPopupDesc& d) {
  HeapVector<PopupRegion> regions;
  regions.reserve(static_cast<std::size_t>(d.rows) + kRegionsAfterRows);
  for (int i = 0; i < d.rows; ++i) {
    regions.push_back({screen_coord(d.list_x1 + kOffset),
                       screen_coord(d.list_y1 + kOffset + d.row_height * i),
                       screen_coord(d.list_x2 - d.list_x1), d.row_height});
  }
  regions.push_back(arrow_region(d, d.up));
  regions.push_back(arrow_region(d, d.down));
  // The body and the whole screen overlap the rows and arrows, so they follow them in the list.
  regions.push_back({d.x, d.y, screen_coord(kListPopupWidth), d.height});
  regions.push_back({0, 0, screen_coord(ScreenWidth), screen_coord(ScreenHeight)});
  return regions;
}

// Redraws what a move changed, showing a touched arrow pressed meanwhile.
void list_popup_moved(const ListPopupDesc& d, int move, bool from_touch) {
  const bool arrow = from_touch && (move == kListMoveUp || move == kListMoveDown);
  const ListArrow which = move == kListMoveUp ? kArrowUp : kArrowDown;
  if (arrow) list_popup_arrow_draw(which, d.arrow_pressed_color, d);
  list_popup_rows_draw(d);
  if (d.item_count > d.rows) list_popup_scrollbar_draw(d);
  touch_release_wait();
  if (arrow) list_popup_arrow_draw(which, d.arrow_color, d);
}

}  // namespace

int list_popup_region_key(int region, int rows) {
  // With 5 rows, regions 1 to 5 are rows, 6 is the up arrow, 7 the down arrow, 8 the body and 9
  // outside.
  if (region >= 1 && region <= rows) return 1;
  if (region == rows + 1) return kKeyUp;
  if (region == rows + 2) return kKeyDown;
  if (region == rows + 3) return 0;
  return kRegionOutside;
}

int list_popup_scroll(int key, int count, int rows, std::int16_t* top, std::int16_t* cursor) {
  switch (key) {
    case kKeyUp:
      if (*cursor <= 0) return kListMoveNone;
      if (*top == *cursor) --*top;
      --*cursor;
      return kListMoveUp;
    case kKeyDown:
      if (*cursor >= count - 1) return kListMoveNone;
      // The list scrolls only when the cursor stands on the last visible row: with 4 rows, top 2
      // and cursor 5, the result is top 3 and cursor 6.
      if (*cursor == *top + rows - 1) ++*top;
      ++*cursor;
      return kListMoveDown;
    case kKeyPageUp:
      // A negative row count (a broken record) has no page to move by.
      if (*top <= 0 || rows < 0) return kListMoveNone;
      // Between 0 and the top it was, the rows not being negative.
      *top = static_cast<std::int16_t>(std::max(*top - rows, 0));
      *cursor = *top;
      return kListMovePageBack;
    case kKeyPageDown:
      // The last page stays full: with 10 items and 4 rows, top goes 0, 4, 6, and then nothing
      // moves. The cursor goes to the first row of the new page.
      if (*top + rows - 1 >= count - 1 || rows < 0) return kListMoveNone;
      // Below the count, past which the test above refuses to page on.
      *top =
          static_cast<std::int16_t>(*top + 2 * rows - 1 < count - 1 ? *top + rows : count - rows);
      *cursor = *top;
      return kListMovePageOn;
    default:
      return kListMoveNone;
  }
}

ListThumb list_popup_thumb(int track, int count, int rows, int top) {
  // Returning here when all items fit also keeps both divisions below from dividing by zero.
  if (count <= rows || count <= 0) return {0, track};
  // Whole-number percent: 5 of 20 rows on a track of 100 give 25. A very long list can round down
  // to 0, hence the minimum height.
  const int height = std::max(rows * kPercent / count * track / kPercent, kThumbMin);
  const int free = track - height;
  const float step = static_cast<float>(free) / static_cast<float>(count - rows);
  // On the last page the thumb is set exactly to the end of the track, whatever the float step
  // rounds to. With 75 free dots and 15 hidden items, top 3 gives 15.
  const int offset =
      top + rows - 1 == count - 1 ? free : static_cast<int>(static_cast<float>(top) * step);
  return {offset, height};
}

int show_list_popup(ListPopupDesc* desc, std::int32_t* ended_by_enter) {
  ListPopupDesc& d = *desc;
  d.top = std::max<std::int16_t>(d.top, 0);
  d.cursor = std::max<std::int16_t>(d.cursor, 0);
  // Must come before the drawing, since this is what gets put back at the end.
  const PopupBack back = popup_back_save(d.x, d.y, kListPopupWidth, d.height, popup_back_saves);
  list_popup_draw(d);
  const HeapVector<PopupRegion> regions = list_popup_regions(d);
  touch_release_wait();
  *ended_by_enter = 0;
  int result = 0;
  // Each turn ends with a zero-tick wait, also a turn left early.
  for (;; f_os_wait_tim(0)) {
    script_error_check();
    if (exec_screen_change_check(2, back.page, 0) != 0) {
      // The saved area is dropped instead of restored, and input_popup_ended is left as it was.
      popup_back_drop(back);
      return -1;
    }
    const int region = list_popup_hit(static_cast<int>(regions.size()), regions.data());
    int key = 0;
    bool from_touch = false;
    if (region != 0) {
      const int k = list_popup_region_key(region, d.rows);
      if (k == 1) {
        if (d.top + region > d.item_count) continue;  // an empty row
        // Regions count from 1 and top from 0, so the sum is already the item number: top 3 and
        // region 2 give item 5.
        result = d.top + region;
        break;
      }
      if (k == kRegionOutside) break;
      // A touch on the body gives key 0: nothing moves, and the keys are not polled in this turn.
      key = k;
      from_touch = true;
    }
    if (!from_touch) key = list_popup_key_poll();
    if (key == kKeyInput) {
      result = d.cursor + 1;
      *ended_by_enter = 1;
      break;
    }
    if (key == kKeyUp || key == kKeyDown || key == kKeyPageUp || key == kKeyPageDown) {
      const int move = list_popup_scroll(key, d.item_count, d.rows, &d.top, &d.cursor);
      if (move != kListMoveNone) {
        list_popup_moved(d, move, from_touch);
      } else {
        // Also waits when the list is already at its end, so that a held arrow is not handled
        // again in every turn.
        touch_release_wait();
      }
    }
  }
  // Choice and cancel both end here; the screen-change return skips these steps.
  touch_release_wait();
  popup_back_restore(back);
  input_popup_ended = 1;
  return result;
}
