// noact_lists.h - the dynamic no-action slots of each screen.
//
// The readers of a screen's members collect the dynamic no-action slots its
// parts and switches use; while the screen is shown their state bytes are
// read again.
#ifndef QV_BASE_NOACT_LISTS_H
#define QV_BASE_NOACT_LISTS_H

#include <cstdint>

// Nonzero when the table exists, the slot is below the slot count and the
// slot is dynamic.
int noact_slot_dynamic(int slot);
// The collecting list of the screen now loading (only when the table has
// dynamic slots; every call answers 0 without it): room for n slots, count
// 0: 0, or -1 when no memory.
int noact_cur_alloc(int n);
// Appends a slot below the slot count that is not in the list yet: 0, or -1
// when the list is full (0 without a list).
int noact_cur_add(int slot);
std::int16_t noact_cur_count();
// Frees the items; count and capacity 0.
void noact_cur_clear();
// The list of a screen (in its ScreenListRow): room for n slots, count 0
// (nothing for n of 0 or less): 0, or -1.
int AllocNoDynCheckTbl(std::int32_t screen, int n);
// As noact_cur_add on the screen's list (0 when it has none).
int noact_scrn_add(std::int32_t screen, int slot);
// Adds every slot of the collecting list in order: -1 at the first full
// list, else 0.
int noact_scrn_merge(std::int32_t screen);
// Cuts the items to the count (a count of 0 frees them).
void noact_scrn_shrink(std::int32_t screen);
// Frees the list; the screen has none afterwards.
void noact_scrn_free(std::int32_t screen);
// Reads the state bytes of the screen's dynamic slots again.
void noact_scrn_read(std::int32_t screen);

#endif
