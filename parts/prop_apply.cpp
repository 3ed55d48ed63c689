// prop_apply.cpp - one property change carried out on the parts of a screen:
// the display parts of its ".mcd" member, its data fields, input limits,
// graphs, meters, charts and clock, and the part runs of its static drawing.
// Each part takes the new texts and colours into its own records and flags
// its property row; the parts are drawn again on the next refresh pass.
#include "base/chart_rows.h"
#include "base/field_param_rows.h"
#include "parts/prop_apply.h"
#include "datafunc/qvfunc_rows.h"
#include "parts/parts_qvfuncs.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "base/alloc.h"
#include "base/def_tables.h"
#include "base/drawing_rows.h"
#include "base/keyin_records.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/text_output.h"
#include "base/tsw_records.h"
#include "parts/box_items.h"
#include "parts/display_list.h"
#include "parts/part_id.h"
#include "parts/part_redraw.h"
#include "parts/prop_queue.h"
#include "parts/prop_rows_internal.h"
#include "tovi.h"

std::uint8_t redraw_all_parts = 0;
std::uint8_t props_applied = 0;

namespace {

// Words of a multi-language text element that a colour change sets.
constexpr int kMltColorWord = 3;
constexpr int kMltBackWord = 4;
constexpr int kMltBackgroundWord = 10;

constexpr std::uint8_t kListRedrawFull = 2;

bool given(int colour) { return colour >= 0; }

int colour_of(const PropValues* v, int code) {
  return color_text_to_index(v->colors[code - kPropColorFirst]);
}

bool is_text_entry(const DisplayListEntry& e) { return e.handler == qv_str; }
bool is_mlt_entry(const DisplayListEntry& e) {
  return e.handler == mlt_text_cmd || e.handler == mlt_text_cset_cmd;
}

void set_entry_colour(DisplayListEntry& e, int colour, bool* changed) {
  if (!given(colour)) return;
  e.color = static_cast<std::int16_t>(colour);
  *changed = true;
}

// Replaces an owned text of a row: the current one becomes the previous one.
void row_text_push(char** previous, char** current, const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  auto* copy = static_cast<char*>(heap_malloc(n));
  if (copy == nullptr) return;
  std::memcpy(copy, text, n);
  if (*previous != nullptr) f_free(*previous);
  *previous = *current;
  *current = copy;
}

// ---- texts lent to display-part drawings ----

// A text entry of a display part's drawing that shows its property row's
// text, with the text it had before: its spare word holds the row's previous
// text as the drawing needs it, so its own text is kept here until the rows
// are released.
struct LentText {
  TextItem* item;
  const char* own;
  LentText* next;
};

LentText* lent_texts = nullptr;

bool text_lent(const TextItem* item) {
  for (const LentText* n = lent_texts; n != nullptr; n = n->next) {
    if (n->item == item) return true;
  }
  return false;
}

// Keeps the entry's own text before it first shows a row's; false when it
// cannot be kept (then the entry keeps its text).
bool lend_text(TextItem* item) {
  if (text_lent(item)) return true;
  auto* n = static_cast<LentText*>(heap_malloc(sizeof(LentText)));
  if (n == nullptr) return false;
  *n = LentText{item, item->text, lent_texts};
  lent_texts = n;
  return true;
}

// Every lent text entry of the drawing gets its own text back, drawn
// without the background colour again.
void lent_texts_give_back(DisplayList* list) {
  if (list == nullptr || list->entries == nullptr) return;
  for (int i = 0; i < list->count; ++i) {
    if (list->entries[i].handler != qv_str) continue;
    auto* item = static_cast<TextItem*>(list->entries[i].argument);
    for (LentText** at = &lent_texts; *at != nullptr; at = &(*at)->next) {
      if ((*at)->item != item) continue;
      LentText* n = *at;
      item->text = n->own;
      item->spare = nullptr;
      *at = n->next;
      f_free(n);
      break;
    }
  }
}

int fill_count(const DisplayList* list) {
  int k = 0;
  for (int n = 0; n < list->count; ++n) {
    if (list->entries[n].handler == qv_pcolr && list->entries[n].border == kSlotFill) ++k;
  }
  return k;
}

// The colours one state of a display part takes.
struct StateColours {
  int m = -1;  // text colour
  int h = -1;  // face colour
  int l = -1;  // base colour
  int e = -1;  // the face colour of the other state (flag 0x80)
  int o = -1;  // border colour 1
  int g = -1;  // border colour 2
};

StateColours state_colours(int state, int flags, int border_swap, const PropValues* v) {
  StateColours c;
  const bool base_as_face = (flags & kFlagsBaseAsFace) != 0;
  if (state == 1) {
    c.m = colour_of(v, kPropTextColor1);
    c.h = colour_of(v, 15);
    if (base_as_face) {
      c.h = colour_of(v, 16);
    } else {
      c.l = colour_of(v, 16);
    }
    if ((flags & kFlagsLabel) != 0) c.h = c.l;
    if ((flags & kFlagsFaceSwap) != 0 && given(colour_of(v, 15))) c.h = c.e = colour_of(v, 15);
  } else {
    c.m = colour_of(v, kPropColorFirst);
    c.h = colour_of(v, 14);
    if (!base_as_face) c.l = colour_of(v, 16);
    if ((flags & kFlagsFaceSwap) != 0) {
      c.h = colour_of(v, 15);
      c.e = colour_of(v, 14);
    }
  }
  c.o = colour_of(v, 18);
  c.g = colour_of(v, 19);
  if (state == 2 && border_swap == 1) {
    const int t = c.o;
    c.o = c.g;
    c.g = t;
  }
  return c;
}

// The colour the k-th of the drawing's fill entries takes.
int display_fill_colour(int flags, int fills, int k, StateColours& c) {
  if (fills >= 3) {
    if ((flags & kFlagsLastFill) != 0) return k == 2 ? c.l : -1;
    if ((flags & kFlagsFirstAndThird) != 0) {
      if (k == 0) return c.l;
      if (k == 1) return c.e;
      if (k == 2) {
        const int h = c.h;
        c.h = -1;
        return h;
      }
      return -1;
    }
    if (k == 0) return c.l;
    if ((flags & kFlagsFaceSwap) == 0) return c.h;
    return k == 1 ? c.h : (k == 2 ? c.e : -1);
  }
  if (fills == 2) return k == 0 ? c.l : c.h;
  if ((flags & kFlagsPairedFill) != 0) return c.h;
  if (given(c.h)) return c.h;
  return (flags & (kFlagsOneFill | kFlagsFirstAndThird)) == 0 ? c.l : -1;
}

}  // namespace

int display_part_colors(int state, int flags, int drawing_swap, int border_swap, DispPartRec* part,
                        const PropValues* v, PropRow* row, int* changed_out) {
  bool changed = false;
  DisplayList* drawing = state == 1 ? part->off_view : part->on_view;
  if (drawing_swap == 1) drawing = state == 1 ? part->on_view : part->off_view;
  const char* text = state == 1 ? v->text1 : v->text2;
  if (text != nullptr) {
    if (state == 1) {
      row_text_push(&row->prev_text1, &row->text1, text);
    } else {
      row_text_push(&row->prev_text2, &row->text2, text);
    }
    changed = true;
  }
  const char* current = state == 1 ? row->text1 : row->text2;
  StateColours c = state_colours(state, flags, border_swap, v);
  if (drawing != nullptr && drawing->entries != nullptr) {
    const int fills = fill_count(drawing);
    if (fills > 2 && (flags & kFlagsFirstAndThird) != 0) {
      if (given(c.g)) c.e = c.g;
      c.g = given(c.o) ? c.o : -1;
    }
    int k = 0;
    bool after_fill = false;
    for (int n = 0; n < drawing->count; ++n) {
      DisplayListEntry& e = drawing->entries[n];
      if (e.handler == qv_fpolygon) {
        after_fill = true;
      } else if (is_text_entry(e)) {
        auto* item = static_cast<TextItem*>(e.argument);
        if (text != nullptr && current != nullptr && lend_text(item)) {
          // The row owns both texts; the spare word is its previous one (none
          // at a first change, so no background colour yet).
          item->text = current;
          item->spare = state == 1 ? row->prev_text1 : row->prev_text2;
        }
        if (given(c.m)) item->color = static_cast<std::int16_t>(c.m);
        if (given(c.h) && (flags & kFlagsFaceSwap) == 0) {
          item->back_color = static_cast<std::int16_t>(c.h);
        }
        if (given(c.l) && (flags & kFlagsBaseBack) != 0) {
          item->back_color = static_cast<std::int16_t>(c.l);
        }
        if (given(c.m) || given(c.h) || given(c.l)) changed = true;
      } else if (is_mlt_entry(e)) {
        auto* words = static_cast<std::int16_t*>(e.argument);
        words[kMltBackgroundWord] = 1;
        if (given(c.m)) words[kMltColorWord] = static_cast<std::int16_t>(c.m);
        const int back = (given(c.l) && (flags & kFlagsBaseBack) != 0) ? c.l : c.h;
        if (given(back)) words[kMltBackWord] = static_cast<std::int16_t>(back);
        if (given(c.m) || given(back)) changed = true;
      } else if ((e.handler == qv_lcolr && after_fill) ||
                 (e.handler == qv_pcolr &&
                  (e.border == kSlotBorder1 || e.border == kSlotBorder2))) {
        if (e.border == kSlotBorder1) set_entry_colour(e, c.o, &changed);
        if (e.border == kSlotBorder2) set_entry_colour(e, c.g, &changed);
        if (e.handler == qv_lcolr && e.border == kSlotFill && (flags & kFlagsFaceSwap) != 0) {
          set_entry_colour(e, c.e, &changed);
        }
      } else if (e.handler == qv_pcolr && e.border == kSlotFill) {
        set_entry_colour(e, display_fill_colour(flags, fills, k, c), &changed);
        ++k;
      }
    }
  }
  if (changed) *changed_out = 1;
  return 0;
}

namespace {

// The group-state lock of the part's first role-5 or role-9 display part.
int part_group_state(DispPartsList* parts, const PartId* id, int* state) {
  const int in = *state;
  *state = 0;
  for (int n = 0; n < parts->count; ++n) {
    DispPartRec& d = parts->parts[n];
    if (part_id_equal(&d.id, id) == 0) continue;
    const int role = part_id_role(&d.id);
    if (role == kRoleGroupState) {
      if (in < 0) {
        *state = d.group_state == 0 ? 1 : 2;
      } else {
        d.group_state = static_cast<std::uint8_t>(in);
      }
      return 0;
    }
    if (role == kRoleInterlock) {
      if (d.interlock_bit != kNoActBitNone && d.interlock.flags != 0) {
        const std::uint8_t m = static_cast<std::uint8_t>(1u << (d.interlock_bit & 7));
        if ((read_signal(d.interlock.flags, &d.interlock.location) & m) != 0) *state = 2;
      }
      return 0;
    }
  }
  return kPropNoPart;
}

// The property row of a display part, appended (and its index kept) when it
// has none: null when the rows cannot grow.
PropRow* display_part_row(std::int32_t screen, DispPartRec* part) {
  PropRowList& list = prop_chg_prt[screen];
  if (part->prop_row == 0 || part->prop_row > list.count) {
    const int r = prop_row_append(&list, &part->id);
    if (r < 0) return nullptr;
    part->prop_row = static_cast<std::uint16_t>(r);
  }
  return &list.rows[part->prop_row - 1];
}

// The switch of a list or combo box part: its index (-1 none), its
// pressed-state index and, for a combo box, its data.
struct BoxSwitch {
  int index = -1;
  int owner = -1;
  ComboBoxData* combo = nullptr;
};

BoxSwitch box_switch(std::int32_t screen, const DispPartRec* part) {
  BoxSwitch b;
  if (part->id.part_class == kPartClassList) {
    ListRef ref{};
    if (find_list_part(screen, &part->id, &ref) == 0) b = {ref.switch_index, ref.pressed_index};
  } else {
    ComboRef ref{};
    if (find_combo_part(screen, &part->id, &ref) == 0) {
      b = {ref.switch_index, ref.pressed_index, ref.combo};
    }
  }
  if (tsw_list == nullptr) b.index = -1;
  return b;
}

// A list or combo box item added or deleted through the box's switch: 0, -6
// when the box refuses.
int box_items_change(std::int32_t screen, const DispPartRec* part, int index, const PropValues* v,
                     bool* changed) {
  if (v->item_text == nullptr && v->delete_index < 0) return 0;
  const bool list = part->id.part_class == kPartClassList;
  int refused = 0;
  if (v->item_text != nullptr) {
    refused = list ? listbox_item_add(screen, index, v->item_text)
                   : combo_item_add(screen, index, v->item_text);
  } else {
    refused = list ? listbox_item_delete(screen, index, v->delete_index)
                   : combo_item_delete(screen, index, v->delete_index);
  }
  if (refused != 0) return kPropBadValue;
  tsw_list[screen].switches[index].list_redraw = kListRedrawFull;
  *changed = true;
  return 0;
}

// The colours of a list or combo box's window: its rows, scroll buttons and
// scroll bar (the list window elements that the box's pressed-state index
// owns). Each rule sets one word of the elements of one sub-kind to the
// colour of one property code; the mask tells the redraw what changed.
struct WindowColourRule {
  std::int16_t sub_kind;
  std::int16_t word;
  std::int16_t code;
  std::uint8_t mask;
};
constexpr std::uint8_t kWindowRows = 0x02;
constexpr std::uint8_t kWindowButtonFace = 0x04;
constexpr std::uint8_t kWindowParts = 0x08;
// Element words by meaning: row back colours (selected, plain), row text
// colours (selected, plain, and the two of the row under the cursor), the
// drop-down frame, the scroll buttons' pressed and plain faces and triangle,
// the scroll bar and its thumb.
constexpr WindowColourRule kListWindowRules[] = {
    {kElemListRow, 8, 14, kWindowRows},         {kElemListRow, 9, 15, kWindowRows},
    {kElemListRow, 11, 11, kWindowRows},        {kElemListRow, 13, 11, kWindowRows},
    {kElemListRow, 12, 12, kWindowRows},        {kElemListRow, 14, 12, kWindowRows},
    {kElemListUp, 28, 20, kWindowButtonFace},   {kElemListDown, 28, 20, kWindowButtonFace},
    {kElemListUp, 29, 21, kWindowParts},        {kElemListDown, 29, 21, kWindowParts},
    {kElemListUp, 30, 23, kWindowParts},        {kElemListDown, 30, 23, kWindowParts},
    {kElemListScrollBar, 33, 22, kWindowParts}, {kElemListScrollBar, 34, 24, kWindowParts},
};
constexpr WindowColourRule kComboWindowRules[] = {
    {kElemComboRow, 8, 14, kWindowRows},         {kElemComboRow, 9, 15, kWindowRows},
    {kElemComboRow, 11, 11, kWindowRows},        {kElemComboRow, 12, 12, kWindowRows},
    {kElemComboRow, 21, 18, kWindowRows},        {kElemComboUp, 28, 20, kWindowButtonFace},
    {kElemComboDown, 28, 20, kWindowButtonFace}, {kElemComboUp, 29, 21, kWindowParts},
    {kElemComboDown, 29, 21, kWindowParts},      {kElemComboUp, 30, 23, kWindowParts},
    {kElemComboDown, 30, 23, kWindowParts},      {kElemComboScrollBar, 33, 22, kWindowParts},
    {kElemComboScrollBar, 35, 24, kWindowParts},
};

constexpr std::uint8_t kBoxBorders = 0x01;

// The border colours of a list or combo box's own drawing (both states):
// its line colour entries of slot 1 take colour 18, those of slot 2 (a combo
// box) or slot 0 (a list box) colour 19. The rest of the drawing keeps its
// colours. The mask bit when one was set.
int box_border_colors(const DispPartRec* part, const PropValues* v) {
  const bool list = part->id.part_class == kPartClassList;
  const int first = colour_of(v, 18);
  const int second = colour_of(v, 19);
  bool changed = false;
  for (DisplayList* drawing : {part->off_view, part->on_view}) {
    if (drawing == nullptr || drawing->entries == nullptr) continue;
    for (int n = 0; n < drawing->count; ++n) {
      DisplayListEntry& e = drawing->entries[n];
      if (e.handler != qv_lcolr) continue;
      if (e.border == kSlotBorder1) set_entry_colour(e, first, &changed);
      if (e.border == (list ? kSlotFill : kSlotBorder2)) set_entry_colour(e, second, &changed);
    }
  }
  return changed ? kBoxBorders : 0;
}

// The colours of a list or combo box: the borders of its drawing and its
// window's colours (the list window elements that the box's pressed-state
// index owns; each rule sets one word of the elements of one sub-kind to the
// colour of one property code). A change asks the box's switch to draw it
// again: a list box whole, a combo box whole when its scroll parts changed,
// else its rows. The mask of what changed (0 nothing).
int box_colors(std::int32_t screen, const DispPartRec* part, const BoxSwitch& box,
               const PropValues* v) {
  const bool list = part->id.part_class == kPartClassList;
  int mask = box_border_colors(part, v);
  TswListRow& row = tsw_list[screen];
  for (int e = 0; e < row.element_count; ++e) {
    TswWinElem& elem = row.elements[e];
    if (elem.w[kElemOwner] != box.owner) continue;
    const auto apply = [&](const auto& rules) {
      for (const WindowColourRule& r : rules) {
        const int colour = colour_of(v, r.code);
        if (r.sub_kind != elem.w[kElemSubKind] || !given(colour)) continue;
        elem.w[r.word] = static_cast<std::int16_t>(colour);
        mask |= r.mask;
      }
    };
    if (list) {
      apply(kListWindowRules);
    } else {
      apply(kComboWindowRules);
    }
  }
  if (mask == 0) return 0;
  TouchSwitch& sw = row.switches[box.index];
  if (list || (mask & kWindowParts) != 0) {
    sw.list_redraw = kListRedrawFull;
  } else if ((mask & kWindowRows) != 0 && sw.list_redraw != kListRedrawFull) {
    sw.list_redraw = 1;
  }
  if (box.combo != nullptr) box.combo->changed = 1;
  return mask;
}

int apply_to_function_parts(int mode, std::int32_t screen, const PartId* id, const PropValues* v);

// True when a function part of the screen has the id in the role.
bool function_part_in_role(std::int32_t screen, const PartId* id, int role) {
  const FieldCtx* ctx = ScreenList != nullptr ? ScreenList[screen].field_ctx : nullptr;
  if (ctx == nullptr || ctx->fields == nullptr) return false;
  for (const DataField* f = ctx->fields; f->value_cell != nullptr; ++f) {
    if (part_id_role(&f->part) == role && part_id_equal(&f->part, id) != 0) return true;
  }
  return false;
}

int apply_to_display_parts(std::int32_t screen, const PartId* id, const PropValues* v) {
  DispPartsList* parts = get_disp_parts_list(screen);
  const int count = parts != nullptr ? parts->count : 0;
  if (count > 0 && id->part_class != kPartClassInput && id->part_class != kPartClassTqvInput) {
    int state = -1;
    if (part_group_state(parts, id, &state) == 0 && state == 2) return kPropBadValue;
  }
  int result = kPropNoPart;
  int hidden_roles = 0;
  int lookup_roles = 0;
  for (int n = 0; n < count; ++n) {
    DispPartRec& d = parts->parts[n];
    if (part_id_equal(&d.id, id) == 0) continue;
    const int role = part_id_role(&d.id);
    if (role == kRoleHidden) ++hidden_roles;
    if (role == kRoleLookupOnly) ++lookup_roles;
    if (role == kRoleStatic) {
      result = 0;
      continue;
    }
    if (role != kRoleLive && role != kRoleGroupState && role != kRoleInterlock) continue;
    const int border_swap =
        (id->part_class == kPartClassLamp || id->part_class >= kPartClassImgLamp) ? 0 : 1;
    // A check box whose switch shows the inverse state draws its states the
    // other way round.
    int drawing_swap = 0;
    PartPos at{};
    if (id->part_class == kPartClassCheckBox && part_position(&d, &at) >= 0 &&
        tsw_rect_mode2(screen, at.x, at.y, at.x + d.width, at.y + d.height) == 0) {
      drawing_swap = 1;
    }
    int flags = part_class_color_flags(&d.id);
    PropRow* row = display_part_row(screen, &d);
    if (row == nullptr) return kPropRefused;
    int changed = 0;
    bool box_changed = false;
    PropValues local = *v;
    if (role == kRoleInterlock ||
        (role == kRoleGroupState && id->part_class != kPartClassCheckBox &&
         id->part_class != kPartClassRadio && id->part_class != kPartClassCombo &&
         id->part_class != kPartClassList)) {
      prop_values_reset(&local, 0);
      local.text2 = v->text1;
      std::memcpy(local.colors[0], v->colors[1], kColorTextSize);
      display_part_colors(2, flags, drawing_swap, border_swap, &d, &local, row, &changed);
    } else if (role == kRoleGroupState) {
      if (id->part_class == kPartClassCheckBox || id->part_class == kPartClassRadio) {
        prop_values_reset(&local, 0);
        local.text1 = v->text1;
        local.text2 = v->text2;
        display_part_colors(2, flags, drawing_swap, border_swap, &d, &local, row, &changed);
        display_part_colors(1, flags, drawing_swap, border_swap, &d, &local, row, &changed);
      }
    } else if (id->part_class == kPartClassList || id->part_class == kPartClassCombo) {
      // A box whose switch is not found is left as it is: nothing of it
      // changes and it does not count as done.
      const BoxSwitch box = box_switch(screen, &d);
      if (box.index < 0) continue;
      const int r = box_items_change(screen, &d, box.index, v, &box_changed);
      if (r != 0) return r;
      if (!box_changed && box_colors(screen, &d, box, v) != 0) changed = 1;
    } else if (d.kind == kPartFocusPlain &&
               (id->part_class == kPartClassCheckBox || id->part_class == kPartClassRadio)) {
      // The focus frame of a check box or radio button keeps its text
      // colours and its base colour.
      for (int code : {int{kPropColorFirst}, int{kPropTextColor1}, 16}) {
        prop_color_slot(&local, code)[0] = '\0';
      }
      display_part_colors(2, flags, drawing_swap, border_swap, &d, &local, row, &changed);
      display_part_colors(1, flags, drawing_swap, border_swap, &d, &local, row, &changed);
    } else {
      if (id->part_class == kPartClassPmcStr) flags |= kFlagsBaseAsFace;
      display_part_colors(2, flags, drawing_swap, border_swap, &d, v, row, &changed);
      display_part_colors(1, flags, drawing_swap, border_swap, &d, v, row, &changed);
    }
    if ((v->nibble41 & kPropNibbleGiven) != 0) {
      row->nibble41 = static_cast<std::uint8_t>(v->nibble41 & 0x0F);
      changed = 1;
    }
    if ((v->nibble42 & kPropNibbleGiven) != 0) {
      row->hidden = static_cast<std::uint8_t>((row->hidden & 0xF0) | (v->nibble42 & 0x0F));
      changed = 1;
    }
    if (changed != 0 || box_changed) {
      prop_row_set_changed(row);
      apply_to_function_parts(1, screen, id, v);
    }
    result = 0;
  }
  // An image lamp whose function part the lookups alone may find is locked
  // as such a display part is.
  if (lookup_roles == 0 && id->part_class == kPartClassImgLamp &&
      function_part_in_role(screen, id, kRoleLookupOnly)) {
    ++hidden_roles;
    ++lookup_roles;
  }
  if (result == kPropNoPart && hidden_roles != 0 && lookup_roles != 0) return kPropBadValue;
  return result;
}

// ---- the parts of the ".crt" member ----

bool live_role(const PartId* p, const PartId* id) {
  const int role = part_id_role(p);
  return (role == kRoleLive || role == kRoleInputFirst) && part_id_equal(p, id) != 0;
}

// Flags the part's row of the screen's function parts (appended when it has
// none): false when the rows cannot grow.
bool flag_crt_row(std::int32_t screen, const PartId* id) {
  std::uint16_t r = 0;
  if (prop_row_find_or_add(screen, id, &r) != 0 || r == 0) return false;
  prop_row_set_changed(&prop_chg_crt[screen].rows[r - 1]);
  return true;
}

// Sets *slot to a given colour; true when it was given.
bool put_colour(std::uint8_t* slot, int colour) {
  if (!given(colour)) return false;
  *slot = static_cast<std::uint8_t>(colour);
  return true;
}

// Border colours 1 and 2 of a function part from colours 18 and 19: true
// when one was given.
bool put_border_colours(DataField* f, const PropValues* v) {
  bool changed = false;
  for (int b = 0; b < 2; ++b) {
    if (put_colour(&f->border_color[b], colour_of(v, 18 + b))) {
      f->border_set = static_cast<std::uint8_t>(f->border_set | (1u << b));
      changed = true;
    }
  }
  return changed;
}

// A message part's field-attribute rows that show it (kind 2 or 5, action
// 2) take its colour and back colour.
void message_field_colors(std::int32_t screen, const DataField* f) {
  if (field_attr_list == nullptr) return;
  const FieldAttrList& list = field_attr_list[screen];
  for (int i = 0; i < list.count && list.records != nullptr; ++i) {
    FieldAttrRec& r = list.records[i];
    if (r.field_key != f->value_cell) continue;
    for (int k = 0; k < r.cond_count; ++k) {
      FieldAttrCond& row = r.conds[k];
      if ((row.test == 2 || row.test == 5) && row.action == kFieldActionShow) {
        row.color = f->color;
        row.back_color = f->back_color;
      }
    }
  }
}

// The colours of a function part other than an image lamp: its colour and
// back colour, the colours of its key link (a PMC text's second colours are
// its pressed ones), its border colours and, for the key-in buffer part,
// the colour of the key-in line, for a message part its attribute rows, for
// a history its list area. True when one was given.
bool function_part_colours(std::int32_t screen, DataField* f, std::uint8_t cls,
                           const PropValues* v) {
  const bool input = cls == kPartClassInput || cls == kPartClassTqvInput;
  const int base = colour_of(v, 16);
  const int text2 = colour_of(v, kPropColorFirst);
  const int text1 = colour_of(v, kPropTextColor1);
  const int face2 = colour_of(v, 14);
  const int face1 = colour_of(v, 15);
  bool changed = false;
  // A PMC text keeps its base colour for its key link alone.
  if (cls != kPartClassPmcStr && given(base)) {
    if (cls != kPartClassTqvInput) {
      f->back_color = static_cast<std::uint8_t>(base);
      f->saved_back_color = static_cast<std::uint16_t>(base);
    }
    changed = true;
  }
  KeyLinkRow* link = f->key_link;
  // An input takes the colours of the state it is shown in (11 and 14 in
  // state 2, 12 and 15 in state 1); those of its other state reach only its
  // key link.
  const bool state1 = !input || f->input_state == 1;
  const bool state2 = input && f->input_state == 2;
  if (state1) changed |= put_colour(&f->color, text1);
  if (state2 || cls == kPartClassNDisp || cls == kPartClassKeyInBuf) {
    changed |= put_colour(&f->color, text2);
  }
  if (cls == kPartClassKeyInBuf && given(text2)) {
    KeyInFieldRec* rec = ScreenList != nullptr ? ScreenList[screen].keyin_field : nullptr;
    if (rec != nullptr) rec->color = static_cast<std::uint8_t>(text2);
    if (keyin_buf != nullptr && screen == op_scrn) {
      keyin_buf->field.color = static_cast<std::uint8_t>(text2);
    }
  }
  if (input) {
    const int face = state2 ? face2 : f->input_state == 1 ? face1 : -1;
    if (given(face)) {
      f->back_color = static_cast<std::uint8_t>(face);
      f->saved_back_color = static_cast<std::uint16_t>(face);
    }
  } else {
    changed |= put_colour(&f->back_color, face1);
  }
  if (input && (given(text1) || given(text2) || given(face1) || given(face2))) changed = true;
  // The key link of an input or PMC text part: its colours while the key
  // is up (12, 15; a PMC text's back colour from 16) and pressed (11, 14;
  // a PMC text's second colours).
  if (link != nullptr && (input || cls == kPartClassPmcStr)) {
    changed |= put_colour(&link->text_color, text1);
    changed |= put_colour(&link->back_color, cls == kPartClassPmcStr ? base : face1);
    changed |= put_colour(&link->pressed_text_color, text2);
    changed |= put_colour(&link->pressed_back_color, face2);
  }
  changed |= put_border_colours(f, v);
  if (cls == kPartClassMsg && given(base)) message_field_colors(screen, f);
  // A history's list area (the message field linked to its part's field)
  // takes its base colour too.
  if (cls == kPartClassHistory && given(base) && f->linked != nullptr) {
    f->linked->back_color = static_cast<std::uint8_t>(base);
    f->linked->saved_back_color = static_cast<std::uint16_t>(base);
    f->linked->redraw = 1;
  }
  return changed;
}

int apply_to_function_parts(int mode, std::int32_t screen, const PartId* id, const PropValues* v) {
  const FieldCtx* ctx = ScreenList != nullptr ? ScreenList[screen].field_ctx : nullptr;
  if (ctx == nullptr || ctx->fields == nullptr) return kPropNoPart;
  int result = kPropNoPart;
  for (DataField* f = ctx->fields; f->value_cell != nullptr; ++f) {
    if (!live_role(&f->part, id)) continue;
    result = 0;
    const std::uint8_t cls = id->part_class;
    const int base = colour_of(v, 16);
    if (qvfunc_row_has(qvfunc_row_of(f->reader), kQvImageLamp)) {
      // An image lamp: colour 17 is the colour its base drawing takes when
      // its list names no row; colour 16 (its base colour) and its border
      // colours 18 and 19 are the colours its drawings are drawn in.
      const int lamp = colour_of(v, 17);
      bool changed = false;
      if (given(lamp)) {
        f->back_color = static_cast<std::uint8_t>(lamp);
        f->saved_back_color = static_cast<std::uint16_t>(lamp);
        changed = true;
      }
      if (given(base)) {
        f->color = static_cast<std::uint8_t>(base);
        f->base_color_set = 1;
        changed = true;
      }
      changed |= put_border_colours(f, v);
      if (changed || mode == 1) {
        f->redraw = 1;
        f->force_draw = 1;
      }
      if (changed && !flag_crt_row(screen, id)) return kPropRefused;
      continue;
    }
    bool changed = function_part_colours(screen, f, cls, v);
    if (changed || mode == 1) {
      f->redraw = 1;
      f->force_draw = 1;
    }
    // A numeric display or key-in buffer is only drawn again; the others
    // also flag their property row.
    if (changed && cls != kPartClassNDisp && cls != kPartClassKeyInBuf &&
        !flag_crt_row(screen, id)) {
      return kPropRefused;
    }
  }
  return result;
}

// Limits as integers of the records (NaN 0, clamped to 32 bits).
std::int32_t limit_int(double value) {
  if (std::isnan(value)) return 0;
  if (value >= 2147483647.0) return INT32_MAX;
  if (value <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

int limits_in_order(double upper, double lower, int flags, double maximum, double minimum) {
  const double hi = (flags & kPropMaxGiven) != 0 ? maximum : upper;
  const double lo = (flags & kPropMinGiven) != 0 ? minimum : lower;
  return lo <= hi ? 1 : 0;
}

int limits_fit_type(int type, int flags, double maximum, double minimum) {
  struct Range {
    double lo;
    double hi;
  };
  static constexpr Range kRanges[] = {
      {0, 0},         {-32767, 32767}, {0, 65535},      {-2147483647.0, 2147483647.0},
      {0, 4294967295.0}, {-2147483647.0, 2147483647.0}, {0, 4294967295.0},
      {-2147483647.0, 2147483647.0}, {0, 0}, {-127, 127}, {0, 255},
  };
  if (type < 1 || type > 10 || type == 8) return 1;
  const Range& r = kRanges[type];
  if ((flags & kPropMaxGiven) != 0 && maximum > r.hi) return 0;
  if ((flags & kPropMinGiven) != 0 && minimum < r.lo) return 0;
  return 1;
}

namespace {

// Layout of a stacked bar chart (its bars are measured from 0).
constexpr std::int16_t kBarLayoutStacked = 1;

// New limits of a graph, meter or chart record: true when they changed.
bool record_limits(std::int32_t* lower, std::int32_t* upper, const PropValues* v) {
  if (limits_in_order(*upper, *lower, v->range_flags, v->maximum, v->minimum) != 1) return false;
  bool changed = false;
  if ((v->range_flags & kPropMaxGiven) != 0 && limit_int(v->maximum) != *upper) {
    *upper = limit_int(v->maximum);
    changed = true;
  }
  if ((v->range_flags & kPropMinGiven) != 0 && limit_int(v->minimum) != *lower) {
    *lower = limit_int(v->minimum);
    changed = true;
  }
  return changed;
}

// The record's own row (appended and kept when it has none), flagged.
int flag_record_row(std::int32_t screen, const PartId* id, std::uint16_t* row_field) {
  std::uint16_t r = 0;
  if (prop_row_get(*row_field, screen, id, &r) != 0) return kPropRefused;
  *row_field = r;
  if (r <= prop_chg_crt[screen].count) prop_row_set_changed(&prop_chg_crt[screen].rows[r - 1]);
  return 0;
}

template <typename Rec>
int apply_limits(Rec* recs, int count, std::int32_t screen, const PartId* id, const PropValues* v,
                 bool with_colour) {
  int result = kPropNoPart;
  for (int n = 0; n < count; ++n) {
    Rec& rec = recs[n];
    if (!live_role(&rec.id, id)) continue;
    result = 0;
    bool changed = record_limits(&rec.lower, &rec.upper, v);
    const int bar = colour_of(v, 16);
    if (with_colour && given(bar)) {
      rec.color = static_cast<std::int16_t>(bar);
      changed = true;
    }
    if (changed && flag_record_row(screen, id, &rec.prop_row) != 0) return kPropRefused;
  }
  return result;
}

// A line chart's scale is its maximum and minimum, its colour the plot
// area's background; the next samples are plotted on the new scale.
int apply_line_charts(LineChartRec* recs, int count, std::int32_t screen, const PartId* id,
                      const PropValues* v) {
  int result = kPropNoPart;
  for (int n = 0; n < count; ++n) {
    LineChartRec& rec = recs[n];
    if (!live_role(&rec.id, id)) continue;
    result = 0;
    bool changed = record_limits(&rec.frame3_6[3], &rec.frame3_6[2], v);
    const int back = colour_of(v, 16);
    if (given(back)) {
      rec.frame8_12[4] = static_cast<std::int16_t>(back);
      changed = true;
    }
    if (changed && flag_record_row(screen, id, &rec.prop_row) != 0) return kPropRefused;
  }
  return result;
}

// A bar chart's scale is its maximum and minimum; a stacked chart measures
// its bars from 0 and keeps its minimum. The chart is drawn again on its
// next refresh.
int apply_bar_charts(BarChartRec* recs, int count, std::int32_t screen, const PartId* id,
                     const PropValues* v) {
  int result = kPropNoPart;
  for (int n = 0; n < count; ++n) {
    BarChartRec& rec = recs[n];
    if (!live_role(&rec.id, id)) continue;
    result = 0;
    PropValues given_limits = *v;
    if (rec.values[0] == kBarLayoutStacked) {
      given_limits.range_flags = static_cast<std::uint8_t>(given_limits.range_flags & ~kPropMinGiven);
    }
    const bool changed = record_limits(&rec.value7, &rec.value6, &given_limits);
    if (changed && flag_record_row(screen, id, &rec.prop_row) != 0) return kPropRefused;
  }
  return result;
}

int apply_clock(std::int32_t screen, const PartId* id, const PropValues* v) {
  if (sw_time == nullptr || sw_time[screen] == kClockNone) return kPropNoPart;
  ScreenTblRow* row = get_screen_tbl(screen);
  if (!live_role(&row->clock_part, id)) return kPropNoPart;
  const int back = colour_of(v, 16);
  const int colour = colour_of(v, kPropColorFirst);
  if (given(back)) row->clock_back_color = static_cast<std::int16_t>(back);
  if (given(colour)) row->clock_color = static_cast<std::int16_t>(colour);
  if (given(back) || given(colour)) {
    std::uint16_t r = static_cast<std::uint16_t>(row->clock_prop_row);
    if (flag_record_row(screen, id, &r) != 0) return kPropRefused;
    row->clock_prop_row = static_cast<std::int16_t>(r);
    row->redraw_request = 1;
    props_applied = 1;
  }
  return 0;
}

// Input limits of the fields of the part.
int apply_input_limits(std::int32_t screen, const PartId* id, const PropValues* v, int* result) {
  const FieldCtx* ctx = ScreenList[screen].field_ctx;
  if (key_limit == nullptr || key_limit[screen] == nullptr || ctx == nullptr ||
      ctx->fields == nullptr) {
    return 0;
  }
  for (int k = 0; ctx->fields[k].value_cell != nullptr; ++k) {
    FieldPartRec& lim = key_limit[screen][k];
    if (!live_role(&lim.id, id)) continue;
    if (limits_fit_type(ctx->fields[k].data_type, v->range_flags, v->maximum, v->minimum) == 0) {
      return kPropBadValue;
    }
    *result = 0;
    if (limits_in_order(lim.upper, lim.lower, v->range_flags, v->maximum, v->minimum) != 1) {
      continue;
    }
    bool changed = false;
    if ((v->range_flags & kPropMaxGiven) != 0 && v->maximum != lim.upper) {
      lim.upper = v->maximum;
      changed = true;
    }
    if ((v->range_flags & kPropMinGiven) != 0 && v->minimum != lim.lower) {
      lim.lower = v->minimum;
      changed = true;
    }
    if (changed) ctx->fields[k].redraw = 1;
  }
  return 0;
}

// The runs of the screen's static drawing that carry the part.
int apply_static_runs(std::int32_t screen, const PartId* id, const PropValues* v, int* result) {
  const FieldCtx* ctx = ScreenList[screen].field_ctx;
  if (ctx == nullptr || ctx->groups == nullptr) return 0;
  int fixed = 0;
  int live = 0;
  for (DisplayList** g = ctx->groups; *g != nullptr; ++g) {
    DisplayList* group = *g;
    if (group->entries == nullptr) continue;
    int start = 0;
    int length = 0;
    for (int from = 0; next_part_run(group->entries, group->count, from, &start, &length);
         from = start + length) {
      const PartId& p = group->entries[start].part;
      if (part_id_equal(&p, id) == 0) continue;
      if (part_id_subkind(&p) == 1) ++fixed;
      if (part_id_role(&p) != kRoleLive) continue;
      ++live;
      std::uint16_t r = 0;
      const int got = prop_row_find_or_add(screen, &p, &r);
      if (got != 0) return got;
      PropRow* row = &prop_chg_crt[screen].rows[r - 1];
      if (v->text2 != nullptr) row_text_push(&row->prev_text2, &row->text2, v->text2);
      DisplayList run{group->entries + start, static_cast<std::int16_t>(length), p, {}};
      patch_display_list_colors(part_class_color_flags(&p), &run, row->text2,
                                v->colors[0], v->colors[16 - kPropColorFirst],
                                v->colors[16 - kPropColorFirst], v->colors[18 - kPropColorFirst],
                                v->colors[19 - kPropColorFirst]);
      bool changed = v->text2 != nullptr || v->colors[0][0] != '\0' ||
                     v->colors[16 - kPropColorFirst][0] != '\0' ||
                     v->colors[18 - kPropColorFirst][0] != '\0' ||
                     v->colors[19 - kPropColorFirst][0] != '\0';
      if ((v->nibble41 & kPropNibbleGiven) != 0) {
        row->nibble41 = static_cast<std::uint8_t>(v->nibble41 & 0x0F);
        changed = true;
      }
      if ((v->nibble42 & kPropNibbleGiven) != 0) {
        row->hidden = static_cast<std::uint8_t>((row->hidden & 0xF0) | (v->nibble42 & 0x0F));
        changed = true;
      }
      if (v->item_text != nullptr && v->item_value >= 0) {
        const std::size_t n = std::strlen(v->item_text) + 1;
        auto* copy = static_cast<char*>(heap_malloc(n));
        if (copy != nullptr) {
          std::memcpy(copy, v->item_text, n);
          if (row->item_text != nullptr) f_free(row->item_text);
          row->item_text = copy;
          row->item_value = v->item_value;
          changed = true;
        }
      }
      if (changed) {
        prop_row_set_changed(row);
        if (p.part_class == kPartClassClock) props_applied = 1;
      }
      *result = 0;
    }
  }
  if (*result == kPropNoPart && live == 0 && fixed > 0) return kPropBadValue;
  return 0;
}

int apply_to_crt_parts(std::int32_t screen, const PartId* id, const PropValues* v) {
  int result = kPropNoPart;
  if (ScreenList == nullptr) return result;
  const ScreenListRow& sl = ScreenList[screen];
  // Each kind of part in this order; a failure stops the change there (what
  // the kinds before took stays).
  const auto taken = [&result](int r) {
    if (r == 0) result = 0;
    return r == 0 || r == kPropNoPart;
  };
  if (!taken(apply_to_function_parts(0, screen, id, v)) ||
      !taken(apply_limits(sl.graphs, sl.graph_count, screen, id, v, true)) ||
      !taken(apply_limits(sl.meters, sl.meter_count, screen, id, v, true)) ||
      !taken(apply_line_charts(sl.line_charts, sl.line_chart_count, screen, id, v)) ||
      !taken(apply_bar_charts(sl.bar_charts, sl.bar_chart_count, screen, id, v)) ||
      !taken(apply_clock(screen, id, v))) {
    return kPropRefused;
  }
  int r = apply_input_limits(screen, id, v, &result);
  if (r != 0) return r;
  r = apply_static_runs(screen, id, v, &result);
  if (r != 0) return r;
  return result;
}

}  // namespace

int apply_property_change(std::int32_t screen, const char* part_id, std::int32_t code,
                          const char* value_text, std::int32_t value) {
  // A number beyond 16 bits names no screen.
  if (screen < INT16_MIN || screen > INT16_MAX) return kPropBadScreen;
  const std::int16_t index = autochg_scrn_index(static_cast<std::int16_t>(screen));
  if (index < 0) return kPropBadScreen;
  PropValues plain;
  PropValues label;
  prop_values_reset(&plain, 0);
  prop_values_reset(&label, 0);
  PartId id{};
  if (part_id != nullptr && part_id[0] != '\0' && parse_part_id(&id, part_id, 0) != 0) {
    return kPropRefused;
  }
  int r = property_target_check(op_scrn, index, part_id, &id, code);
  if (r != 0) return r;
  if ((id.part_class == kPartClassList || id.part_class == kPartClassCombo) && code == kPropAddItem) {
    value = 0;
  }
  r = property_value_check(&id, code, value_text, value);
  if (r == 0) r = property_text_check(&id, code, value_text);
  if (r != 0) return r;
  prop_values_fill(kPropFormPlain, code, value_text, value, &plain);
  prop_values_fill(kPropFormLabel, code, value_text, value, &label);
  const std::uint8_t cls = id.part_class;
  const bool display = cls != kPartClassLineChart && cls != kPartClassImage && cls != kPartClassEtc &&
                       cls != kPartClassLast;
  const bool others = cls != kPartClassKey && cls != kPartClassKeyboard;
  int r1 = kPropNoPart;
  if (display) {
    r1 = apply_to_display_parts(index, &id, cls == kPartClassLabel ? &label : &plain);
    if (r1 != 0 && r1 != kPropNoPart) return r1;
  }
  int r2 = kPropNoPart;
  if (others) r2 = apply_to_crt_parts(index, &id, &plain);
  if (r1 == kPropNoPart && r2 == kPropNoPart) return kPropNoPart;
  if (r2 != 0 && r2 != kPropNoPart) return r2;
  return 0;
}

void display_part_texts_restore(std::int32_t screen) {
  if (disp_parts_list == nullptr || screen < 0 || screen >= Max_Op_Sc) return;
  const DispPartsList& parts = disp_parts_list[screen];
  for (int i = 0; parts.parts != nullptr && i < parts.count; ++i) {
    lent_texts_give_back(parts.parts[i].on_view);
    lent_texts_give_back(parts.parts[i].off_view);
  }
}

void prop_apply_reset() {
  redraw_all_parts = 0;
  props_applied = 0;
  while (lent_texts != nullptr) {
    LentText* n = lent_texts;
    lent_texts = n->next;
    f_free(n);
  }
}
