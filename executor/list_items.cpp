// list_items.cpp - list-box and combo-box items, selection bits, scrolling
// and drawing.
#include "executor/fatal_internal.h"
#include "executor/list_items_internal.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/mdi_keys.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "executor/crtconv_names_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "parts/button_lamp.h"
#include "parts/prop_get.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

// Draws the list boxes and combo boxes of screen op_scrn and keeps their items, selection and
// scroll position in step with language and signals. listcombo_load_draw comes first: it sets
// op_scrn, counts the items and paints. After that listbox_refresh and combo_refresh compare each
// box's show state, signals and change flag with what was shown last and redraw on a difference.
// listbox_page and listbox_line move top_item and current_item and draw no more than the scroll
// thumb, so the caller must draw the rows. Row r counts from 1 and shows item top_item + r - 1.
constexpr int kShowInhibited = 1;
constexpr int kShowHidden = 2;
constexpr int kComboOpen = 1;
constexpr int kComboInhibitedLook = 2;
constexpr int kTextBufferSize = kListItemTextMax + 2;

// Words of a list row (TswWinElem) by name.
enum ElemWord : int {
  // A list row carries two rectangles: w1 to w4 while the box scrolls, w17 to w20 while it does
  // not. For buttons and the scroll bar w1 to w4 are the element's own rectangle.
  kW1 = 1,  // first rectangle x1, y1, x2, y2 (w1 to w4)
  kTextX = 6,
  kTextY = 7,
  kBackSelected = 8,
  kBackPlain = 9,
  kBackHighlight = 10,
  kTextSelected = 11,
  kTextPlain = 12,
  kTextHighlightSelected = 13,
  kTextHighlightPlain = 14,
  kTextInhibited = 15,
  kW17 = 17,       // second rectangle (w17 to w20)
  kTriangle = 22,  // w22 to w27: the triangle's points
  kButtonPressed = 28,
  kButtonPlain = 29,
  kTriangleColor = 30,
  kThumbWidth = 31,
  kThumbHeight = kElemThumbHeight,
  kBarColor = 33,
  kThumbColor = 34,
};

// The box shows its scroll layout as its state: state 1 and bit 0 of its
// watch byte set, else state 0 and the bit cleared.
void layout_state_set(TouchSwitch* sw) {
  const bool on = listbox_scrolls(*sw->listbox);
  sw->state = on ? 1 : 0;
  if (SWwatch == nullptr || sw->watch < 0 || sw->watch > kTswWatchMax) return;
  // Each screen has kTswWatchMax + 1 bytes in a row, one for each watch number from 0 to
  // kTswWatchMax; the check above keeps the index inside op_scrn's own stretch.
  std::uint8_t& b = SWwatch[op_scrn * (kTswWatchMax + 1) + sw->watch];
  b = static_cast<std::uint8_t>(on ? (b | 1) : (b & ~1));
}

// Valid only for a box inside the current switch array, since it subtracts pointers; a copy of a
// TouchSwitch would give a meaningless index.
int index_of(const TouchSwitch* box) { return static_cast<int>(box - tsw_cur_switches()); }

// An environment setting can replace the highlight colour: with opt3 equal to 1, opt4 is used.
// listbox_line_draw passes the element's own colour and does not come through here.
int highlight_back(const std::int16_t* w) {
  return intenv_opt.opt3 == 1 ? intenv_opt.opt4 : w[kBackHighlight];
}

// Fills and writes one visible row of a list box.
void list_row_paint(TouchSwitch* box, int e, int r, bool highlighted, int back_highlight) {
  const TswListRow& row = *tsw_cur_row();
  const ListBoxData& lb = *box->listbox;
  const std::int16_t* w = row.elements[e].w;
  const int item = lb.top_item + r - 1;
  const TswBitGroup* group = listbox_bit_group(box);
  const bool selected =
      group != nullptr && item >= 0 && item < kTswBitGroupItems && group->selected[item] != 0;
  int back = selected ? w[kBackSelected] : w[kBackPlain];
  int text = selected ? w[kTextSelected] : w[kTextPlain];
  if (highlighted) {
    back = back_highlight;
    text = selected ? w[kTextHighlightSelected] : w[kTextHighlightPlain];
  }
  const bool scroll = listbox_scrolls(lb);
  const std::int16_t* rect = &w[scroll ? kW1 : kW17];
  const int len = scroll ? lb.text_len_scroll : lb.text_len_plain;
  // An interlocked box gets no fill, just text in the inhibited colour. Otherwise the fill comes
  // before the item test, so a row past the last item is still painted over and keeps no old text.
  if (tsw_interlocked(index_of(box), tsw_cur_switches()) == 1) {
    text = w[kTextInhibited];
  } else {
    fill_box(rect[0], rect[1], rect[2], rect[3], back);
  }
  if (item < 0 || item >= lb.item_count) return;
  char buffer[kTextBufferSize] = {};
  const int n = std::clamp(len, 0, kListItemTextMax);
  if (mlt_text_cell(lb.item_texts, item, n, buffer) == 0) {
    draw_text_line(buffer, n, w[kTextX], w[kTextY], text);
  }
}

// Draws the scroll buttons of a box unpressed and, with more than two rows,
// its thumb.
void list_scroll_parts_draw(TouchSwitch* box) {
  const TswListRow& row = *tsw_cur_row();
  for (int e = 0; e < row.element_count; ++e) {
    const std::int16_t* w = row.elements[e].w;
    if (w[kElemOwner] != box->watch) continue;
    if (w[kElemSubKind] == kElemListUp || w[kElemSubKind] == kElemListDown) {
      listbox_button_draw(0, row.elements, e);
    }
  }
  if (box->listbox->visible_rows > 2) {
    listbox_thumb_draw(tsw_cur_switches(), index_of(box), row.elements, row.element_count, 1);
  }
}

// Every row of an inhibited or hidden box: no fill, the inhibited colour,
// and no texts when blank.
void list_rows_inhibited(TouchSwitch* box, bool blank) {
  const TswListRow& row = *tsw_cur_row();
  const ListBoxData& lb = *box->listbox;
  for (int r = 1; r <= lb.visible_rows; ++r) {
    const int e = tsw_box_elem(row, *box, kElemListRow, r);
    if (e < 0 || blank) continue;
    const std::int16_t* w = row.elements[e].w;
    const int item = lb.top_item + r - 1;
    if (item < 0 || item >= lb.item_count) continue;
    const bool scroll = listbox_scrolls(lb);
    const int n =
        std::clamp<int>(scroll ? lb.text_len_scroll : lb.text_len_plain, 0, kListItemTextMax);
    char buffer[kTextBufferSize] = {};
    if (mlt_text_cell(lb.item_texts, item, n, buffer) == 0) {
      draw_text_line(buffer, n, w[kTextX], w[kTextY], w[kTextInhibited]);
    }
  }
}

// Has the display part under a combo box drawn again on the next update of
// the touch parts.
void combo_touch_part_show(const ComboBoxData& c) {
  DispPartsList* parts = get_disp_parts_list(op_scrn);
  PartEdge* edges = get_disp_parts_edge(op_scrn);
  if (parts == nullptr || edges == nullptr) return;
  // display_part comes from combo_edge_rows_set; its -1 for a box with no matching part ends here
  // and nothing is redrawn.
  if (c.display_part < 0 || c.display_part >= parts->count) return;
  edges[c.display_part].action = 0;
  update_touch_parts(parts, edges);
}

// Draws the box's face (the display part under it) again before its text:
// the text is drawn without a back colour, so a new item's text would
// otherwise stand over the old one.
void combo_redraw(int index, TouchSwitch* switches, int s) {
  const ComboBoxData& c = *switches[index].combo;
  combo_touch_part_show(c);
  if (s != kShowInhibited) {
    combo_text_draw(index, switches, 0);
  } else if (c.value == 0) {
    combo_text_draw(index, switches, 1);
  }
}

// Keeps the combo's selection inside its items: -1 or a valid item stays, a
// value past the last item becomes 0, any other negative value -1.
std::int16_t combo_selection_fit(std::int16_t v, int count) {
  // With 3 items, 2 stays 2, 3 becomes 0 and -5 becomes -1. With no items 0 also stays 0, and
  // combo_text_draw then rejects it against the count.
  if (v == -1 || (v >= 0 && v < count)) return v;
  return v >= count ? 0 : -1;
}

}  // namespace

// ---- counting, bits, scrolling ----

// A language index: below the language table's 16-bit count.
std::int16_t listbox_lang() { return static_cast<std::int16_t>(mlt_item_lang_index()); }

// Counts up to the first null or empty text, so a gap ends the list: texts A, B, empty, C count as
// 2. A language without slots gives 0.
int listbox_lang_item_count(TswItemTexts texts, int languages, int slots) {
  char** lang = tsw_item_slots(texts, languages, listbox_lang());
  if (lang == nullptr) return 0;
  int n = 0;
  while (n < slots && lang[n] != nullptr && lang[n][0] != '\0') ++n;
  return n;
}

// Returns 1 when a bit differs from the stored copy, and updates the copy in the same pass. A
// second call would report 0 for the same signals, so the caller has to act on the 1 it gets.
int listbox_bits_refresh(TouchSwitch* switches, int index, int visible_only) {
  const TouchSwitch& sw = switches[index];
  const ListBoxData* lb = sw.listbox;
  TswBitGroup* group = lb != nullptr ? listbox_bit_group(&sw) : nullptr;
  if (group == nullptr) return 0;
  const int first = visible_only != 0 ? lb->top_item : 0;
  const int n = visible_only != 0 ? lb->visible_rows : lb->item_count;
  int changed = 0;
  for (int j = first; j < first + n && j < lb->item_count && j < kTswBitGroupItems; ++j) {
    if (j < 0) continue;
    SignalLocation at;
    // Item 10 is bit 2 of the byte at offset 1. When an offset has no location the loop stops, and
    // the items from there on keep their old bits.
    if (!signal_location_offset(sw.block1.bit.location, j / 8, &at)) break;
    const std::uint8_t on = (read_signal(sw.block1.bit.kind, &at) >> (j % 8)) & 1;
    if (group->selected[j] != on) changed = 1;
    group->selected[j] = on;
  }
  return changed;
}

// Five items in five rows do not scroll, six do, unless scroll_always forces the scroll layout.
bool listbox_scrolls(const ListBoxData& lb) {
  return lb.scroll_always == 1 || lb.visible_rows < lb.item_count;
}

// Pages by the row count without running past the last full page: with 20 items and 6 rows, paging
// down goes 0, 6, 12, 14 and paging up from there 8, 2, 0. A key other than kKeyPageUp pages down.
// Returns 0 when the top did not move, so the caller can skip drawing.
int listbox_page(TouchSwitch* sw, TouchSwitch* switches, int key, TswWinElem* elems, int count) {
  ListBoxData& lb = *sw->listbox;
  const int old = lb.top_item;
  // A negative row count (a broken record) counts as none: no page to move by.
  const int rows = std::max<int>(lb.visible_rows, 0);
  if (key == kKeyPageUp) {
    // Between 0 and the top it was.
    lb.top_item = static_cast<std::int16_t>(std::max(lb.top_item - rows, 0));
  } else if (lb.top_item + rows < lb.item_count) {
    // Below the item count, as the test above found top + rows.
    lb.top_item = static_cast<std::int16_t>(std::min(lb.top_item + rows, lb.item_count - rows));
  }
  if (lb.top_item == old) return 0;
  // The current item follows to the new top, and the selection bits of the rows now in view are
  // read before the caller draws them.
  lb.current_item = lb.top_item;
  const int index = static_cast<int>(sw - switches);
  listbox_bits_refresh(switches, index, 1);
  if (lb.visible_rows >= 3) listbox_thumb_draw(switches, index, elems, count, 1);
  return 1;
}

// Moves the current item by one and scrolls just far enough to keep it in view: with 5 rows and
// top 0, going from item 4 to 5 makes the top 5 - 5 + 1 = 1. Returns 0 at either end of the list.
int listbox_line(TouchSwitch* sw, TouchSwitch* switches, int key, TswWinElem* elems, int count) {
  ListBoxData& lb = *sw->listbox;
  if (key == kKeyUp) {
    if (lb.current_item <= 0) return 0;
    --lb.current_item;
    if (lb.current_item < lb.top_item) lb.top_item = lb.current_item;
  } else {
    if (lb.current_item >= lb.item_count - 1) return 0;
    ++lb.current_item;
    if (lb.current_item >= lb.top_item + lb.visible_rows) {
      // Up to one past the current item; a negative row count counts as none.
      lb.top_item =
          static_cast<std::int16_t>(lb.current_item - std::max<int>(lb.visible_rows, 0) + 1);
    }
  }
  if (lb.visible_rows > 2) {
    listbox_thumb_draw(switches, static_cast<int>(sw - switches), elems, count, 1);
  }
  return 1;
}

// ---- drawing ----

void listbox_line_draw(TouchSwitch* box, int row, int highlighted) {
  if (box->listbox == nullptr) return;
  const TswListRow& list = *tsw_cur_row();
  const int e = tsw_box_elem(list, *box, kElemListRow, row, true);
  if (e < 0) return;
  list_row_paint(box, e, row, highlighted != 0, list.elements[e].w[kBackHighlight]);
}

void listbox_draw(int all, int focus, TouchSwitch* box) {
  if (box == nullptr || box->listbox == nullptr) return;
  ListBoxData& lb = *box->listbox;
  const bool focused = focus != 0 && tsw_holds_focus(op_scrn, index_of(box));
  for (int r = 1; r <= lb.visible_rows; ++r) {
    const int item = lb.top_item + r - 1;
    bool highlighted = false;
    // With the focus and list_row_cursor 0 the whole box is highlighted; with another cursor value
    // only the current item is. Without the focus redraw_mode decides: 1 highlights every row, 0
    // the current item, another value none.
    if (focused) {
      highlighted = list_row_cursor == 0 || item == lb.current_item;
    } else if (lb.redraw_mode == 1) {
      highlighted = true;
    } else if (lb.redraw_mode == 0) {
      highlighted = item == lb.current_item;
    }
    const TswListRow& list = *tsw_cur_row();
    const int e = tsw_box_elem(list, *box, kElemListRow, r);
    if (e < 0) continue;
    list_row_paint(box, e, r, highlighted, highlight_back(list.elements[e].w));
  }
  layout_state_set(box);
  if ((all != 0 || focus != 0) && listbox_scrolls(lb)) list_scroll_parts_draw(box);
  // A redraw_mode applies to one draw and then falls back to marking the current item.
  lb.redraw_mode = 0;
}

void listbox_redraw(int focus, TouchSwitch* box) { listbox_draw(0, focus, box); }

void listbox_thumb_draw(TouchSwitch* switches, int index, TswWinElem* elems, int count,
                        int bar_shown) {
  const TouchSwitch& sw = switches[index];
  if (sw.listbox == nullptr) return;
  const ListBoxData& lb = *sw.listbox;
  for (int e = 0; e < count; ++e) {
    const std::int16_t* w = elems[e].w;
    if (w[kElemSubKind] != kElemListScrollBar || w[kElemOwner] != sw.watch) continue;
    // The distance the thumb can travel. With a bar from y 100 to 200, a thumb of 20, 13 items and
    // 5 rows it is 80, a step is 80 / 8 = 10, and top_item 3 puts the thumb at y 130.
    const int free = w[kW1 + 3] - w[kW1 + 1] - w[kThumbHeight];
    int offset = free;
    // At the last page the offset stays at the full distance, so float rounding cannot leave the
    // thumb short of the end. The second test keeps the divisor above zero.
    if (lb.top_item + lb.visible_rows < lb.item_count && lb.item_count > lb.visible_rows) {
      const float step =
          static_cast<float>(free) / static_cast<float>(lb.item_count - lb.visible_rows);
      offset = static_cast<int>(static_cast<float>(lb.top_item) * step);
    }
    const FillRect bar = {w[kW1], w[kW1 + 1], w[kW1 + 2], w[kW1 + 3]};
    const FillRect thumb = {w[kW1], screen_coord(w[kW1 + 1] + offset),
                            screen_coord(w[kW1] + w[kThumbWidth]),
                            screen_coord(w[kW1 + 1] + offset + w[kThumbHeight])};
    fill_box_pair(&bar, w[kBarColor], bar_shown, &thumb, w[kThumbColor]);
    return;
  }
}

void listbox_button_draw(int pressed, TswWinElem* elems, int elem) {
  const std::int16_t* w = elems[elem].w;
  const FillRect rect = {w[kW1], w[kW1 + 1], w[kW1 + 2], w[kW1 + 3]};
  const FillPoint points[3] = {{w[kTriangle + 2], w[kTriangle + 3]},
                               {w[kTriangle], w[kTriangle + 1]},
                               {w[kTriangle + 4], w[kTriangle + 5]}};
  fill_box_triangle(&rect, pressed != 0 ? w[kButtonPressed] : w[kButtonPlain], points,
                    w[kTriangleColor]);
}

void combo_text_draw(int index, TouchSwitch* switches, int which) {
  const TouchSwitch& sw = switches[index];
  if (sw.combo == nullptr || (which != 0 && which != 1)) return;
  const ComboBoxData& c = *sw.combo;
  const int color = which == 1                      ? c.text_colors[2]
                    : c.display_state == kComboOpen ? c.text_colors[1]
                                                    : c.text_colors[0];
  if (c.selected_item < 0 || c.selected_item >= c.item_count) return;
  const int n = std::clamp<int>(c.box_text_len, 0, kListItemTextMax);
  char buffer[kTextBufferSize] = {};
  if (mlt_text_cell(c.item_texts, c.selected_item, n, buffer) != 0) return;
  draw_text_line(buffer, n, sw.x1 + 2, c.box_text_y, color);
}

int listcombo_load_draw(std::int32_t screen) {
  op_scrn = screen;
  const std::int16_t lang = listbox_lang();
  // Compared before ListBox_Lang is overwritten on the next line; afterwards the two would be
  // equal and no list would be counted again.
  const bool rebuilt = lang != ListBox_Lang;
  ListBox_Lang = lang;
  list_row_cursor = 0;
  TouchSwitch* switches = tsw_cur_switches();
  for (int i = 0; i < tsw_cur_switch_count(); ++i) {
    TouchSwitch& sw = switches[i];
    if (sw.type == kTswListBox && sw.listbox != nullptr) {
      ListBoxData& lb = *sw.listbox;
      if (rebuilt) {
        // At most the 16-bit item slots.
        lb.item_count = static_cast<std::int16_t>(
            listbox_lang_item_count(lb.item_texts, lb.lang_count, lb.item_slots));
        lb.current_item = 0;
        lb.top_item = 0;
        listbox_bits_clear(switches, i);
      }
      // Runs after the count, since it reads bits no further than item_count; a rebuilt list had
      // its old bits cleared above.
      listbox_bits_refresh(switches, i, 0);
      const int s = tsw_show_state(i, switches);
      if (s == kShowInhibited || s == kShowHidden) {
        list_rows_inhibited(&sw, s == kShowHidden || lb.inhibit_draw != 0);
        continue;
      }
      listbox_draw(1, 0, &sw);
    } else if (sw.type == kTswComboBox && sw.combo != nullptr) {
      ComboBoxData& c = *sw.combo;
      if (c.current_lang == lang) {
        c.selected_item = combo_selection_fit(c.selected_item, c.item_count);
      } else {
        c.current_lang = lang;
        // At most the 16-bit item slots.
        c.item_count = static_cast<std::int16_t>(
            listbox_lang_item_count(c.item_texts, c.lang_count, c.item_slots));
        c.selected_item = c.item_count > 0 ? 0 : -1;
      }
      if (tsw_word_write(&sw, c.selected_item) != 0) c.selected_item = -1;
      const int s = tsw_show_state(i, switches);
      if (s == kShowInhibited) {
        if (c.value == 0) combo_text_draw(i, switches, 1);
      } else if (s != kShowHidden) {
        // combo_text_draw picks the open or closed colour from display_state, so it is set before
        // the call.
        c.display_state = static_cast<std::uint8_t>(sw.state);
        combo_text_draw(i, switches, 0);
      }
    }
  }
  combo_edge_rows_set();
  return 0;
}

// Finds the display part that forms the box's face by comparing top-left corners; the first match
// wins and -1 means none. combo_redraw needs the result.
void combo_edge_rows_set() {
  const DispPartsList* parts = get_disp_parts_list(op_scrn);
  const PartEdge* edges = get_disp_parts_edge(op_scrn);
  TouchSwitch* switches = tsw_cur_switches();
  for (int i = 0; i < tsw_cur_switch_count(); ++i) {
    TouchSwitch& sw = switches[i];
    if (sw.type != kTswComboBox || sw.combo == nullptr) continue;
    sw.combo->display_part = -1;
    if (parts == nullptr || edges == nullptr) continue;
    for (int e = 0; e < parts->count; ++e) {
      if (edges[e].x == sw.x1 && edges[e].y == sw.y1) {
        sw.combo->display_part = static_cast<std::int16_t>(e);  // below the 16-bit count
        break;
      }
    }
  }
}

void listbox_refresh() {
  TouchSwitch* switches = tsw_cur_switches();
  for (int i = 0; i < tsw_cur_switch_count(); ++i) {
    TouchSwitch& sw = switches[i];
    if (sw.type != kTswListBox || sw.listbox == nullptr) continue;
    ListBoxData& lb = *sw.listbox;
    const int s = tsw_show_state(i, switches);
    const bool focused = tsw_holds_focus(op_scrn, i);
    if (s == kShowInhibited) {
      // Handled once on entering the inhibited state or on coming from the hidden one; later
      // passes find shown_inhibited set and leave the box alone.
      if (lb.shown_inhibited == 0 || lb.shown_blank != 0) {
        if (lb.inhibit_draw == 0) listbox_redraw(0, &sw);
        if (focused) list_row_cursor = 0;
        lb.shown_blank = 0;
      }
      lb.shown_inhibited = 1;
    } else if (s == kShowHidden) {
      if (focused && lb.shown_blank == 0) list_row_cursor = 0;
      lb.shown_blank = 1;
    } else {
      const bool back_from_hidden = lb.shown_blank != 0;
      // With shown_inhibited set the bits are not read in this pass because the test stops there;
      // the next pass reads them and redraws on a change.
      if (lb.shown_inhibited != 0 || listbox_bits_refresh(switches, i, 1) != 0 || lb.changed != 0 ||
          back_from_hidden) {
        listbox_redraw(1, &sw);
        lb.shown_inhibited = 0;
        lb.changed = 0;
      }
      if (back_from_hidden) {
        lb.shown_blank = 0;
        // Set after the redraw cleared it, so a box back from hiding is drawn once more on the
        // next pass.
        lb.changed = 1;
      }
    }
  }
}

void combo_refresh() {
  TouchSwitch* switches = tsw_cur_switches();
  for (int i = 0; i < tsw_cur_switch_count(); ++i) {
    TouchSwitch& sw = switches[i];
    if (sw.type != kTswComboBox || sw.combo == nullptr) continue;
    ComboBoxData& c = *sw.combo;
    const int s = tsw_show_state(i, switches);
    bool redraw = false;
    if (s == kShowInhibited) {
      // values[0] remembers that the inhibited look was taken on and values[1] that the box was
      // hidden, so each change of state is handled once.
      if (c.values[0] == 0) {
        c.values[0] = 1;
        c.display_state = kComboInhibitedLook;
        combo_redraw(i, switches, s);
      }
    } else if (s == kShowHidden) {
      if (c.values[1] == 0) {
        c.values[1] = 1;
        c.display_state = kComboInhibitedLook;
      }
    } else if (c.values[0] != 0 || c.values[1] != 0) {
      c.values[0] = 0;
      c.values[1] = 0;
      combo_edge_rows_set();
      sw.state = 0;
      redraw = true;
    }
    const std::int16_t word = tsw_word_read(&sw);
    if (word != c.selected_item) {
      const std::int16_t fit = combo_selection_fit(word, c.item_count);
      // With 3 items, a word of 7 or of -5 is written back as 0 and item 0 is selected; -1 is kept
      // as no selection. Without items the fallback is -1.
      if (fit != word) tsw_word_write(&sw, c.item_count > 0 ? 0 : -1);
      const std::int16_t first = c.item_count > 0 ? 0 : -1;
      c.selected_item = fit != word ? first : word;
      if (s != kShowHidden) redraw = true;
    }
    if (c.changed != 0) {
      c.changed = 0;
      redraw = true;
    }
    if (s == 0 && sw.state != c.display_state) {
      c.display_state = static_cast<std::uint8_t>(sw.state);
      redraw = true;
    }
    // Changes are gathered into one redraw. While the box is hidden a change is taken over without
    // drawing, and leaving the hidden state for the normal one redraws in any case.
    if (redraw && s != kShowHidden) combo_redraw(i, switches, s);
  }
}

// Prints the control's position and screen name for kind 1, and for any kind goes on to the fatal
// error screen. A screen name that cannot be found prints as [?].
void exec_shape_data_error(int kind, int x, int y) {
  if (kind == 1) {
    char name[kScreenNameSize + 8] = {};
    const char* screen = scrn_name_at(op_scrn);
    if (screen == nullptr || crtconv_lookup(0, screen, name, sizeof name) == 0) {
      copy_text(name, sizeof name, "[?]");
    }
    char line[160];
    std::snprintf(line, sizeof line,
                  "Shape data is not normal in the control(x,y)=(%d,%d) on \"%s\".", x, y, name);
    exec_err_print(line);
  }
  exec_fatal_error_screen();
}
