// process_cpu.h - the CPU time this process has used, for the bench programs.
#ifndef QV_BENCH_PROCESS_CPU_H
#define QV_BENCH_PROCESS_CPU_H

#include <time.h>

namespace qvbench {

// Nanoseconds a CPU-time clock reads.
inline double cpu_clock_ns(clockid_t clock) {
  timespec t{};
  clock_gettime(clock, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}

// Nanoseconds of CPU time of the whole process so far.
inline double process_cpu_ns() { return cpu_clock_ns(CLOCK_PROCESS_CPUTIME_ID); }

// Nanoseconds of CPU time of the calling thread so far.
inline double thread_cpu_ns() { return cpu_clock_ns(CLOCK_THREAD_CPUTIME_ID); }

// The same in microseconds.
inline double process_cpu_us() { return process_cpu_ns() / 1e3; }

}  // namespace qvbench

#endif
