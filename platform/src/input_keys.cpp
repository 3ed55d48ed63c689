// input_keys.cpp - MDI keys with holds and repeat, CNC function keys and the
// MDI buffer calls.
//
// A press delivers its key into the buffer at once; while the key is held,
// events of that hold deliver it again after the repeat delay and then every
// repeat interval. The buffer is read by f_kbhit/f_getch only while the user
// screens own display and keys; keys delivered at other times go to the CNC.
#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "input.h"

namespace tovi {
namespace {

constexpr int kFunctionKeys = 8;
// MDI characters of the function keys 0..7 for f_aux_mdi_putc(c | 0x4000).
constexpr char kFunctionKeyChars[kFunctionKeys + 1] = "rtyiough";
constexpr std::int16_t kPutcFunctionKey = 0x4000;
constexpr std::uint32_t kMsPerTick = 8;

bool tick_reached(std::uint32_t now, std::uint32_t tick) {
  return static_cast<std::int32_t>(now - tick) >= 0;
}

void deliver_key_locked(Sim& s, std::uint16_t code, bool repeat) {
  InputState& in = s.input;
  const char* how = repeat ? " repeat" : "";
  if (!user_takes_keys_locked(s)) {
    input_log_locked(s, "key %u%s -> cnc", code, how);
    return;
  }
  // A repeat does not pile up behind an unread delivery of its key.
  if (repeat && std::find(in.keys.begin(), in.keys.end(), code) != in.keys.end()) return;
  if (in.keys.size() >= tovi_sim::kKeyBufferSize) {
    input_log_locked(s, "key %u%s dropped", code, how);
    return;
  }
  in.keys.push_back(code);
  input_log_locked(s, "key %u%s -> user", code, how);
}

void repeat_event_locked(Sim& s, std::uint64_t hold);

// Schedules the next delivery of hold `hold` after the given ticks, when the
// key is still held then.
void schedule_repeat_locked(Sim& s, std::uint64_t hold, std::uint32_t after) {
  if (after == 0) return;
  const std::uint32_t at = s.clock + after;
  if (tick_reached(at, s.input.held_release)) return;
  Sim* sp = &s;
  s.schedule_locked(at, [sp, hold] {
    std::lock_guard lk(sp->mu);
    repeat_event_locked(*sp, hold);
  });
}

void repeat_event_locked(Sim& s, std::uint64_t hold) {
  InputState& in = s.input;
  if (hold != in.hold_id || in.held == 0 || tick_reached(s.clock, in.held_release)) return;
  if (in.repeat.interval_ticks == 0) return;  // repeat switched off meanwhile
  deliver_key_locked(s, in.held, true);
  schedule_repeat_locked(s, hold, in.repeat.interval_ticks);
}

void press_locked(Sim& s, std::uint16_t code, std::uint32_t hold_ticks) {
  InputState& in = s.input;
  in.held = code;
  in.held_release = s.clock + std::max<std::uint32_t>(hold_ticks, 1);
  const std::uint64_t hold = ++in.hold_id;
  deliver_key_locked(s, code, false);
  if (in.repeat.interval_ticks != 0) schedule_repeat_locked(s, hold, in.repeat.delay_ticks);
}

std::uint32_t ms_to_ticks(int ms) {
  return ms <= 0 ? 0 : (static_cast<std::uint32_t>(ms) + kMsPerTick - 1) / kMsPerTick;
}

void set_repeat_locked(Sim& s, int delay_ms, int interval_ms) {
  tovi_sim::KeyRepeat& r = s.input.repeat;
  r.delay_ms = delay_ms;
  r.interval_ms = interval_ms;
  const bool on = delay_ms > 0 && interval_ms > 0;
  r.delay_ticks = on ? ms_to_ticks(delay_ms) : 0;
  r.interval_ticks = on ? ms_to_ticks(interval_ms) : 0;
}

bool key_waiting_locked(const Sim& s) { return user_takes_keys_locked(s) && !s.input.keys.empty(); }

}  // namespace

void input_log_locked(Sim& s, const char* format, ...) {
  char text[160];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  auto& log = s.input.log;
  if (log.size() >= kInputLogLimit) log.pop_front();
  log.push_back(tovi_sim::InputRecord{s.clock, text});
}

bool user_takes_keys_locked(const Sim& s) {
  return s.input.owner == tovi_sim::DisplayOwner::kUser && s.input.keys_to_user;
}

}  // namespace tovi

// ---- f_ functions ---------------------------------------------------------------

using tovi::CallKind;
using tovi::Sim;

extern "C" std::int16_t f_kbhit(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_kbhit", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  ++s.input.reads;
  return tovi::key_waiting_locked(s) ? 1 : 0;
}

// A read that finds a key is a plain call; an empty read is a poll.
extern "C" std::int16_t f_getch(void) {
  Sim& s = tovi::sim();
  bool waiting;
  {
    std::lock_guard lk(s.mu);
    waiting = tovi::key_waiting_locked(s);
  }
  s.sync_point("f_getch", waiting ? CallKind::kPlain : CallKind::kPolling);
  std::lock_guard lk(s.mu);
  ++s.input.reads;
  if (!tovi::key_waiting_locked(s)) return 0;
  const std::uint16_t code = s.input.keys.front();
  s.input.keys.pop_front();
  return static_cast<std::int16_t>(code);
}

// Empties the buffer; a key still held goes on repeating.
extern "C" std::int16_t f_aux_mdi_clrbuf(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_mdi_clrbuf", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  s.input.keys.clear();
  tovi::input_log_locked(s, "clrbuf");
  return 0;
}

// c | 0x4000 with the MDI character of a function key: the CNC sees that
// function key and shows its screen. A plain code 1..255 is a key press.
extern "C" std::int16_t f_aux_mdi_putc(std::int16_t c) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_mdi_putc", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  auto& putc_log = s.input.putc_log;
  if (putc_log.size() < tovi::kInputLogLimit) putc_log.push_back(c);
  tovi::input_log_locked(s, "putc 0x%04x", static_cast<unsigned>(static_cast<std::uint16_t>(c)));
  if (c & tovi::kPutcFunctionKey) {
    const char ch = static_cast<char>(c & 0xFF);
    for (int i = 0; i < tovi::kFunctionKeys; ++i) {
      if (ch != '\0' && tovi::kFunctionKeyChars[i] == ch) {
        tovi::cnc_function_screen_locked(s, i, !s.input.never_reports);
        break;
      }
    }
  } else if (c > 0 && c <= 0xFF) {
    tovi::deliver_key_locked(s, static_cast<std::uint16_t>(c), false);
  }
  return 0;
}

extern "C" std::int16_t f_aux_mdi_altmatrix(std::int16_t a, std::int16_t key_bit, std::int16_t c) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_mdi_altmatrix", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::input_log_locked(s, "altmatrix %d %d %d", a, key_bit, c);
  return 0;
}

extern "C" std::int16_t f_aux_mdi_repeat(std::int16_t delay, std::int16_t interval) {
  Sim& s = tovi::sim();
  s.sync_point("f_aux_mdi_repeat", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  tovi::set_repeat_locked(s, delay, interval);
  tovi::input_log_locked(s, "repeat %d %d", delay, interval);
  return 0;
}

extern "C" std::int16_t f_crt_readfkey(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_crt_readfkey", CallKind::kPolling);
  std::lock_guard lk(s.mu);
  ++s.input.reads;
  auto& queue = s.input.function_keys;
  if (!tovi::user_takes_keys_locked(s) || queue.empty()) return 0;
  const int index = queue.front();
  queue.pop_front();
  return static_cast<std::int16_t>(tovi_sim::kKeyFunction0 + index);
}

// ---- control interface -------------------------------------------------------------

namespace tovi_sim {

bool press_key(std::uint16_t code, std::uint32_t hold_ticks) {
  return press_key_at(clock(), code, hold_ticks);
}

bool press_key_at(std::uint32_t tick, std::uint16_t code, std::uint32_t hold_ticks) {
  if (code == 0 || code > 0xFF) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (tovi::tick_reached(s.clock, tick)) {
    tovi::press_locked(s, code, hold_ticks);
  } else {
    Sim* sp = &s;
    s.schedule_locked(tick, [sp, code, hold_ticks] {
      std::lock_guard lk2(sp->mu);
      tovi::press_locked(*sp, code, hold_ticks);
    });
  }
  return true;
}

void set_key_repeat(int delay_ms, int interval_ms) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  tovi::set_repeat_locked(s, delay_ms, interval_ms);
}

KeyRepeat key_repeat() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.repeat;
}

std::vector<std::uint16_t> keys_queued() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return {s.input.keys.begin(), s.input.keys.end()};
}

std::uint16_t key_held() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  const tovi::InputState& in = s.input;
  return in.held != 0 && !tovi::tick_reached(s.clock, in.held_release) ? in.held : 0;
}

bool function_key(int index) {
  if (index < 0 || index >= tovi::kFunctionKeys) return false;
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  if (!tovi::user_takes_keys_locked(s)) {
    tovi::input_log_locked(s, "fkey %d -> cnc", index);
    tovi::cnc_function_screen_locked(s, index, true);
  } else if (s.input.function_keys.size() >= tovi::kFunctionKeyQueueSize) {
    tovi::input_log_locked(s, "fkey %d dropped", index);
  } else {
    s.input.function_keys.push_back(static_cast<std::uint8_t>(index));
    tovi::input_log_locked(s, "fkey %d -> user", index);
  }
  return true;
}

std::vector<InputRecord> input_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return {s.input.log.begin(), s.input.log.end()};
}

void clear_input_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.input.log.clear();
  s.input.putc_log.clear();
}

std::uint64_t input_reads() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.reads;
}

std::vector<std::int16_t> mdi_putc_log() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.input.putc_log;
}

}  // namespace tovi_sim
