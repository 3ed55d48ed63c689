// screen_groups_fuzz.cpp - fuzz target of the screen-group member
// "Screen.inf": the input is the member, read once as screen data of
// version 2.6 (five sub-screen lists) and once as 2.7 (ten), then scanned by
// the power-on check of the screen names its sub-screen lists refer to.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/screen_group_rows.h"
#include "base/text_conv.h"
#include "executor/name_refs_internal.h"
#include "executor/screen_tables_internal.h"
#include "fuzz_support.h"
#include "loaders/screen_groups.h"
#include "support/runtime_reset.h"

namespace {

using qvfuzz::check;

constexpr int kScreens = 16;  // rows of the loaded-screen name table

char names[kScreens][kScreenNameSize];
std::uint8_t cache[kScreens];

// result: what screen_inf_read gave; the members of a group it stopped in are
// not all read.
void check_groups(int result) {
  check(screen_grp_cnt >= 0 && (screen_grp_cnt == 0) == (screen_grp_tbl == nullptr),
        "the group table has its count of rows");
  check(open_sc_btm >= 0 && open_sc_btm <= kScreens, "registered screens fit the name table");
  for (int i = 0; i < screen_grp_cnt; ++i) {
    const ScreenGroup& g = screen_grp_tbl[i];
    check(strnlen(g.name, sizeof g.name) < sizeof g.name, "a group name ends");
    check(g.member_count >= 0 && g.member_count <= kScreenGroupMaxMembers,
          "a group has at most its members");
    for (int k = 0; result == 0 && k < g.member_count; ++k) {
      check(g.members[k].configured >= 0 && g.members[k].configured < open_sc_btm,
            "a member names a registered screen");
    }
    for (int p = 0; p < kSubScreenLists; ++p) {
      check(g.sub_count[p] >= 0, "a list count is at least 0");
      for (int k = 0; k < g.sub_count[p] && g.sub[p] != nullptr; ++k) {
        const SubScreenEntry& e = g.sub[p][k];
        check(strnlen(e.name, sizeof e.name) < sizeof e.name, "a sub-screen name ends");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qvfuzz::fresh_controller();
  const std::string_view member(reinterpret_cast<const char*>(data), size);
  for (const std::int32_t minor : {6, 7}) {
    use_screen_table(names, cache, kScreens, 0, 2, minor);
    qvfuzz::install_members({{"SCREEN.INF", member}});
    qvfuzz::run_to_stop([] {
      const int result = screen_inf_read();
      check_groups(result);
      // The power-on check of the names the groups refer to reads the member
      // again for the lines of their sub-screen lists.
      if (result == 0) screen_name_refs_check();
    });
    screen_group_rows_reset();
  }
  use_screen_table(nullptr, nullptr, 0, 0, 0, 0);
  return 0;
}
