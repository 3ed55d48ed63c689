// tovi_sim.h - control interface of the simulated controller.
//
// Used only by the task host (quvane-sim) and by tests; the runtime never
// includes it. All state lives in one simulated-controller object inside
// libtovi.so; these functions set it up, move its time, run task threads in
// lockstep with a driver, inject inputs and read its logs.
//
// Time rules (deterministic mode):
//  - f_os_wait_tim(n) advances n ticks (0 advances one tick);
//  - polling calls (f_clock and the key, touch, screen, PMC and CNC reads)
//    are counted (f__getviewcoord too, which converts each touch read);
//    64 in a row without another kind of call advance
//    the clock by one tick;
//  - a wait on a taken semaphore jumps from event to event until the
//    semaphore is free; with no event left the run stops with
//    "deadlock: task N waits on semaphore S";
//  - a lockstep task 1 that makes 2^20 calls without the clock moving spins
//    without a wait: the run stops the same way, with "stuck: ...".
// Every f_ call is a sync point: events due at the current tick run there (in
// the order they were scheduled), then the driver's stop condition is checked.
#ifndef TOVI_SIM_H
#define TOVI_SIM_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

// ---- set-up -------------------------------------------------------------

// Throws the whole simulated controller away and starts a fresh one (tests).
// Must not be called while task threads run.
void reset();

// The runtime's exported table of per-task environment blocks (_env): six
// blocks of 5000 bytes. Standard functions keep each task's error number and
// stream slots there. Without a table the standard streams are the console.
void set_env(void* env, std::size_t size);
constexpr std::size_t kEnvBlockSize = 5000;
constexpr int kEnvBlocks = 6;
constexpr std::size_t kEnvErrnoOffset = 0;
constexpr std::size_t kEnvStreamSlotOffset[3] = {8, 44, 80};
constexpr std::size_t kEnvStreamSlotSize = 36;

// Error numbers the standard functions store for the calling task.
enum ErrorNumber : std::uint16_t {
  kErrNoEntry = 2,    // no such file or F-ROM file
  kErrBadStream = 9,  // stream not open, or no free stream slot
  kErrNoMemory = 12,  // heap exhausted
  kErrAccess = 13,    // write protected, or a path leaving its drive
  kErrInvalid = 22,   // bad argument (mode, whence)
  kErrTooManyFiles = 24,
  kErrNoSpace = 28,
  kErrDomain = 33,  // a math function's argument outside its domain
  kErrRange = 34,   // a math function's result outside the range of a double
};

// ---- time ---------------------------------------------------------------

constexpr std::uint32_t kDefaultStartTick = 1000;
void set_clock(std::uint32_t tick);
std::uint32_t clock();
// Seconds of the simulated wall clock at tick 0 (f_time = epoch + ticks/125).
void set_epoch(std::int64_t seconds);
std::int64_t epoch();

// A lockstep task 1 that uses this much host CPU time without a wait moving
// the clock (ticks of the poll rule alone do not count) spins: the run stops
// with the last platform calls, as at the tick budget. 0 switches it off.
constexpr std::uint32_t kDefaultSpinCpuSeconds = 20;
void set_spin_cpu_limit(std::uint32_t seconds);

// Moves time forward by n ticks on the calling thread, running every event
// due on the way (unit tests that call runtime functions directly).
void advance(std::uint32_t ticks);

// Schedules fn to run at the given tick (events of one tick run in the order
// they were scheduled). An event whose tick has passed runs at the next sync
// point. Events may call tovi_sim functions but not f_ functions.
void schedule(std::uint32_t at_tick, std::function<void()> fn);
// Ticks of the scheduled events still pending (for a semaphore wait to jump).
bool has_pending_events();

// ---- tasks and lockstep ---------------------------------------------------

// Starts task n (1..6) on a thread of its own running entry().
//  - Tasks other than 1 run at once, until they reach their idle point (an
//    idle task - f_os_wait_tim with a negative count, f_rettask - parks for
//    good) or return; start_task returns after that.
//  - Task 1 is created parked: it runs only inside run_until/run_for.
// The thread's task number decides which _env block its standard functions
// use. Threads not started here (test threads) act as task 1 without
// lockstep.
void start_task(int task, std::function<void()> entry);

// Why a run returned.
enum class RunStatus {
  kConditionHeld,   // the condition held at a sync point
  kBudgetExceeded,  // max_ticks passed before the condition held
  kDeadlock,        // task 1 waits on a semaphore no event can release, or
                    // spins without letting the clock move
  kTaskEnded,       // task 1 returned from its entry (time still moves)
};

// Lets task 1 run until cond() holds at one of its sync points or at a tick
// boundary, or until max_ticks have passed from now. When task 1 is not
// running (not started, ended, or parked for good) time moves on the driver's
// thread instead, tick by tick, running due events. cond runs on whichever
// thread holds the turn; it must only read simulation state.
RunStatus run_until(const std::function<bool()>& cond, std::uint32_t max_ticks);
// Runs for exactly n ticks (the condition "n ticks have passed").
RunStatus run_for(std::uint32_t ticks);

// True when task n has reached its idle point or returned.
bool task_idle(int task);
// Set when a run stopped on a deadlock or another failure of the simulation.
std::string failure();

// ---- console --------------------------------------------------------------

// What was written to "CON", byte for byte (escapes kept): its tail of at
// most the kept size (set_console_kept, default kDefaultConsoleKept), from
// the start of a line. A run of attribute escapes (colour, bold, blink,
// reverse, character set) that leaves the attributes as they were is not
// kept, as a terminal shows nothing for it. The whole text passes through
// the echo. console_clear starts a fresh console (default attributes).
std::string console_text();
// Lines of the console text kept (split at LF, CR LF kept as LF).
std::vector<std::string> console_lines();
// Lines written before the kept text.
std::uint64_t console_dropped_lines();
// Where the runtime's text console page starts: the number of the line (from
// 0, the lines written before the kept text counted) that was being written
// when the display last went from graphics to the text console; 0 when it
// never did.
std::uint64_t console_page_line();
void console_clear();
constexpr std::size_t kDefaultConsoleKept = 4 * 1024 * 1024;
void set_console_kept(std::size_t bytes);
// When set, every byte written to the console is also passed to echo (the
// host prints it on its stdout and writes it to console.txt as it comes).
void set_console_echo(std::function<void(const char*, std::size_t)> echo);

// ---- F-ROM ------------------------------------------------------------------

// Adds (or replaces) an F-ROM file; the bytes are copied and stay mapped at a
// fixed address for the life of the simulated controller.
void from_add_file(const std::string& name, const void* data, std::size_t size);
// The F-ROM's size: a host file mapped as an F-ROM file may hold at most this
// many bytes (at most 4 GiB - 1, the largest size an F-ROM file reports).
constexpr std::uint64_t kDefaultFromSize = 256u << 20;
constexpr std::uint64_t kMaxFromSize = 0xFFFFFFFFu;
void set_from_size(std::uint64_t bytes);
// Maps a host file as an F-ROM file, read once into the F-ROM's memory; false
// with a reason naming the file when it cannot be read, is no regular file (a
// FIFO is refused, never read) or is larger than the F-ROM.
bool from_map_host_file(const std::string& name, const std::string& host_path, std::string* error);

// ---- heap --------------------------------------------------------------------

// The heap of f_malloc, f_calloc and f_realloc holds at most this many bytes
// of blocks (as the C heap counts them) at once, like a controller's: a
// request past it fails with kErrNoMemory.
constexpr std::size_t kDefaultHeapSize = 64 * 1024 * 1024;
void set_heap_size(std::size_t bytes);
// Bytes of the blocks the heap holds now.
std::size_t heap_used();
// A block the heap holds: its start and the size asked for.
struct HeapBlock {
  const void* start;
  std::size_t size;
};
// Whether the heap keeps a list of the blocks it holds (off at start: it
// takes a lock at each call). Switching it on starts an empty list.
void track_heap_blocks(bool on);
// The blocks held now that were allocated while the list was kept, in the
// order they were allocated (a block grown by f_realloc counts as new).
std::vector<HeapBlock> heap_blocks();

// ---- fault injection --------------------------------------------------------

// The next n heap allocations succeed, every later one fails (-1: never fail).
void fail_allocations_after(long n);
// The n-th heap allocation from now fails, and only it (0: none).
void fail_nth_allocation(long n);
// Calls of f_malloc, f_calloc and f_realloc so far (for walks of every n).
std::uint64_t allocation_count();
// Hides an optional platform function from f_os_getproc (to test fallbacks).
void hide_function(const std::string& name, bool hidden);

// ---- semaphores -------------------------------------------------------------

// Count of semaphore n, or -1 when it was never made.
int semaphore_count(int number);
// Makes a semaphore from outside the runtime (stand-ins of other tasks).
void make_semaphore(int number, int count);
// Every wait that took a semaphore and every signal, oldest first: the tick,
// the task, the semaphore and its count after the call (the last 10000).
struct SemEvent {
  std::uint32_t tick = 0;
  int task = 1;
  int number = 0;
  bool signal = false;  // false: a wait that took it
  int count = 0;
};
std::vector<SemEvent> semaphore_log();
void semaphore_log_clear();

// ---- diagnostics ----------------------------------------------------------------

// The last platform calls, oldest first, one line each: "tick NAME".
std::vector<std::string> last_calls();

}  // namespace tovi_sim

// The families of the simulated controller.
#include "tovi_sim/cnc.h"
#include "tovi_sim/cnc_prg.h"
#include "tovi_sim/cnc_state.h"
#include "tovi_sim/cnc_tool.h"
#include "tovi_sim/display.h"
#include "tovi_sim/files.h"
#include "tovi_sim/input.h"
#include "tovi_sim/pmc.h"
#include "tovi_sim/services.h"
#include "tovi_sim/text.h"

#endif  // TOVI_SIM_H
