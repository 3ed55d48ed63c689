// screen_group_rows.cpp - the screen-group rows of "Screen.inf" and their
// lookups by group name.
#include "base/screen_group_rows.h"

#include <cstring>

#include "base/alloc.h"
#include "base/helpers.h"
#include "base/screen_index.h"
#include "tovi.h"

// Answers questions about the screen groups from the rows in screen_grp_tbl. Group names are
// resolved by find_group, which remembers its last hit in found_group, while callers that already
// hold a row number pass through valid_row instead. The row, member, cursor and link pointers
// handed out lead into the table itself, so changes made through them show in later lookups, and
// they end with screen_group_rows_reset.
ScreenGroup* screen_grp_tbl = nullptr;
std::int16_t screen_grp_cnt = 0;
GroupCursor* screen_grp_work = nullptr;

namespace {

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
  // The remembered row counts only for the same table and count, and its name is compared again,
  // so a query for another group falls through to the scan. The initial row -1 fails here.
  if (f.table == screen_grp_tbl && f.count == screen_grp_cnt && f.row >= 0 &&
      f.row < screen_grp_cnt && scrn_grp_name_equal(screen_grp_tbl[f.row].name, group)) {
    return f.row;
  }
  for (int i = 0; i < screen_grp_cnt; ++i) {
    if (scrn_grp_name_equal(screen_grp_tbl[i].name, group)) {
      found_group = FoundGroup{screen_grp_tbl, screen_grp_cnt, i};
      return i;
    }
  }
  // A miss leaves found_group as it was, so an unknown name costs a full scan at each call.
  return -1;
}

bool valid_row(int row) { return screen_grp_tbl != nullptr && row >= 0 && row < screen_grp_cnt; }

}  // namespace

void screen_group_rows_reset() {
  // The member and sub-screen lists are separate allocations reached only through the rows, so
  // they go before the table; the count bounds this loop and is therefore zeroed afterwards.
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    ScreenGroup& g = screen_grp_tbl[i];
    if (g.members != nullptr) f_free(g.members);
    for (SubScreenEntry* list : g.sub) {
      if (list != nullptr) f_free(list);
    }
  }
  free_and_clear(screen_grp_tbl, screen_grp_work);
  screen_grp_cnt = 0;
  // A new table could get the old address and the same count, so the remembered row must not
  // outlive the rows.
  found_group = FoundGroup{};
}

bool scrn_grp_known(const char* group) {
  return group != nullptr && group[0] != '\0' && screen_grp_tbl != nullptr && screen_grp_cnt > 0;
}

bool scrn_grp_name_equal(const char* a, const char* b) {
  return text_equal_nocase(a, b, kScreenGroupNameSize);
}

ScreenGroup* scrn_grp_of(const char* group) {
  const int row = find_group(group);
  return row >= 0 ? &screen_grp_tbl[row] : nullptr;
}

std::int16_t scrn_grp_index(const char* group) {
  const int row = find_group(group);
  // Result 0 means either the first row or no match; scrn_grp_of tells the two apart.
  return static_cast<std::int16_t>(row >= 0 ? row : 0);
}

std::int16_t scrn_grp_member_count(const char* group) {
  const ScreenGroup* g = scrn_grp_of(group);
  return g != nullptr ? g->member_count : 0;
}

std::int16_t scrn_grp_member(const char* group, int position) {
  const ScreenGroup* g = scrn_grp_of(group);
  if (g == nullptr || position < 0 || position >= g->member_count) return 0;
  return g->members[position].shown;
}

ScreenGroupMember* scrn_grp_members(const char* group, std::int16_t* row) {
  const int r = find_group(group);
  // The row count is one past the last row, so valid_row rejects it if the caller passes it on to
  // scrn_grp_cursor.
  if (r < 0) {
    *row = screen_grp_cnt;
    return nullptr;
  }
  *row = static_cast<std::int16_t>(r);
  return screen_grp_tbl[r].members;
}

std::int16_t scrn_grp_display_bit(const char* group) {
  const ScreenGroup* g = scrn_grp_of(group);
  return g != nullptr ? g->display.bit : 0;
}

std::uint8_t scrn_grp_display_signal(const char* group, SignalLocation* location) {
  const ScreenGroup* g = scrn_grp_of(group);
  // The caller's location stays unwritten for an unknown group, so test the returned kind before
  // using it.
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
  // Position 1 uses list 0 and position 10 uses list 9, the last one.
  if (position >= g.member_count || position - 1 >= kSubScreenLists) return nullptr;
  // The search goes by the screen shown now, not the configured one, so the links follow an
  // exchange of the member.
  const char* shown = scrn_name_at(g.members[position].shown);
  if (shown == nullptr) return nullptr;
  const int list = position - 1;
  for (int k = 0; k < g.sub_count[list]; ++k) {
    if (scrn_grp_name_equal(g.sub[list][k].name, shown)) return g.sub[list][k].links;
  }
  return nullptr;
}

std::int16_t subscrn_list_pos(const char* group, const char* screen) {
  const ScreenGroup* g = scrn_grp_of(group);
  if (g == nullptr || screen == nullptr) return -1;
  // With 3 members, lists 0 and 1 are searched, giving position 1 or 2.
  for (int list = 0; list < g->member_count - 1 && list < kSubScreenLists; ++list) {
    for (int k = 0; k < g->sub_count[list]; ++k) {
      if (scrn_grp_name_equal(g->sub[list][k].name, screen)) {
        return static_cast<std::int16_t>(list + 1);
      }
    }
  }
  return -1;
}

std::int16_t subscrn_entry_index(const char* screen, int row, int list) {
  if (!valid_row(row) || list < 0 || list >= kSubScreenLists || screen == nullptr) return -1;
  const ScreenGroup& g = screen_grp_tbl[row];
  // An empty list starts at k = -1 and skips the loop, so its null pointer is never read. Of
  // duplicate names the last entry wins here, whereas scrn_grp_cursor_links takes the first.
  for (int k = g.sub_count[list] - 1; k >= 0; --k) {
    if (std::strcmp(g.sub[list][k].name, screen) == 0) return static_cast<std::int16_t>(k);
  }
  return -1;
}

std::int16_t scrn_grp_member_pos(const char* group, int n, std::int16_t screen) {
  const ScreenGroup* g = scrn_grp_of(group);
  if (g == nullptr) return -1;
  // With n = 20 and 4 members the search starts at position 3; with n = 0 it returns -1 at once.
  for (int pos = (n < g->member_count ? n : g->member_count) - 1; pos >= 0; --pos) {
    if (g->members[pos].shown == screen) return static_cast<std::int16_t>(pos);
  }
  return -1;
}
