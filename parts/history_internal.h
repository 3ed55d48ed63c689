// history_internal.h - the history part.
#ifndef QV_PARTS_HISTORY_INTERNAL_H
#define QV_PARTS_HISTORY_INTERNAL_H

#include "datafunc/qvfunc_rows.h"

// qv_AlarmLog (datafunc/qvfunc_rows.h): the value source of "FH" fields, one
// refresh pass of the part; the empty text.

#endif
