// tsw_actions.cpp - conditions and actions of touch switches in the screen
// loop.
#include <cstring>

#include "base/alloc.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"
#include "datafunc/call_text.h"
#include "datafunc/pmc_image.h"
#include "datafunc/var_names.h"
#include "executor/cursor_focus_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/list_items_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "parts/prop_apply.h"
#include "parts/prop_queue.h"
#include "tovi.h"

namespace {

// Decides whether a touch switch may act and carries out what its records ask for: writing bits,
// running function texts, switching off by time or signal and taking the highlight off list boxes.
// The tests read their signals afresh at each call, so an answer holds only for that moment. State
// and on_time belong to the switch record that the dispatch code also changes, and both are
// cleared when an output goes off. Queued property changes are handled in two steps: the nodes are
// taken under the lock and applied after its release.
constexpr char kNoName[] = "NULL";
// Redraw mode of a list box drawn with the plain colours of every row.
constexpr std::uint8_t kListRedrawPlain = 2;

// An empty text counts as no name, just like "NULL". The pointer must not be null, since its first
// character is read.
bool named(const char* name) { return name[0] != '\0' && std::strcmp(name, kNoName) != 0; }

// The masked bit of a named byte signal is on.
bool name_bit_on(const char* name, int bit) {
  SignalLocation at;
  const std::uint8_t kind = resolve_byte_var(name, &at);
  return (read_signal(kind, &at) & signal_bit_mask(bit)) != 0;
}

bool noact_on(const TouchSwitch& sw) {
  // Kind 0 means the switch has no such bit. Unlike the named signals, this location is already
  // resolved in the record.
  if (sw.noact_kind == 0) return false;
  return (read_signal(sw.noact_kind, &sw.noact_location) & signal_bit_mask(sw.noact_bit)) != 0;
}

bool interlock_on(const TouchSwitch& sw) {
  return named(sw.interlock_name) && name_bit_on(sw.interlock_name, sw.interlock_bit);
}

bool time_is_up(const TouchSwitch& sw) {
  // A zero in either field means that no time is running. With a limit of 5 and an on time of 100,
  // the time is up from 105 on.
  return sw.auto_off_time != 0 && sw.on_time != 0 &&
         tsw_now_seconds() - sw.on_time >= sw.auto_off_time;
}

// A timed function switch goes off: its off text runs and its pressed state
// toggles off.
void timed_switch_off(TouchSwitch* switches, int i) {
  tsw_call_text(switches[i].block2.text);
  switches[i].on_time = 0;
  // tsw_toggle_pressed is given no index, so the switch to toggle is named through the global
  // pressed_switch.
  pressed_switch = i;
  tsw_toggle_pressed(switches);
}

// An exclusive output goes off with its off action.
void exclusive_off(TouchSwitch& sw) {
  // The operation comes from the off block itself, so going off need not mean resetting a bit.
  tsw_bit_write(sw.block2.bit, sw.block2.bit.op);
  sw.on_time = 0;
  sw.state = 0;
}

// The focused list box of the operated screen loses its highlight: 1, or 0
// when the focused switch is not a list box.
int listbox_highlight_off(TouchSwitch* switches, int focused) {
  TouchSwitch& box = switches[focused];
  if (box.type != kTswListBox || box.listbox == nullptr) return 0;
  // A blocked box counts as released but is not redrawn.
  if (tsw_interlocked(focused, switches) == 1) return 1;
  listbox_line_draw(&box, box.listbox->current_item - box.listbox->top_item + 1, 0);
  box.listbox->redraw_mode = kListRedrawPlain;
  listbox_redraw(0, &box);
  return 1;
}

// The drained queue, taken whole under the lock.
struct PropChgBatch {
  PropChgNode* items = nullptr;
  int count = 0;
};

// Copies the nodes into one array so that the lock is held only for the copying. The copies take
// over the part_id and value_text pointers, which prop_queue_drain frees later; only the node
// itself is freed here.
PropChgBatch prop_queue_take() {
  PropChgBatch batch;
  sem253_lock(0);
  PropChgQueue* q = gpropchg_tbl;
  if (q == nullptr || q->count == 0) {
    sem253_unlock(0);
    return batch;
  }
  const int c = q->count;
  batch.items =
      static_cast<PropChgNode*>(checked_calloc(static_cast<std::size_t>(c), sizeof(PropChgNode)));
  PropChgNode* node = q->first;
  while (node != nullptr) {
    PropChgNode* next = node->next;
    // The array has room for c nodes, so the list's length is not relied on. If the list is
    // shorter, batch.count holds the number really copied.
    if (batch.count < c) {
      batch.items[batch.count++] = *node;
    } else {
      // A list longer than its count: the surplus is dropped unapplied.
      f_free(node->part_id);
      f_free(node->value_text);
    }
    f_free(node);
    node = next;
  }
  // Count and head are reset under the same lock, so no other holder of it finds a count without
  // its nodes.
  q->count = 0;
  q->first = nullptr;
  sem253_unlock(0);
  return batch;
}

}  // namespace

void tsw_bit_write(const TswBitAction& action, int op) {
  write_var_bit(action.kind, action.bit, op, &action.location);
}

int tsw_interlocked(int index, const TouchSwitch* switches) {
  const TouchSwitch& sw = switches[index];
  return noact_on(sw) || interlock_on(sw) ? 1 : 0;
}

int tsw_show_state(int index, const TouchSwitch* switches) {
  const TouchSwitch& sw = switches[index];
  // The no-action bit is tested first, so it wins when both bits are on.
  if (noact_on(sw)) return 2;
  return interlock_on(sw) ? 1 : 0;
}

int tsw_hold_off(int index, const TouchSwitch* switches) {
  const TouchSwitch& sw = switches[index];
  if (noact_on(sw)) return 1;
  // Without a hold signal the switch stays on; with one, the signal must be on to keep it so.
  if (!named(sw.second_name)) return 0;
  return name_bit_on(sw.second_name, sw.second_bit) ? 0 : 1;
}

int tsw_blocked_fn(int index, const TouchSwitch* switches) {
  const TouchSwitch& sw = switches[index];
  if (noact_on(sw)) return 1;
  if (!named(sw.second_name)) return 0;
  int error = 0;
  // Here second_name is a function text, not a signal name, so each test runs the function.
  const std::int32_t value = call_text_exec(sw.second_name, &error);
  const int bit = sw.second_bit;
  // A result of 4 has only bit 2 on: second_bit 2 blocks and second_bit 1 does not. A bit number
  // outside 0 to 31 never blocks, and the range test also keeps the shift defined.
  return bit >= 0 && bit < 32 && ((static_cast<std::uint32_t>(value) >> bit) & 1u) != 0 ? 1 : 0;
}

int tsw_blocked(int index, const TouchSwitch* switches) {
  const std::uint8_t type = switches[index].type;
  if (type == kTswDataInput || type == kTswDataInputNoLabel) {
    return tsw_blocked_fn(index, switches);
  }
  return tsw_interlocked(index, switches);
}

void tsw_call_text(const char* text) {
  if (!named(text)) return;
  // Set only once a text is known to run; an empty or "NULL" text leaves the flags alone.
  focus_flags = static_cast<std::uint16_t>(focus_flags | kFocusFunctionRan);
  // The call runs on a blank-filled copy of at most 79 characters.
  char buffer[kTswActionSize];
  std::memset(buffer, ' ', sizeof buffer);
  buffer[kTswActionSize - 1] = '\0';
  const std::size_t n = strnlen(text, kTswActionSize - 1);
  // The copy leaves out the terminator, so the blanks follow the text directly up to the final
  // null. A longer text is cut.
  std::memcpy(buffer, text, n);
  int error = 0;
  call_text_exec(buffer, &error);
}

void tsw_outputs_reset(std::int32_t screen) {
  TouchSwitch* switches = tsw_switches(screen);
  const int count = tsw_switch_count(screen);
  const std::int32_t kept = op_scrn;
  // The off texts and toggles below run with the given screen as the operated one; the caller's
  // screen is put back at the end.
  op_scrn = screen;
  for (int i = 0; i < count; ++i) {
    TouchSwitch& sw = switches[i];
    // An output that follows its signal is kept when the signal is on: it is marked on, its time
    // is stopped and no bit is written.
    if (sw.type == kTswOutput10 && sw.state_from_signal == 1) {
      const TswBitAction& b = sw.block2.bit;
      if ((read_signal(b.kind, &b.location) & signal_bit_mask(b.bit)) != 0) {
        sw.state = 1;
        sw.on_time = 0;
        continue;
      }
    }
    if (sw.type == kTswOutput9 || sw.type == kTswOutput10) {
      // A two-block switch goes off through its off block, other kinds by resetting their on bit.
      // This happens whatever the state says, while a timed function below must be on to run its
      // off text.
      if (sw.kind == kTswAlternateTwo) {
        tsw_bit_write(sw.block2.bit, sw.block2.bit.op);
      } else {
        tsw_bit_write(sw.block1.bit, kVarBitReset);
      }
      sw.on_time = 0;
      sw.state = 0;
    } else if (sw.type == kTswGroupFunction && sw.state != 0) {
      timed_switch_off(switches, i);
    }
  }
  op_scrn = kept;
}

ClockTime tsw_now_seconds() { return clock_now(); }

void tsw_auto_off(std::int32_t screen) {
  TouchSwitch* switches = tsw_switches(screen);
  const int count = tsw_switch_count(screen);
  for (int i = 0; i < count; ++i) {
    TouchSwitch& sw = switches[i];
    if (sw.state == 0) continue;
    if (sw.type == kTswOutput9) {
      // The hold test comes before the time, so a lost hold signal switches off at once, even with
      // no time limit set.
      if (tsw_hold_off(i, switches) == 1) {
        exclusive_off(sw);
        continue;
      }
      // An interlocked switch keeps its time running from now.
      if (tsw_interlocked(i, switches) == 1) sw.on_time = tsw_now_seconds();
      // After an interlock the full limit counts again: with a limit of 10 and the last
      // interlocked pass at 200, the switch goes off from 210.
      if (time_is_up(sw)) exclusive_off(sw);
    } else if (sw.type == kTswGroupFunction && time_is_up(sw)) {
      timed_switch_off(switches, i);
    }
  }
}

bool tsw_takes_input(std::uint8_t type) {
  switch (type) {
    case kTswKeyIn:
    case kTswDataInput:
    case kTswKeyInScreen14:
    case kTswKeyInScreen15:
    case kTswDataInputNoLabel:
    case kTswComboBox:
      return true;
    default:
      return false;
  }
}

int tsw_list_focus_release(std::int32_t screen, TouchSwitch* switches, int index, const char* group,
                           int members) {
  const std::uint8_t type = switches[index].type;
  // Nothing is drawn for an input switch: the result alone makes touch_dispatch end the list mode,
  // and focus_press redraws the box that held the focus.
  if (tsw_takes_input(type)) return 1;
  if (type != kTswRadio && type != kTswCheckBox) return 0;
  screen_index_check("fld_focus", screen);
  // When the touched screen itself holds the focus, the other members need no search.
  if (fld_focus[screen][1] != 0) return listbox_highlight_off(switches, fld_tsw_idx[screen]);

  // The loop operates other members in turn, so these globals are saved and put back for the touch
  // to go on with its own screen.
  const std::int32_t kept_screen = op_scrn;
  const std::int32_t kept_pressed = pressed_switch;
  const std::int16_t kept_keys = key_link_count;
  int result = 0;
  for (int p = 0; p < members; ++p) {
    const std::int16_t s = scrn_grp_member(group, p);
    // Members without a valid screen, or without both focus bytes set, have no focused box to
    // redraw.
    if (s < 0 || s >= Max_Op_Sc || fld_focus[s][0] == 0 || fld_focus[s][1] == 0) continue;
    op_scrn = s;
    TouchSwitch* own = tsw_switches(s);
    const int focused = fld_tsw_idx[s];
    if (focused < 0 || focused >= tsw_switch_count(s)) continue;
    pressed_switch = focused;
    if (listbox_highlight_off(own, focused) == 1) result = 1;
  }
  op_scrn = kept_screen;
  pressed_switch = kept_pressed;
  key_link_count = kept_keys;
  return result;
}

int prop_queue_drain() {
  PropChgBatch batch = prop_queue_take();
  int total = 0;
  for (int i = 0; i < batch.count; ++i) {
    PropChgNode& n = batch.items[i];
    // Applied in queue order and outside the lock; a change queued meanwhile waits for the next
    // drain. The texts are freed straight after their change.
    total |= apply_property_change(n.screen, n.part_id, n.code, n.value_text, n.value);
    f_free(n.part_id);
    f_free(n.value_text);
  }
  f_free(batch.items);
  return total;
}
