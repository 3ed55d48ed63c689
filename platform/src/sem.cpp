// sem.cpp - semaphores by number.
//
// A wait on a taken semaphore passes time tick by tick, running the events due
// on the way (one of them may release it). With no limit and no event left
// nothing can release it: that is a deadlock.
#include <climits>

#include "sim.h"

using tovi::CallKind;
using tovi::Sim;

namespace {

constexpr std::size_t kSemLogSize = 10000;

// Records a wait that took the semaphore or a signal; the caller holds s.mu.
void log_sem(Sim& s, int number, bool signal, int count) {
  if (s.sem_log.size() == kSemLogSize) s.sem_log.pop_front();
  s.sem_log.push_back({s.clock, tovi::calling_task(), number, signal, count});
}

}  // namespace

// Making a semaphore that exists keeps it and sets its count anew. A negative
// count is refused (-1).
extern "C" int f_os_make_sem(int number, int count) {
  Sim& s = tovi::sim();
  s.sync_point("f_os_make_sem", CallKind::kPlain);
  if (count < 0) return -1;
  std::lock_guard lk(s.mu);
  s.semaphores[number] = count;
  return 0;
}

// timeout: ticks to wait at most; 0 or negative waits without limit.
extern "C" int f_os_wait_sem(int number, std::int32_t timeout) {
  Sim& s = tovi::sim();
  const bool may_wait = s.sync_point("f_os_wait_sem", CallKind::kPlain);
  for (std::int32_t waited = 0;; ++waited) {
    bool stuck;
    {
      std::lock_guard lk(s.mu);
      auto it = s.semaphores.find(number);
      if (it == s.semaphores.end()) return -1;
      if (it->second > 0) {
        --it->second;
        log_sem(s, number, false, it->second);
        return 0;
      }
      if (timeout > 0 && waited >= timeout) return -1;
      // Inside an event time does not pass: the wait cannot end.
      if (!may_wait) return -1;
      stuck = timeout <= 0 && s.events.empty();
    }
    if (stuck) {
      s.deadlock("deadlock: task " + std::to_string(tovi::calling_task()) + " waits on semaphore " +
                 std::to_string(number));
      return -1;
    }
    s.advance_one_tick();
  }
}

extern "C" int f_os_sign_sem(int number) {
  Sim& s = tovi::sim();
  s.sync_point("f_os_sign_sem", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  auto it = s.semaphores.find(number);
  if (it == s.semaphores.end()) return -1;
  if (it->second < INT_MAX) ++it->second;
  log_sem(s, number, true, it->second);
  return 0;
}

namespace tovi_sim {

int semaphore_count(int number) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  auto it = s.semaphores.find(number);
  return it == s.semaphores.end() ? -1 : it->second;
}

void make_semaphore(int number, int count) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.semaphores[number] = count < 0 ? 0 : count;
}

std::vector<SemEvent> semaphore_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return {s.sem_log.begin(), s.sem_log.end()};
}

void semaphore_log_clear() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.sem_log.clear();
}

}  // namespace tovi_sim
