// loop_flags_internal.h - the flags through which the input operations, the popups,
// the group run and the main loop talk to the screen operation loop. Each
// flag has one writer that sets it and one reader that clears it; the order
// in which they are read and cleared is given with each.
//
// Order in a run: the set-up reads input_popup_ended with input_switch_note
// and clears both; each pass then reads, before any panel input and the
// first that applies winning, autochg_applied (no input at all), input_done,
// focus_move_pending, the sub-screen exchange flags, and last auto_move_none
// with input_popup_ended and input_switch_note; autochg_applied is cleared
// in the first pass that has neither input nor a held touch. The end of the
// run reads input_popup_ended once more before the symbols are freed.
#ifndef QV_EXECUTOR_LOOP_FLAGS_INTERNAL_H
#define QV_EXECUTOR_LOOP_FLAGS_INTERNAL_H

#include <cstdint>

#include "base/loop_records.h"
#include "base/screen_group_rows.h"

// ---- set by the input operations, read and cleared by the loop ----

// An INPUT of a pad or of the key-in line ended. Set by the key-in INPUT and
// the pads; the loop reads it before any panel input of the next pass
// (after the focus re-entry) and clears it there, except that a popup called
// from an input switch keeps it until its return switch has been touched.
extern std::int32_t input_done;
// The last automatic move after an input had no direction. Set by the
// cursor focus code; read and cleared by the loop together with
// input_popup_ended and input_switch_note, when no other input came.
extern std::int32_t auto_move_none;
// A pad or the list popup ended. Set by them; the loop's set-up reads it
// first (to clear the focus), then the passes; both clear it.
extern std::int32_t input_popup_ended;
// A screen called from an input switch is open. Set by the switch dispatch;
// cleared when that popup closes or when the loop touches its return switch.
extern std::int32_t keyin_popup_pending;
// A combo-box choice made with the key asks to move the focus on. Set by the
// switch dispatch and the focus move; read and cleared by the next pass.
extern std::int32_t focus_move_pending;

// The input switch to which a panel touch last gave the focus, so that the
// focus can be put back on it when what it opened has ended. Written by the
// switch dispatch; the loop's set-up and passes read it and then clear it.
// Kept across runs.
struct InputSwitchNote {
  std::int32_t flag;
  char group[kScreenGroupNameSize];
  std::uint8_t type;
};
extern InputSwitchNote input_switch_note;

// ---- the switch walk ----

// State of the switch walk (qvprm.ini key 5), shared by the screen loop, the
// touch input, the action information window and the stop screens.
struct SwitchWalk {
  std::int16_t last_found;  // index of the switch last found, -1 none
  std::int16_t point_x;     // the touch that started the walk; x above the screen: none
  std::int16_t point_y;
  std::int16_t member_pos;
  std::int16_t member_count;
  std::int16_t found;  // switches found so far
  std::int16_t shown;
};
extern SwitchWalk switch_walk;

// The screen request of the QV function "swscreen" (swscreen_pending,
// swscreen_value) is declared in base/loop_records.h; the loop clears
// the pending byte at once and at the end of every run.

// The flags shared with the group run (autochg_done, popup_return,
// grp_change_flag, return_pending, autochg_applied) are declared with it in
// group_run.h, those shared with the main loop (user_scrn_lost, cnc_scrn_req,
// lang_switched) in main_loop_internal.h.

// Every flag between the loop and its neighbours cleared.
void loop_flags_reset();

#endif
