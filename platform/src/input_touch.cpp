// input_touch.cpp - the touch panel: the level report of f_aux_tpl_read and
// the stand-in of the touch task that fills the runtime's ring drmTplQue.
//
// Ring layout (32-bit little-endian words): 0 read index (the runtime's), 1
// write index (ours; the runtime only resets it to 0), then 16 entries of 3
// words {state, x, y}. Empty when read == write, so at most 15 entries wait.
// The stand-in writes an entry, then publishes it by moving the write index;
// it never writes over an entry the runtime has not read. Words are read and
// written with atomic access: the runtime polls them without a lock.
#include <atomic>
#include <cstdint>

#include "input.h"

namespace tovi {
namespace {

constexpr std::uint32_t kRingSize = tovi_sim::kTouchRingEntries;
constexpr std::size_t kReadWord = 0;
constexpr std::size_t kWriteWord = 1;
constexpr std::size_t kEntryWords = 3;
constexpr std::size_t kFirstEntryWord = 2;
static_assert((kFirstEntryWord + kRingSize * kEntryWords) * 4 == tovi_sim::kTouchRingBytes);

std::uint32_t load_word(std::uint32_t* ring, std::size_t word) {
  return std::atomic_ref<std::uint32_t>(ring[word]).load(std::memory_order_acquire);
}

void store_word(std::uint32_t* ring, std::size_t word, std::uint32_t value) {
  std::atomic_ref<std::uint32_t>(ring[word]).store(value, std::memory_order_release);
}

// Coordinates travel as their low 16 bits.
std::uint32_t coord(int v) { return static_cast<std::uint16_t>(v); }

void push_entry_locked(Sim& s, std::uint32_t state) {
  InputState& in = s.input;
  const char* what = state != 0 ? "touch" : "release";
  if (in.backlog.size() >= kTouchBacklogLimit) {
    input_log_locked(s, "%s %d,%d dropped", what, in.touch_x, in.touch_y);
    return;
  }
  in.backlog.push_back(TouchEntry{state, coord(in.touch_x), coord(in.touch_y)});
  input_log_locked(s, "%s %d,%d -> ring", what, in.touch_x, in.touch_y);
  touch_flush_locked(s);
}

}  // namespace

bool user_takes_touches_locked(const Sim& s) {
  return s.input.owner == tovi_sim::DisplayOwner::kUser;
}

void touch_flush_locked(Sim& s) {
  InputState& in = s.input;
  if (in.ring == nullptr || !user_takes_touches_locked(s)) return;
  while (!in.backlog.empty()) {
    // Indexes out of 0..15 (a runtime fault) are taken modulo the ring size.
    const std::uint32_t read = load_word(in.ring, kReadWord) % kRingSize;
    const std::uint32_t write = load_word(in.ring, kWriteWord) % kRingSize;
    if ((write + 1) % kRingSize == read) break;  // full: the next entry would make it look empty
    const TouchEntry& e = in.backlog.front();
    const std::size_t at = kFirstEntryWord + write * kEntryWords;
    store_word(in.ring, at, e.state);
    store_word(in.ring, at + 1, e.x);
    store_word(in.ring, at + 2, e.y);
    store_word(in.ring, kWriteWord, (write + 1) % kRingSize);
    in.backlog.pop_front();
  }
}

}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// Level report: nonzero while a finger is on the panel and the user screens
// own the display.
extern "C" std::int16_t f_aux_tpl_read(tovi_tpl_report* report) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_tpl_read", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  ++s.input.reads;
  const tovi::InputState& in = s.input;
  const bool down = in.touched && tovi::user_takes_touches_locked(s);
  if (report != nullptr) {
    report->state = down ? 1 : 0;
    report->x = static_cast<std::int16_t>(in.touch_x);
    report->y = static_cast<std::int16_t>(in.touch_y);
  }
  return down ? 1 : 0;
}

extern "C" std::int16_t f_aux_tpl_invalskey(std::int16_t on) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_tpl_invalskey", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::input_log_locked(s, "invalskey %d", on);
  return 0;
}

namespace tovi_sim {

bool set_touch_ring(void* ring) {
  if (ring != nullptr &&
      reinterpret_cast<std::uintptr_t>(ring) % std::atomic_ref<std::uint32_t>::required_alignment !=
          0) {
    return false;
  }
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.input.ring = static_cast<std::uint32_t*>(ring);
  if (ring != nullptr && !s.input.ring_hook_added) {
    // Room appears when the runtime reads: the backlog is tried every tick.
    s.input.ring_hook_added = true;
    Sim* sp = &s;
    s.tick_hooks.push_back([sp] {
      std::lock_guard hook_lk(sp->mu);
      tovi::touch_flush_locked(*sp);
    });
  }
  tovi::touch_flush_locked(s);
  return true;
}

void touch(int x, int y) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::InputState& in = s.input;
  const bool new_contact = !in.touched;
  in.touched = true;
  in.touch_x = x;
  in.touch_y = y;
  if (new_contact) in.press_in_ring = false;
  if (tovi::user_takes_touches_locked(s)) {
    in.press_in_ring = true;
    tovi::push_entry_locked(s, 1);
  } else {
    tovi::input_log_locked(s, "touch %d,%d -> cnc", x, y);
  }
}

// The release of a contact whose press went to the ring follows it there
// (written once the user screens own the display again).
void release() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::InputState& in = s.input;
  if (!in.touched) return;
  in.touched = false;
  if (in.press_in_ring) {
    tovi::push_entry_locked(s, 0);
  } else {
    tovi::input_log_locked(s, "release %d,%d -> cnc", in.touch_x, in.touch_y);
  }
  in.press_in_ring = false;
}

bool touched() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.touched;
}

std::size_t touch_backlog() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.backlog.size();
}

}  // namespace tovi_sim
