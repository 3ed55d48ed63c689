// group_lookup.cpp - operations on the screen groups.
#include "executor/group_lookup_internal.h"

#include <cstring>

#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "datafunc/prog_folders.h"
#include "executor/screen_tables_internal.h"

namespace {

constexpr int kReadyBitMax = 15;

// Copies a configured signal into scrn_ready and turns its bit number into a word mask: bit 3
// gives 0x0008, bit 15 gives 0x8000. Kind 0 or a bit outside 0 to 15 leaves the mask 0, which also
// keeps the shift within range.
void select_ready(const GroupSignal& s) {
  scrn_ready.kind = s.kind;
  scrn_ready.location = s.location;
  scrn_ready.mask = 0;
  if (s.kind != 0 && s.bit >= 0 && s.bit <= kReadyBitMax) {
    scrn_ready.mask = static_cast<std::uint16_t>(1u << s.bit);  // bits 0..15 of a word
  }
}

}  // namespace

// ---- ready signal ----

void scrn_ready_select(const char* screen) {
  // Cleared before the search, so a null or unknown screen does not keep the ready signal of the
  // screen shown before.
  scrn_ready = ReadySignal{};
  if (screen == nullptr) return;
  // Each row is tested by its group name and then by its sub-screen lists before the next row is
  // looked at. A sub-screen entry in row 0 thus wins over a group of the same name in row 1.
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

// ---- exchanges ----

void scrn_grp_members_revert(const char* group) {
  // The keep flag lasts for one call: a kept exchange survives this revert, loses its flag, and is
  // undone by the next one. Callers must therefore revert only once per entry of a group.
  ScreenGroup* g = scrn_grp_of(group);
  if (g == nullptr) return;
  for (int pos = 0; pos < g->member_count; ++pos) {
    ScreenGroupMember& m = g->members[pos];
    if ((m.flags & kMemberKeepShown) == 0) m.shown = m.configured;
    m.flags = static_cast<std::uint8_t>(m.flags & ~kMemberKeepShown);
  }
}

void scrn_grp_member_exchange(const char* group, std::int16_t old_screen, std::int16_t new_screen,
                              int keep_off) {
  ScreenGroup* g = scrn_grp_of(group);
  if (g == nullptr) return;
  for (int pos = 0; pos < g->member_count; ++pos) {
    ScreenGroupMember& m = g->members[pos];
    if (m.shown != old_screen) continue;
    m.shown = new_screen;
    // With the configured screen changed too, a later revert leaves this position on new_screen
    // whatever the keep flag says.
    if ((m.flags & kMemberExchangeable) != 0) m.configured = new_screen;
    if (keep_off == 0) {
      m.flags = static_cast<std::uint8_t>(m.flags | kMemberKeepShown);
    } else {
      // An earlier exchange may have left the flag set, so it is cleared explicitly.
      m.flags = static_cast<std::uint8_t>(m.flags & ~kMemberKeepShown);
    }
    // Takes the member position, not a screen index, and is reached only when a member was
    // exchanged.
    progpdf_free(pos);
    return;
  }
}

void scrn_grp_dyn_clear() {
  if (base_grp_name[0] == '\0' || DynFlg == nullptr) return;
  const ScreenGroup* g = scrn_grp_of(base_grp_name);
  if (g == nullptr) return;
  for (int pos = 0; pos < g->member_count; ++pos) {
    // The shown screen counts here, not the configured one, and the range test keeps an unset or
    // negative index from writing outside DynFlg.
    const std::int16_t s = g->members[pos].shown;
    if (s >= 0 && s < Max_Op_Sc) DynFlg[s] = 0;
  }
}

// ---- member turns ----

void grp_member_turn_reset(int count) {
  // Replaces the whole record, so nothing carries over from the previous group's turns.
  grp_member_turns = GroupMemberTurns{static_cast<std::int16_t>(count), 0, -2, -1, -1};
}

void grp_member_turn_next() {
  // A count of 0 or less becomes 1, which avoids a division by zero and holds current at 0.
  const std::uint32_t n =
      grp_member_turns.count > 0 ? static_cast<std::uint32_t>(grp_member_turns.count) : 1;
  // Taken before the increment: with a count of 3 and the counter at 0, successive calls give 0,
  // 1, 2, 0.
  grp_member_turns.current = static_cast<std::int16_t>(grp_member_turns.counter % n);
  ++grp_member_turns.counter;
  grp_member_turns.operating = -1;
}


