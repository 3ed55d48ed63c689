// shipped_runtime.h - what the benchmarks that run the runtime libraries as
// they ship share: task 1's CPU clock, the start of the tasks as quvane-sim
// starts them, and taps that wait for a PMC bit.
#ifndef QV_BENCH_SHIPPED_RUNTIME_H
#define QV_BENCH_SHIPPED_RUNTIME_H

#include <pthread.h>
#include <time.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <string>

#include "host/machine.h"
#include "host/runner.h"
#include "tovi_sim.h"

namespace qvbench {

constexpr char kContainerName[] = "QVF0QVDT.MEM";
constexpr int kAreaR = 5;

inline clockid_t task_clock = CLOCK_PROCESS_CPUTIME_ID;
inline int (*runtime_task1)() = nullptr;

// Microseconds of CPU time task 1 has used (of the process before it starts).
inline double task_cpu_us() {
  timespec t{};
  clock_gettime(task_clock, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Task 1's body: notes the thread's CPU clock, then runs the runtime's own.
inline int timed_task1() {
  pthread_getcpuclockid(pthread_self(), &task_clock);
  return runtime_task1();
}

inline bool fail(const char* program, const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", program, why.c_str());
  return false;
}

// The runtime libraries of lib_dir and the controller of machine_file,
// ready to start (the screen data already on the F-ROM).
struct Prepared {
  qvsim::Machine machine;
  qvsim::Runtime runtime;
};

inline bool prepare(const char* machine_file, const char* lib_dir, Prepared* out,
                    std::string* why) {
  qvsim::InputError error;
  if (!qvsim::load_machine(machine_file, &out->machine, &error)) {
    *why = error.text();
    return false;
  }
  if (!qvsim::load_runtime(lib_dir, &out->runtime, why)) return false;
  qvsim::apply_machine(out->machine);
  tovi_sim::set_console_echo(nullptr);
  runtime_task1 = out->runtime.main_task1;
  out->runtime.main_task1 = timed_task1;
  return true;
}

// Starts tasks 4 to 6, the stand-ins and task 1 (parked until a run).
inline void start(const Prepared& p, std::uint32_t budget) {
  static qvsim::Runner runner(budget);
  // A controller's power-on makes no check of the screen data's names.
  runner.set_name_check(false);
  runner.start(p.runtime, p.machine.standins);
}

// The simulation's draw, text and PMC write logs start over (the draw log
// keeping its records), so that a figure leaves out their growth: the first
// touch of fresh host memory on the measured task.
inline void clear_logs() {
  tovi_sim::clear_draw_log();
  tovi_sim::clear_text_log();
  tovi_sim::pmc_clear_write_log();
}

inline bool bit_on(int byte, int bit) { return tovi_sim::pmc_get_bit(1, kAreaR, byte, bit); }

// Runs until R byte.bit is on, within budget ticks. A ladder looks at the bit
// once a tick, so that the stop condition, which the simulation checks at
// every platform call, costs the task a plain load rather than a PMC read.
inline bool wait_for_bit(int byte, int bit, std::uint32_t budget) {
  static std::atomic<bool> on{false};
  on = bit_on(byte, bit);
  const int ladder = tovi_sim::pmc_add_ladder([byte, bit] { on = bit_on(byte, bit); });
  const auto held = [] { return on.load(std::memory_order_relaxed); };
  const bool shown = tovi_sim::run_until(held, budget) == tovi_sim::RunStatus::kConditionHeld;
  tovi_sim::pmc_remove_ladder(ladder);
  return shown;
}

// Taps at (x, y) until R byte.bit comes on, then releases and lets the loop
// settle for settle ticks: false when the bit never comes on.
inline bool tap_until(int x, int y, int byte, int bit, std::uint32_t budget, std::uint32_t settle) {
  tovi_sim::touch(x, y);
  if (!wait_for_bit(byte, bit, budget)) return false;
  tovi_sim::release();
  tovi_sim::run_for(settle);
  return true;
}

}  // namespace qvbench

#endif
