// group_run.h - the run of one screen group: the names and flags that the
// run keeps between its set-up, its operation loop and its end.
#ifndef QV_EXECUTOR_GROUP_RUN_H
#define QV_EXECUTOR_GROUP_RUN_H

#include <cstdint>

constexpr int kBaseGroupNameSize = 17;

// The group under any popups, also the group a return leads to.
extern char base_grp_name[kBaseGroupNameSize];
// 1 while the group being entered opens as a popup over the current one.
extern std::uint8_t popup_target;
// Set when a popup exit released the link of the key-in line; cleared by
// every run.
extern std::int32_t keyin_unlinked;

#endif
