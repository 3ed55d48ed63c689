// message_log.h - the message logs written by another task, and the links of
// the history parts to them.
#ifndef QV_PARTS_MESSAGE_LOG_H
#define QV_PARTS_MESSAGE_LOG_H

#include "base/date_texts.h"
#include "base/log_tables.h"

// The log tables and the history links are declared in base/log_tables.h.

// ---- history output requests ----

// Key of the history output requests in LinkList.
constexpr std::int16_t kHistRequestKey = 1;
// State of a request the other task has finished.
constexpr std::uint8_t kHistRequestDone = 2;

// Details of a history output request (the record grows with its pointer;
// the other fields keep their places).
struct HistOutDetails {
  std::uint8_t language;     // current language index
  std::uint8_t mlt_flag;     // multi-language flag
  std::uint8_t log;          // log number 0 to 3
  std::uint8_t link;         // history link number
  std::uint8_t reserved1;
  std::uint8_t period_flag;  // the caller's flag when a period was given
  char tmg_member[14];       // TMG member of the part
  HistPartRec* part;
  std::uint32_t period_start;
  std::uint32_t period_end;
  std::uint8_t reserved2[4];
};
static_assert(offsetof(HistOutDetails, log) == 2);
static_assert(offsetof(HistOutDetails, tmg_member) == 6);

// A history output request, the payload of a LinkList node of key 1: made by
// the history export, carried out by another task (result, state and the
// next file number), collected and freed by the screen loop. Name and
// details are owned by the request.
struct HistOutRequest {
  std::uint8_t device;  // output device 0 to 2
  std::uint8_t reserved1[3];
  char* name;                // output file name or text
  std::int16_t result;       // set by the other task
  std::uint8_t state;        // 1 working, kHistRequestDone finished
  std::uint8_t numbered;     // 1 when the name holds '?': keep the file number
  std::uint16_t file_number;
  std::uint8_t reserved2[2];
  HistOutDetails* details;
};

// ---- the walk over a log's ring ----
// Log numbers are 0 to 3; a larger number or a log whose block count is 0
// (or less) counts as no log. Indexes are entries of the log's ring; -1 is
// none. While the time filter or the keep filter of the log's management row
// is set, the walks use its filtered oldest and newest indexes. A log whose
// oldest or newest index lies outside its ring counts as empty.

// The oldest index (0 for no log or an empty log) and the newest (-1 for no
// log or an empty log).
std::int16_t log_oldest(int log);
std::int16_t log_newest(int log);
// The entry before j (after the last one of the ring comes the first when
// stepping back from 0), -1 when j is the oldest; the entry after j, -1 when
// j is the newest.
std::int16_t log_prev(int log, int j);
std::int16_t log_next(int log, int j);
// The same, going on until an entry that is still active (end time 0).
std::int16_t log_prev_active(int log, int j);
std::int16_t log_next_active(int log, int j);
// Entries from the oldest to the newest; active entries among them.
int log_entry_count(int log);
int log_active_count(int log);
// j lies in the ring and, unless the oldest index is not 0, at or before the
// newest.
bool log_index_valid(int log, int j);
bool log_entry_active(int log, int j);
// Fields of entry j and of the log's block (0 for no log or an index outside
// the ring; the numbering kind of no log is 0x80). The times are the log's
// unsigned 32-bit fields, widened.
ClockTime log_entry_start(int log, int j);
ClockTime log_entry_end(int log, int j);
std::uint16_t log_entry_message(int log, int j);
ClockTime log_header_time(int log);
std::uint8_t log_numbering_kind(int log);
// How long entry j lasted (up to now while active), as elapsed_time gives
// it; 0 for an invalid index.
std::int64_t log_entry_duration(int log, int j);

// The oldest and newest index as the writer left them, without the filter
// (-1 for no log, an empty log or an index outside the ring), and the
// entries of the log's ring (0 for no log).
std::int16_t log_raw_oldest(int log);
std::int16_t log_raw_newest(int log);
int log_ring_length(int log);

// Clears the filtered oldest and newest index and the time-filter flag of a
// log (0 to 3).
void history_filter_reset(int log);
// The history part of link n (1 to 30) when its screen is loaded; else null.
HistPartRec* history_part_of_link(int n);
// The redraw word of a log (0 for no log).
std::int32_t log_redraw_request(int log);

#endif
