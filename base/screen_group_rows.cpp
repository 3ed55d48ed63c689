// screen_group_rows.cpp - the screen-group rows of "Screen.inf".
#include "base/screen_group_rows.h"

#include "base/alloc.h"
#include "tovi.h"

ScreenGroup* screen_grp_tbl = nullptr;
std::int16_t screen_grp_cnt = 0;
GroupCursor* screen_grp_work = nullptr;

void screen_group_rows_reset() {
  for (int i = 0; i < screen_grp_cnt && screen_grp_tbl != nullptr; ++i) {
    ScreenGroup& g = screen_grp_tbl[i];
    if (g.members != nullptr) f_free(g.members);
    for (SubScreenEntry* list : g.sub) {
      if (list != nullptr) f_free(list);
    }
  }
  free_and_clear(screen_grp_tbl, screen_grp_work);
  screen_grp_cnt = 0;
}
