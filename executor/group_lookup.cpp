// group_lookup.cpp - operations on the screen groups.
#include "executor/group_lookup_internal.h"

#include <cstring>

#include "base/clock_text.h"
#include "base/def_tables.h"
#include "base/executor_services.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "datafunc/prog_folders.h"
#include "executor/cursor_focus_internal.h"
#include "executor/screen_refresh_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_switches_internal.h"
#include "loaders/mcd_reader.h"
#include "parts/button_lamp.h"
#include "parts/charts.h"
#include "parts/clock_part.h"
#include "parts/data_field.h"
#include "parts/display_list.h"
#include "parts/meters.h"

ReadySignal scrn_ready = {};
constexpr GroupMemberTurns kMemberTurnsPowerOn = {0, 0, -2, -1, -1};
GroupMemberTurns grp_member_turns = kMemberTurnsPowerOn;
std::int16_t tenkey_x = -1;
std::int16_t tenkey_y = -1;

namespace {

constexpr std::size_t kGroupCompare = kScreenGroupNameSize;
constexpr int kReadyBitMax = 15;

bool same_group_name(const char* a, const char* b) {
  return text_equal_nocase(a, b, kGroupCompare);
}

// The row found last, for the table it was found in: a refresh pass asks for
// the same group many times, and a panel may have hundreds of groups.
struct FoundGroup {
  const ScreenGroup* table = nullptr;
  int count = 0;
  int row = -1;
};
FoundGroup found_group;

// The row of the group (the first of that name), or -1.
int find_group(const char* group) {
  if (group == nullptr || screen_grp_tbl == nullptr) return -1;
  const FoundGroup& f = found_group;
  if (f.table == screen_grp_tbl && f.count == screen_grp_cnt && f.row >= 0 &&
      f.row < screen_grp_cnt && same_group_name(screen_grp_tbl[f.row].name, group)) {
    return f.row;
  }
  for (int i = 0; i < screen_grp_cnt; ++i) {
    if (same_group_name(screen_grp_tbl[i].name, group)) {
      found_group = FoundGroup{screen_grp_tbl, screen_grp_cnt, i};
      return i;
    }
  }
  return -1;
}

ScreenGroup* group_of(const char* group) {
  const int row = find_group(group);
  return row >= 0 ? &screen_grp_tbl[row] : nullptr;
}

bool valid_row(int row) { return screen_grp_tbl != nullptr && row >= 0 && row < screen_grp_cnt; }

void select_ready(const GroupSignal& s) {
  scrn_ready.kind = s.kind;
  scrn_ready.location = s.location;
  scrn_ready.mask = s.kind != 0 && s.bit >= 0 && s.bit <= kReadyBitMax
                        ? static_cast<std::uint16_t>(1u << s.bit)
                        : 0;
}

// The name of the screen the group's focus rests on: the row's own name for
// position 0, else the screen shown at the focus's position.
const char* focused_screen_name(const ScreenGroup& g) {
  const int pos = g.focus.member_pos;
  if (pos == 0) return g.name;
  if (pos < 0 || pos >= g.member_count) return nullptr;
  return scrn_name_at(g.members[pos].shown);
}

// The group whose focus the cursor keys move, or null.
const ScreenGroup* cursor_group() {
  const ScreenGroup* g = group_of(cursor_group_name());
  if (g != nullptr) return g;
  return valid_row(0) ? &screen_grp_tbl[0] : nullptr;
}

// Redraws one member screen (op_scrn) with its parts.
void member_redraw() {
  const std::int32_t s = op_scrn;
  DynFlg[s] = 0;
  scrn_lists_select(s);
  draw_display_lists();
  // The lists covered the clock: it is drawn again here or on the next refresh.
  if (sw_time[s] != kClockNone) get_screen_tbl(s)->redraw_request = 1;
  DispPartsList* parts = get_disp_parts_list(s);
  if (parts->count == 0) return;
  disp_parts_drawn_clear(parts);
  update_touch_parts(parts, get_disp_parts_edge(s));
  refresh_value_parts();
  if (sw_time[s] != kClockNone) clock_part_refresh(0, get_screen_tbl(s));
  DynFlg[s] = 1;
}

}  // namespace

// ---- lookups ----

std::int16_t scrn_grp_index(const char* group) {
  const int row = find_group(group);
  return static_cast<std::int16_t>(row >= 0 ? row : 0);
}

std::int16_t scrn_grp_member_count(const char* group) {
  const ScreenGroup* g = group_of(group);
  return g != nullptr ? g->member_count : 0;
}

std::int16_t scrn_grp_member(const char* group, int position) {
  const ScreenGroup* g = group_of(group);
  if (g == nullptr || position < 0 || position >= g->member_count) return 0;
  return g->members[position].shown;
}

ScreenGroupMember* scrn_grp_members(const char* group, std::int16_t* row) {
  const int r = find_group(group);
  if (r < 0) {
    *row = screen_grp_cnt;
    return nullptr;
  }
  *row = static_cast<std::int16_t>(r);
  return screen_grp_tbl[r].members;
}

std::int16_t scrn_grp_display_bit(const char* group) {
  const ScreenGroup* g = group_of(group);
  return g != nullptr ? g->display.bit : 0;
}

std::uint8_t scrn_grp_display_signal(const char* group, SignalLocation* location) {
  const ScreenGroup* g = group_of(group);
  if (g == nullptr) return 0;
  *location = g->display.location;
  return g->display.kind;
}

GroupCursor* scrn_grp_cursor(int row) {
  return valid_row(row) ? &screen_grp_tbl[row].focus : nullptr;
}

GroupCursor* scrn_grp_saved_cursor(int row) {
  return valid_row(row) ? &screen_grp_tbl[row].saved_focus : nullptr;
}

const std::int16_t* scrn_grp_cursor_links(int row, int position) {
  if (!valid_row(row) || position < 0) return nullptr;
  const ScreenGroup& g = screen_grp_tbl[row];
  if (position == 0 || position == row) return g.links;
  if (position >= g.member_count || position - 1 >= kSubScreenLists) return nullptr;
  const char* shown = scrn_name_at(g.members[position].shown);
  if (shown == nullptr) return nullptr;
  const int list = position - 1;
  for (int k = 0; k < g.sub_count[list]; ++k) {
    if (same_group_name(g.sub[list][k].name, shown)) return g.sub[list][k].links;
  }
  return nullptr;
}

std::int16_t subscrn_list_pos(const char* group, const char* screen) {
  const ScreenGroup* g = group_of(group);
  if (g == nullptr || screen == nullptr) return -1;
  for (int list = 0; list < g->member_count - 1 && list < kSubScreenLists; ++list) {
    for (int k = 0; k < g->sub_count[list]; ++k) {
      if (same_group_name(g->sub[list][k].name, screen)) return static_cast<std::int16_t>(list + 1);
    }
  }
  return -1;
}

std::int16_t subscrn_entry_index(const char* screen, int row, int list) {
  if (!valid_row(row) || list < 0 || list >= kSubScreenLists || screen == nullptr) return -1;
  const ScreenGroup& g = screen_grp_tbl[row];
  for (int k = g.sub_count[list] - 1; k >= 0; --k) {
    if (std::strcmp(g.sub[list][k].name, screen) == 0) return static_cast<std::int16_t>(k);
  }
  return -1;
}

std::int16_t scrn_grp_member_pos(const char* group, int n, std::int16_t screen) {
  const ScreenGroup* g = group_of(group);
  if (g == nullptr) return -1;
  for (int pos = (n < g->member_count ? n : g->member_count) - 1; pos >= 0; --pos) {
    if (g->members[pos].shown == screen) return static_cast<std::int16_t>(pos);
  }
  return -1;
}

// ---- ready signal ----

void scrn_ready_select(const char* screen) {
  scrn_ready = ReadySignal{};
  if (screen == nullptr) return;
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    const ScreenGroup& g = screen_grp_tbl[i];
    if (std::strcmp(g.name, screen) == 0) {
      select_ready(g.ready);
      return;
    }
    for (int list = 0; list < kSubScreenLists; ++list) {
      for (int k = 0; k < g.sub_count[list]; ++k) {
        if (std::strcmp(g.sub[list][k].name, screen) == 0) {
          select_ready(g.sub[list][k].ready);
          return;
        }
      }
    }
  }
}

void exec_indirect_enable_sig(std::uint8_t* kind, SignalLocation* location, std::uint16_t* mask) {
  *kind = scrn_ready.kind;
  *location = scrn_ready.location;
  *mask = scrn_ready.mask;
}

// ---- exchanges ----

void scrn_grp_members_revert(const char* group) {
  ScreenGroup* g = group_of(group);
  if (g == nullptr) return;
  for (int pos = 0; pos < g->member_count; ++pos) {
    ScreenGroupMember& m = g->members[pos];
    if ((m.flags & kMemberKeepShown) == 0) m.shown = m.configured;
    m.flags = static_cast<std::uint8_t>(m.flags & ~kMemberKeepShown);
  }
}

void scrn_grp_member_exchange(const char* group, std::int16_t old_screen, std::int16_t new_screen,
                              int keep_off) {
  ScreenGroup* g = group_of(group);
  if (g == nullptr) return;
  for (int pos = 0; pos < g->member_count; ++pos) {
    ScreenGroupMember& m = g->members[pos];
    if (m.shown != old_screen) continue;
    m.shown = new_screen;
    if ((m.flags & kMemberExchangeable) != 0) m.configured = new_screen;
    if (keep_off == 0) {
      m.flags = static_cast<std::uint8_t>(m.flags | kMemberKeepShown);
    } else {
      m.flags = static_cast<std::uint8_t>(m.flags & ~kMemberKeepShown);
    }
    progpdf_free(pos);
    return;
  }
}

void scrn_grp_dyn_clear() {
  if (base_grp_name[0] == '\0' || DynFlg == nullptr) return;
  const ScreenGroup* g = group_of(base_grp_name);
  if (g == nullptr) return;
  for (int pos = 0; pos < g->member_count; ++pos) {
    const std::int16_t s = g->members[pos].shown;
    if (s >= 0 && s < Max_Op_Sc) DynFlg[s] = 0;
  }
}

// ---- member turns ----

void grp_member_turn_reset(int count) {
  grp_member_turns = GroupMemberTurns{static_cast<std::int16_t>(count), 0, -2, -1, -1};
}

void grp_member_turn_next() {
  const int n = grp_member_turns.count > 0 ? grp_member_turns.count : 1;
  grp_member_turns.current = static_cast<std::int16_t>(grp_member_turns.counter % n);
  ++grp_member_turns.counter;
  grp_member_turns.operating = -1;
}

ProgPdfTurns exec_progpdf_turns() {
  return {grp_member_turns.count, grp_member_turns.current, setup_member_pos,
          grp_member_turns.operating};
}

// ---- cursor focus ----

std::int16_t focus_switch_key() {
  if (focus_held == 0) return -1;
  const ScreenGroup* g = cursor_group();
  if (g == nullptr) return -1;
  const int s = g->focus.screen;
  if (s >= Max_Op_Sc || tsw_list == nullptr || fld_tsw_idx == nullptr) return -1;
  const TswListRow& row = tsw_list[s];
  const int i = fld_tsw_idx[s];
  if (i < 0 || i >= row.switch_count) return -1;
  return row.switches[i].watch;
}

int exec_tsw_has_cursor(const char* screen, std::int16_t field_index) {
  const std::int16_t key = focus_switch_key();
  if (key == -1 || screen == nullptr) return 0;
  const std::int16_t field = key_part_field(key);
  const char* name = cursor_group_name();
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    const ScreenGroup& g = screen_grp_tbl[i];
    if (!same_group_name(g.name, name)) continue;
    const char* focused = focused_screen_name(g);
    if (focused != nullptr && std::strcmp(focused, screen) == 0 && field == field_index) return 1;
  }
  return 0;
}

int exec_part_has_cursor(const char* screen, std::int16_t part_number) {
  if (screen == nullptr) return 0;
  const char* name = cursor_group_name();
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    const ScreenGroup& g = screen_grp_tbl[i];
    if (!same_group_name(g.name, name) || g.focus.part == 0) continue;
    const char* focused = focused_screen_name(g);
    if (focused != nullptr && std::strcmp(focused, screen) == 0 && g.focus.part == part_number) {
      return 1;
    }
  }
  return 0;
}

// ---- drawing ----

void scrn_grp_redraw(const char* group) {
  const ScreenGroup* g = group_of(group);
  if (g == nullptr) return;
  const std::int32_t kept = op_scrn;
  for (int pos = 0; pos < g->member_count; ++pos) {
    const std::int16_t s = g->members[pos].shown;
    if (s < 0 || s >= Max_Op_Sc) continue;
    op_scrn = s;
    member_redraw();
  }
  op_scrn = kept;
}

void exec_tenkey_pos_set(int x, int y) {
  tenkey_x = static_cast<std::int16_t>(x);
  tenkey_y = static_cast<std::int16_t>(y);
}

void group_lookup_reset() {
  scrn_ready = {};
  grp_member_turns = kMemberTurnsPowerOn;
  tenkey_x = -1;
  tenkey_y = -1;
  found_group = {};
}
