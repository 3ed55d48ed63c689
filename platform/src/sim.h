// sim.h - the simulated controller: the one object that holds all platform state.
//
// Every f_ function and every tovi_sim function works on the controller of the
// calling thread (sim()). Each family of platform functions keeps its state in
// a member struct here and its code in a source file of its own:
//   sim_core.cpp  time, events, sync points, lockstep, tasks, the call ring
//   memory.cpp    heap and fault injection
//   stdio.cpp     _env blocks, streams, console, formatted output
//   drive.cpp     files on drives (the seam of f_fopen for names other than CON)
//   from.cpp      F-ROM files
//   sem.cpp       semaphores
//   loadlib.cpp   optional functions looked up by name
//
// Locking: `mu` guards every member below. It is held only briefly and never
// while foreign code runs (events, the driver's condition, the console echo,
// a task's entry), so that code may call tovi_sim functions freely.
#ifndef QV_PLATFORM_SIM_H
#define QV_PLATFORM_SIM_H

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

#include <time.h>
#include <vector>

#include "console_attrs.h"
#include "state_cnc.h"
#include "state_display.h"
#include "state_files.h"
#include "state_input.h"
#include "state_pmc.h"
#include "state_services.h"
#include "state_text.h"
#include "tovi.h"
#include "tovi_sim.h"

// Internals of the library: none of them is exported.
#pragma GCC visibility push(hidden)

namespace tovi {

enum class CallKind {
  kPlain,    // any call that is not a poll: resets the poll count
  kPolling,  // a read that a busy loop repeats: 64 in a row make a tick
  kOutput,   // formatted or console output: neither a poll nor progress, so a
             // busy wait that also prints still makes its ticks
};

constexpr int kPollsPerTick = 64;
// A lockstep task 1 that makes this many platform calls without the clock
// moving spins without a wait: the run stops as stuck.
constexpr std::uint64_t kStuckCalls = std::uint64_t{1} << 20;
// How often the driver, waiting for its turn, reads task 1's CPU clock.
constexpr std::chrono::milliseconds kSpinWatchPeriod{100};
constexpr std::int64_t kTicksPerSecond = 125;
constexpr std::size_t kCallRingSize = 32;
constexpr int kMaxTask = 6;
constexpr std::size_t kMaxStreams = 255;  // handles 1..255: a slot's first byte is never 0

class StreamDevice;

// Where a task thread stands in its life.
enum class TaskState {
  kNone,     // never started
  kCreated,  // task 1: thread made, waiting for its first turn
  kRunning,
  kParked,  // task 1: stopped at a sync point, waiting for its next turn
  kIdle,    // reached its idle point: parked for good
  kStuck,   // task 1: deadlocked, parked for good
  kEnded,   // returned from its entry
};

class Sim {
 public:
  Sim();
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  // ---- sync points and time (sim_core.cpp) ----

  // Entry of every f_ call: records it, applies the poll rule, runs the due
  // events and lets the driver's stop condition stop task 1 here. Inside an
  // event or the stop condition a call is only recorded, and the result is
  // false: such a call must not pass time or block.
  bool sync_point(const char* name, CallKind kind);
  // One tick on the calling thread: the events due then, then the stop check.
  void advance_one_tick();
  // The calling task waits for ever: tasks 2-6 and a lockstep task 1 park
  // for good; any other thread just passes one tick.
  void idle_point();
  // A wait that nothing can end: records message as the failure; a lockstep
  // task 1 stops the run with kDeadlock and parks for good, other threads
  // return (the caller then fails the call).
  void deadlock(const std::string& message);
  // On a lockstep task 1: a wait moved the clock (mark), or the spin check.
  void spin_mark();
  void spin_check();

  void tick_locked();
  void run_due_events();
  // True when an event is due or the tick hooks have not run this tick.
  bool events_due_locked() const;
  void check_stop();
  // The rest of check_stop once the stop condition was taken (callouts
  // counted, budget_left read with it): calls it and hands the turn back when
  // it holds or the budget is spent.
  void finish_stop_check(const std::function<bool()>& cond, bool budget_left);
  bool eval_cond(const std::function<bool()>& cond);
  // The condition called, a throw taken as held (and as the run's failure).
  bool call_cond(const std::function<bool()>& cond);
  void record_call_locked(const char* name);
  void set_failure_locked(const std::string& message);
  void schedule_locked(std::uint32_t at_tick, std::function<void()> fn);

  std::mutex mu;

  // Time: the 32-bit clock the runtime sees, and a count of ticks since the
  // start that never wraps (events and budgets are keyed by it).
  std::uint32_t clock = tovi_sim::kDefaultStartTick;
  std::uint64_t elapsed = 0;
  int polls = 0;
  std::uint64_t calls_this_tick = 0;  // platform calls since the clock last moved
  // Host CPU time a lockstep task 1 may use without a wait (0: no limit), and
  // its thread's CPU time at its last wait, in nanoseconds. Reading a thread's
  // CPU time is a system call: the coarse monotonic clock when the mark was
  // read (spin_wall_mark_ns) spares it until the limit could have been reached
  // (CPU time cannot grow faster than the time on the wall), and a wait within
  // the same coarse clock step keeps the mark of the one before it.
  std::int64_t spin_cpu_limit_ns = std::int64_t{tovi_sim::kDefaultSpinCpuSeconds} * 1000000000;
  std::int64_t spin_cpu_mark_ns = 0;
  std::int64_t spin_wall_mark_ns = 0;
  void spin_mark_locked(std::int64_t wall_now);
  // The CPU clock of task 1's thread, read by the driver while it waits for
  // its turn: a spin inside one call, with no platform call at all, is named
  // from outside the task (spin_watch_locked).
  clockid_t task1_cpu_clock{};
  bool task1_cpu_clock_set = false;
  void spin_watch_locked();
  // False when no spin can be named yet: inside a callout, without a limit,
  // or before the limit's time on the coarse clock has passed since the mark.
  bool spin_limit_reachable_locked(std::int64_t wall_now) const;
  std::int64_t epoch = 0;

  struct Event {
    std::uint32_t tick;  // as scheduled, to re-key the event when the clock is set
    std::function<void()> fn;
  };
  // Keyed by (elapsed tick when due, sequence): one tick's events in order.
  std::map<std::pair<std::int64_t, std::uint64_t>, Event> events;
  std::uint64_t event_seq = 0;
  // Events or a stop condition running now: changed under mu, except by the
  // end of a stop condition that lets the run go on (finish_stop_check).
  std::atomic<int> callouts{0};
  // Run once a tick, after that tick's events (the PMC ladder), in the order
  // added; a family adds its hook once and never removes it.
  std::vector<std::function<void()>> tick_hooks;
  std::uint64_t hooks_ran = ~std::uint64_t{0};  // elapsed tick the hooks last ran at

  struct CallRecord {
    std::uint32_t tick;
    const char* name;
  };
  std::array<CallRecord, kCallRingSize> calls{};
  std::uint64_t call_count = 0;

  std::string failure;

  // ---- tasks and lockstep (sim_core.cpp) ----
  std::array<TaskState, kMaxTask + 1> tasks{};  // index = task number
  bool had_threads = false;                     // a task thread ever referred to this object
  enum class Turn { kDriver, kTask1 } turn = Turn::kDriver;
  std::condition_variable driver_cv;  // the driver waits for its turn
  std::condition_variable task1_cv;   // task 1 waits for its turn
  std::condition_variable idle_cv;    // start_task waits for a task to idle
  enum class Handback { kNone, kStatus, kParked };
  struct Run {
    bool active = false;
    const std::function<bool()>* cond = nullptr;
    std::uint64_t start = 0;
    std::uint32_t max_ticks = 0;
    Handback handback = Handback::kNone;
    tovi_sim::RunStatus status = tovi_sim::RunStatus::kConditionHeld;
  } run;
  void hand_back_locked(Handback how, tovi_sim::RunStatus status);

  // ---- memory (memory.cpp) ----
  std::atomic<long> allocations_left{-1};            // -1: never fail
  std::atomic<std::uint64_t> allocations{0};         // allocation calls so far
  std::atomic<std::uint64_t> failing_allocation{0};  // index of the one that fails, 0: none
  // Bytes of the blocks the heap holds now, and the most it may hold.
  std::atomic<std::size_t> heap_used{0};
  std::atomic<std::size_t> heap_size{tovi_sim::kDefaultHeapSize};

  // ---- _env, streams and console (stdio.cpp) ----
  unsigned char* env = nullptr;
  std::size_t env_size = 0;
  // Open streams; a stream's handle (the word in its slot) is index + 1.
  std::vector<std::shared_ptr<TOVI_FILE>> streams;
  // Standard streams of every task while no _env is registered.
  std::array<std::shared_ptr<TOVI_FILE>, 3> console_streams;
  // The tail of the console text (at most console_limit bytes, cut at a
  // line's start) and how many lines went before it.
  std::string console;
  ConsoleAttrFilter console_attrs;
  std::size_t console_limit = tovi_sim::kDefaultConsoleKept;
  std::uint64_t console_dropped_lines = 0;
  // The line (counted as console_lines counts, from the first written) that
  // was being written when graphics last gave way to the text console.
  std::uint64_t console_page_line = 0;
  // Lines written so far (the last one may be unfinished).
  std::uint64_t console_line_number_locked() const;
  std::shared_ptr<const std::function<void(const char*, std::size_t)>> echo;
  // The calling task's _env block, null when none is registered for it.
  unsigned char* env_block_locked();
  void set_errno_locked(std::uint16_t error);
  void set_errno(std::uint16_t error);
  void console_write(const char* data, std::size_t n);

  // ---- F-ROM (from.cpp) ----
  struct FromFile {
    std::unique_ptr<unsigned char[]> bytes;
    std::uint32_t size = 0;
  };
  std::map<std::string, FromFile> from_files;  // keyed by the upper-cased name
  // Bytes of replaced files: a mapping stays valid for the life of the object.
  std::vector<std::unique_ptr<unsigned char[]>> from_retired;
  std::uint64_t from_size = tovi_sim::kDefaultFromSize;  // the largest host file mapped

  // ---- semaphores (sem.cpp) ----
  std::map<int, int> semaphores;
  std::deque<tovi_sim::SemEvent> sem_log;  // the last waits and signals (sem.cpp)

  // ---- optional functions (loadlib.cpp) ----
  std::set<std::string> hidden_functions;

  // ---- families (one source file and one state header each) ----
  DisplayState display;  // display*.cpp: pages, palette, figures, images, screenshots
  TextState text;        // text*.cpp: glyphs, positioned texts, text log
  InputState input;      // input*.cpp: keys, touch, display owner, screen control
  PmcState pmc;          // pmc*.cpp
  CncState cnc;          // cnc*.cpp
  FilesState files;      // drive.cpp and sram*.cpp
  ServicesState services;  // the script modules' services (call_fault.cpp and its neighbours)
};

// The controller of the calling thread: a task thread keeps the one it was
// started by; every other thread uses the current one.
Sim& sim();
// Task number of the calling thread, 1..6 (threads not started as a task: 1).
int calling_task();
// True on the thread of task 1 started by start_task (it runs in lockstep).
bool on_lockstep_thread();

// Little-endian words inside _env.
std::uint32_t load_u32(const unsigned char* p);
void store_u32(unsigned char* p, std::uint32_t v);
void store_u16(unsigned char* p, std::uint16_t v);

// ASCII upper case of at most max_len bytes of name; false when longer.
bool upper_name(const char* name, std::size_t max_len, std::string* out);

}  // namespace tovi

#pragma GCC visibility pop

#endif  // QV_PLATFORM_SIM_H
