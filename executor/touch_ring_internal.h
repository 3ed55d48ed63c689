// touch_ring_internal.h - the touch ring drmTplQue, filled by the application's touch
// task and read by the runtime without a lock.
//
// The touch task writes the entries and the write index; the runtime advances
// the read index and empties the ring by setting both indexes to 0. The ring
// is empty when both indexes are equal. Every word is read and written with
// atomic access, since the other task changes them at any time.
#ifndef QV_EXECUTOR_TOUCH_RING_INTERNAL_H
#define QV_EXECUTOR_TOUCH_RING_INTERNAL_H

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "base/export.h"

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

// The ring empty with every entry cleared, as at load.
void touch_ring_reset();

#endif
