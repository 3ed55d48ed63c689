// tsw_dump.h - a screen's touch switches as short text, for tests that
// compare what a ".def" member loaded with an expected listing.
//
//   EXPECT_EQ(tsw_dump(0), "#0 k0 t2 [10,20,110,60] w5 il=NULL/0 b1.bit=0/3/1\n");
//
// One line per switch: index, kind, type, rectangle, watch index, then only
// the fields that differ from a fresh switch (key number -1, auto move -1,
// everything else 0 or empty). Then one line per list row ("e" lines: index,
// sub-kind, rectangle, owner key and the other non-zero words as w<n>=v),
// and the row map, bit-group keys and combo indexes when there are any.
#ifndef QV_TESTS_SUPPORT_TSW_DUMP_H
#define QV_TESTS_SUPPORT_TSW_DUMP_H

#include <cstdint>
#include <sstream>
#include <string>

#include "base/tsw_records.h"

namespace tsw_dump_detail {

inline void text_field(std::ostringstream& o, const char* label, const char* text) {
  if (text[0] != '\0') o << ' ' << label << "=\"" << text << '"';
}

inline void number_field(std::ostringstream& o, const char* label, long v, long fresh = 0) {
  if (v != fresh) o << ' ' << label << '=' << v;
}

inline void action(std::ostringstream& o, const char* name, const TswAction& a) {
  std::string n(name);
  text_field(o, n.c_str(), a.text);
  if (a.bit.kind != 0 || a.bit.bit != 0 || a.bit.op != 0) {
    o << ' ' << n << ".bit=" << int(a.bit.kind) << '/' << a.bit.bit << '/' << int(a.bit.op);
  }
  if (a.word.kind != 0 || a.word.mode != 0 || a.word.value != 0) {
    o << ' ' << n << ".word=" << int(a.word.kind) << '/' << int(a.word.mode) << '/' << a.word.value;
  }
}

inline void items(std::ostringstream& o, TswItemTexts texts, int languages, int slots) {
  if (texts == nullptr) return;
  for (int l = 0; l < languages; ++l) {
    if (texts[l] == nullptr) continue;
    o << " L" << l << "=[";
    bool first = true;
    for (int k = 0; k < slots; ++k) {
      if (texts[l][k] == nullptr) continue;
      o << (first ? "" : "|") << texts[l][k];
      first = false;
    }
    o << ']';
  }
}

inline void list_box(std::ostringstream& o, const ListBoxData& b) {
  o << " list{" << b.item_member << ' ' << b.second_name << " rows=" << b.visible_rows
    << " slots=" << b.item_slots << " len=" << b.text_len_scroll << '/' << b.text_len_plain
    << " items=" << b.item_count << " mode=" << int(b.selection_mode)
    << " scroll=" << int(b.scroll_always) << " inhibit=" << b.inhibit_draw
    << " map=" << b.first_row_map << " langs=" << b.lang_count;
  items(o, b.item_texts, b.lang_count, b.item_slots);
  o << '}';
}

inline void combo_box(std::ostringstream& o, const ComboBoxData& b) {
  o << " combo{" << b.item_member << " slots=" << b.item_slots << " rows=" << b.visible_rows
    << " sel=" << b.selected_item << " box=" << b.box_text_len << '/' << b.box_text_y
    << " len=" << b.text_len_scroll << '/' << b.text_len_plain << " items=" << b.item_count
    << " scroll=" << int(b.scroll_always) << " colors=" << b.text_colors[0] << ','
    << b.text_colors[1] << ',' << b.text_colors[2] << " value=" << b.value
    << " drop=" << b.dropdown_color << " lang=" << b.current_lang << " langs=" << b.lang_count;
  if (b.row_index != nullptr) {
    o << " rows=[";
    for (int k = 0; k < b.visible_rows + kTswComboExtraRows; ++k) {
      o << (k == 0 ? "" : ",") << b.row_index[k];
    }
    o << ']';
  }
  items(o, b.item_texts, b.lang_count, b.item_slots);
  o << '}';
}

inline void one_switch(std::ostringstream& o, int i, const TouchSwitch& sw) {
  o << '#' << i << " k" << sw.kind << " t" << int(sw.type) << " [" << sw.x1 << ',' << sw.y1 << ','
    << sw.x2 << ',' << sw.y2 << "] w" << sw.watch;
  number_field(o, "key", sw.key_number, -1);
  number_field(o, "state", sw.state);
  if (sw.interlock_name[0] != '\0') o << " il=" << sw.interlock_name << '/' << sw.interlock_bit;
  action(o, "b1", sw.block1);
  action(o, "b2", sw.block2);
  if (sw.second_name[0] != '\0') o << " 2nd=" << sw.second_name << '/' << sw.second_bit;
  number_field(o, "grp", sw.group);
  number_field(o, "fromsig", sw.state_from_signal);
  text_field(o, "scr", sw.screen_name);
  number_field(o, "order", sw.cursor_order);
  if (sw.neighbours[0] != 0 || sw.neighbours[1] != 0 || sw.neighbours[2] != 0 ||
      sw.neighbours[3] != 0) {
    o << " nb=" << sw.neighbours[0] << ',' << sw.neighbours[1] << ',' << sw.neighbours[2] << ','
      << sw.neighbours[3];
  }
  number_field(o, "move", sw.auto_move, -1);
  number_field(o, "part", sw.part_number);
  number_field(o, "opt", sw.text_option);
  if (sw.noact_kind != 0 || sw.noact_slot != 0 || sw.noact_bit != 0) {
    o << " noact=" << sw.noact_slot << '.' << int(sw.noact_bit) << '/' << int(sw.noact_kind);
  }
  number_field(o, "radio", sw.radio_bit);
  number_field(o, "init", sw.initial_state);
  number_field(o, "check", sw.check_initial);
  number_field(o, "out", sw.output_mode);
  if (sw.listbox != nullptr) list_box(o, *sw.listbox);
  if (sw.combo != nullptr) combo_box(o, *sw.combo);
  o << '\n';
}

inline void one_elem(std::ostringstream& o, int i, const TswWinElem& e) {
  o << 'e' << i << " k" << e.w[kElemSubKind] << " [" << e.w[1] << ',' << e.w[2] << ',' << e.w[3]
    << ',' << e.w[4] << "] own" << e.w[kElemOwner];
  for (int w = 6; w < kTswWinElemWords; ++w) {
    if (e.w[w] != 0) o << " w" << w << '=' << e.w[w];
  }
  o << '\n';
}

}  // namespace tsw_dump_detail

// The row's switches, list rows and maps as text.
inline std::string tsw_dump_row(const TswListRow& row) {
  using namespace tsw_dump_detail;
  std::ostringstream o;
  for (int i = 0; i < row.switch_count; ++i) one_switch(o, i, row.switches[i]);
  for (int i = 0; i < row.element_count; ++i) one_elem(o, i, row.elements[i]);
  if (row.bit_group_count > 0) {
    o << "groups=";
    for (int g = 0; g < row.bit_group_count; ++g) {
      o << (g == 0 ? "" : ",") << row.bit_groups[g].key;
    }
    o << '\n';
  }
  if (row.row_map != nullptr) {
    // The map has one entry per visible row of the list boxes, in order.
    int total = 0;
    for (int i = 0; i < row.switch_count; ++i) {
      if (row.switches[i].listbox != nullptr) total += row.switches[i].listbox->visible_rows;
    }
    o << "map=";
    for (int k = 0; k < total; ++k) o << (k == 0 ? "" : ",") << row.row_map[k];
    o << '\n';
  }
  if (row.combo_count > 0) {
    o << "combos=";
    for (int c = 0; c < row.combo_count; ++c) o << (c == 0 ? "" : ",") << row.combo_indices[c];
    o << '\n';
  }
  return o.str();
}

// The switches of screen index screen.
inline std::string tsw_dump(int screen) { return tsw_dump_row(tsw_list[screen]); }

#endif
