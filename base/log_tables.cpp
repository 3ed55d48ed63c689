// log_tables.cpp - the tables of the message logs and the history links.
#include "base/log_tables.h"

LogBlockMgRow LogBlockMg[kMessageLogs] = {};
LogBlockDataRec LogBlockData = {};
ALTableRow ALTable[kHistoryLinks] = {};
