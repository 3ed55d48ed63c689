// part_lookup.cpp - finding the displayed part of an identifier on a screen
// and the radio, check-box, list-box and combo-box switches that belong to
// it.
#include <cstring>

#include "base/def_tables.h"
#include "base/drawing_rows.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/tsw_records.h"
#include "parts/part_id.h"

namespace {

// Words of ctrlnum_info: the radio groups the screen offers no radio for
// follow the four control numbers, ended by a 0 word.
constexpr int kNoRadioFirstWord = 4;
constexpr int kNoRadioLastWord = 14;

// One null answer covers a screen with no row, no switch array or no switches, so callers test a
// single pointer before they loop.
const TswListRow* switches_of(std::int32_t screen) {
  const TswListRow* row = tsw_row_of(screen);
  return row != nullptr && row->switches != nullptr && row->switch_count > 0 ? row : nullptr;
}

// True when the screen's "MukouRadioGrp:" list names the group.
bool group_without_radio(int group) {
  std::int16_t words[kNoRadioLastWord + 1];
  static_assert(sizeof words <= kCtrlNumInfoSize);
  // The copy lets the bytes be read as 16-bit words; the assertion above keeps it inside
  // ctrlnum_info. At most words 4 to 14 are searched, and because a 0 word ends the list, group 0
  // never matches.
  std::memcpy(words, ctrlnum_info, sizeof words);
  for (int w = kNoRadioFirstWord; w <= kNoRadioLastWord && words[w] != 0; ++w) {
    if (words[w] == group) return true;
  }
  return false;
}

// The rectangle of a part at its position: {x, y, x + width + grow,
// y + height + grow}; false without a usable position.
bool part_rect(const DispPartRec* part, int grow, int rect[4]) {
  // A part at x = 20 with width 100 gets the right edge 120 with grow 0 and 119 with grow -1. The
  // grow must suit the switch type, as the search compares corners exactly.
  PartPos at{};
  if (part_position(part, &at) < 0) return false;
  rect[0] = at.x;
  rect[1] = at.y;
  rect[2] = at.x + part->width + grow;
  rect[3] = at.y + part->height + grow;
  return true;
}

// The switch of a part's rectangle, or -1.
int part_switch(std::int32_t screen, const DispPartRec* part, int type, int grow,
                SwitchRectInfo* info) {
  int rect[4];
  if (!part_rect(part, grow, rect)) return -1;
  return find_switch_by_rect(type, screen, rect[0], rect[1], rect[2], rect[3], info);
}

// Of the three roles find_display_part accepts, these two make a missing switch an error (-3). A
// part with kRoleLookupOnly is still reported, with an empty switch reference.
bool role_missing_is_error(const DispPartRec* part) {
  const int role = part_id_role(&part->id);
  return role == kRoleLive || role == kRoleInputFirst;
}

// Entries of the screen's static drawing that carry the identifier: the
// last one's identifier into *out, and each such entry's role becomes 2.
bool static_drawing_part(std::int32_t screen, const PartId* id, PartId* out) {
  if (ScreenList == nullptr) return false;
  screen_index_check("ScreenList", screen);
  const FieldCtx* ctx = ScreenList[screen].field_ctx;
  if (ctx == nullptr || ctx->groups == nullptr) return false;
  bool found = false;
  // The group array ends with a null pointer. All groups are walked without stopping at the first
  // match, because every matching entry must have its role rewritten.
  for (DisplayList** g = ctx->groups; *g != nullptr; ++g) {
    for (int i = 0; (*g)->entries != nullptr && i < (*g)->count; ++i) {
      PartId* e = &(*g)->entries[i].part;
      if (part_id_equal(e, id) == 0) continue;
      *out = *e;
      part_id_set_role(e, kRoleStatic);
      found = true;
    }
  }
  return found;
}

}  // namespace

DispPartRec* find_display_part(std::int32_t screen, const PartId* id) {
  if (disp_parts_list == nullptr || id == nullptr) return nullptr;
  screen_index_check("disp_parts_list", screen);
  const DispPartsList& list = disp_parts_list[screen];
  for (int i = 0; list.parts != nullptr && i < list.count; ++i) {
    DispPartRec* p = &list.parts[i];
    // part_id_equal ignores the flags, so the role has to be tested separately. The list may hold
    // several parts with one identifier; the first acceptable one wins.
    const int role = part_id_role(&p->id);
    if (part_id_equal(&p->id, id) != 0 && p->kind != kPartInterlocked &&
        (role == kRoleLive || role == kRoleLookupOnly || role == kRoleInputFirst)) {
      return p;
    }
  }
  return nullptr;
}

int radio_group_state(std::int32_t screen, int group) {
  const TswListRow* row = switches_of(screen);
  // This test comes first, so group 0 on a screen without switches gives -11, not -3.
  if (row == nullptr) return -11;
  if (group == 0) return -3;
  int members = 0;
  for (int i = 0; i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    if (sw.type != kTswRadio || sw.group != group) continue;
    ++members;
    // The added 1 keeps 0 free for "no member on": a member with radio_bit 2 answers 3. If several
    // members are on, the first in switch order decides.
    if (sw.state == 1) return sw.radio_bit + 1;
  }
  return members > 0 ? 0 : -3;
}

int find_radio_part(std::int32_t screen, const PartId* id, int group, RadioRef* out) {
  if (find_display_part(screen, id) != nullptr) {
    const int r = radio_group_state(screen, group);
    out->group = static_cast<std::int16_t>(group);
    // Shifts the group answer back to a radio index: 3 becomes 2, 0 becomes -1, and both -3 and
    // -11 become -2.
    out->state = static_cast<std::int16_t>(r == 0 ? -1 : r < 0 ? -2 : r - 1);
    return 0;
  }
  if (ScreenList == nullptr) return 0;
  if (group_without_radio(group)) {
    out->group = static_cast<std::int16_t>(group);
    out->state = -3;
  }
  return 0;
}

int radio_group_value(std::int32_t screen, const PartId* id, int group) {
  RadioRef out{0, 0};
  find_radio_part(screen, id, group, &out);
  if (out.state == -3 || out.state == -2) return -10;
  if (out.state == -1) return 0;
  // The reverse shift of find_radio_part: radio index 2 is reported as 3.
  return out.state + 1;
}

int find_switch_by_rect(int type, std::int32_t screen, int x1, int y1, int x2, int y2,
                        SwitchRectInfo* out) {
  const TswListRow* row = switches_of(screen);
  for (int i = 0; row != nullptr && i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    // All four corners must match exactly; a difference of one pixel means no match.
    if (sw.type != type || sw.x1 != x1 || sw.y1 != y1 || sw.x2 != x2 || sw.y2 != y2) continue;
    if (out != nullptr) {
      *out = SwitchRectInfo{sw.watch, sw.state, sw.group, sw.radio_bit, sw.output_mode};
    }
    return i;
  }
  return -1;
}

int find_checkbox_part(std::int32_t screen, const PartId* id, PartSwitchRef* out) {
  *out = PartSwitchRef{PartId{}, 0, -1};
  const DispPartRec* part = find_display_part(screen, id);
  if (part == nullptr) {
    static_drawing_part(screen, id, &out->id);
    return 0;
  }
  SwitchRectInfo info{};
  // Check boxes are searched with the full width and height, while combo and list boxes use a
  // rectangle one pixel smaller each way.
  const int index = part_switch(screen, part, kTswCheckBox, 0, &info);
  if (index < 0) {
    if (role_missing_is_error(part)) return -3;
  } else {
    out->switch_index = static_cast<std::int16_t>(index);
    // Either source is enough: the part's shown state 2 or the switch's own state 1.
    out->on = part->shown_state == 2 || info.state == 1 ? 1 : 0;
  }
  out->id = part->id;
  return 0;
}

void combo_ref_fill(std::int32_t screen, int index, ComboRef* out) {
  *out = ComboRef{out->id, -1, -1, nullptr, 0};
  // Up to here the reference has been emptied except for its id, which is kept. An index that is
  // negative or beyond the switch count therefore leaves a valid "none" reference.
  const TswListRow* row = switches_of(screen);
  if (index < 0 || row == nullptr || index >= row->switch_count) return;
  const TouchSwitch& sw = row->switches[index];
  *out = ComboRef{out->id, static_cast<std::int16_t>(index), sw.watch, sw.combo, row->combo_count};
}

void list_ref_fill(std::int32_t screen, int index, ListRef* out) {
  *out = ListRef{out->id, -1, -1, nullptr, nullptr, 0};
  const TswListRow* row = switches_of(screen);
  if (index < 0 || row == nullptr || index >= row->switch_count) return;
  const TouchSwitch& sw = row->switches[index];
  *out = ListRef{out->id,         static_cast<std::int16_t>(index),
                 sw.watch,        sw.listbox,
                 row->bit_groups, row->bit_group_count};
}

int find_combo_part(std::int32_t screen, const PartId* id, ComboRef* out) {
  // The id must be cleared here because combo_ref_fill carries over whatever id the reference
  // holds.
  out->id = PartId{};
  combo_ref_fill(screen, -1, out);
  const DispPartRec* part = find_display_part(screen, id);
  if (part == nullptr) {
    static_drawing_part(screen, id, &out->id);
    return 0;
  }
  const int index = part_switch(screen, part, kTswComboBox, -1, nullptr);
  if (index < 0 && role_missing_is_error(part)) return -3;
  out->id = part->id;
  // For a kRoleLookupOnly part without a switch the index is -1, which yields the empty reference
  // with the part's id.
  combo_ref_fill(screen, index, out);
  return 0;
}

int find_list_part(std::int32_t screen, const PartId* id, ListRef* out) {
  // As in find_combo_part, the id is cleared first because list_ref_fill keeps it.
  out->id = PartId{};
  list_ref_fill(screen, -1, out);
  const DispPartRec* part = find_display_part(screen, id);
  if (part == nullptr) {
    static_drawing_part(screen, id, &out->id);
    return 0;
  }
  const int index = part_switch(screen, part, kTswListBox, -1, nullptr);
  if (index < 0 && role_missing_is_error(part)) return -3;
  out->id = part->id;
  list_ref_fill(screen, index, out);
  return 0;
}

int checkbox_value(std::int32_t screen, const PartId* id) {
  PartSwitchRef ref{};
  // Class 0 means that the identifier was neither a displayed part nor in the static drawing,
  // since parse_part_id accepts no class below 1.
  if (find_checkbox_part(screen, id, &ref) != 0 || ref.id.part_class == 0) return -3;
  const int role = part_id_role(&ref.id);
  if (role == kRoleStatic || role == kRoleLookupOnly) return -10;
  return ref.on;
}
