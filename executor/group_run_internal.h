// group_run_internal.h - the run of one screen group: the names and flags that the
// run keeps between its set-up, its operation loop and its end.
//
// Flags carried from one run to the next, each set where noted and read and
// cleared by the next scrn_change: autochg_done (the operation loop applied
// an automatic change) and popup_return (the loop left towards the base
// group) make the next run take its group as the new base; grp_change_flag
// (the loop gave up the group for an outside change) keeps the base as it
// is; return_pending (all popups were left without a destination) makes the
// next run choose the group to return to.
#ifndef QV_EXECUTOR_GROUP_RUN_INTERNAL_H
#define QV_EXECUTOR_GROUP_RUN_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/autochg.h"
#include "executor/screen_tables_internal.h"

// Names of the design tool (the window names of "CRTCONV.TXT") are at most
// this long.
constexpr std::size_t kDesignNameSize = 64;

// The window name of a group or screen as the messages show it: its partner
// in the screen-name conversion lists, "" when it has none.
struct DesignName {
  char text[kDesignNameSize] = {};
  bool found = false;
  explicit DesignName(const char* name);
};

// The CNC key code of a requested number (the CNC screen information, an
// automatic change in key mode): a function key 232..239 in the low byte acts
// as a key press (0xFF00 | key); any other number is path << 8 plus 232 plus
// the low byte, in 16 bits.
std::int16_t cnc_key_code(std::int32_t number);

// The group an automatic change asked for.
extern char autochg_target[kBaseGroupNameSize];
extern std::uint8_t autochg_done;
extern std::uint8_t popup_return;
extern std::uint8_t grp_change_flag;
extern std::int32_t return_pending;
// 1 when an automatic change exchanged group members; read by the operation
// loop, which takes no input in its next pass.
extern std::int32_t autochg_applied;

// Resolves the request of the automatic change (autochg_resolve) and, unless
// a number is unknown, takes the screen it asks for as autochg_target: the
// positions to change.
std::int32_t autochg_target_resolve(const char* group, int show);

// Runs one screen group for the main loop: serves a pending automatic change
// instead when one is due, settles the group to run (written back into name,
// a buffer of 17 bytes), loads the ".def" member of every member screen, runs
// the operation loop and returns its exit code; -1 after printing where it
// failed.
std::int16_t scrn_change(char* name);

// No group change, automatic change or return pending.
void group_run_reset();

#endif
