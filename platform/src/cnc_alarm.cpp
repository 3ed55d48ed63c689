// cnc_alarm.cpp - CNC alarm messages of each path, in both record forms.
//
// The alarms a path holds are listed in the order they were raised; a read
// of one type lists the alarms of that type, type -1 every alarm. Injected
// faults (CncData::kAlarm by type) are checked after the arguments.
#include <algorithm>
#include <cstring>

#include "cnc.h"

namespace tovi {
namespace {

using tovi::CallKind;
using tovi_sim::CncData;

// Each record is a 12-byte head followed by its text field: 12 + 256 = 268 here, and 12 + 64 = 76
// for the shorter form. A text size and its record size must change together.
constexpr int kMsg3Record = 268;
constexpr int kMsg2Record = 76;
constexpr int kMsg3Text = 256;
constexpr int kMsg2Text = 64;
// One less than the longer text field, so the longest message that cnc_set_alarms accepts still
// ends in a zero byte there.
constexpr std::size_t kMaxMessage = 255;

std::int16_t read_alarms(const char* call, std::int16_t type, std::int16_t* count, void* records,
                         int record_size, int text_size) {
  Sim& s = sim();
  s.sync_point(call, CallKind::kPolling);
  std::lock_guard lk(s.mu);
  if (count == nullptr || records == nullptr) return cnc_finish_locked(s, kCncData);
  if (type < -1 || type >= tovi_sim::kCncAlarmTypes) return cnc_finish_locked(s, kCncAttrib);
  if (*count < 1) return cnc_finish_locked(s, kCncLength);
  // Type -1 is widened to the full range of types, so a fault injected on any single type also
  // fails a read of every alarm.
  const std::int64_t first = type < 0 ? 0 : type;
  const std::int64_t last = type < 0 ? tovi_sim::kCncAlarmTypes - 1 : type;
  std::int16_t detail = 0;
  const std::int16_t code = cnc_injected_locked(s, CncData::kAlarm, first, last, false, &detail);
  if (code != kCncOk) return cnc_finish_locked(s, code, detail);
  auto* p = static_cast<unsigned char*>(records);
  // Serves as the index of the next record and as the count handed back. With no matching alarm
  // the call succeeds with a count of 0; a failed call leaves the caller's count as it was.
  std::int16_t filled = 0;
  for (const tovi_sim::CncAlarm& a : cnc_current_locked(s).store.alarms) {
    if (filled == *count) break;
    if (type >= 0 && a.type != type) continue;
    unsigned char* r = p + static_cast<std::ptrdiff_t>(filled) * record_size;
    // Clearing the whole record supplies the text's closing zero and leaves bytes 8 and 9, which
    // nothing below writes, at zero.
    std::memset(r, 0, static_cast<std::size_t>(record_size));
    // A 100-character message puts 63 characters in the 64-byte field, while the length stored at
    // offset 10 still says 100.
    const std::size_t n = std::min<std::size_t>(a.message.size(), text_size - 1);
    store_u32(r, static_cast<std::uint32_t>(a.number));
    store_u16(r + 4, static_cast<std::uint16_t>(a.type));
    store_u16(r + 6, static_cast<std::uint16_t>(a.axis));
    store_u16(r + 10, static_cast<std::uint16_t>(std::min(a.message.size(), kMaxMessage)));
    std::memcpy(r + 12, a.message.data(), n);
    ++filled;
  }
  *count = filled;
  return kCncOk;
}

}  // namespace
}  // namespace tovi

extern "C" std::int16_t f_cnc_rdalmmsg3(std::int16_t type, std::int16_t* count, void* records) {
  return tovi::read_alarms("f_cnc_rdalmmsg3", type, count, records, tovi::kMsg3Record,
                           tovi::kMsg3Text);
}

extern "C" std::int16_t f_cnc_rdalmmsg2(std::int16_t type, std::int16_t* count, void* records) {
  return tovi::read_alarms("f_cnc_rdalmmsg2", type, count, records, tovi::kMsg2Record,
                           tovi::kMsg2Text);
}

namespace tovi_sim {

bool cnc_set_alarms(int path, const std::vector<CncAlarm>& alarms) {
  // The whole list is checked before a path is touched, so one bad alarm leaves every path's
  // alarms as they were.
  for (const CncAlarm& a : alarms) {
    if (a.type < 0 || a.type >= kCncAlarmTypes || a.axis < 0 || a.axis > 96 ||
        a.message.size() > tovi::kMaxMessage) {
      return false;
    }
  }
  return tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    p.store.alarms = alarms;
    return true;
  });
}

std::vector<CncAlarm> cnc_alarms(int path) {
  std::vector<CncAlarm> out;
  // Path 0 would make cnc_on_paths visit each path in turn, and only the last one's alarms would
  // remain in out.
  if (path == 0) return out;
  tovi::cnc_on_paths(path, [&](tovi::CncPath& p) {
    out = p.store.alarms;
    return true;
  });
  return out;
}

}  // namespace tovi_sim
