// builtins.h - the built-in QV functions of scripts and screen data: output
// of a character, the clock, sleeping, the error number and mathematics.
// Their table rows are declared in script/script_qvfuncs.h.
#ifndef QV_SCRIPT_BUILTINS_H
#define QV_SCRIPT_BUILTINS_H

#include <cstdint>

// Error number of the last math built-in (the task's errno word after it).
extern std::int32_t script_errno;

// Error numbers of the math library.
constexpr std::int32_t kMathDomainError = 33;
constexpr std::int32_t kMathRangeError = 34;

// Classes of a double: finite, NaN with the sign bit clear or set, infinity.
enum DoubleClass : int {
  kDoubleFinite = 0,
  kDoubleNan = 1,
  kDoubleNegativeNan = 2,
  kDoubleInfinity = 3,
};
int double_class(double x);

// Clock ticks x 8: milliseconds since the controller started, wrapping.
std::uint32_t script_clock_ms();
// Waits (ms + 7) / 8 ticks; a task index holding the handler-pool lock
// gives the pool free for the wait and takes it again afterwards. The
// result of the last wait.
int script_sleep(std::uint32_t ms, int task_index);
// script_errno := value; the task's errno word := its low 16 bits.
void script_errno_set(std::int32_t value);
// The remainder of x / y (truncated quotient, the sign of x) of the
// bytecode's mod: the runtime's own routine on task index 0, the platform's
// fmod on the others.
double script_fmod(double x, double y, int task_index);

// No error number noted.
void builtins_reset();

#endif
