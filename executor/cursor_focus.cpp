// cursor_focus.cpp - the cursor focus of the screen group now run: one
// switch of the group holds it; the cursor keys move it along the switches'
// neighbour numbers or the member's step values, a touch takes it, a focus
// request of "wrcursor" sets it, and the keys that start an input or act as
// a touch are routed to the switch that holds it.
#include <cstring>

#include "base/env_settings.h"
#include "base/helpers.h"
#include "base/keyin_records.h"
#include "base/mdi_keys.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/def_tables.h"
#include "base/screen_lists.h"
#include "executor/cursor_focus_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/keyin_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "tovi.h"

// The state behind the focus is spread out. Each group row has a live record, a saved record with
// the focus before the last change, and a row in screen_grp_work that keeps a dropped focus until
// it is taken up again. Each screen has two bytes in fld_focus. A record names its switch by
// member position and part number, not by index, so the switch is searched for on each use.
// focus_screen is the screen the focus was last put on, and focus_block_check works on that one.
std::int16_t focus_screen = 0;
// Group row that focus_take last gave a focus to.
std::int16_t focus_row = 0;

namespace {

// Start keys of an input: a digit, "-" or "." (300), any character (301).
constexpr std::int16_t kStartNumeric = 300;
constexpr std::int16_t kStartAnyChar = 301;
// Automatic-move codes: 1..4 move as the keys 136, 138, 137, 139; 5 none.
constexpr std::int16_t kAutoMoveKeys[] = {kKeyRight, kKeyDown, kKeyLeft, kKeyUp};

// Set together with cur_group by cur_group_set. It bounds the member positions accepted by
// member_screen and is the modulus when a move wraps from the last member to the first.
int cur_members = 0;
// The member position the focus rested on before its last change.
std::int16_t focus_prev_position = 0;

// A switch of a member screen: its screen and index (-1 none).
struct SwitchAt {
  // Position counts the members of a group, screen is the index into the per-screen tables, and
  // index is the place in that screen's switch array.
  int position = -1;
  int screen = -1;
  int index = -1;
  bool found() const { return index >= 0; }
  // Valid only after found(), since a default record would index with -1.
  const TouchSwitch& sw() const { return tsw_switches(screen)[index]; }
  // The position is left out: the same screen and index are the same switch wherever it was
  // reached from. move_cursor relies on this to notice that it has come full circle.
  bool operator==(const SwitchAt& o) const { return screen == o.screen && index == o.index; }
};

bool valid_screen(int s) { return s >= 0 && s < Max_Op_Sc; }

// Index 0..3 of a cursor key in the neighbour and step rows (139, 138, 137,
// 136 in that order).
int key_slot(std::int16_t key) { return kKeyUp - key; }

// The screen shown at a member position of the current group, or -1.
int member_screen(int position) {
  if (position < 0 || position >= cur_members) return -1;
  const int s = scrn_grp_member(cur_group, position);
  // Answers -1 without a switch table too, so a caller with a valid screen can read its switches.
  return valid_screen(s) && tsw_list != nullptr ? s : -1;
}

int switch_count(int screen) { return valid_screen(screen) ? tsw_switch_count(screen) : 0; }

SwitchAt switch_by_part(int position, int part) {
  SwitchAt at;
  const int s = member_screen(position);
  // Part number 0 marks a switch that the cursor cannot reach, so it is never searched for.
  if (s < 0 || part == 0) return at;
  const TouchSwitch* sw = tsw_switches(s);
  for (int i = 0; i < switch_count(s); ++i) {
    if (sw[i].part_number == part) return {position, s, i};
  }
  return at;
}

// The switch with the smallest (largest) non-zero part number of a member
// above (below) limit; limit 0 and a smallest search: any.
SwitchAt switch_extreme(int position, bool smallest, int above, int below) {
  SwitchAt best;
  const int s = member_screen(position);
  if (s < 0) return best;
  const TouchSwitch* sw = tsw_switches(s);
  for (int i = 0; i < switch_count(s); ++i) {
    const int p = sw[i].part_number;
    // Both limits are exclusive. With parts 10, 20 and 30, a smallest search above 20 finds 30,
    // and a largest search below 20 finds 10. For equal numbers the first switch is kept.
    if (p == 0 || p <= above || p >= below) continue;
    if (!best.found() || (smallest ? p < best.sw().part_number : p > best.sw().part_number)) {
      best = {position, s, i};
    }
  }
  return best;
}

// The switch that holds a group's focus.
SwitchAt focused_switch(const GroupCursor& c) {
  // Not found is also possible with a part number set, when no switch of the member carries that
  // number now.
  return c.part != 0 ? switch_by_part(c.member_pos, c.part) : SwitchAt{};
}

// The group row whose focus a member screen's switches use: the group named
// like the screen, else the current group.
int member_group_row(int screen) {
  const char* name = scrn_name_at(screen);
  const int own = name != nullptr ? scrn_grp_index(name) : 0;
  // The name is compared again because the index alone does not prove a match. Row 0 is not taken
  // as a screen's own group and leads to the current group instead.
  if (own > 0 && text_equal_nocase(screen_grp_tbl[own].name, name, kScreenGroupNameSize)) return own;
  return scrn_grp_index(cur_group);
}

void cursor_clear(GroupCursor* c) {
  // Clears where the focus is; the loaded field keeps its value.
  if (c == nullptr) return;
  c->part = 0;
  c->member_pos = 0;
  c->switch_type = 0;
  c->screen = 0;
  c->x = 0;
  c->y = 0;
  c->neighbours = nullptr;
}

// Puts the focus record on a switch: key with 0x4000, or 0x5000 when the
// switch is blocked.
std::int16_t focus_set(GroupCursor* c, const SwitchAt& at, std::int16_t key) {
  // The target must have been found. The record is moved even to a blocked switch, so a caller
  // that cannot accept one has to move on or put the old record back, as move_cursor does.
  const TouchSwitch& sw = at.sw();
  // The centre of the switch, cut to 16 bits after the halving: edges 100 and 140 give 120.
  c->x = (static_cast<unsigned>(sw.x1) + static_cast<unsigned>(sw.x2)) / 2 & 0xFFFF;
  c->y = (static_cast<unsigned>(sw.y1) + static_cast<unsigned>(sw.y2)) / 2 & 0xFFFF;
  touch_point = {c->x, c->y};
  // Read before member_pos is overwritten below, otherwise the previous position would be the new
  // one.
  focus_prev_position = c->member_pos;
  focus_screen = static_cast<std::int16_t>(at.screen);
  c->part = sw.part_number;
  c->switch_type = sw.type;
  c->screen = static_cast<std::uint8_t>(at.screen);
  c->neighbours = tsw_switches(at.screen)[at.index].neighbours;
  c->member_pos = static_cast<std::int16_t>(at.position);
  focus_cursor_order = sw.cursor_order;
  const bool blocked = tsw_blocked(at.index, tsw_switches(at.screen)) == 1;
  // The blocked mark contains the bit of the routed mark, so key 139 (0x8B) becomes 0x408B or
  // 0x508B. Callers therefore compare the whole blocked mask and do not just test for a nonzero
  // result.
  return static_cast<std::int16_t>(key | (blocked ? kFocusMovedBlocked : kKeyRoutedAsTouch));
}

// The switch and member of the next or previous member that has part
// numbers (from position + step on, wrapping, at most the member count).
SwitchAt next_member_switch(int position, int step) {
  for (int n = 1; n <= cur_members; ++n) {
    // Adding the count after the remainder keeps the position non-negative: with 3 members, one
    // step back from 0 gives 2. The last round comes back to the starting member, so a group with
    // a single usable member wraps onto itself. Going forward enters a member at its smallest
    // part, going back at its largest.
    const int p = ((position + step * n) % cur_members + cur_members) % cur_members;
    const SwitchAt at = step > 0 ? switch_extreme(p, true, 0, 0x7FFF) : switch_extreme(p, false, 0, 0x7FFF);
    if (at.found()) return at;
  }
  return {};
}

// The row wrap of a grid of part numbers: past the end of a row or column
// to the other end of the neighbouring one.
SwitchAt row_wrap(int position, int part, const std::int16_t* links, std::int16_t key) {
  const int a = links[key_slot(key)];
  // A step of one already runs through neighbouring numbers, so there is no row or column to wrap;
  // 0 means no step at all.
  if (a == 0 || a == 1 || a == -1) return {};
  static constexpr std::int16_t kAcross[] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown};
  // The key at right angles: 139 -> 137, 138 -> 136, 137 -> 139, 136 -> 138.
  const int d = links[key_slot(kAcross[key_slot(key)])];
  if (d == 0) return {};
  // For parts 1 to 9 in rows of three, the steps are 3 down and 1 right. Down from 8 finds no 11,
  // so c is 9, and the loop below walks 6 and 3 and ends on 3, the top of the next column. Up from
  // 2 gives c = 1, then 4 and 7, and ends on 7.
  const int c = part + d;
  SwitchAt last = c >= 1 ? switch_by_part(position, c) : SwitchAt{};
  if (!last.found()) return {};
  for (int t = c - a; t > 0; t -= a) {
    // The walk ends at the first gap in the numbers, even if further parts follow behind it.
    const SwitchAt at = switch_by_part(position, t);
    if (!at.found()) break;
    last = at;
  }
  return last;
}

// The candidate of one step from a base switch; *stay when the move ends
// with the key alone.
SwitchAt step_candidate(const GroupCursor& base, std::int16_t key, bool* keep, bool* stay) {
  *keep = false;
  *stay = false;
  const int m = base.member_pos;
  const int p = base.part;
  const int s = member_screen(m);
  // Byte 0 of the screen's focus pair changes the search: with it set, an empty neighbour falls
  // through to the member's steps and row_wrap is allowed, but the search for the nearest number
  // in the same member is not.
  const bool byte0 = s >= 0 && fld_focus != nullptr && fld_focus[s][0] != 0;
  const SwitchAt own = focused_switch(base);
  int n = 0;
  // The switch's own neighbour numbers come before the step values of the member.
  if (base.neighbours != nullptr && own.found()) {
    const std::int16_t* nb = own.sw().neighbours;
    n = nb[key_slot(key)];
    // A switch that has neighbours in other directions but none in this one is an edge: the move
    // ends here and the key goes back unmarked.
    if (n == 0 && !byte0 && nb[0] + nb[1] + nb[2] + nb[3] != 0) {
      *stay = true;
      return {};
    }
    if (n != 0) {
      const SwitchAt at = switch_by_part(m, n);
      if (!at.found()) *keep = true;
      return at;
    }
  }
  // The steps belong to the member position in the current group, so the same screen can move
  // differently in another group.
  const std::int16_t* links = scrn_grp_cursor_links(scrn_grp_index(cur_group), m);
  if (links == nullptr) {
    *stay = true;
    return {};
  }
  const int e = links[key_slot(key)];
  if (e == 0) {
    *keep = true;
    return {};
  }
  // Part 5 with a step of 10 looks for 15. A target of 0 or less cannot be a part and is not
  // searched.
  const int t = p + e;
  SwitchAt at = t > 0 ? switch_by_part(m, t) : SwitchAt{};
  if (at.found()) return at;
  if ((e > 1 || e < -1) && byte0) at = row_wrap(m, p, links, key);
  if (at.found()) return at;
  // No part has the exact number. Going up, the nearest larger one in this member is taken, for
  // example 18 when 15 is absent; failing that, the next member is entered. Going down mirrors
  // this with the nearest smaller one and the previous member.
  if (e > 0) {
    at = !byte0 ? switch_extreme(m, true, t, 0x7FFF) : SwitchAt{};
    return at.found() ? at : next_member_switch(m, 1);
  }
  at = !byte0 ? switch_extreme(m, false, 0, t) : SwitchAt{};
  return at.found() ? at : next_member_switch(m, -1);
}

// The first member switch with part numbers when the group has no focus.
SwitchAt first_part_switch() {
  // Members are tried in order, so a switch of an earlier member wins over a smaller part number
  // in a later one.
  for (int p = 0; p < cur_members; ++p) {
    const SwitchAt at = switch_extreme(p, true, 0, 0x7FFF);
    if (at.found()) return at;
  }
  return {};
}

// The part of the focused member screen under a focus centre: its edge row
// is reset so that it is drawn again without the frame.
void frame_clear_at(const GroupCursor& c, int kind) {
  // A record without part and centre was never placed, and matching it could hit a part centred on
  // 0,0.
  if (c.part == 0 && c.x == 0 && c.y == 0) return;
  const int s = member_screen(c.member_pos);
  if (s < 0) return;
  DispPartsList* list = get_disp_parts_list(s);
  PartEdge* edges = get_disp_parts_edge(s);
  if (list == nullptr || list->parts == nullptr || edges == nullptr) return;
  for (int i = 0; i < list->count; ++i) {
    const DispPartRec& part = list->parts[i];
    if (part.kind != kind || part.pos_count <= 0 || part.positions == nullptr) continue;
    const int cx = part.positions[0].x + part.width / 2;
    const int cy = part.positions[0].y + part.height / 2;
    // The part is recognised only by its centre, which must equal the switch's centre exactly. The
    // search ends at the first match.
    if (cx == c.x && cy == c.y) {
      edges[i].action = 0;
      return;
    }
  }
}

// Gives -1 for an unknown group; callers test the row or the record fetched with it.
int group_row(const char* group) { return scrn_grp_known(group) ? scrn_grp_index(group) : -1; }

void point_on(const GroupCursor& c) { touch_point = {c.x, c.y}; }

}  // namespace

void cur_group_set(const char* group, int members) {
  // The name and the member count have to describe the same group, because member_screen checks
  // the position against the count and then looks the screen up by the name. A null group is
  // stored as an empty name.
  copy_text(cur_group, sizeof cur_group, group != nullptr ? group : "");
  cur_members = members;
}

int keyin_char_ok(std::int16_t start, std::int16_t key) {
  // Start 300 takes "7", "-" and "."; start 301 takes the codes 32 to 127. Any other start code
  // accepts nothing here, and key_route compares such a code with the key directly.
  if (start == kStartNumeric) return (key >= '0' && key <= '9') || key == '-' || key == '.' ? 1 : 0;
  if (start == kStartAnyChar) return key >= 32 && key <= 127 ? 1 : 0;
  return 0;
}

void focus_take(const char* group, TouchSwitch* sw, int position) {
  const int row = group_row(group);
  GroupCursor* c = scrn_grp_cursor(row);
  GroupCursor* saved = scrn_grp_saved_cursor(row);
  if (c == nullptr || sw == nullptr) return;
  const int screen = scrn_grp_member(group, position);
  // True when the group has had a focus before, in either record. Then the old live record is
  // saved ahead of the change; otherwise the new record is copied to the saved one at the end, so
  // that the saved record is not left empty.
  const bool had_centre =
      scrn_grp_member_count(group) > 0 && ((c->x != 0 || c->y != 0) || (saved->x != 0 || saved->y != 0));
  if (had_centre) {
    *saved = *c;
    focus_prev_position = c->member_pos;
    focus_screen = static_cast<std::int16_t>(screen);
  }
  c->part = sw->part_number;
  c->switch_type = sw->type;
  c->screen = static_cast<std::uint8_t>(screen);
  c->member_pos = static_cast<std::int16_t>(position);
  c->x = (sw->x1 + sw->x2) / 2;
  c->y = (sw->y1 + sw->y2) / 2;
  c->neighbours = sw->neighbours;
  focus_cursor_order = sw->cursor_order;
  focus_row = static_cast<std::int16_t>(row);
  // A touch replaces a focus kept by focus_drop. Left in place, that one would be copied back over
  // the new focus by the next move_cursor.
  if (screen_grp_work != nullptr && screen_grp_work[row].part != 0) cursor_clear(&screen_grp_work[row]);
  if (!had_centre) {
    *saved = *c;
    focus_prev_position = static_cast<std::int16_t>(position);
    focus_screen = static_cast<std::int16_t>(screen);
  }
}

// The thorough way to lose the focus: both records and both focus bytes of each valid member
// screen. focus_drop leaves the bytes alone and can keep a copy for later.
void focus_clear(const char* group) {
  const int row = group_row(group);
  if (row < 0) return;
  cursor_clear(scrn_grp_saved_cursor(row));
  cursor_clear(scrn_grp_cursor(row));
  focus_cursor_order = 0;
  const int members = scrn_grp_member_count(group);
  for (int p = 0; p < members && fld_focus != nullptr; ++p) {
    const int s = scrn_grp_member(group, p);
    if (valid_screen(s)) fld_focus[s][0] = fld_focus[s][1] = 0;
  }
}

int focus_drop(const char* group) {
  const int row = group_row(group);
  if (row < 0) return 0;
  // The copy must be taken before the records are cleared. move_cursor starts from it when the
  // next key arrives, so the cursor resumes where it was dropped.
  if ((focus_flags & kFocusDropDue) != 0 && screen_grp_work != nullptr) {
    screen_grp_work[row] = *scrn_grp_cursor(row);
  }
  cursor_clear(scrn_grp_saved_cursor(row));
  cursor_clear(scrn_grp_cursor(row));
  focus_cursor_order = 0;
  return 0;
}

int focus_reenter(const char* group) {
  const int row = group_row(group);
  if (row < 0) return 0;
  GroupCursor* c = scrn_grp_cursor(row);
  int screen = member_screen(0);
  // The first member with either focus byte set decides the screen, and its focus may be in the
  // record of its own group instead of the current one. Without such a member, member 0 and the
  // record of the given group are used.
  for (int p = 0; p < cur_members && fld_focus != nullptr; ++p) {
    const int s = member_screen(p);
    if (s >= 0 && (fld_focus[s][0] != 0 || fld_focus[s][1] != 0)) {
      screen = s;
      c = scrn_grp_cursor(member_group_row(s));
      break;
    }
  }
  if (c == nullptr || c->part == 0 || screen < 0) return 0;
  const TouchSwitch* sw = tsw_switches(screen);
  for (int i = 0; i < switch_count(screen); ++i) {
    if (sw[i].part_number != c->part) continue;
    // A switch that has become blocked cannot be entered again, so the focus is cleared and the
    // answer is 0.
    if (tsw_blocked(i, sw) == 1) {
      focus_clear(cur_group);
      return 0;
    }
    touch_point = {(sw[i].x1 + sw[i].x2) / 2, (sw[i].y1 + sw[i].y2) / 2};
    focus_prev_position = c->member_pos;
    focus_screen = static_cast<std::int16_t>(screen);
    const int t = sw[i].type;
    // 2 tells the caller that the focus rests on an input type, 1 on another switch; 0 above means
    // that there is none.
    return t == kTswDataInput || (t >= kTswKeyInScreen14 && t <= kTswComboBox) ? 2 : 1;
  }
  return 0;
}

int focus_request_apply() {
  const int row = focus_request.group;
  GroupCursor* q = scrn_grp_cursor(row);
  if (q == nullptr) return 0;
  const char* group = screen_grp_tbl[row].name;
  const int members = scrn_grp_member_count(group);
  const int r = focus_request.position;
  if (r < 0 || r >= members) return 0;
  // Like member_screen, but for the group of the request, which need not be the current one.
  auto screen_at = [&](int p) {
    const int s = scrn_grp_member(group, p);
    return valid_screen(s) && tsw_list != nullptr ? s : -1;
  };
  int screen = -1;
  int index = -1;
  int position = -1;
  if ((focus_flags & kFocusRequestByPart) != 0) {
    screen = screen_at(r);
    position = r;
    const int k = focus_request.number;
    for (int i = 0; screen >= 0 && i < switch_count(screen); ++i) {
      const int part = tsw_switches(screen)[i].part_number;
      // A given number must match exactly. Number 0 asks for the smallest part of the member, and
      // only if the group has no focus yet.
      if (k != 0 ? part == k : (q->part == 0 && part != 0 &&
                                (index < 0 || part < tsw_switches(screen)[index].part_number))) {
        index = i;
        if (k != 0) break;
      }
    }
  } else {
    const int k = focus_request.number;
    // Number 0 asks for a default place, which a group that already has a focus does not need.
    if (q->part != 0 && k == 0) return 0;
    // An exact search stops at its first match. The search for the smallest cursor order has to
    // look through all members, so it goes on after a hit.
    for (int p = 0; p < members && !(index >= 0 && (q->part != 0 || k != 0)); ++p) {
      const int s = screen_at(p);
      for (int i = 0; s >= 0 && i < switch_count(s); ++i) {
        const int order = tsw_switches(s)[i].cursor_order;
        // Here index belongs to the best switch so far, on screen and not on s, hence the
        // comparison through screen. Order 0 means no order and is skipped in the smallest search.
        const bool take = q->part != 0 || k != 0
                              ? order == k
                              : order != 0 && (index < 0 || order < tsw_switches(screen)[index].cursor_order);
        if (!take) continue;
        screen = s;
        index = i;
        position = p;
        if (q->part != 0 || k != 0) break;
      }
    }
  }
  if (index < 0 || screen < 0) return 0;
  // A request for a blocked switch also takes away the focus the group had.
  if (tsw_blocked(index, tsw_switches(screen)) == 1) {
    focus_clear(group);
    return 0;
  }
  *scrn_grp_saved_cursor(row) = *q;
  // The request only places the focus: no key acts on the switch, so its
  // screen does not take the focus and no focus word or handler follows.
  focus_set(q, {position, screen, index}, 0);
  return 0;
}

int focus_after_subscreen(const char* group, const char* screen, int position) {
  // With bit 15 set the position is not known to the caller and is looked up from the screen name.
  if ((position & 0x8000) != 0) position = subscrn_list_pos(group, screen);
  const int row = group_row(group);
  GroupCursor* c = scrn_grp_cursor(row);
  // Only a focus that rested on the exchanged member needs a new place.
  if (c == nullptr || c->part == 0 || c->member_pos != position) return 0;
  const int members = scrn_grp_member_count(group);
  for (int n = 0; n < members; ++n) {
    // Starts with the exchanged member itself and wraps: position 2 of 4 tries 2, 3, 0, 1. The
    // smallest part of the first usable member gets the focus, whether blocked or not.
    const int p = (position + n) % members;
    const SwitchAt at = switch_extreme(p, true, 0, 0x7FFF);
    if (!at.found()) continue;
    *scrn_grp_saved_cursor(row) = *c;
    focus_set(c, at, 0);
    return 1;
  }
  return 0;
}

std::int16_t move_cursor(std::int16_t key) {
  const int row = group_row(cur_group);
  GroupCursor* cursor = scrn_grp_cursor(row);
  if (cursor == nullptr) return key;
  int total = 0;
  // The number of switches in the group bounds the walk over blocked ones below.
  for (int p = 0; p < cur_members; ++p) total += switch_count(member_screen(p));
  // Takes up a focus kept by focus_drop. The kept copy stays until key_route or focus_take clears
  // it.
  if (screen_grp_work != nullptr && screen_grp_work[row].part != 0) *cursor = screen_grp_work[row];
  const SwitchAt start = focused_switch(*cursor);
  const GroupCursor start_focus = *cursor;
  // Any other key does not move the focus: it is marked for the switch that holds it, or goes back
  // unchanged after a stale focus is cleared.
  if (key < kKeyRight || key > kKeyUp) {
    if (start.found()) return focus_set(cursor, start, key);
    focus_clear(cur_group);
    return key;
  }
  bool saved_once = false;
  SwitchAt first_blocked;
  GroupCursor base = *cursor;
  bool ended_blocked = false;
  bool no_candidate = false;
  // Each round takes one step from base and ends on the first switch that is not blocked. With
  // parts 1, 2 and 3, a step of 1 and part 2 blocked, the move from 1 sets the focus on 2,
  // continues from there and returns with 3.
  for (int steps = 1;; ++steps) {
    SwitchAt cand;
    if (base.part == 0) {
      cand = first_part_switch();
      if (!cand.found()) no_candidate = true;
    } else {
      bool keep = false;
      bool stay = false;
      cand = step_candidate(base, key, &keep, &stay);
      if (stay) return key;
      if (!cand.found()) no_candidate = true;
    }
    if (no_candidate) break;
    // Saved once, so that the saved record holds the focus before the key and not a blocked switch
    // passed on the way.
    if (!saved_once) {
      *scrn_grp_saved_cursor(row) = start_focus;
      saved_once = true;
    }
    // A member whose screen has a group of its own keeps its focus in that group's record, so the
    // move continues in that record.
    if (cand.position != cursor->member_pos) {
      const int other = member_group_row(cand.screen);
      if (other != row && scrn_grp_cursor(other) != nullptr) {
        cursor = scrn_grp_cursor(other);
        *scrn_grp_saved_cursor(other) = start_focus;
      }
    }
    const std::int16_t r = focus_set(cursor, cand, key);
    if ((r & kFocusMovedBlocked) == kFocusMovedBlocked) {
      // Back at the first blocked switch: the walk has gone round without finding a free one.
      if (first_blocked.found() && cand == first_blocked) {
        ended_blocked = true;
        break;
      }
      if (!first_blocked.found()) first_blocked = cand;
      // Catches a cycle that does not pass through the first blocked switch and would otherwise
      // never end.
      if (steps > total) {
        ended_blocked = true;
        break;
      }
      base = *cursor;
      continue;
    }
    // The move has led back to where it began.
    if (cand == start) cursor->loaded = 0;
    return r;
  }
  // The move found nothing, or only blocked switches: the start switch keeps
  // the focus.
  cursor = scrn_grp_cursor(row);
  if (start.found()) {
    *cursor = start_focus;
    // Called again for its side effects too: the touch point and focus_screen may still describe
    // the last blocked switch tried.
    const std::int16_t r = focus_set(cursor, start, key);
    if (no_candidate) cursor->loaded = 0;
    return r;
  }
  // No start switch to return to, and the record rests on a blocked one, so it must not be kept.
  // When no candidate was found at all, the key just goes back unmarked.
  if (ended_blocked) focus_clear(cur_group);
  return key;
}

int cursor_auto_move(const char* group) {
  const int row = group_row(group);
  const GroupCursor* c = scrn_grp_cursor(row);
  if (c == nullptr || c->part == 0 || c->neighbours == nullptr) return 0;
  const SwitchAt at = focused_switch(*c);
  if (!at.found()) return 0;
  int code = at.sw().auto_move;
  // The switch's own code comes first; 0 defers to the code of the member, and 0 there too means
  // no move.
  if (code == kAutoMoveStay) {
    auto_move_none = 1;
    return 0;
  }
  if (code == 0) {
    const std::int16_t* links = scrn_grp_cursor_links(row, c->member_pos);
    if (links == nullptr) return 0;
    code = links[kAutoMoveLink];
    if (code == 0) {
      auto_move_none = 1;
      return 0;
    }
  }
  if (code < 1 || code > 4) return 0;
  // Copied because c points at the live record, which move_cursor overwrites.
  const std::int16_t part = c->part;
  const std::int16_t position = c->member_pos;
  // The codes start at 1, so code 2 picks the second key, kKeyDown.
  const std::int16_t r = move_cursor(kAutoMoveKeys[code - 1]);
  const GroupCursor* now = scrn_grp_cursor(row);
  if (now->part == part && now->member_pos == position) return 0;
  auto_move_none = 0;
  return (r & (kKeyBoundAsTouch | kKeyRoutedAsTouch)) != 0 ? 1 : 0;
}

std::int16_t key_route(std::int16_t k) {
  const int row = group_row(cur_group);
  const GroupCursor* c = scrn_grp_cursor(row);
  if (c == nullptr) return k;
  bool blocked = false;
  // The first chance goes to the focused switch: a key may start its input or, for the input key,
  // act as a touch on it. Later steps see the key only if it did neither.
  if (c->part != 0) {
    const SwitchAt at = focused_switch(*c);
    // The type kept in the record serves when the switch itself cannot be found.
    const int type = at.found() ? at.sw().type : c->switch_type;
    std::int16_t start = 0;
    if (type == kTswDataInput || type == kTswDataInputNoLabel) start = intenv_opt.opt7;
    if (type == kTswKeyInScreen14) start = intenv_opt.opt8;
    if (type == kTswKeyInScreen15) start = intenv_opt.opt6;
    // An option of -1 means that no key starts the input, the same as 0 below.
    if (start == -1) start = 0;
    const bool input_type = type == kTswDataInput || type == kTswDataInputNoLabel ||
                            type == kTswKeyInScreen14 || type == kTswKeyInScreen15;
    if (input_type && at.found()) {
      // Types 14 and 15 also count as blocked while two popups are open, as popup_open_decide
      // would refuse a third.
      blocked = tsw_blocked(at.index, tsw_switches(at.screen)) == 1 ||
                ((type == kTswKeyInScreen14 || type == kTswKeyInScreen15) && PopUpCntr >= 2);
    }
    const bool any = start == kStartNumeric || start == kStartAnyChar;
    // With start 300 the key "7" begins an input; with any other nonzero code only that very key
    // does. A blocked switch swallows the key.
    if ((any && keyin_char_ok(start, k) != 0) || (!any && start != 0 && start == k)) {
      if (input_type && blocked) return 0;
      // The character that starts an input is also its first content, so it is kept. A dedicated
      // start key carries no content.
      if (any) deferred_key = k;
      point_on(*c);
      return static_cast<std::int16_t>(k | kKeyStartInput);
    }
    const int s = member_screen(c->member_pos);
    if (k == kKeyInput && s >= 0 && fld_focus != nullptr && fld_focus[s][0] == 0 &&
        fld_focus[s][1] == 1) {
      point_on(*c);
      key_as_touch = k;
      return static_cast<std::int16_t>(k | kKeyRoutedAsTouch);
    }
  }
  // The key as pressed. k may be turned into DELETE below, while the binding lookup still has to
  // use the real key.
  std::int16_t slot_key = k;
  bool no_buffer = crsp == nullptr;
  if (k >= kKeyRight && k <= kKeyUp) {
    if ((key_state & kKeyActNow) == 0) return 0;
    const std::int16_t r = move_cursor(k);
    // Nothing but blocked switches: the key goes on as DELETE without a buffer, which sends it
    // into the branch below that gives up the focus.
    if ((r & kFocusMovedBlocked) == kFocusMovedBlocked) {
      k = kKeyDelete;
      no_buffer = true;
    } else if ((r & (kKeyBoundAsTouch | kKeyRoutedAsTouch)) != 0) {
      focus_moved = 1;
      // The kept focus has served as the starting point of this move and is now out of date.
      if (screen_grp_work != nullptr && screen_grp_work[row].part != 0) {
        cursor_clear(&screen_grp_work[row]);
      }
      focus_move_tick = static_cast<std::int32_t>(f_clock());
      return r;
    }
  }
  // The second test keeps a DELETE that replaced a cursor key from matching the option.
  if (k == static_cast<std::int16_t>(intenv_opt.opt10) && k == slot_key) {
    return static_cast<std::int16_t>(k | kKeyRoutedAsTouch);
  }
  // With text in the buffer, DELETE belongs to the input. It reaches the focus when there is no
  // buffer or the buffer is empty and nothing was just deleted; testing no_buffer first protects
  // the access to crsp.
  if (k == kKeyDelete && (no_buffer || (crsp[0] == '\0' && keyin_deleted == 0))) {
    const GroupCursor* now = scrn_grp_cursor(row);
    if (focus_point_if_set() == 1) {
      if (no_buffer) keyin_deleted = 0;
      const int s = member_screen(now->member_pos);
      if (s >= 0 && fld_focus != nullptr && fld_focus[s][1] != 0) {
        const int other = member_group_row(s);
        // The frame is found by the centre in the record, so it has to be cleared before
        // focus_drop zeroes that record.
        frame_clear_at(*scrn_grp_cursor(other), kPartPlain);
        focus_drop(screen_grp_tbl[other].name);
      }
      return static_cast<std::int16_t>(k | kKeyRoutedAsTouch);
    }
  }
  // The input being edited gets the key unmarked.
  if ((k == kKeyDelete || k == kKeyCan) && !no_buffer) {
    if (keyin_deleted == 1 || crsp[0] != '\0') return k;
  }
  if (k == kKeyDelete || k == kKeyCan) keyin_deleted = 0;
  TouchPoint centre{};
  std::int16_t position = 0;
  // Last, a switch bound to the pressed key is touched at its centre, whatever holds the focus.
  if (key_slot_binding(key_slot_of(slot_key), &centre, &position) == 1) {
    touch_point = centre;
    key_as_touch = k;
    return static_cast<std::int16_t>(k | kKeyBoundAsTouch);
  }
  return blocked ? 0 : k;
}

int focus_to_point() {
  const GroupCursor* c = scrn_grp_cursor(group_row(cur_group));
  // Needs a part number; focus_point_if_set also accepts a record that has only a centre.
  if (c == nullptr || c->part == 0) return 0;
  point_on(*c);
  return 1;
}

int focus_point_if_set() {
  const GroupCursor* c = scrn_grp_cursor(group_row(cur_group));
  if (c == nullptr || (c->part == 0 && c->x == 0 && c->y == 0)) return 0;
  point_on(*c);
  return 1;
}

int focus_point_if_held(const char* group) {
  const GroupCursor* c = scrn_grp_cursor(group_row(group));
  if (c == nullptr || c->part == 0) return 0;
  point_on(*c);
  // Answers the routing bit itself, ready to be combined with a key.
  return kKeyRoutedAsTouch;
}

void focus_point_copy() {
  const GroupCursor* c = scrn_grp_cursor(group_row(cur_group));
  // Copies the centre without a test, so a group without a focus gives the point 0,0.
  if (c != nullptr) point_on(*c);
}

int first_type13_point(const char* group) {
  const int members = scrn_grp_member_count(group);
  for (int p = 0; p < members; ++p) {
    const int s = scrn_grp_member(group, p);
    for (int i = 0; valid_screen(s) && tsw_list != nullptr && i < switch_count(s); ++i) {
      const TouchSwitch& sw = tsw_switches(s)[i];
      // Only the touch point is set; the group's focus records stay as they are. The first such
      // switch in member order is taken.
      if (sw.type != kTswScreenCall13) continue;
      touch_point = {(sw.x1 + sw.x2) / 2, (sw.y1 + sw.y2) / 2};
      return 1;
    }
  }
  return 0;
}

void focus_frame_clear() {
  const GroupCursor* c = scrn_grp_cursor(group_row(cur_group));
  if (c != nullptr) frame_clear_at(*c, kPartPlain);
}

void focus_frame_clear_kind12(const char* group) {
  const GroupCursor* c = scrn_grp_cursor(group_row(group));
  if (c != nullptr) frame_clear_at(*c, kPartFocusPlain);
}

void saved_frame_clear(const char* group) {
  // Works on the focus before the last change, so the frame left behind there can be removed.
  const int row = group_row(group);
  const GroupCursor* c = scrn_grp_saved_cursor(row);
  if (c != nullptr) frame_clear_at(*c, kPartPlain);
}

void focus_block_check() {
  // Done ahead of the checks that may return early, so a wanted drop becomes due on this call in
  // any case.
  if ((focus_flags & kFocusDropWanted) != 0) {
    focus_flags = static_cast<std::uint16_t>((focus_flags & ~kFocusDropWanted) | kFocusDropDue);
  }
  const int s = focus_screen;
  if (!valid_screen(s) || fld_focus == nullptr || fld_tsw_idx == nullptr || fld_focus[s][1] != 1) {
    return;
  }
  const int i = fld_tsw_idx[s];
  if (tsw_list == nullptr || i < 0 || i >= switch_count(s)) return;
  const TouchSwitch* sw = tsw_switches(s);
  // Only marks the drop as due; the focus is not touched here. Input types, lists and boxes lose
  // it when blocked, radio and check boxes when interlocked, and other types keep it.
  switch (sw[i].type) {
    case kTswKeyIn:
    case kTswDataInput:
    case kTswKeyInScreen14:
    case kTswKeyInScreen15:
    case kTswDataInputNoLabel:
    case kTswListBox:
    case kTswComboBox:
      if (tsw_blocked(i, sw) == 1) focus_flags |= kFocusDropDue;
      break;
    case kTswRadio:
    case kTswCheckBox:
      if (tsw_interlocked(i, sw) == 1) focus_flags |= kFocusDropDue;
      break;
    default:
      break;
  }
}

void cursor_focus_reset() {
  focus_screen = 0;
  focus_row = 0;
  // With a count of 0, member_screen rejects each position until cur_group_set is called again.
  cur_members = 0;
  focus_prev_position = 0;
}
