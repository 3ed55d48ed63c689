// screen_refresh_internal.h - the refresh of the displayed group between events, the
// paced refresh pass that yields to the other tasks once a pass, and the
// hand-over of the key-in focus between member screens.
#ifndef QV_EXECUTOR_SCREEN_REFRESH_INTERNAL_H
#define QV_EXECUTOR_SCREEN_REFRESH_INTERNAL_H

#include <cstdint>

#include "base/loop_records.h"

// text_read_window is declared in base/loop_records.h.
constexpr std::uint32_t kTextReadWindowTicks = 250;

// Makes screen the operated screen (op_scrn) with its lists and its ready
// signal.
void operated_scrn_select(std::int32_t screen);
// Refreshes the value parts of the screen op_scrn in their order: data
// fields, graphs, meters, line charts, list and combo boxes, bar and pie
// charts.
void refresh_value_parts();
// Refreshes the screen op_scrn once (its lists selected).
void scrn_refresh();
// scrn_refresh of every member of the group, then touch_poll_finish.
void grp_refresh_all(const char* group);
// grp_refresh_all with the touch poll idle, the operated screen made the
// operated screen again afterwards: what an action that opens a popup over
// the group draws first.
void grp_refresh_all_keep(const char* group);
// One paced pass over the members: stops at a waiting touch and ends with
// a zero-tick wait that lets the other tasks run.
void grp_refresh_pass(const char* group);
// Counts the refresh passes (and so the loop's yields); wraps.
extern std::uint32_t refresh_pass_count;
// Gives up the list-box focus of the current group.
void focus_list_release(int position, int unused);
// Moves the key-in focus to switch index of the member at position (mode 0:
// the switch takes it as touched; check 1 may ask the loop to move on).
void focus_move(const char* group, int position, int index, std::int32_t skip, std::int32_t mode,
                std::int32_t check);

// No refresh pass counted.
void screen_refresh_reset();

#endif
