// prop_queue.h - the queue of part property changes requested by scripts of
// the other interpreters, taken whole by the screen loop.
#ifndef QV_PARTS_PROP_QUEUE_H
#define QV_PARTS_PROP_QUEUE_H

#include <cstdint>

#include "base/export.h"

// One queued change; texts are owned copies (null when none).
struct PropChgNode {
  std::int32_t screen;
  char* part_id;
  std::int32_t code;
  char* value_text;
  std::int32_t value;
  PropChgNode* next;
};

struct PropChgQueue {
  std::uint16_t count;  // at most kPropChgQueueMax
  PropChgNode* first;
};

constexpr int kPropChgQueueMax = 256;

// The queue header, allocated at power-on; changed under semaphore 253.
extern "C" QV_EXPORT PropChgQueue* gpropchg_tbl;

#endif
