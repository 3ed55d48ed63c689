// touch_queue.h - the touch ring drmTplQue, filled by the application's touch
// task and read by the runtime without a lock, and the check with which long
// redraw loops notice a waiting touch.
//
// The touch task writes the entries and the write index; the runtime advances
// the read index and empties the ring by setting both indexes to 0. The ring
// is empty when both indexes are equal. Every word is read and written with
// atomic access, since the other task changes them at any time. The
// executor's reader of the ring is in executor/touch_ring_internal.h.
#ifndef QV_BASE_TOUCH_QUEUE_H
#define QV_BASE_TOUCH_QUEUE_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/export.h"
#include "base/loop_records.h"

constexpr int kTplQueueEntries = 16;

// One touch event: state 0 = released, any other value = touched; x and y in
// device coordinates (only their low 16 bits are used).
struct TplEntry {
  std::uint32_t state;
  std::uint32_t x;
  std::uint32_t y;
};

struct TplQueue {
  std::uint32_t read;   // 0..15, the runtime's
  std::uint32_t write;  // 0..15, the touch task's; the runtime only resets it
  TplEntry entry[kTplQueueEntries];
};
static_assert(sizeof(TplEntry) == 12);
static_assert(sizeof(TplQueue) == 200);
static_assert(offsetof(TplQueue, read) == 0);
static_assert(offsetof(TplQueue, write) == 4);
static_assert(offsetof(TplQueue, entry) == 8);
static_assert(alignof(TplQueue) == 4);

extern "C" QV_EXPORT TplQueue drmTplQue;

// Atomic access to one word of the ring.
inline std::uint32_t tpl_load(std::uint32_t& word) {
  return std::atomic_ref<std::uint32_t>(word).load(std::memory_order_acquire);
}
inline void tpl_store(std::uint32_t& word, std::uint32_t value) {
  std::atomic_ref<std::uint32_t>(word).store(value, std::memory_order_release);
}

// A copy of entry n (0..15; other values are taken modulo 16).
inline TplEntry tpl_entry(std::uint32_t n) {
  TplEntry& e = drmTplQue.entry[n % kTplQueueEntries];
  return {tpl_load(e.state), tpl_load(e.x), tpl_load(e.y)};
}

// ---- the poll of long redraw loops ----

// 1 when a touch waits and the loop should stop, else 0. Armed (a new pass),
// it looks at the ring once and goes idle; active, it looks again once more
// than kTouchPollInterval ticks have passed and answers what it found; idle,
// it answers 0. With the touch check turned off in "qvprm.ini" it answers 0.
// A pass armed after one that ran to its end clears the redraw words of the
// message logs.
std::uint8_t touch_pending_check(TouchPoll* poll);
// touch_pending_check on the screen loop's poll record touch_poll.
std::uint8_t touch_waiting();

// The ring empty with every entry cleared, as at load.
void touch_queue_reset();

#endif
