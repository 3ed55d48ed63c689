// message_log.h - the message logs written by another task, and the links of
// the history parts to them.
#ifndef QV_PARTS_MESSAGE_LOG_H
#define QV_PARTS_MESSAGE_LOG_H

#include "base/log_tables.h"

// The log tables and the history links are declared in base/log_tables.h.

// Clears the filtered oldest and newest index and the time-filter flag of a
// log (0 to 3).
void history_filter_reset(int log);

#endif
