// log_tables.h - the tables of the message logs that another task writes, and
// the history links through which the logs reach the history parts of the
// loaded screens (the ".crt" reader enters and removes the links).
#ifndef QV_BASE_LOG_TABLES_H
#define QV_BASE_LOG_TABLES_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

struct HistPartRec;

constexpr int kMessageLogs = 4;
constexpr int kHistoryLinks = 30;

// Management row of a log (12 bytes).
struct LogBlockMgRow {
  std::int32_t blocks;  // 0: the log is not used; written outside the system
  std::uint16_t filtered_oldest;
  std::uint16_t filtered_newest;  // 0xFFFF empty
  std::uint8_t time_filter;
  std::uint8_t keep_filter;
  std::uint8_t reserved[2];
};
static_assert(sizeof(LogBlockMgRow) == 12);
static_assert(offsetof(LogBlockMgRow, filtered_oldest) == 4);
static_assert(offsetof(LogBlockMgRow, time_filter) == 8);

// Change words (set to 1 by the writer task) and redraw words per log.
struct LogBlockDataRec {
  std::int32_t changed[kMessageLogs];
  std::int32_t redraw[kMessageLogs];
};
static_assert(sizeof(LogBlockDataRec) == 32);
static_assert(offsetof(LogBlockDataRec, redraw) == 16);

// History link n (1 to 30) at row n - 1: the screen holding the history part
// and the part.
struct ALTableRow {
  std::int16_t screen;
  std::uint8_t reserved[2];
  HistPartRec* part;
};

extern "C" {
QV_EXPORT extern LogBlockMgRow LogBlockMg[kMessageLogs];
QV_EXPORT extern LogBlockDataRec LogBlockData;
QV_EXPORT extern ALTableRow ALTable[kHistoryLinks];
}

// Clears the redraw-pending words of the four message logs.
void history_redraw_reset();

// The message logs and history links cleared.
void log_tables_reset();

#endif
