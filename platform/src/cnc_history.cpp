// cnc_history.cpp - the CNC's operation, alarm and operator-message
// histories: counts, clearing, stopping, and records read by number range.
#include <algorithm>
#include <cstring>

#include "cnc.h"
#include "sim.h"

namespace tovi {
namespace {

// Answers count, clear, start, stop and range-read calls from one history object shared under
// s.mu. A call passes the sync point before it takes the lock, and an injected fault ends it
// before anything is written. The range reads share check_range, which settles whether the buffer
// is large enough and where the range ends; they then write a 4-byte head and fixed-size records
// behind it. The tovi_sim functions set and read the same object for the controlling side.
constexpr std::int16_t kLength = 2;
constexpr std::int16_t kNumber = 3;
constexpr std::int16_t kData = 5;
constexpr std::size_t kHead = 4;
constexpr std::size_t kAlarmRecord = 88;
constexpr std::size_t kAlarmText = 64;
constexpr std::size_t kAlarmTextAt = 24;
constexpr std::size_t kMessageRecord = 272;
constexpr std::size_t kMessageText = 256;
constexpr std::size_t kMessageTextAt = 16;
constexpr int kAlarmLengthValue = 9;
constexpr int kMessageLengthValue = 7;

// Starts a call: the sync point, the lock and an injected fault.
std::int16_t enter(Sim& s, const char* name) {
  // Only looks up the injected fault: the caller must have passed the sync point and hold s.mu
  // already. A value other than 0 becomes the call's result.
  return call_fault(s.services, s.elapsed, name);
}

// A null count is reported ahead of an injected fault, and *count is written only on success. More
// than 65535 entries are given as 65535.
std::int16_t count_of(Sim& s, const char* name, std::size_t n, std::uint16_t* count) {
  s.sync_point(name, CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (count == nullptr) return kData;
  if (const std::int16_t code = enter(s, name)) return code;
  *count = static_cast<std::uint16_t>(std::min<std::size_t>(n, 0xFFFF));
  return 0;
}

// Checks a range read of records sized `record` from a list of `total`:
// the numbers actually given (cut at the last record) or a code.
std::int16_t check_range(std::uint16_t first, std::uint16_t last, std::uint16_t length,
                         std::size_t record, std::size_t total, const void* buffer,
                         std::uint16_t* to) {
  if (buffer == nullptr) return kData;
  // Numbers count from 1. An empty list refuses every range, since first is then above total.
  if (first < 1 || last < first || first > total) return kNumber;
  const std::size_t n = last - first + 1u;
  // The buffer must hold the range asked for, not just the part that exists: alarms 1 to 5 need 4
  // + 5 * 88 = 444 bytes even when the list has two. Only after that is last cut, here to 2.
  if (length < kHead + n * record) return kLength;
  *to = static_cast<std::uint16_t>(std::min<std::size_t>(last, total));
  return 0;
}

// Low byte first whatever the host's own order: 300 gives 0x2C, 0x01. Bits above the 16th are
// dropped.
void put16(unsigned char* p, std::int32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

}  // namespace
}  // namespace tovi

using tovi::CallKind;
using tovi::Sim;

// Only the running flag changes; the operation count stays as it is.
extern "C" int16_t f_cnc_stopophis(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_stopophis", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::enter(s, "f_cnc_stopophis")) return code;
  s.services.history.running = false;
  tovi::cnc_log_write_locked(s, "f_cnc_stopophis", 0, 0);
  return 0;
}

extern "C" int16_t f_cnc_startophis(void) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_startophis", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::enter(s, "f_cnc_startophis")) return code;
  s.services.history.running = true;
  tovi::cnc_log_write_locked(s, "f_cnc_startophis", 0, 0);
  return 0;
}

extern "C" int16_t f_cnc_rdophisno(uint16_t* count) {
  Sim& s = tovi::sim();
  return tovi::count_of(s, "f_cnc_rdophisno", s.services.history.operations, count);
}

// kind 0 clears the operation history; other kinds are refused (code 3).
extern "C" int16_t f_cnc_clearophis(int16_t kind) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_clearophis", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  if (const std::int16_t code = tovi::enter(s, "f_cnc_clearophis")) return code;
  // The fault was tested first, so an injected code wins over a wrong kind.
  if (kind != 0) return tovi::kNumber;
  s.services.history.operations = 0;
  tovi::cnc_log_write_locked(s, "f_cnc_clearophis", 0, 0);
  return 0;
}

extern "C" int16_t f_cnc_rdalmhisno(uint16_t* count) {
  Sim& s = tovi::sim();
  return tovi::count_of(s, "f_cnc_rdalmhisno", s.services.history.alarms.size(), count);
}

extern "C" int16_t f_cnc_rdalmhisno3(uint16_t* count) {
  Sim& s = tovi::sim();
  return tovi::count_of(s, "f_cnc_rdalmhisno3", s.services.history.alarms.size(), count);
}

extern "C" int16_t f_cnc_rdomhisno(uint16_t* count) {
  Sim& s = tovi::sim();
  return tovi::count_of(s, "f_cnc_rdomhisno", s.services.history.messages.size(), count);
}

// Here the range is checked before the injected fault, so wrong arguments are reported even when a
// fault is set.
extern "C" int16_t f_cnc_rdalmhistry4(uint16_t first, uint16_t last, uint16_t length, void* buffer) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdalmhistry4", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  const auto& list = s.services.history.alarms;
  std::uint16_t to = 0;
  std::int16_t code = tovi::check_range(first, last, length, tovi::kAlarmRecord, list.size(),
                                        buffer, &to);
  if (code == 0) code = tovi::enter(s, "f_cnc_rdalmhistry4");
  if (code != 0) return code;
  auto* out = static_cast<unsigned char*>(buffer);
  tovi::put16(out, first);
  // The head gives the last number really delivered, from which the reader gets the record count,
  // to - first + 1.
  tovi::put16(out + 2, to);
  for (int n = first; n <= to; ++n) {
    const tovi_sim::AlarmHistoryRecord& r = list[static_cast<std::size_t>(n - 1)];
    unsigned char* rec = out + tovi::kHead + (n - first) * tovi::kAlarmRecord;
    // The text may fill its field to the end, 24 + 64 = 88, and then has no closing zero, so a
    // reader has to go by the length.
    const std::size_t text = std::min(r.text.size(), tovi::kAlarmText);
    for (int i = 0; i < 11; ++i) {
      // The stored value 9 is not used: its place, bytes 18 and 19, takes the length of the text
      // as copied.
      tovi::put16(rec + 2 * i, i == tovi::kAlarmLengthValue ? static_cast<std::int16_t>(text)
                                                              : r.values[i]);
    }
    std::memcpy(rec + tovi::kAlarmTextAt, r.text.data(), text);
  }
  return 0;
}

extern "C" int16_t f_cnc_rdomhistry2(uint16_t first, uint16_t last, uint16_t length, void* buffer) {
  Sim& s = tovi::sim();
  s.sync_point("f_cnc_rdomhistry2", CallKind::kPlain);
  std::lock_guard lk(s.mu);
  const auto& list = s.services.history.messages;
  std::uint16_t to = 0;
  std::int16_t code = tovi::check_range(first, last, length, tovi::kMessageRecord, list.size(),
                                        buffer, &to);
  if (code == 0) code = tovi::enter(s, "f_cnc_rdomhistry2");
  if (code != 0) return code;
  auto* out = static_cast<unsigned char*>(buffer);
  tovi::put16(out, first);
  tovi::put16(out + 2, to);
  for (int n = first; n <= to; ++n) {
    const tovi_sim::MessageHistoryRecord& r = list[static_cast<std::size_t>(n - 1)];
    unsigned char* rec = out + tovi::kHead + (n - first) * tovi::kMessageRecord;
    // One byte of the field is kept back, so at most 255 characters are copied. The length written
    // below is that of the cut text.
    const std::size_t text = std::min(r.text.size(), tovi::kMessageText - 1);
    for (int i = 0; i < 8; ++i) {
      // The length takes the place of value 7, at bytes 14 and 15, just before the text at 16.
      tovi::put16(rec + 2 * i, i == tovi::kMessageLengthValue ? static_cast<std::int16_t>(text)
                                                                : r.values[i]);
    }
    std::memcpy(rec + tovi::kMessageTextAt, r.text.data(), text);
  }
  return 0;
}

namespace tovi_sim {

// Replaces the whole list; its first element becomes number 1 in the range reads.
void set_alarm_history(std::vector<AlarmHistoryRecord> records) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.history.alarms = std::move(records);
}

void set_message_history(std::vector<MessageHistoryRecord> records) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.history.messages = std::move(records);
}

// Operations are held as a bare count without records, so this sets all that f_cnc_rdophisno
// reports.
void set_operation_history_count(std::uint16_t count) {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  s.services.history.operations = count;
}

std::uint16_t operation_history_count() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.services.history.operations;
}

bool operation_history_running() {
  Sim& s = tovi::sim();
  std::lock_guard lk(s.mu);
  return s.services.history.running;
}

}  // namespace tovi_sim
