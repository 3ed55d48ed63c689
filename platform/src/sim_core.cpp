// sim_core.cpp - the simulated controller's core: the object itself, reset,
// sync points, the time rules, events, task threads and the lockstep between
// task 1 and the driver.
//
// Lockstep: task 1 and the driver pass a turn (`Sim::turn`, guarded by `mu`)
// back and forth, so exactly one of them runs. The driver hands the turn to
// task 1 in run_until; task 1 hands it back from a sync point when the stop
// condition holds or the budget is spent, when it deadlocks, parks for good or
// ends. Threads that park for good wait on a spot that is never destroyed, so
// the process can leave with parked threads at any time.
#include <cinttypes>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <exception>
#include <thread>

#include "sim.h"

namespace tovi {
namespace {

using tovi_sim::RunStatus;

// Read at every platform call: the initial-exec model reads them at a fixed
// offset instead of calling __tls_get_addr (the library is loaded with the
// program, or as a dependency of it, never on its own later).
#define QV_TLS thread_local __attribute__((tls_model("initial-exec")))
QV_TLS int t_task = 0;  // 0: not a task thread (a test or the host's own thread)
QV_TLS bool t_lockstep = false;
QV_TLS Sim* t_sim = nullptr;
#undef QV_TLS

// The current controller. Never destroyed: task threads may still be parked
// when the process leaves.
std::atomic<Sim*>& current_slot() {
  static std::atomic<Sim*>* slot = new std::atomic<Sim*>(new Sim);
  return *slot;
}

// Controllers that reset() replaced while task threads referred to them; kept
// alive because those threads stay parked inside them.
std::vector<Sim*>& retired() {
  static auto* list = new std::vector<Sim*>;
  return *list;
}

[[noreturn]] void park_forever() {
  struct Spot {
    std::mutex mu;
    std::condition_variable cv;
  };
  static Spot* spot = new Spot;
  std::unique_lock lk(spot->mu);
  for (;;) spot->cv.wait(lk);
}

std::string exception_text(std::exception_ptr e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown exception";
  }
}

// Host CPU time of the calling thread, in nanoseconds (a system call).
std::int64_t thread_cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The coarse monotonic clock, in nanoseconds (no system call), and twice its
// step: how far behind the true time two of its readings may each lag.
std::int64_t wall_coarse_ns() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

std::int64_t wall_coarse_slack_ns() {
  static const std::int64_t slack = [] {
    timespec ts{};
    clock_getres(CLOCK_MONOTONIC_COARSE, &ts);
    return 2 * (static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec);
  }();
  return slack;
}

// The failure of a spin: the host CPU time task 1 used without a wait.
std::string spin_text(std::int64_t limit_ns, std::uint32_t at) {
  return "spin: task 1 used " + std::to_string(limit_ns / 1000000000) +
         " s of host CPU time without a wait, the simulated clock standing at tick " +
         std::to_string(at);
}

bool task_done(TaskState state) { return state == TaskState::kIdle || state == TaskState::kEnded; }

// Body of a task thread.
void run_task(Sim* s, int task, const std::function<void()>& entry) {
  t_task = task;
  t_lockstep = task == 1;
  t_sim = s;
  if (task == 1) {
    std::unique_lock lk(s->mu);
    s->task1_cv.wait(lk, [s] { return s->turn == Sim::Turn::kTask1; });
    s->tasks[1] = TaskState::kRunning;
    s->task1_cpu_clock_set = pthread_getcpuclockid(pthread_self(), &s->task1_cpu_clock) == 0;
    s->spin_mark_locked(wall_coarse_ns());
  }
  std::exception_ptr error;
  try {
    if (entry) entry();
  } catch (...) {
    error = std::current_exception();
  }
  std::lock_guard lk(s->mu);
  if (error) {
    s->set_failure_locked("task " + std::to_string(task) +
                          " ended by an exception: " + exception_text(error));
  }
  s->tasks[task] = TaskState::kEnded;
  if (task == 1) {
    s->hand_back_locked(Sim::Handback::kStatus, RunStatus::kTaskEnded);
  } else {
    s->idle_cv.notify_all();
  }
}

}  // namespace

Sim::Sim() = default;
// Streams go before the drives: a card file dropped with its stream gives its
// place in the drive's count back.
Sim::~Sim() { streams.clear(); }

Sim& sim() {
  if (t_sim != nullptr) return *t_sim;
  return *current_slot().load(std::memory_order_acquire);
}

int calling_task() { return t_task != 0 ? t_task : 1; }

bool on_lockstep_thread() { return t_lockstep; }

std::uint32_t load_u32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

void store_u32(unsigned char* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

void store_u16(unsigned char* p, std::uint16_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

bool upper_name(const char* name, std::size_t max_len, std::string* out) {
  out->clear();
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    if (i == max_len) return false;
    char c = name[i];
    out->push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  return true;
}

// ---- sync points and time -------------------------------------------------

void Sim::record_call_locked(const char* name) {
  calls[call_count % kCallRingSize] = CallRecord{clock, name};
  ++call_count;
}

void Sim::set_failure_locked(const std::string& message) {
  if (failure.empty()) failure = message;  // the first failure is the cause
}

void Sim::tick_locked() {
  ++clock;
  ++elapsed;
  polls = 0;
  calls_this_tick = 0;
}

void Sim::schedule_locked(std::uint32_t at_tick, std::function<void()> fn) {
  // The signed distance from now keeps ticks across the wrap in order.
  const std::int64_t at =
      static_cast<std::int64_t>(elapsed) + static_cast<std::int32_t>(at_tick - clock);
  events.emplace(std::make_pair(at, event_seq++), Event{at_tick, std::move(fn)});
}

bool Sim::sync_point(const char* name, CallKind kind) {
  const bool lockstep = t_lockstep && t_sim == this;
  const std::int64_t wall_now = lockstep ? wall_coarse_ns() : 0;
  bool due = false;
  bool stuck = false;
  bool spin = false;
  const std::function<bool()>* cond = nullptr;
  bool budget_left = false;
  {
    std::unique_lock lk(mu);
    // A run stopped on a spin from outside leaves task 1 here for good.
    if (lockstep && tasks[1] == TaskState::kStuck) {
      lk.unlock();
      park_forever();
    }
    record_call_locked(name);
    if (callouts > 0) return false;
    if (kind == CallKind::kPolling) {
      if (++polls >= kPollsPerTick) tick_locked();
    } else if (kind == CallKind::kPlain) {
      polls = 0;
    }
    stuck = ++calls_this_tick >= kStuckCalls && lockstep;
    // Polls (what a spin makes) are checked each time, other calls now and
    // then; spin_check reads the thread's CPU time only when the limit could
    // have been reached.
    spin = (kind == CallKind::kPolling || calls_this_tick % kPollsPerTick == 0) && lockstep &&
           spin_limit_reachable_locked(wall_now);
    due = events_due_locked();
    // The common case, nothing else to do first: the stop condition is taken
    // under this same lock, as check_stop takes it.
    if (!stuck && !spin && !due && lockstep && run.active) {
      cond = run.cond;
      ++callouts;
      budget_left = elapsed - run.start < run.max_ticks;
    }
  }
  if (cond != nullptr) {
    finish_stop_check(*cond, budget_left);
    return true;
  }
  // A loop that waits for something without ever letting time move would
  // spin for good: the run stops with the last calls instead.
  if (stuck) {
    deadlock("stuck: task 1 made " + std::to_string(kStuckCalls) +
             " platform calls without the clock moving");
  }
  if (spin) spin_check();
  if (due) run_due_events();
  check_stop();
  return true;
}

bool Sim::events_due_locked() const {
  const bool event_due =
      !events.empty() && events.begin()->first.first <= static_cast<std::int64_t>(elapsed);
  return event_due || (hooks_ran != elapsed && !tick_hooks.empty());
}

void Sim::run_due_events() {
  {
    std::lock_guard lk(mu);
    if (callouts > 0) return;  // an event's own platform calls do not run events
    ++callouts;
  }
  for (;;) {
    std::function<void()> fn;
    std::vector<std::function<void()>> hooks;
    {
      std::lock_guard lk(mu);
      if (events.empty() || events.begin()->first.first > static_cast<std::int64_t>(elapsed)) {
        if (hooks_ran == elapsed || tick_hooks.empty()) {
          --callouts;
          return;
        }
        // The tick's events are done: its hooks run once, then the events
        // they scheduled for now.
        hooks_ran = elapsed;
        hooks = tick_hooks;
      } else {
        fn = std::move(events.begin()->second.fn);
        events.erase(events.begin());
      }
    }
    try {
      if (fn) fn();
      for (const auto& hook : hooks) hook();
    } catch (...) {
      std::lock_guard lk(mu);
      set_failure_locked("event failed: " + exception_text(std::current_exception()));
    }
  }
}

bool Sim::call_cond(const std::function<bool()>& cond) {
  try {
    return cond();
  } catch (...) {
    std::lock_guard lk(mu);
    set_failure_locked("stop condition failed: " + exception_text(std::current_exception()));
    return true;
  }
}

bool Sim::eval_cond(const std::function<bool()>& cond) {
  {
    std::lock_guard lk(mu);
    ++callouts;
  }
  const bool held = call_cond(cond);
  std::lock_guard lk(mu);
  --callouts;
  return held;
}

void Sim::hand_back_locked(Handback how, RunStatus status) {
  run.handback = how;
  run.status = status;
  run.active = false;
  turn = Turn::kDriver;
  driver_cv.notify_one();
}

void Sim::check_stop() {
  if (!t_lockstep || t_sim != this) return;
  const std::function<bool()>* cond;
  bool budget_left;
  {
    std::lock_guard lk(mu);
    if (!run.active || callouts > 0) return;
    cond = run.cond;
    ++callouts;  // as eval_cond does, taken under the same lock
    budget_left = elapsed - run.start < run.max_ticks;
  }
  finish_stop_check(*cond, budget_left);
}

void Sim::finish_stop_check(const std::function<bool()>& cond, bool budget_left) {
  const bool held = call_cond(cond);
  // The common case, the run goes on: the count needs no lock, and nothing
  // else changes (the clock stands while the condition is called).
  if (!held && budget_left) {
    --callouts;
    return;
  }
  std::unique_lock lk(mu);
  --callouts;
  RunStatus status = RunStatus::kConditionHeld;
  if (!held) {
    if (elapsed - run.start < run.max_ticks) return;
    status = RunStatus::kBudgetExceeded;
  }
  hand_back_locked(Handback::kStatus, status);
  tasks[1] = TaskState::kParked;
  task1_cv.wait(lk, [this] { return turn == Turn::kTask1; });
  tasks[1] = TaskState::kRunning;
}

void Sim::spin_mark_locked(std::int64_t wall_now) {
  spin_cpu_mark_ns = thread_cpu_ns();
  spin_wall_mark_ns = wall_now;
}

void Sim::spin_mark() {
  if (!t_lockstep || t_sim != this) return;
  const std::int64_t wall_now = wall_coarse_ns();
  std::lock_guard lk(mu);
  if (wall_now != spin_wall_mark_ns) spin_mark_locked(wall_now);
}

// A loop of heavy work between its platform calls moves the clock by the poll
// rule only, a few ticks a second of host time: the tick budget would name
// it only after hours. Host CPU time since the last wait names it instead.
bool Sim::spin_limit_reachable_locked(std::int64_t wall_now) const {
  return callouts == 0 && spin_cpu_limit_ns != 0 &&
         wall_now - spin_wall_mark_ns + wall_coarse_slack_ns() >= spin_cpu_limit_ns;
}

void Sim::spin_check() {
  if (!t_lockstep || t_sim != this) return;
  const std::int64_t wall_now = wall_coarse_ns();
  std::int64_t limit = 0;
  std::uint32_t at = 0;
  {
    std::lock_guard lk(mu);
    if (!spin_limit_reachable_locked(wall_now) ||
        thread_cpu_ns() - spin_cpu_mark_ns < spin_cpu_limit_ns) {
      return;
    }
    limit = spin_cpu_limit_ns;
    at = clock;
  }
  deadlock(spin_text(limit, at));
}

// From the driver's thread: task 1, running outside any callout, has used
// the limit since its last wait without reaching a sync point (one long call
// of its own or of a library). The run stops with the spin named; the task
// parks for good at its next sync point, should it reach one.
void Sim::spin_watch_locked() {
  if (spin_cpu_limit_ns == 0 || !task1_cpu_clock_set || callouts > 0 ||
      tasks[1] != TaskState::kRunning || turn != Turn::kTask1) {
    return;
  }
  timespec ts{};
  if (clock_gettime(task1_cpu_clock, &ts) != 0) return;
  const std::int64_t used = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
  if (used - spin_cpu_mark_ns < spin_cpu_limit_ns) return;
  set_failure_locked(spin_text(spin_cpu_limit_ns, clock));
  tasks[1] = TaskState::kStuck;
  hand_back_locked(Handback::kStatus, RunStatus::kDeadlock);
}

void Sim::advance_one_tick() {
  spin_mark();
  bool due;
  {
    std::lock_guard lk(mu);
    tick_locked();
    due = events_due_locked();
  }
  // Most ticks of a long wait have nothing due: run_due_events would only
  // find so under the lock again.
  if (due) run_due_events();
  check_stop();
}

void Sim::idle_point() {
  const int task = t_task;
  if (task >= 2 || (task == 1 && t_lockstep && t_sim == this)) {
    {
      std::lock_guard lk(mu);
      if (callouts > 0) return;  // never park inside an event or a stop condition
      tasks[task] = TaskState::kIdle;
      if (task == 1) {
        // The run goes on with the driver moving time.
        hand_back_locked(Handback::kParked, RunStatus::kConditionHeld);
      } else {
        idle_cv.notify_all();
      }
    }
    park_forever();
  }
  advance_one_tick();  // a thread that is no task never blocks
}

void Sim::deadlock(const std::string& message) {
  std::unique_lock lk(mu);
  set_failure_locked(message);
  if (!t_lockstep || t_sim != this || callouts > 0) return;
  tasks[1] = TaskState::kStuck;
  hand_back_locked(Handback::kStatus, RunStatus::kDeadlock);
  lk.unlock();
  park_forever();
}

}  // namespace tovi

// ---- f_ functions of time ------------------------------------------------------

using tovi::CallKind;

extern "C" std::uint32_t f_clock(void) {
  tovi::Sim& s = tovi::sim();
  s.sync_point("f_clock", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  return s.clock;
}

extern "C" tovi_time_t f_time(tovi_time_t* t) {
  tovi::Sim& s = tovi::sim();
  s.sync_point("f_time", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  const tovi_time_t now = s.epoch + s.clock / tovi::kTicksPerSecond;
  if (t != nullptr) *t = now;
  return now;
}

extern "C" tovi_tm* f_localtime(const tovi_time_t* t) {
  tovi::Sim& s = tovi::sim();
  s.sync_point("f_localtime", CallKind::kPlain);
  {
    std::lock_guard lk(s.mu);
    if (tovi::call_fault(s.services, s.elapsed, "f_localtime") != 0) return nullptr;
  }
  thread_local tovi_tm record;
  std::tm tm{};
  const std::time_t value = t != nullptr ? static_cast<std::time_t>(*t) : 0;
  if (t == nullptr || ::gmtime_r(&value, &tm) == nullptr) return nullptr;
  record = {tm.tm_sec,  tm.tm_min,  tm.tm_hour, tm.tm_mday, tm.tm_mon,
            tm.tm_year, tm.tm_wday, tm.tm_yday, 0};
  return &record;
}

extern "C" int f_os_wait_tim(std::int32_t ticks) {
  tovi::Sim& s = tovi::sim();
  if (!s.sync_point("f_os_wait_tim", CallKind::kPlain)) return 0;
  if (ticks < 0) {
    s.idle_point();
    return 0;
  }
  const std::int32_t n = ticks == 0 ? 1 : ticks;
  for (std::int32_t i = 0; i < n; ++i) s.advance_one_tick();
  return 0;
}

extern "C" void f_rettask(void) {
  tovi::Sim& s = tovi::sim();
  if (!s.sync_point("f_rettask", CallKind::kPlain)) return;
  if (tovi::calling_task() >= 2) {
    s.idle_point();
  } else {
    s.advance_one_tick();
  }
}

// ---- control interface ------------------------------------------------------------

namespace tovi_sim {

using tovi::Sim;
using tovi::TaskState;

void reset() {
  Sim* old = tovi::current_slot().exchange(new Sim, std::memory_order_acq_rel);
  bool keep;
  {
    std::lock_guard lk(old->mu);
    keep = old->had_threads;
  }
  if (keep) {
    tovi::retired().push_back(old);
  } else {
    delete old;
  }
}

void set_clock(std::uint32_t tick) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.clock = tick;
  // Events keep the clock reading they were scheduled for.
  auto pending = std::move(s.events);
  s.events.clear();
  for (auto& [key, ev] : pending) {
    const std::int64_t at =
        static_cast<std::int64_t>(s.elapsed) + static_cast<std::int32_t>(ev.tick - s.clock);
    s.events.emplace(std::make_pair(at, key.second), std::move(ev));
  }
}

void set_spin_cpu_limit(std::uint32_t seconds) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.spin_cpu_limit_ns = std::int64_t{seconds} * 1000000000;
}

std::uint32_t clock() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.clock;
}

void set_epoch(std::int64_t seconds) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.epoch = seconds;
}

std::int64_t epoch() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.epoch;
}

void advance(std::uint32_t ticks) {
  Sim& s = tovi::sim();
  s.run_due_events();
  for (std::uint32_t i = 0; i < ticks; ++i) s.advance_one_tick();
}

void schedule(std::uint32_t at_tick, std::function<void()> fn) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.schedule_locked(at_tick, std::move(fn));
}

bool has_pending_events() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return !s.events.empty();
}

void start_task(int task, std::function<void()> entry) {
  Sim& s = tovi::sim();
  std::unique_lock lk(s.mu);
  if (task < 1 || task > tovi::kMaxTask) {
    s.set_failure_locked("start_task: no task " + std::to_string(task));
    return;
  }
  if (s.tasks[task] != TaskState::kNone) {
    s.set_failure_locked("start_task: task " + std::to_string(task) + " started twice");
    return;
  }
  s.tasks[task] = task == 1 ? TaskState::kCreated : TaskState::kRunning;
  s.had_threads = true;
  Sim* owner = &s;
  std::thread([owner, task, entry = std::move(entry)] {
    tovi::run_task(owner, task, entry);
  }).detach();
  if (task != 1) s.idle_cv.wait(lk, [&s, task] { return tovi::task_done(s.tasks[task]); });
}

RunStatus run_until(const std::function<bool()>& cond, std::uint32_t max_ticks) {
  Sim& s = tovi::sim();
  if (tovi::t_sim != nullptr) {
    std::lock_guard lk(s.mu);
    s.set_failure_locked("run_until called on a task thread");
    return RunStatus::kBudgetExceeded;
  }
  if (s.eval_cond(cond)) return RunStatus::kConditionHeld;
  std::unique_lock lk(s.mu);
  const std::uint64_t start = s.elapsed;
  if (s.tasks[1] == TaskState::kCreated || s.tasks[1] == TaskState::kParked) {
    s.run =
        Sim::Run{true, &cond, start, max_ticks, Sim::Handback::kNone, RunStatus::kConditionHeld};
    s.turn = Sim::Turn::kTask1;
    s.task1_cv.notify_one();
    // While task 1 runs, its CPU time is watched from here as well.
    const auto driver_turn = [&s] { return s.turn == Sim::Turn::kDriver; };
    while (!s.driver_cv.wait_for(lk, tovi::kSpinWatchPeriod, driver_turn)) {
      s.spin_watch_locked();
    }
    s.run.active = false;
    s.run.cond = nullptr;
    if (s.run.handback == Sim::Handback::kStatus) return s.run.status;
  }
  // Task 1 cannot run: time moves here, tick by tick.
  lk.unlock();
  for (;;) {
    s.run_due_events();
    if (s.eval_cond(cond)) return RunStatus::kConditionHeld;
    lk.lock();
    if (s.elapsed - start >= max_ticks) return RunStatus::kBudgetExceeded;
    s.tick_locked();
    lk.unlock();
  }
}

RunStatus run_for(std::uint32_t ticks) {
  // The budget is the condition: it ends the run at the sync point where the
  // n ticks have passed, without a condition to call under the lock there.
  if (ticks == 0) return RunStatus::kConditionHeld;
  static const std::function<bool()> never = [] { return false; };
  const RunStatus status = run_until(never, ticks);
  return status == RunStatus::kBudgetExceeded ? RunStatus::kConditionHeld : status;
}

bool task_idle(int task) {
  if (task < 1 || task > tovi::kMaxTask) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return tovi::task_done(s.tasks[task]);
}

std::string failure() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.failure;
}

std::vector<std::string> last_calls() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const std::uint64_t n = std::min<std::uint64_t>(s.call_count, tovi::kCallRingSize);
  std::vector<std::string> lines;
  lines.reserve(n);
  for (std::uint64_t i = s.call_count - n; i < s.call_count; ++i) {
    const Sim::CallRecord& r = s.calls[i % tovi::kCallRingSize];
    char line[96];
    std::snprintf(line, sizeof line, "%" PRIu32 " %s", r.tick, r.name);
    lines.emplace_back(line);
  }
  return lines;
}

}  // namespace tovi_sim
