// log_tables.cpp - the tables of the message logs and the history links.
#include "base/log_tables.h"

LogBlockMgRow LogBlockMg[kMessageLogs] = {};
LogBlockDataRec LogBlockData = {};
ALTableRow ALTable[kHistoryLinks] = {};

void history_redraw_reset() {
  for (std::int32_t& w : LogBlockData.redraw) w = 0;
}

void log_tables_reset() {
  for (LogBlockMgRow& row : LogBlockMg) row = {};
  LogBlockData = {};
  for (ALTableRow& row : ALTable) row = {};
}
