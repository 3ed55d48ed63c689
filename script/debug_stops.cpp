// debug_stops.cpp - the stop decision at break rows, the step hooks of the
// bytecode interpreter and the mruby debugger, and the keys of the debugger
// windows.
#include "script/debug_stops.h"

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "base/env_settings.h"
#include "base/executor_services.h"
#include "base/loop_records.h"
#include "base/signals.h"
#include "script/debug_pages.h"
#include "script/mrb_debugger.h"
#include "script/runners.h"
#include "script/script_values.h"
#include "tovi.h"

// Decides at each reported script position whether debugging stops there, and on a stop shows
// pages in a window or writes a trace file. qvs_debug_step serves bytecode and mrb_debug_hook
// mruby; both read the start word anew, ask debug_break_check through stop_begin and finish with
// stop_end. Armed, stopped, run-on and step flags, hit counts and the position ring live in the
// ScriptState and carry over between calls. A bytecode offset must be in the current ring slot
// before qvs_debug_step runs, which reads it back; the mruby hook stores its line itself.
std::uint32_t debug_last_stop_tick = 0;

namespace {

// The pages a bytecode stop shows, kept between its windows.
DebugPage step_pages[3];

// The pages an mruby stop shows, kept between its windows.
DebugPage hook_pages[3];

// Window masks of the start word: trace, run on, continue; with the page
// bits for the large window.
constexpr std::int16_t kWindowMaskSmall = 28;
// The small mask is 4 + 8 + 16 = 28, the trace, run-on and continue results below; the two page
// bits add 96, which gives 124.
constexpr std::int16_t kWindowMaskLarge = 124;
constexpr std::int16_t kWindowMaskPages = 0x60;
constexpr int kKeySetPmc = 4;
constexpr int kKeySetAll = 7;
constexpr int kKeyShift = 256;

// Results of debug_wait_keys.
constexpr int kWaitTrace = 4;
constexpr int kWaitRunOn = 8;
constexpr int kWaitContinue = 16;
// Results of the mruby window.
constexpr int kMrbStep = 1;

std::uint16_t start_word(const DebugTable* table) {
  const PmcSignalDesc d = {table->start_type, table->start_address, 0};
  return pmc_read_word(&d);
}

void shown_output(const DebugTable* table, bool on) {
  const PmcSignalDesc d = {table->start_type, table->start_address + 1, kDebugOutShown};
  if (on) {
    pmc_bit_set(&d);
  } else {
    pmc_bit_clear(&d);
  }
}

// A row without a signal is never off, so it takes part in every check; one with a signal counts
// only while that bit is set.
bool row_signal_off(const DebugRow& row) {
  if (row.sig_type == kPmcSignalNone) return false;
  const PmcSignalDesc d = {row.sig_type, row.sig_address, row.sig_bit};
  return pmc_bit_test(&d) == 0;
}

// Every selected argument has to be equal. Without the enable bit, or on another task index, the
// condition counts as met. With mask 0x105 only arguments 0 and 2 are compared; if there is no
// work record they are compared as 0.
bool args_match(const DebugArgCond* cond, int task_index) {
  if (task_index != 0 || cond == nullptr || (cond->mask & kDebugArgEnable) == 0) return true;
  const ScriptWork* work = script_work_get(task_index);
  for (int i = 0; i < 5; ++i) {
    if ((cond->mask & (1u << i)) == 0) continue;
    const std::int32_t arg = work != nullptr ? work->args[i] : 0;
    if (arg != cond->values[i]) return false;
  }
  return true;
}

// The ring newest first.
void ring_copy(const ScriptState* state, int size, std::int16_t* out) {
  // Walks backwards from the current slot and wraps below 0: with size 23 and ring_index 1 the
  // slots are read as 1, 0, 22, 21 and so on. The current position must therefore be stored before
  // the copy.
  int at = state->ring_index;
  for (int i = 0; i < size; ++i) {
    out[i] = state->ring[at];
    at = at == 0 ? size - 1 : at - 1;
  }
}

// The size must be the one of the task index: after slot 22 a ring of 23 returns to 0, although
// the array has room for 47.
void ring_advance(ScriptState* state, int size) {
  state->ring_index = static_cast<std::int16_t>((state->ring_index + 1) % size);
}

int key_set_of(std::uint16_t word) {
  return (word & kDebugStartKeySet) != 0 ? kKeySetPmc : kKeySetAll;
}

int window_kind() { return intenv_opt.opt2 == 1 ? kDebugPageLarge : kDebugPageSmall; }

bool window_possible(std::uint16_t word, int task_index) {
  return task_index == 0 && (word & kDebugStartNoWindow) == 0 && main_gr_ready != 0;
}

// Reads the start word; its bit 0 clear disarms the script: false.
bool start_on(const DebugTable* table, ScriptState* state, std::uint16_t* word) {
  *word = start_word(table);
  // The caller gets the whole word, so the window and key-set bits tested later come from the same
  // reading as the on bit.
  if ((*word & kDebugStartOn) != 0) return true;
  state->flags &= static_cast<std::uint8_t>(~kDebugArmed);
  return false;
}

// The stop decision at position: no stop advances the ring (false); a stop
// is announced on the PMC, noted in the state, and the ring copied newest
// first.
bool stop_begin(const DebugTable* table, ScriptState* state, int number, std::int16_t position,
                int task_index, std::int32_t* hits, std::int16_t* ring) {
  const int size = debug_ring_size(task_index);
  if (debug_break_check(table, debug_arg_conds(task_index), number, position, hits, task_index) ==
      kDebugGoOn) {
    // A start word that is on moves the ring once per call: here when nothing stops, otherwise in
    // stop_end. Advancing in both places would leave a stale slot between two positions.
    ring_advance(state, size);
    return false;
  }
  shown_output(table, true);
  // debug_break_check reads this flag at the end of the script, where a script that has stopped
  // once can stop again.
  state->flags |= kDebugStopped;
  ring_copy(state, size, ring);
  return true;
}

// The tick is taken after the window has closed and the trace is written, so the time spent
// waiting for a key does not count as time since the last stop.
void stop_end(const DebugTable* table, ScriptState* state, int task_index) {
  shown_output(table, false);
  debug_last_stop_tick = f_clock();
  ring_advance(state, debug_ring_size(task_index));
}

}  // namespace

// The struct is laid directly over the raw buffer, so its layout is the buffer's format; the
// static_assert on 264 bytes catches a field change that alters the size, but not a reordering.
ScriptState* debug_state(int number, int task_index) {
  return reinterpret_cast<ScriptState*>(script_state_buffer(number, task_index));
}

int debug_ring_size(int task_index) { return task_index == 1 ? kDebugRingTask3 : kDebugRingTask1; }

// The tests run from general to specific: run on, mruby line step, the bytecode table modes, then
// the break rows in table order. The first row that stops ends the search, so later rows do not
// update their hit state at this position.
int debug_break_check(const DebugTable* table, const DebugArgCond* conds, int number,
                      std::int16_t position, std::int32_t* hits, int task_index) {
  ScriptState* state = debug_state(number, task_index);
  if (table == nullptr || state == nullptr) return kDebugGoOn;
  const bool end = position == kDebugEndPosition;
  const bool mruby = number >= kFirstMrubyScript;
  if (task_index == 0) {
    // Run on silences task index 0 up to the end position, which still goes through the tests
    // below.
    if ((state->flags & kDebugRunOn) != 0 && !end) return kDebugGoOn;
    // Both flags are needed: line step is the mode, the request is the user's wish for one more
    // line. *hits is not written here, so the hooks show their initial 0.
    if (mruby && (state->flags & (kDebugLineStep | kDebugStepRequest)) ==
                     (kDebugLineStep | kDebugStepRequest)) {
      return kDebugRowStop;
    }
  }
  // The table mode applies to bytecode only; an mruby script goes straight on to the rows.
  if (!mruby) {
    if (table->mode == kDebugModeEvery) return kDebugPlainStop;
    if (table->mode == kDebugModeStartEnd) {
      return position == 6 || end ? kDebugPlainStop : kDebugGoOn;
    }
  }
  for (int r = 0; r < kDebugRows && table->rows[r].script != -1; ++r) {
    const DebugRow& row = table->rows[r];
    if (row.script != number) continue;
    if (row_signal_off(row)) continue;
    // After an earlier stop the end position stops as well, provided the script still has a row
    // whose signal is not off. The row's range and arguments do not matter here.
    if ((state->flags & kDebugStopped) != 0 && end) return kDebugPlainStop;
    // Compared unsigned, so offsets above 32767 stored in 16 signed bits keep their order. The end
    // position -1 becomes 65535 and lies outside a row unless its last value is 65535.
    const auto pos = static_cast<std::uint16_t>(position);
    if (pos < row.first || pos > row.last) {
      // Leaving the range ends the entry, so coming back counts as a new one. A row switched off
      // by its signal keeps its old hit state instead, as it is skipped earlier.
      state->row_hit[r] = 0;
      continue;
    }
    if (!args_match(conds != nullptr ? &conds[r] : nullptr, task_index)) continue;
    // Counts entries into the range, not positions. For a row 10 to 20 with stop_count 2,
    // positions 10, 12, 30, 11 give counts 1, 1, no match, 2, and the three inside stop; the next
    // entry counts 3 and goes on.
    if (state->row_hit[r] == 0) {
      ++state->hit_count[r];
      if (state->hit_count[r] < 1) state->hit_count[r] = 1;
    }
    state->row_hit[r] = 1;
    const std::int32_t count = state->hit_count[r];
    const bool stop = row.stop_count == 0 || (row.stop_count > 0 && count <= row.stop_count) ||
                      (row.stop_count < 0 && count >= -row.stop_count);
    if (stop) {
      if (hits != nullptr) *hits = count;
      return kDebugRowStop;
    }
  }
  return kDebugGoOn;
}

void qvs_debug_record(std::uint16_t offset, int task_index) {
  debug_ring_record(debug_state(script_current_number(task_index), task_index), offset);
}

int qvs_debug_armed(int task_index) {
  return debug_state_armed(debug_state(script_current_number(task_index), task_index), task_index) ? 1 : 0;
}

int debug_wait_keys(int key_set, const DebugCtlSignal* window, const DebugCtlSignal* step,
                    int page_count, const DebugPage* pages, ScriptState* state) {
  // The flag must be cleared on the way out, whatever the window returned; state may be null, and
  // then nothing is marked.
  if (state != nullptr) state->flags |= kDebugWindowWaits;
  std::int16_t page = 0;
  const int r = step != nullptr
                    ? show_debugger_window(key_set, window, step, &page, page_count, pages)
                    : show_debug_step_window(key_set, window, &page, page_count, pages);
  if (state != nullptr) state->flags &= static_cast<std::uint8_t>(~kDebugWindowWaits);
  // Results below 256 are already result bits. Larger ones hold a key code times 256: key '2' is
  // 50, so 50 * 256 = 12800 divides back to 50 and becomes 4.
  if (r < kKeyShift) return r;
  switch (r / kKeyShift) {
    case '2': return kWaitTrace;
    case '3': return kWaitRunOn;
    case 142: return 32;
    case 143: return 64;
    case 149: return kWaitContinue;
    default: return 0;
  }
}

void qvs_debug_step(int task_index) {
  const int number = script_current_number(task_index);
  ScriptState* state = debug_state(number, task_index);
  const DebugTable* table = debug_table(task_index);
  if (state == nullptr || table == nullptr) return;
  std::uint16_t word = 0;
  if (!start_on(table, state, &word)) return;
  // The slot holds the offset last recorded by qvs_debug_record; it stays current until the ring
  // advances at the end of this step.
  const std::int16_t position = state->ring[state->ring_index];
  std::int32_t hits = 0;
  std::int16_t ring[kDebugRingTask3];
  if (!stop_begin(table, state, number, position, task_index, &hits, ring)) return;
  auto& pages = step_pages;
  // Without a window a stop is written as a trace file; with one, only when the user asks for it.
  bool trace = true;
  // Mode "every" never opens the window, as it stops at each statement and would wait for a key
  // every time.
  if (window_possible(word, task_index) && table->mode != kDebugModeEvery) {
    const int kind = window_kind();
    const int count = kind == kDebugPageLarge ? 3 : 1;
    const DebugCtlSignal a = {static_cast<std::int16_t>(table->start_type), table->start_address,
                              kind == kDebugPageLarge ? kWindowMaskLarge : kWindowMaskSmall};
    qvs_debug_page(kind, pages, hits, nullptr, position, ring, task_index);
    trace = false;
    // Results without one of the three bits, such as 32, 64 or 0, leave the stop undecided and
    // show the same pages again.
    for (;;) {
      const int r = debug_wait_keys(key_set_of(word), &a, nullptr, count, pages, state);
      if ((r & kWaitContinue) != 0) break;
      if ((r & kWaitRunOn) != 0) {
        state->flags |= kDebugRunOn;
        break;
      }
      if ((r & kWaitTrace) != 0) {
        trace = true;
        break;
      }
    }
  }
  if (trace) {
    // The trace page replaces the window's first page in the same array, so it can be built only
    // once the window is done.
    qvs_debug_page(kDebugPageTrace, pages, hits, nullptr, position, ring, task_index);
    debug_trace_write(&pages[0], number, task_index);
  }
  stop_end(table, state, task_index);
}

int mrb_debug_host_callback(mrb_state* mrb, ScriptDebugger* dbg, int task_index) {
  const int number = script_mrb_number(task_index);
  char name[16];
  std::snprintf(name, sizeof name, "%4d.rb", number);
  const ScriptState* state = debug_state(number, task_index);
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  if (ctx == nullptr) return 1;
  const bool here = ctx->line == 0 || (ctx->file != nullptr && std::strstr(ctx->file, name));
  if (state != nullptr && (state->flags & kDebugArmed) != 0 && here) {
    mrb_debug_hook(mrb, dbg, task_index);
  }
  // The debugger is told to step on so that the next line calls back too; without a current line
  // there is nothing to step from.
  if (ctx->line != 0) script_debug_step(mrb, dbg);
  return 1;
}

void mrb_debug_hook(mrb_state* mrb, ScriptDebugger* dbg, int task_index) {
  const int number = script_mrb_number(task_index);
  ScriptState* state = debug_state(number, task_index);
  const DebugTable* table = debug_table(task_index);
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  if (state == nullptr || table == nullptr || ctx == nullptr) return;
  std::uint16_t word = 0;
  if (!start_on(table, state, &word)) return;
  const auto position =
      static_cast<std::int16_t>(ctx->line > 0 ? ctx->line : kDebugEndPosition);
  // Nothing records mruby lines beforehand, so the slot is filled here, before stop_begin copies
  // the ring.
  state->ring[state->ring_index] = position;
  std::int32_t hits = 0;
  std::int16_t ring[kDebugRingTask3];
  if (!stop_begin(table, state, number, position, task_index, &hits, ring)) return;
  auto& pages = hook_pages;
  bool trace = true;
  if (window_possible(word, task_index)) {
    const int kind = window_kind();
    const bool large = kind == kDebugPageLarge;
    const DebugCtlSignal a = {static_cast<std::int16_t>(table->start_type), table->start_address,
                              static_cast<std::int16_t>(kWindowMaskSmall |
                                                        (large ? kWindowMaskPages : 0))};
    // The step signal is offered only in line-step mode; otherwise its type is set to none. The
    // descriptor itself is still passed, since it selects the mruby window in debug_wait_keys.
    const bool line_step = (state->flags & kDebugLineStep) != 0;
    const DebugCtlSignal b = {
        static_cast<std::int16_t>(line_step ? table->start_type : kPmcSignalNone),
        table->start_address + kDebugStepSignalOffset,
        static_cast<std::int16_t>(kDebugStepSignalMask)};
    mrb_debug_page(kind, pages, hits, nullptr, position, ring, mrb, dbg, task_index);
    // The window is shown once, unlike in the bytecode step: a result with none of the tested bits
    // simply lets the script continue.
    const int r = debug_wait_keys(key_set_of(word), &a, &b, large ? 2 : 1, pages, state);
    trace = false;
    if ((r & kMrbStep) != 0) state->flags |= kDebugStepRequest;
    if ((r & kWaitRunOn) != 0) {
      // Run on lets the end position through, and a step request left set in line-step mode would
      // still stop there, so it is withdrawn.
      if ((state->flags & (kDebugLineStep | kDebugStepRequest)) ==
          (kDebugLineStep | kDebugStepRequest)) {
        state->flags &= static_cast<std::uint8_t>(~kDebugStepRequest);
      }
      state->flags |= kDebugRunOn;
    }
    if ((r & kWaitTrace) != 0) trace = true;
    if ((r & kWaitContinue) != 0) state->flags &= static_cast<std::uint8_t>(~kDebugStepRequest);
  }
  if (trace) {
    mrb_debug_page(kDebugPageTrace, pages, hits, nullptr, position, ring, mrb, dbg, task_index);
    debug_trace_write(&pages[0], number, task_index);
  }
  stop_end(table, state, task_index);
}

void debug_stops_reset() {
  debug_last_stop_tick = 0;
  for (auto* pages : {&step_pages, &hook_pages}) {
    for (DebugPage& page : *pages) page = {};
  }
}
