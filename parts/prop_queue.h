// prop_queue.h - the queue of part property changes requested by scripts of
// the other interpreters, taken whole by the screen loop. The queue header
// gpropchg_tbl is allocated with the per-screen definition tables
// (base/def_tables.h).
#ifndef QV_PARTS_PROP_QUEUE_H
#define QV_PARTS_PROP_QUEUE_H

#include "base/def_tables.h"
#include "base/part_records.h"

constexpr int kPropChgQueueMax = 256;

#endif
