// screen_groups.h - reading "Screen.inf" into the screen-group rows of
// base/screen_group_rows.h.
#ifndef QV_LOADERS_SCREEN_GROUPS_H
#define QV_LOADERS_SCREEN_GROUPS_H

#include <cstdint>

#include "base/screen_group_rows.h"

// Reads "Screen.inf": 0, or 1 when the member is absent or malformed, holds a
// group of more than 11 members, a member screen cannot be registered or
// closing the member failed.
std::int16_t screen_inf_read();

#endif
