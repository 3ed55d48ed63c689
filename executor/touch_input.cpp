// touch_input.cpp - touch input, pressed states, key slots and the
// screen-name conversion.
#include "executor/touch_input_internal.h"

#include <array>
#include <cstring>

#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/helpers.h"
#include "base/loop_records.h"
#include "base/mdi_keys.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/tsw_records.h"
#include "executor/group_lookup_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/touch_ring_internal.h"
#include "executor/touch_switches_internal.h"
#include "parts/message_log.h"
#include "tovi.h"

// Gives the screen loop one touch position, whether it comes from the ring, a held key or the
// switch walk, and keeps the pressed states and key bindings that go with it. input_fetch writes
// touch_point and win_elem_hit tests it against list rectangles. key_table_build fills
// key_switch_table for a whole group, key_table_update_pos redoes one member, and key_slot_binding
// reads a slot back. swwatch_init drops pressed_switch, so the toggle and release calls do not
// apply an old index to a newly loaded switch array.
TouchPoint touch_point = {};
std::int32_t pressed_switch = -1;
std::uint8_t action_info_mode = 0;
std::int16_t walk_held_key = 0;
std::int16_t touched_elem = -1;

namespace {


// Only used tells whether an entry counts: rebuilding clears that field alone and leaves the old
// position and member behind.
struct KeySwitchSlot {
  std::int32_t used;
  std::int16_t x;
  std::int16_t y;
  std::int16_t member_pos;
};

std::array<KeySwitchSlot, kKeySlots> key_switch_table = {};

// The key tables by keyboard type (slot 0 first).
constexpr std::int16_t kKeysType1[] = {255, 245, 246, 247, 248, 249, 254, 143, 142, 139,
                                       138, 137, 136, 154, 8,   13,  150, 148, 149};
constexpr std::int16_t kKeysType2[] = {255, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249,
                                       254, 143, 142, 139, 138, 137, 136, 154, 8,   13,  150,
                                       148, 149, 160, 161, 162, 163, 164, 165, 166, 167, 168};
constexpr std::int16_t kKeysType3[] = {
    255, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 254, 208, 209, 210, 211, 212, 213,
    214, 215, 216, 217, 218, 219, 143, 142, 139, 138, 137, 136, 154, 8,   13,  150, 148, 149,
    203, 202, 201, 200, 199, 198, 197, 196, 161, 162, 163, 164, 165, 166, 167, 168};
constexpr std::int16_t kKeysOther[] = {255, 240, 241, 242, 243, 244, 245, 246, 247, 248, 249, 254,
                                       143, 142, 139, 138, 137, 136, 154, 8,   13,  150, 148, 149};
// key_slots_bind indexes key_switch_table with the result of key_slot_of and tests only for a
// negative value, so the array must be as long as the longest key table.
static_assert(std::size(kKeysType3) == kKeySlots);

// The key table of the keyboard type.
std::pair<const std::int16_t*, int> key_table() {
  // A slot number holds for one keyboard type only: key 245 is slot 1 under type 1 but slot 6
  // under type 2.
  switch (intenv_opt.opt9) {
    case 1:
      return {kKeysType1, static_cast<int>(std::size(kKeysType1))};
    case 2:
      return {kKeysType2, static_cast<int>(std::size(kKeysType2))};
    case 3:
      return {kKeysType3, static_cast<int>(std::size(kKeysType3))};
    default:
      return {kKeysOther, static_cast<int>(std::size(kKeysOther))};
  }
}

// Binds the keys of the switches of the screen shown at member position p.
void key_slots_bind(const char* group, int p) {
  const std::int16_t screen = scrn_grp_member(group, p);
  if (tsw_list == nullptr || screen < 0 || screen >= Max_Op_Sc) return;
  const TswListRow& row = tsw_list[screen];
  for (int i = 0; i < row.switch_count && row.switches != nullptr; ++i) {
    const TouchSwitch& sw = row.switches[i];
    if (sw.key_number == -1) continue;
    const int slot = key_slot_of(sw.key_number);
    if (slot < 0) continue;
    KeySwitchSlot& entry = key_switch_table[static_cast<std::size_t>(slot)];
    // A slot already taken is left alone, so when two switches carry the same key, the one met
    // first keeps it.
    if (entry.used != 0) continue;
    // The centre is rounded by integer division: x1 = 10 and x2 = 21 give 15.
    entry = {1, static_cast<std::int16_t>((sw.x1 + sw.x2) / 2),
             static_cast<std::int16_t>((sw.y1 + sw.y2) / 2), static_cast<std::int16_t>(p)};
  }
}

bool in_rect(const TouchPoint& p, int x1, int y1, int x2, int y2) {
  return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2;
}

}  // namespace

void touch_input_reset() {
  tsw_states_reset();
  touch_point = {};
  pressed_switch = -1;
  action_info_mode = 0;
  walk_held_key = 0;
  touched_elem = -1;
  key_switch_table = {};
}

// ---- touch polling ----

int touch_poll_finish(TouchPoll* poll, int done, int planned) {
  if (done >= planned) {
    // A finished loop still counts as broken when a touch waits now: 8 of 8 steps then returns 1,
    // while 5 of 8 returns 5 without asking.
    const std::uint8_t pending = touch_pending_check(poll);
    poll->pass_result = pending == 1 ? kTouchPassBroken : kTouchPassComplete;
    return pending;
  }
  poll->pass_result = kTouchPassBroken;
  return done;
}

std::int32_t input_fetch(int no_walk) {
  // While the flag is set, the ring is not read and touch_point stays as it was. The call that
  // finds key_state 0 clears the flag and returns 0, so reading the ring resumes with the next
  // call.
  if (key_as_touch != 0) {
    ZELE_getkey(0);
    if (key_state != 0) return kTouchByKey;
    key_as_touch = 0;
    return 0;
  }
  const int hold =
      no_walk == 0 && Qvprmcntl[kQvprmSwitchWalk] != 0 && action_info_mode != 0 ? 1 : 0;
  std::int32_t result = read_touch(&touch_point, hold);
  if (result != 0) mdi_touch_signal(1);
  // During the walk the walk's own point replaces whatever read_touch stored. A released ring with
  // no walk_held_key is reported as 129, after the signal test above, so this substitute touch
  // sends no signal.
  if (hold == 1) {
    touch_point = {switch_walk.point_x, switch_walk.point_y};
    if (result == 0 && walk_held_key == 0) result = kTouchByKey;
  }
  return result;
}

// ---- pressed states ----

void swwatch_init(TouchSwitch* switches, int count) {
  pressed_switch = -1;
  for (int i = 0; i < count; ++i) {
    std::uint8_t* b = swwatch_byte(&switches[i]);
    if (b == nullptr) continue;
    const TouchSwitch& sw = switches[i];
    // An alternate switch kept loaded shows the state it was left in.
    const bool alternate = sw.kind == kTswAlternateTwo || sw.kind == kTswAlternateOne;
    // A plain momentary switch starts off even with a nonzero state; a radio button or alternate
    // switch with state 1 starts on.
    const bool on = sw.state != 0 && (alternate || sw.type == kTswRadio);
    *b = on ? 1 : 0;
  }
}

void tsw_toggle_pressed(TouchSwitch* switches) {
  if (pressed_switch < 0 || pressed_switch >= tsw_cur_switch_count()) return;
  tsw_toggle(&switches[pressed_switch]);
}

void radio_watch_clear(TouchSwitch* sw) {
  if (sw->kind != kTswMomentary || sw->type != kTswRadio) return;
  std::uint8_t* b = swwatch_byte(sw);
  if (b != nullptr) *b = static_cast<std::uint8_t>(*b & ~1u);
}

void tsw_release_pressed(TouchSwitch* switches) {
  if (pressed_switch < 0 || pressed_switch >= tsw_cur_switch_count()) return;
  TouchSwitch& sw = switches[pressed_switch];
  std::uint8_t* b = swwatch_byte(&sw);
  // These returns leave pressed_switch set. Momentary radio buttons have their bit cleared by
  // radio_watch_clear instead.
  if (b == nullptr || sw.kind != kTswMomentary || sw.type == kTswRadio) return;
  *b = static_cast<std::uint8_t>(*b & ~1u);
  pressed_switch = -1;
}

// ---- key slots ----

int key_slot_of(std::int16_t key) {
  const auto [codes, n] = key_table();
  for (int i = 0; i < n; ++i) {
    if (codes[i] == key) return i;
  }
  return -1;
}

void key_table_build(const char* group, int members) {
  // All slots must be freed first, because binding skips used ones; lower member positions then
  // win a shared key.
  for (KeySwitchSlot& s : key_switch_table) s.used = 0;
  for (int p = 0; p < members; ++p) key_slots_bind(group, p);
}

void key_table_update_pos(const char* group, const char* screen, int p) {
  if (p < 0) p = subscrn_list_pos(group, screen);
  // Position 0, given or looked up, stops here, so its bindings change only in key_table_build.
  if (p <= 0) return;
  for (KeySwitchSlot& s : key_switch_table) {
    if (s.used != 0 && s.member_pos == p) s.used = 0;
  }
  key_slots_bind(group, p);
}

int key_slot_binding(int slot, TouchPoint* centre, std::int16_t* member_pos) {
  if (slot < 0 || slot >= kKeySlots) return 0;
  const KeySwitchSlot& s = key_switch_table[static_cast<std::size_t>(slot)];
  // An unbound slot leaves both outputs untouched, so the caller must test the result before using
  // them.
  if (s.used == 0) return 0;
  *centre = {s.x, s.y};
  *member_pos = s.member_pos;
  return 1;
}

// ---- list windows ----

int win_elem_hit(const TswWinElem* elems, int count, int set) {
  // The two rectangles lie in words 1 to 4 and 17 to 20 of the element.
  const int first = set == 1 ? 1 : 17;
  for (int i = 0; i < count; ++i) {
    const std::int16_t* w = elems[i].w;
    if (in_rect(touch_point, w[first], w[first + 1], w[first + 2], w[first + 3])) {
      touched_elem = static_cast<std::int16_t>(i);
      return i;
    }
  }
  // A miss leaves touched_elem at the last hit; only the return value tells that nothing was
  // touched.
  return -1;
}
