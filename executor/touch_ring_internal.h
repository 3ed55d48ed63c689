// touch_ring_internal.h - the reader of the touch ring drmTplQue, which
// converts a touch into screen coordinates. The ring, its layout and its
// atomic access are in base/touch_queue.h.
#ifndef QV_EXECUTOR_TOUCH_RING_INTERNAL_H
#define QV_EXECUTOR_TOUCH_RING_INTERNAL_H

#include <cstdint>

#include "base/touch_queue.h"

// ---- reading the ring ----

// A position in screen coordinates.
struct TouchPoint {
  std::int32_t x;
  std::int32_t y;
};
// Reads the ring: the state of the entry taken last (0 released). A touch
// converts its position into *out; a release leaves *out alone. With hold set
// a release entry stays in the ring for the next reader.
std::int32_t read_touch(TouchPoint* out, int hold);
// Empties the ring and forgets the last entry.
void touch_ring_empty();
// The last entry forgotten, as at load (the ring itself is cleared by
// touch_queue_reset).
void touch_ring_reset();

#endif
