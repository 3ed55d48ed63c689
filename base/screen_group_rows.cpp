// screen_group_rows.cpp - the screen-group rows of "Screen.inf".
#include "base/screen_group_rows.h"

ScreenGroup* screen_grp_tbl = nullptr;
std::int16_t screen_grp_cnt = 0;
GroupCursor* screen_grp_work = nullptr;
