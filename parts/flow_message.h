// flow_message.h - the flowing-message part.
#ifndef QV_PARTS_FLOW_MESSAGE_H
#define QV_PARTS_FLOW_MESSAGE_H

#include "datafunc/qvfunc_table.h"

// Value source of "FL" fields: one pass of the part; the empty text.
QvResult qv_flmsg(void* part, int task_index);

#endif
