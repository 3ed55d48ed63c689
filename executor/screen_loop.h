// screen_loop.h - the screen operation loop: runs one screen group from its
// set-up to its exit, one pass at a time.
#ifndef QV_EXECUTOR_SCREEN_LOOP_H
#define QV_EXECUTOR_SCREEN_LOOP_H

#include <cstdint>

// Exit codes of a run besides 0, a switch key code and a CNC key code (232
// to 253 in the low byte).
constexpr std::int16_t kExitFatal = -1;
constexpr std::int16_t kExitFromWrite = -3;
constexpr std::int16_t kExitNewAlarm = 0x01EC;

// Runs the group: -1 when its set-up or a screen load failed, -3 for an
// F-ROM write, 0x01EC for a new CNC alarm, a CNC key code for a hand-over,
// otherwise 0 or a switch key code, with func_top naming the next group (or
// null for the same group).
std::int16_t intfunc(char* group);

#endif
