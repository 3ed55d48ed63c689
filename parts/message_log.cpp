// message_log.cpp - reading the four message logs that another task keeps in
// the battery-backed section: the walk over each log's ring (oldest and
// newest entry, next and previous, active entries, counts, durations), the
// time filter of the management rows and the history links.
//
// The logs come from outside the runtime and survive power cycles, so every
// index read from them is checked against the log's ring before an entry is
// read: a ring never reaches past the section, and a log whose oldest or
// newest index lies outside its ring counts as empty.
#include "parts/message_log.h"

#include <cstring>

#include "base/byte_order.h"
#include "base/date_texts.h"
#include "base/screen_lists.h"
#include "base/sram.h"
#include "base/startup_config.h"

namespace {

constexpr int kBlockBytes = 3628;
constexpr int kRingEntries = 300;
constexpr int kEntryBytes = 12;
constexpr int kRingOffset = 28;
constexpr int kNumberingOffset = 10;
constexpr int kOldestOffset = 12;
constexpr int kNewestOffset = 14;
constexpr int kHeaderTimeOffset = 16;
constexpr std::uint16_t kNoFilteredEntry = 0xFFFF;
constexpr std::uint8_t kNoLogNumbering = 0x80;

const std::uint8_t* block_of(int log) { return LogBlock + kBlockBytes * log; }

// True for a log number 0 to 3 whose management row says it is used.
bool log_used(int log) { return log >= 0 && log < kMessageLogs && LogBlockMg[log].blocks > 0; }

bool filtering(int log) {
  return LogBlockMg[log].time_filter != 0 || LogBlockMg[log].keep_filter != 0;
}

// Entries of a used log's ring: 300 per block, and never past the end of the
// section (a block count that reaches beyond it is cut there).
int ring_length(int log) {
  const long room = (static_cast<long>(kLogBlockSize) - kBlockBytes * log - kRingOffset) /
                    kEntryBytes;
  const long wanted = static_cast<long>(kRingEntries) * LogBlockMg[log].blocks;
  return static_cast<int>(wanted < room ? wanted : room);
}

bool in_ring(int log, int j) { return j >= 0 && j < ring_length(log); }

const std::uint8_t* entry_of(int log, int j) {
  return block_of(log) + kRingOffset + kEntryBytes * j;
}

// A time field of the log: an unsigned count of seconds.
ClockTime time_at(const std::uint8_t* field) { return time_of_field(le_u32(field)); }

// The oldest and newest index a walk of a used log uses: the filtered ones
// while filtering, else the block's. Both are -1 for an empty log, and for
// a log whose indexes lie outside its ring.
struct Ends {
  int oldest;
  int newest;
};

Ends ends_of(int log) {
  int oldest;
  int newest;
  if (filtering(log)) {
    const LogBlockMgRow& row = LogBlockMg[log];
    oldest = row.filtered_oldest;
    newest = row.filtered_newest == kNoFilteredEntry ? -1 : row.filtered_newest;
  } else {
    oldest = le_i16(block_of(log) + kOldestOffset);
    newest = le_i16(block_of(log) + kNewestOffset);
  }
  if (newest == -1 || !in_ring(log, oldest) || !in_ring(log, newest)) return {-1, -1};
  return {oldest, newest};
}

}  // namespace

// ---- ends of the ring ----------------------------------------------------------------------

std::int16_t log_oldest(int log) {
  if (!log_used(log)) return 0;
  const Ends e = ends_of(log);
  return static_cast<std::int16_t>(e.newest == -1 ? 0 : e.oldest);
}

std::int16_t log_newest(int log) {
  if (!log_used(log)) return -1;
  return static_cast<std::int16_t>(ends_of(log).newest);
}

// ---- steps -------------------------------------------------------------------------------------

std::int16_t log_prev(int log, int j) {
  if (!log_used(log) || !in_ring(log, j)) return -1;
  const Ends e = ends_of(log);
  if (e.newest == -1 || j == e.oldest) return -1;
  return static_cast<std::int16_t>(j == 0 ? ring_length(log) - 1 : j - 1);
}

std::int16_t log_next(int log, int j) {
  if (!log_used(log) || !in_ring(log, j)) return -1;
  const Ends e = ends_of(log);
  if (e.newest == -1 || j == e.newest) return -1;
  return static_cast<std::int16_t>(j == ring_length(log) - 1 ? 0 : j + 1);
}

bool log_entry_active(int log, int j) {
  return log_used(log) && in_ring(log, j) && le_u32(entry_of(log, j) + 4) == 0;
}

// Steps with step until an active entry; at most one lap of the ring.
template <typename Step>
std::int16_t step_to_active(int log, int j, Step step) {
  if (!log_used(log)) return -1;
  for (int n = ring_length(log); n > 0; --n) {
    j = step(log, j);
    if (j == -1 || log_entry_active(log, j)) return static_cast<std::int16_t>(j);
  }
  return -1;
}

std::int16_t log_prev_active(int log, int j) { return step_to_active(log, j, log_prev); }
std::int16_t log_next_active(int log, int j) { return step_to_active(log, j, log_next); }

// ---- counts ------------------------------------------------------------------------------------

int log_entry_count(int log) {
  if (!log_used(log)) return 0;
  const Ends e = ends_of(log);
  if (e.newest == -1) return 0;
  if (e.oldest == 0) return e.newest + 1;
  if (e.oldest <= e.newest) return e.newest - e.oldest + 1;
  return ring_length(log) - e.oldest + e.newest + 1;
}

int log_active_count(int log) {
  const std::int16_t newest = log_newest(log);
  if (newest == -1) return 0;
  int count = log_entry_active(log, newest) ? 1 : 0;
  for (std::int16_t j = log_prev_active(log, newest); j != -1; j = log_prev_active(log, j)) {
    ++count;
  }
  return count;
}

bool log_index_valid(int log, int j) {
  if (!log_used(log) || !in_ring(log, j)) return false;
  return log_oldest(log) != 0 || j <= log_newest(log);
}

// ---- entries -------------------------------------------------------------------------------

ClockTime log_entry_start(int log, int j) {
  return log_used(log) && in_ring(log, j) ? time_at(entry_of(log, j)) : 0;
}

ClockTime log_entry_end(int log, int j) {
  return log_used(log) && in_ring(log, j) ? time_at(entry_of(log, j) + 4) : 0;
}

std::uint16_t log_entry_message(int log, int j) {
  return log_used(log) && in_ring(log, j) ? le_u16(entry_of(log, j) + 8) : 0;
}

ClockTime log_header_time(int log) {
  return log_used(log) ? time_at(block_of(log) + kHeaderTimeOffset) : 0;
}

std::uint8_t log_numbering_kind(int log) {
  return log_used(log) ? block_of(log)[kNumberingOffset] : kNoLogNumbering;
}

std::int64_t log_entry_duration(int log, int j) {
  if (!log_index_valid(log, j)) return 0;
  const ClockTime start = log_entry_start(log, j);
  if (log_entry_active(log, j)) return elapsed_time(clock_now(), start);
  return elapsed_time(log_entry_end(log, j), start);
}

std::int16_t log_raw_oldest(int log) {
  if (!log_used(log)) return -1;
  const int j = le_i16(block_of(log) + kOldestOffset);
  return static_cast<std::int16_t>(in_ring(log, j) ? j : -1);
}

std::int16_t log_raw_newest(int log) {
  if (!log_used(log)) return -1;
  const int j = le_i16(block_of(log) + kNewestOffset);
  return static_cast<std::int16_t>(in_ring(log, j) ? j : -1);
}

int log_ring_length(int log) { return log_used(log) ? ring_length(log) : 0; }

// ---- filter, links and redraw requests ---------------------------------------------------------

void history_filter_reset(int log) {
  if (log < 0 || log >= kMessageLogs) return;
  LogBlockMg[log].filtered_oldest = 0;
  LogBlockMg[log].filtered_newest = 0;
  LogBlockMg[log].time_filter = 0;
}

HistPartRec* history_part_of_link(int n) {
  if (n < 1 || n > kHistoryLinks) return nullptr;
  const ALTableRow& row = ALTable[n - 1];
  if (row.screen < 0 || row.screen >= Max_Op_Sc || ScreenFlg == nullptr) return nullptr;
  return ScreenFlg[row.screen] == 1 ? row.part : nullptr;
}

std::int32_t log_redraw_request(int log) {
  return log >= 0 && log < kMessageLogs ? LogBlockData.redraw[log] : 0;
}
