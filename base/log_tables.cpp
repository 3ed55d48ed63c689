// log_tables.cpp - the tables of the message logs and the history links.
#include "base/log_tables.h"

LogBlockMgRow LogBlockMg[kMessageLogs] = {};
LogBlockDataRec LogBlockData = {};
ALTableRow ALTable[kHistoryLinks] = {};

void log_tables_reset() {
  for (LogBlockMgRow& row : LogBlockMg) row = {};
  LogBlockData = {};
  for (ALTableRow& row : ALTable) row = {};
}
