// loop_flags.cpp - the flags between the screen operation loop and its
// neighbours (zero at load).
#include "executor/loop_flags_internal.h"

std::int32_t input_done = 0;
std::int32_t auto_move_none = 0;
std::int32_t input_popup_ended = 0;
std::int32_t keyin_popup_pending = 0;
std::int32_t focus_move_pending = 0;
InputSwitchNote input_switch_note = {};
constexpr SwitchWalk kSwitchWalkPowerOn = {-1, 0, 0, 0, 0, 0, 0};
SwitchWalk switch_walk = kSwitchWalkPowerOn;

void loop_flags_reset() {
  input_done = 0;
  auto_move_none = 0;
  input_popup_ended = 0;
  keyin_popup_pending = 0;
  focus_move_pending = 0;
  input_switch_note = {};
  switch_walk = kSwitchWalkPowerOn;
}
