// message_log_fuzz.cpp - fuzz target of the message-log walk: the input is
// the battery-backed log section as another task (or a damaged battery) left
// it, after four management rows (block counts and filters). Every walk of
// every log must end and stay inside the section; counts must agree with
// the walks. The export text of each log, built by the same walk, must hold
// one line per entry after its four header lines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/history_rows.h"
#include "base/log_tables.h"
#include "base/message_list_rows.h"
#include "base/sram.h"
#include "fuzz_support.h"
#include "parts/history_export.h"
#include "parts/message_log.h"
#include "tovi.h"

namespace {

using qvfuzz::check;

constexpr std::size_t kRowBytes = sizeof(LogBlockMgRow);

// The export of the log through a history part with every column.
void export_text(int log, int count) {
  if (log < 0 || log >= kMessageLogs) return;
  static FlListRow list{};
  FhFormatRow format{};
  for (int c = 0; c < 4; ++c) format.items[c] = static_cast<std::uint8_t>(c + 1);
  const std::uint8_t codes[6] = {1, 3, 4, 5, 7, 8};
  std::memcpy(format.date_codes, codes, 6);
  std::memcpy(format.time_codes, codes, 6);
  const std::uint8_t elapsed[3] = {6, 7, 8};
  std::memcpy(format.elapsed_codes, elapsed, 3);
  format.kind_params[0] = static_cast<std::int16_t>(log);
  HistPartRec part{};
  part.kind = 2;
  part.kind2 = 2;
  part.list = &list;
  part.format = &format;
  char* text = history_export_text(1, &part, log);
  check(text != nullptr, "no export text");
  int lines = 0;
  for (const char* p = text; *p != '\0'; ++p) lines += *p == '\n' ? 1 : 0;
  check(lines == 4 + count, "export lines differ from the entry count");
  f_free(text);
}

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
  export_text(log, count);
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
