// message_log.h - the message logs written by another task, and the links of
// the history parts to them.
#ifndef QV_PARTS_MESSAGE_LOG_H
#define QV_PARTS_MESSAGE_LOG_H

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

// Clears the filtered oldest and newest index and the time-filter flag of a
// log (0 to 3).
void history_filter_reset(int log);

#endif
