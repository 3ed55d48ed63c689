// tsw_states.cpp - the pressed states and first states of the touch
// switches.
#include "parts/tsw_states.h"

#include "base/alloc.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "parts/box_items.h"

std::uint8_t* SWwatch = nullptr;

namespace {

constexpr int kRadioBitMax = 31;

bool tsw_watched(const TouchSwitch* sw) { return sw->watch >= 0 && sw->watch <= kTswWatchMax; }

// A radio button starts in its initial state and writes its output bit.
void radio_init(TouchSwitch* sw) {
  sw->state = sw->initial_state == 1 ? 1 : 0;
  // An alternate radio button keeps the state it starts with; toggling it
  // here would turn it off again.
  if (sw->state == 1 && sw->kind == kTswMomentary) tsw_toggle(sw);
  if (sw->radio_bit >= 0 && sw->radio_bit <= kRadioBitMax) {
    tsw_bit_write_nth(sw->block1.bit, sw->radio_bit, sw->state == 1 ? kVarBitSet : kVarBitReset);
  }
}

// A check box starts in its initial state; its output follows the state or
// its inverse by its output mode.
void check_box_init(TouchSwitch* sw) {
  const bool on = sw->check_initial == 1;
  sw->state = on ? 1 : 0;
  int op = -1;
  if (sw->output_mode == kTswOutputFollows) op = on ? kVarBitSet : kVarBitReset;
  if (sw->output_mode == kTswOutputInverse) op = on ? kVarBitReset : kVarBitSet;
  if (op >= 0) write_var_bit(sw->block1.bit.kind, sw->block1.bit.bit, op, &sw->block1.bit.location);
}

}  // namespace

void tsw_states_reset() { free_and_clear(SWwatch); }

std::uint8_t* swwatch_byte(const TouchSwitch* sw) {
  if (SWwatch == nullptr || !tsw_watched(sw)) return nullptr;
  screen_index_check("SWwatch", op_scrn);
  return &SWwatch[op_scrn * kSwWatchBytes + sw->watch];
}

void tsw_toggle(TouchSwitch* sw) {
  if (!tsw_watched(sw)) return;
  std::uint8_t* b = swwatch_byte(sw);
  if (sw->kind != kTswMomentary) {
    if (sw->state != 0) {
      if (b != nullptr) *b = static_cast<std::uint8_t>(*b & ~1u);
      sw->state = 0;
    } else {
      if (b != nullptr) *b = static_cast<std::uint8_t>(*b | 1u);
      sw->state = 1;
    }
    return;
  }
  if (b != nullptr) *b = static_cast<std::uint8_t>(*b | 1u);
}

void init_tsw_states() {
  screen_index_check("tsw_list", op_scrn);
  TswListRow& row = tsw_list[op_scrn];
  for (int i = 0; i < row.switch_count; ++i) {
    TouchSwitch& sw = row.switches[i];
    if (sw.type == kTswNone) continue;
    sw.key_code = static_cast<std::int16_t>(i + kTswKeyCodeBase);
    if (sw.type == kTswRadio) {
      radio_init(&sw);
    } else if (sw.type == kTswCheckBox) {
      check_box_init(&sw);
    } else {
      sw.state = 0;
    }
  }
}
