// touch_queue.cpp - the exported touch ring (empty at load) and the poll
// check of long redraw loops.
#include "base/touch_queue.h"

#include "base/log_tables.h"
#include "base/sram.h"
#include "tovi.h"

// Lets long redraw loops ask whether a touch waits, keeping the last answer in a TouchPoll record
// so that active calls within the interval skip the ring. The check compares the indexes and
// consumes no entry.
TplQueue drmTplQue = {};

namespace {

bool ring_empty() { return tpl_load(drmTplQue.read) == tpl_load(drmTplQue.write); }

std::uint32_t poll_now() {
  const std::uint32_t now = f_clock();
  return now == 0 ? 1 : now;
}

}  // namespace

std::uint8_t touch_pending_check(TouchPoll* poll) {
  if ((Qvprmcntl[kQvprmDisplay] & kQvprmNoTouchCheck) != 0) {
    if (poll->mode == kTouchPollArm) history_redraw_reset();
    return 0;
  }
  switch (poll->mode) {
    case kTouchPollArm:
      // Looks at the previous pass's result, so it must run before the next line clears it.
      if (poll->pass_result == kTouchPassComplete) history_redraw_reset();
      poll->pass_result = kTouchPassNone;
      poll->tick = poll_now();
      poll->pending = ring_empty() ? 0 : 1;
      poll->mode = kTouchPollIdle;
      return poll->pending;
    case kTouchPollActive: {
      const std::uint32_t now = f_clock();
      // The unsigned difference survives a clock wrap: from 0xFFFFFFF0 to 0x10 it gives 32 ticks.
      if (now - poll->tick > kTouchPollInterval) {
        poll->tick = now == 0 ? 1 : now;
        poll->pending = ring_empty() ? 0 : 1;
      }
      return poll->pending;
    }
    default:
      return 0;
  }
}

std::uint8_t touch_waiting() { return touch_pending_check(&touch_poll); }

void touch_queue_reset() {
  tpl_store(drmTplQue.read, 0);
  tpl_store(drmTplQue.write, 0);
  for (TplEntry& e : drmTplQue.entry) {
    tpl_store(e.state, 0);
    tpl_store(e.x, 0);
    tpl_store(e.y, 0);
  }
}
