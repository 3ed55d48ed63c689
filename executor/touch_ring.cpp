// touch_ring.cpp - the exported touch ring (empty at load).
#include "executor/touch_ring_internal.h"

#include <initializer_list>

TplQueue drmTplQue = {};

void touch_ring_reset() {
  tpl_store(drmTplQue.read, 0);
  tpl_store(drmTplQue.write, 0);
  for (TplEntry& e : drmTplQue.entry) {
    for (std::uint32_t* word : {&e.state, &e.x, &e.y}) tpl_store(*word, 0);
  }
}
