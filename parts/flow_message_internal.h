// flow_message_internal.h - the flowing-message part.
#ifndef QV_PARTS_FLOW_MESSAGE_INTERNAL_H
#define QV_PARTS_FLOW_MESSAGE_INTERNAL_H

#include "parts/parts_qvfuncs.h"

// qv_flmsg (parts/parts_qvfuncs.h): the value source of "FL" fields, one pass
// of the part; the empty text.

#endif
