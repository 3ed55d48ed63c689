// prop_queue.h - the queue of part property changes requested by scripts of
// the other interpreters, taken whole by the screen loop. The queue header
// gpropchg_tbl is allocated with the per-screen definition tables
// (base/def_tables.h).
#ifndef QV_PARTS_PROP_QUEUE_H
#define QV_PARTS_PROP_QUEUE_H

#include "base/def_tables.h"
#include "base/part_records.h"

constexpr int kPropChgQueueMax = 256;

#include <cstdint>

// A property change of a script: applied at once on task index 0, queued
// for the screen loop on the others. 0 or a negative code.
int property_set_choice(std::int32_t screen, const char* part_id, std::int32_t code,
                        const char* value_text, std::int32_t value, int task_index);

#endif
