// shown_group.h - a screen group "MAIN", run now, whose members show given
// loaded screens: for parts that look among the screens shown. The group
// table and the group run are given back when it goes.
#ifndef QV_TESTS_SUPPORT_SHOWN_GROUP_H
#define QV_TESTS_SUPPORT_SHOWN_GROUP_H

#include <cstdio>
#include <initializer_list>

#include "base/screen_group_rows.h"
#include "executor/cursor_focus_internal.h"

class ShownGroup {
 public:
  explicit ShownGroup(std::initializer_list<std::int16_t> screens) {
    std::snprintf(group_.name, sizeof group_.name, "MAIN");
    for (std::int16_t s : screens) {
      if (group_.member_count < kMembers) members_[group_.member_count++].shown = s;
    }
    group_.members = members_;
    screen_grp_tbl = &group_;
    screen_grp_cnt = 1;
    cur_group_set("MAIN", group_.member_count);
  }
  ~ShownGroup() {
    cur_group_set("", 0);
    screen_grp_tbl = saved_tbl_;
    screen_grp_cnt = saved_cnt_;
  }
  ShownGroup(const ShownGroup&) = delete;
  ShownGroup& operator=(const ShownGroup&) = delete;

  // Member position p shows loaded screen s from now on.
  void show(int p, std::int16_t s) { members_[p].shown = s; }

 private:
  static constexpr int kMembers = 4;
  ScreenGroup* saved_tbl_ = screen_grp_tbl;
  std::int16_t saved_cnt_ = screen_grp_cnt;
  ScreenGroup group_{};
  ScreenGroupMember members_[kMembers]{};
};

#endif
