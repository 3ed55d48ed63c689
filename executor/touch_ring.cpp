// touch_ring.cpp - the exported touch ring (empty at load).
#include "executor/touch_ring_internal.h"

TplQueue drmTplQue = {};

void touch_ring_reset() {
  tpl_store(drmTplQue.read, 0);
  tpl_store(drmTplQue.write, 0);
  for (TplEntry& e : drmTplQue.entry) {
    tpl_store(e.state, 0);
    tpl_store(e.x, 0);
    tpl_store(e.y, 0);
  }
}
