// debug_stops.h - the per-script debug state, the stop decision at break
// rows, the step hooks of the bytecode interpreter and the mruby debugger,
// and the debugger windows' keys.
#ifndef QV_SCRIPT_DEBUG_STOPS_H
#define QV_SCRIPT_DEBUG_STOPS_H

#include <cstddef>
#include <cstdint>

#include "script/debug_settings.h"

struct mrb_state;
struct ScriptDebugger;
struct DebugCtlSignal;

// Position ring sizes: task index 0 keeps 23 positions, task index 1 47.
constexpr int kDebugRingTask1 = 23;
constexpr int kDebugRingTask3 = 47;
// The position of the end of a script, and of a line without information.
constexpr std::int16_t kDebugEndPosition = -1;

// Flags of a ScriptState.
constexpr std::uint8_t kDebugArmed = 0x01;
constexpr std::uint8_t kDebugStopped = 0x02;
constexpr std::uint8_t kDebugRunOn = 0x10;
constexpr std::uint8_t kDebugWindowWaits = 0x20;
constexpr std::uint8_t kDebugLineStep = 0x40;
constexpr std::uint8_t kDebugStepRequest = 0x80;

// The debug state of a script kind and task index (the 264-byte buffer of
// script_state_buffer).
struct ScriptState {
  std::uint8_t flags;
  std::int32_t row_hit[kDebugRows];
  std::int16_t ring[kDebugRingTask3];
  std::int32_t hit_count[kDebugRows];
  std::int16_t ring_index;
  std::uint8_t watch_row;
};
static_assert(sizeof(ScriptState) == 264);

// Results of debug_break_check.
constexpr int kDebugGoOn = 0;
constexpr int kDebugRowStop = 1;
constexpr int kDebugPlainStop = 0x8000;

// Bits of the start signal word.
constexpr std::uint16_t kDebugStartOn = 0x0001;
constexpr std::uint16_t kDebugStartNoWindow = 0x0002;
constexpr std::uint16_t kDebugStartKeySet = 0x0080;
// Output bits in the byte after the start word.
constexpr int kDebugOutArmed = 0;
constexpr int kDebugOutShown = 1;
// The mruby step signal: bit 1 of the byte two after the start word.
constexpr int kDebugStepSignalOffset = 2;
constexpr std::uint16_t kDebugStepSignalMask = 0x0002;

// The debug state of the script now running on the task index for its kind
// (null before the states exist).
ScriptState* debug_state(int number, int task_index);
// The ring size of a task index.
int debug_ring_size(int task_index);

// The stop decision for the running script at position: kDebugGoOn,
// kDebugRowStop with *hits the row's hit count, or kDebugPlainStop.
int debug_break_check(const DebugTable* table, const DebugArgCond* conds, int number,
                      std::int16_t position, std::int32_t* hits, int task_index);

// Records a bytecode offset in the ring slot of a state (null: none) while
// it is armed.
inline void debug_ring_record(ScriptState* state, std::uint16_t offset) {
  if (state != nullptr && (state->flags & kDebugArmed) != 0) {
    state->ring[state->ring_index] = static_cast<std::int16_t>(offset);
  }
}
// True when state (the running script's, null: none) is armed for the step
// hook on the task index; the third interpreter's switch keeps it off.
inline bool debug_state_armed(const ScriptState* state, int task_index) {
  if (task_index == 1 && ScriptTask3Debug == 1) return false;
  return state != nullptr && (state->flags & kDebugArmed) != 0;
}
// Records a bytecode offset in the ring slot of the running script.
void qvs_debug_record(std::uint16_t offset, int task_index);
// 1 when the bytecode script running on the task index is armed for the
// step hook.
int qvs_debug_armed(int task_index);
// The step hook of the bytecode interpreter, at every statement end and at
// the end of the script.
void qvs_debug_step(int task_index);

// The host callback of the mruby debugger at every new source line: 1.
int mrb_debug_host_callback(mrb_state* mrb, ScriptDebugger* dbg, int task_index);
// The stop of an mruby script at the debugger's current line.
void mrb_debug_hook(mrb_state* mrb, ScriptDebugger* dbg, int task_index);

// Shows the pages in the debugger window (step signal given: the mruby
// window, else the step window) and maps its result: key results 50 -> 4
// (trace instead), 51 -> 8 (run on), 142 -> 32, 143 -> 64, 149 -> 16
// (continue); results below 256 unchanged. Bit 5 of the state is set while
// the window waits.
int debug_wait_keys(int key_set, const DebugCtlSignal* window, const DebugCtlSignal* step,
                    int page_count, const DebugPage* pages, ScriptState* state);

// The tick of the last stop (for the elapsed time of the pages).
extern std::uint32_t debug_last_stop_tick;
// Saved first lines of pages whose trace files could not be written, per
// task index (0 and 1), oldest first.
constexpr int kDebugSavedLines = 3;
struct DebugSavedLines {
  char lines[kDebugSavedLines][68];
  int count;
};
DebugSavedLines* debug_saved_lines(int task_index);

// No stop noted and the pages of the stop windows cleared.
void debug_stops_reset();

#endif
