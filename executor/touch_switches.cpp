// touch_switches.cpp - operations on the touch switches of the screens.
#include "executor/touch_switches_internal.h"

#include <algorithm>

#include "base/data_field_record.h"
#include "base/def_tables.h"
#include "base/graphics.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "datafunc/pmc_image.h"
#include "executor/cursor_focus_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/list_popup_internal.h"
#include "executor/touch_input_internal.h"
#include "loaders/def_reader.h"

namespace {

// Gives access to each screen's row of touch switches and does the work that needs several of
// their records at once: finding a switch, toggling a list-box item, describing a combo box's
// drop-down and recolouring a key part. The tsw_cur_ accessors take the row of op_scrn, so that
// global must name the wanted screen before they are called. A drop-down description is gathered
// element by element and then moved as a whole to its place on the screen. A key part's colours go
// into its data field first and from there into the display part.
constexpr char kListBoxChar = '#';
constexpr char kComboBoxChar = '"';

// The check comes before the index is used, and the accessors below all pass through here. The
// table is null until power-on, so none of them may be called earlier.
TswListRow& row_of(std::int32_t screen) {
  screen_index_check("tsw_list", screen);
  return tsw_list[screen];
}

// ---- drop-down description ----

// Words of a drop-down row (sub-kind 5), of its scroll buttons (6, 7) and of
// its scroll bar (8).
constexpr int kElemX1 = 1;
constexpr int kElemY1 = 2;
constexpr int kElemX2 = 3;
constexpr int kElemY2 = 4;
constexpr int kRowTextX = 6;
constexpr int kRowTextY = 7;
constexpr int kRowSelectedBack = 8;
constexpr int kRowBack = 9;
constexpr int kRowCursorBack = 10;
constexpr int kRowSelectedText = 11;
constexpr int kRowText = 12;
constexpr int kRowPlainRight = 19;  // right edge without scroll bar
constexpr int kRowFrame = 21;
constexpr int kButtonTriangle = 22;  // three points from word 22 on, taken as 24/25, 22/23, 26/27
constexpr int kButtonPressed = 28;
constexpr int kButtonFace = 29;
constexpr int kButtonTriangleColor = 30;
constexpr int kBarColor = 33;
constexpr int kBarThumb = 35;
// The drop-down adds its frame to the list's height.
constexpr int kDropDownMargin = 27;

// The order x1, y1, x2, y2 matters: desc_move later treats the four values as two x/y pairs.
void rect_take(std::int16_t* out, const TswWinElem& e) {
  for (int i = 0; i < 4; ++i) out[i] = e.w[kElemX1 + i];
}

void triangle_take(std::int16_t* out, const TswWinElem& e) {
  const int order[6] = {2, 3, 0, 1, 4, 5};
  for (int i = 0; i < 6; ++i) out[i] = e.w[kButtonTriangle + order[i]];
}

// The first row gives the colours, row height and text offsets for the whole list; later rows only
// stretch its top and bottom. With rows at y 10 to 29 and 30 to 49 the row height is 20 and the
// list spans 10 to 49.
void combo_row_take(ListPopupDesc& d, const TswWinElem& e, bool first) {
  const std::int16_t* w = e.w;
  if (first) {
    d.list_x1 = w[kElemX1];
    // The arrows flag must be set before the first row is taken, because it chooses which right
    // edge the list gets.
    d.list_x2 = d.arrows == 1 ? w[kElemX2] : w[kRowPlainRight];
    d.list_y1 = w[kElemY1];
    d.list_y2 = w[kElemY2];
    d.row_height = static_cast<std::int16_t>(w[kElemY2] - w[kElemY1] + 1);
    // Text positions are kept as offsets from the row's corner, so they stay valid when desc_move
    // shifts the list.
    d.text_dx = static_cast<std::int16_t>(w[kRowTextX] - w[kElemX1]);
    d.text_dy = static_cast<std::int16_t>(w[kRowTextY] - w[kElemY1]);
    d.selected_text_color = w[kRowSelectedText];
    d.text_color = w[kRowText];
    d.list_back_color = w[kRowBack];
    d.cursor_row_color = w[kRowCursorBack];
    d.selected_row_color = w[kRowSelectedBack];
    d.list_frame_color = w[kRowFrame];
    d.bar_frame_color = w[kRowFrame];
    return;
  }
  d.list_y1 = std::min(d.list_y1, w[kElemY1]);
  d.list_y2 = std::max(d.list_y2, w[kElemY2]);
}

// The rectangle and triangle are stored per button, but the three colours are shared: the button
// taken last decides them.
void combo_button_take(ListPopupDesc& d, const TswWinElem& e) {
  const bool up = e.w[kElemSubKind] == kElemComboUp;
  rect_take(up ? d.up : d.down, e);
  triangle_take(up ? d.up_triangle : d.down_triangle, e);
  d.arrow_color = e.w[kButtonFace];
  d.arrow_pressed_color = e.w[kButtonPressed];
  d.triangle_color = e.w[kButtonTriangleColor];
}

// Moves every position of the description by (dx, dy).
void desc_move(ListPopupDesc& d, int dx, int dy) {
  const auto move = [dx, dy](std::int16_t* xy, int pairs) {
    for (int i = 0; i < pairs; ++i) {
      xy[2 * i] = static_cast<std::int16_t>(xy[2 * i] + dx);
      xy[2 * i + 1] = static_cast<std::int16_t>(xy[2 * i + 1] + dy);
    }
  };
  // The list's corners are separate fields, so they pass through an array to use the same pairwise
  // helper as the other shapes.
  std::int16_t list[4] = {d.list_x1, d.list_y1, d.list_x2, d.list_y2};
  move(list, 2);
  d.list_x1 = list[0];
  d.list_y1 = list[1];
  d.list_x2 = list[2];
  d.list_y2 = list[3];
  move(d.up, 2);
  move(d.down, 2);
  move(d.up_triangle, 3);
  move(d.down_triangle, 3);
  move(d.bar, 2);
}

}  // namespace

// ---- accessors ----

TouchSwitch* tsw_switches(std::int32_t screen) { return row_of(screen).switches; }
std::int16_t tsw_switch_count(std::int32_t screen) { return row_of(screen).switch_count; }
TswListRow* tsw_cur_row() { return &row_of(op_scrn); }
TouchSwitch* tsw_cur_switches() { return tsw_cur_row()->switches; }
std::int16_t tsw_cur_switch_count() { return tsw_cur_row()->switch_count; }
TswWinElem* tsw_cur_win_elems() { return tsw_cur_row()->elements; }
std::int16_t tsw_cur_win_count() { return tsw_cur_row()->element_count; }
TswBitGroup* tsw_cur_bitgrps() { return tsw_cur_row()->bit_groups; }
std::int16_t tsw_cur_bitgrp_count() { return tsw_cur_row()->bit_group_count; }
std::int16_t tsw_cur_combo_count() { return tsw_cur_row()->combo_count; }

// ---- lookups ----

std::int16_t tsw_find_by_key(std::int16_t key_code) {
  const TswListRow& row = *tsw_cur_row();
  for (int i = 0; i < row.switch_count; ++i) {
    if (row.switches[i].key_code == key_code) return static_cast<std::int16_t>(i);
  }
  // A miss gives the count rather than -1 because callers such as touch_dispatch test index >=
  // count, and -1 would pass that test as a hit.
  return row.switch_count;
}

TouchSwitch* tsw_find_list_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2,
                                   char kind_char, std::int16_t* index) {
  const TswListRow& row = row_of(screen);
  *index = -1;
  const int type = kind_char == kListBoxChar    ? kTswListBox
                   : kind_char == kComboBoxChar ? kTswComboBox
                                                : -1;
  // The scan does not stop at a match, so a later switch with the same rectangle replaces an
  // earlier one. An unknown kind character gives type -1 and the loop never runs. The array is
  // returned either way, so the caller must look at *index.
  for (int i = 0; i < row.switch_count && type >= 0; ++i) {
    const TouchSwitch& sw = row.switches[i];
    if (sw.type == type && tsw_rect_is(sw, x1, y1, x2, y2)) *index = static_cast<std::int16_t>(i);
  }
  return row.switches;
}

// ---- values ----

void listbox_item_toggle(TouchSwitch* switches, int index) {
  // The selection is held twice, as bits of the signal and as bytes in group->selected. A byte
  // changes only when the write of its bit returns 0, which keeps the two in step.
  const TouchSwitch& sw = switches[index];
  if (sw.listbox == nullptr) return;
  TswBitGroup* group = listbox_bit_group(&sw);
  const int c = sw.listbox->current_item;
  if (group == nullptr || c < 0 || c >= sw.listbox->item_slots) return;
  // A selected item is simply deselected, so a single-choice box can also end with nothing chosen.
  if (group->selected[c] != 0) {
    if (tsw_bit_write_nth(sw.block1.bit, c, kVarBitReset) == 0) group->selected[c] = 0;
    return;
  }
  // Every mode but 1 is single choice. The loop resets the current item too, so its bit must be
  // set afterwards: with 5 items in 5 slots and current item 2, bits 0 to 4 are reset and then bit
  // 2 is set.
  if (sw.listbox->selection_mode != 1) {
    for (int j = 0; j < sw.listbox->item_count && j < sw.listbox->item_slots; ++j) {
      if (tsw_bit_write_nth(sw.block1.bit, j, kVarBitReset) == 0) group->selected[j] = 0;
    }
  }
  if (tsw_bit_write_nth(sw.block1.bit, c, kVarBitSet) == 0) group->selected[c] = 1;
}

int combo_popup_desc(int index, ListPopupDesc* desc) {
  if (desc == nullptr) return -1;
  if (index < 0 || index >= tsw_cur_switch_count()) return -1;
  const TouchSwitch& sw = tsw_cur_switches()[index];
  if (sw.combo == nullptr || sw.combo->row_index == nullptr) return -1;
  const ComboBoxData& c = *sw.combo;
  // The description is built in a local and copied out only at the end, so a return of -1 leaves
  // *desc unchanged.
  ListPopupDesc d = {};
  // A list with more items than visible rows scrolls; scroll_always forces the scroll bar, and the
  // text length that goes with it, on a short list too.
  const bool scroll = c.scroll_always == 1 || c.visible_rows < c.item_count;
  d.arrows = scroll ? 1 : 0;
  d.text_width = scroll ? c.text_len_scroll : c.text_len_plain;
  d.rows = c.visible_rows;
  d.items = c.item_texts;
  d.item_count = c.item_count;
  d.selected = c.selected_item;
  // Nothing chosen yet: the list opens at its first item.
  const int top =
      c.selected_item < 0 ? 0 : std::min<int>(c.selected_item, c.item_count - c.visible_rows);
  // The top is held back so that the last page stays full: selected index 7 of 10 items with 4
  // rows gives min(7, 6) = 6. With fewer items than rows the difference is negative and the top
  // becomes 0.
  d.top = static_cast<std::int16_t>(std::max(top, 0));
  d.cursor = c.selected_item < 0 ? 0 : c.selected_item;
  const TswWinElem* elems = tsw_cur_win_elems();
  const int elem_count = tsw_cur_win_count();
  bool first_row = true;
  // row_index must hold visible_rows + 3 entries, the extra three being for the two buttons and
  // the bar. An element's sub-kind, not its place, tells what it is, and a bad entry fails the
  // call even when the list does not scroll.
  for (int r = 0; r < c.visible_rows + 3; ++r) {
    const int e = c.row_index[r];
    if (e < 0 || e >= elem_count) return -1;
    switch (elems[e].w[kElemSubKind]) {
      case kElemComboRow:
        combo_row_take(d, elems[e], first_row);
        first_row = false;
        break;
      case kElemComboUp:
      case kElemComboDown:
        if (scroll) combo_button_take(d, elems[e]);
        break;
      case kElemComboScrollBar:
        if (scroll) {
          rect_take(d.bar, elems[e]);
          d.bar_color = elems[e].w[kBarColor];
          d.thumb_color = elems[e].w[kBarThumb];
        }
        break;
      default:
        return -1;
    }
  }
  d.height = static_cast<std::int16_t>(d.list_y2 - d.list_y1 + kDropDownMargin);
  d.x = static_cast<std::int16_t>((ScreenWidth - kListPopupWidth) / 2);
  // A drop-down taller than the screen starts at y 0 instead of above the top edge.
  d.y = static_cast<std::int16_t>(std::max((ScreenHeight - d.height) / 2, 0));
  d.face_color = c.dropdown_color;
  // The positions taken so far are relative to the drop-down, so x and y must be final before this
  // shift to screen coordinates.
  desc_move(d, d.x, d.y);
  *desc = d;
  return 0;
}

// ---- key parts ----

namespace {

// The key link of the current screen with that key, or null.
const KeyLinkRow* key_link_of(std::int16_t key) {
  // A missing table or an op_scrn out of range counts as no link, which makes key_part_colours do
  // nothing.
  if (ScreenList == nullptr || op_scrn < 0 || op_scrn >= Max_Op_Sc) return nullptr;
  const ScreenListRow& list = ScreenList[op_scrn];
  for (int i = 0; i < list.key_link_count && list.key_links != nullptr; ++i) {
    if (list.key_links[i].key == key) return &list.key_links[i];
  }
  return nullptr;
}

void key_part_colours(std::int16_t key, bool pressed) {
  const KeyLinkRow* link = key_link_of(key);
  if (link == nullptr) return;
  const ScreenListRow& list = ScreenList[op_scrn];
  if (list.field_ctx == nullptr || list.field_ctx->fields == nullptr) return;
  if (link->field_index < 0 || link->field_index >= list.field_count) return;
  DataField& f = list.field_ctx->fields[link->field_index];
  f.color = pressed ? link->pressed_text_color : link->text_color;
  f.back_color = pressed ? link->pressed_back_color : link->back_color;
  f.redraw = 1;
  // The field needs its new colours before this call, which copies them on into the part. A press
  // passes keep 1 to leave hilite_on alone; a release passes 0 to clear it.
  field_part_sync(list.field_ctx->fields, link->field_index, pressed ? 1 : 0);
}

}  // namespace

void key_part_press(std::int16_t key) { key_part_colours(key, true); }
void key_part_release(std::int16_t key) { key_part_colours(key, false); }

void field_part_sync(DataField* fields, int f, int keep) {
  if (fields == nullptr || f < 0 || op_scrn < 0 || op_scrn >= Max_Op_Sc) return;
  DispPartsList* list = get_disp_parts_list(op_scrn);
  PartEdge* edges = get_disp_parts_edge(op_scrn);
  if (list == nullptr || list->parts == nullptr || edges == nullptr) return;
  const DataField& field = fields[f];
  // The parts and edges arrays run in parallel: index i means the same part in both.
  for (int i = 0; i < list->count; ++i) {
    DispPartRec& part = list->parts[i];
    // A field number of 0 identifies nothing, so such a field is matched by its index f against
    // option2 instead.
    const bool match = field.field_number != 0 ? part.option1 == field.field_number
                                               : part.option2 == f;
    if (!match) continue;
    edges[i].action = 0;
    // Other matching parts only have their edge action zeroed and the search goes on; the first
    // call button takes the colours and ends it.
    if (part.kind != kPartCallButton) continue;
    part.hilite_color = field.color;
    part.hilite_back = field.back_color;
    if (keep == 0) part.hilite_on = 0;
    return;
  }
}

