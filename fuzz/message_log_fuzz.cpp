// message_log_fuzz.cpp - fuzz target of the message-log walk: the input is
// the battery-backed log section as another task (or a damaged battery) left
// it, after four management rows (block counts and filters). Every walk of
// every log must end and stay inside the section; counts must agree with
// the walks.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/log_tables.h"
#include "base/sram.h"
#include "fuzz_support.h"
#include "parts/message_log.h"

namespace {

using qvfuzz::check;

constexpr std::size_t kRowBytes = sizeof(LogBlockMgRow);

void walk(int log) {
  const int count = log_entry_count(log);
  const int newest = log_newest(log);
  int seen = 0;
  if (newest != -1) {
    for (int j = newest; j != -1; j = log_prev(log, j)) {
      check(log_index_valid(log, j) || log_oldest(log) == 0, "walk reached an invalid index");
      log_entry_start(log, j);
      log_entry_message(log, j);
      log_entry_duration(log, j);
      check(++seen <= count, "backward walk longer than the count");
    }
    check(seen == count, "backward walk shorter than the count");
  }
  int active = 0;
  for (int j = log_oldest(log); j != -1 && newest != -1; j = log_next_active(log, j)) {
    if (log_entry_active(log, j)) ++active;
    check(active <= count, "active walk longer than the count");
  }
  check(log_active_count(log) <= count, "more active entries than entries");
  log_header_time(log);
  log_numbering_kind(log);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  for (int log = 0; log < kMessageLogs; ++log) {
    LogBlockMgRow row{};
    if (size >= kRowBytes * (log + 1)) std::memcpy(&row, data + kRowBytes * log, kRowBytes);
    LogBlockMg[log] = row;
  }
  const std::size_t skip = std::min(size, kRowBytes * kMessageLogs);
  std::memset(LogBlock, 0, kLogBlockSize);
  std::memcpy(LogBlock, data + skip, std::min(size - skip, kLogBlockSize));
  for (int log = -1; log <= kMessageLogs; ++log) walk(log);
  return 0;
}
