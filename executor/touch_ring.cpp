// touch_ring.cpp - the exported touch ring (empty at load).
#include "executor/touch_ring_internal.h"

TplQueue drmTplQue = {};
