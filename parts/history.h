// history.h - the history part.
#ifndef QV_PARTS_HISTORY_H
#define QV_PARTS_HISTORY_H

#include "datafunc/qvfunc_table.h"

// Value source of "FH" fields: one refresh pass of the part; the empty text.
QvResult qv_AlarmLog(void* part, int task_index);

#endif
