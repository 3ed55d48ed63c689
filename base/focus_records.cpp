// focus_records.cpp - the cursor focus records and the focus tests of the
// floors below the executor.
#include "base/focus_records.h"

#include <cstring>

#include "base/alloc.h"
#include "base/screen_group_rows.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"

// Keeps the cursor focus records and answers questions about them without moving the focus. The
// focus tests start from cur_group, look up its row in screen_grp_tbl and compare the focus kept
// there with what the caller names; the switch test goes one step further, through fld_tsw_idx to
// a row of tsw_list. After a reset fld_tsw_idx is null, so it is checked before it is indexed.
char cur_group[kCursorGroupNameSize] = "";
std::uint8_t focus_held = 0;
std::int16_t* fld_tsw_idx = nullptr;
std::uint8_t (*fld_focus)[2] = nullptr;

namespace {

// The name of the screen the group's focus rests on: the row's own name for
// position 0, else the screen shown at the focus's position.
const char* focused_screen_name(const ScreenGroup& g) {
  // A position outside the members gives null, so callers test the result before comparing names.
  // Position 0 is answered without touching the member list.
  const int pos = g.focus.member_pos;
  if (pos == 0) return g.name;
  if (pos < 0 || pos >= g.member_count) return nullptr;
  return scrn_name_at(g.members[pos].shown);
}

// The group whose focus the cursor keys move, or null.
const ScreenGroup* cursor_group() {
  const ScreenGroup* g = scrn_grp_of(cur_group);
  if (g != nullptr) return g;
  // When no row has the name, the first row of the table stands in for it, provided the table
  // exists and is not empty.
  return screen_grp_tbl != nullptr && screen_grp_cnt > 0 ? &screen_grp_tbl[0] : nullptr;
}

}  // namespace

void focus_records_reset() {
  free_and_clear(fld_tsw_idx, fld_focus);
  focus_held = 0;
  cur_group[0] = '\0';
}

const char* cursor_group_name() { return cur_group; }

std::int16_t cur_group_shown_screen(int position) {
  if (position < 0 || position >= scrn_grp_member_count(cur_group)) return -1;
  return scrn_grp_member(cur_group, position);
}

std::int16_t focus_switch_key() {
  if (focus_held == 0) return -1;
  const ScreenGroup* g = cursor_group();
  if (g == nullptr) return -1;
  const int s = g->focus.screen;
  if (s >= Max_Op_Sc || tsw_list == nullptr || fld_tsw_idx == nullptr) return -1;
  const TswListRow& row = tsw_list[s];
  // The index is stored apart from the switch list, so it is checked against the present count:
  // with 3 switches, 0 to 2 pass.
  const int i = fld_tsw_idx[s];
  if (i < 0 || i >= row.switch_count) return -1;
  return row.switches[i].watch;
}

int tsw_has_cursor(const char* screen, std::int16_t field_index) {
  const std::int16_t key = focus_switch_key();
  if (key == -1 || screen == nullptr) return 0;
  const std::int16_t field = key_part_field(key);
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    const ScreenGroup& g = screen_grp_tbl[i];
    if (!scrn_grp_name_equal(g.name, cur_group)) continue;
    const char* focused = focused_screen_name(g);
    if (focused != nullptr && std::strcmp(focused, screen) == 0 && field == field_index) return 1;
  }
  return 0;
}

int part_has_cursor(const char* screen, std::int16_t part_number) {
  if (screen == nullptr) return 0;
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    const ScreenGroup& g = screen_grp_tbl[i];
    // Part number 0 means that no part is focused, so a question about part 0 is answered with 0.
    if (!scrn_grp_name_equal(g.name, cur_group) || g.focus.part == 0) continue;
    const char* focused = focused_screen_name(g);
    if (focused != nullptr && std::strcmp(focused, screen) == 0 && g.focus.part == part_number) {
      return 1;
    }
  }
  return 0;
}

int tsw_rect_has_cursor(int x1, int y1, int x2, int y2) {
  const GroupCursor* focus = scrn_grp_cursor(scrn_grp_index(cur_group));
  if (focus == nullptr || focus->part == 0 || focus->screen >= Max_Op_Sc) return -1;
  if (tsw_list == nullptr) return -1;
  const TswListRow& row = tsw_list[focus->screen];
  for (int i = 0; i < row.switch_count; ++i) {
    const TouchSwitch& sw = row.switches[i];
    // Both conditions are needed: the part number tells apart switches that share one rectangle.
    if (tsw_rect_is(sw, x1, y1, x2, y2) && sw.part_number == focus->part) return 0;
  }
  return -1;
}

const GroupCursor* group_focus(int row, std::int16_t* found_row) {
  std::int16_t r = static_cast<std::int16_t>(row);
  if (row < 0) {
    if (!scrn_grp_known(cur_group)) return nullptr;
    scrn_grp_members(cur_group, &r);  // the row count when no row has the name
  }
  const GroupCursor* c = scrn_grp_cursor(r);
  // The caller's row variable is written only when a record is found; on a null result it keeps
  // its old value.
  if (c != nullptr && found_row != nullptr) *found_row = r;
  return c;
}
