// crt_messages_internal.h - the message records of a ".crt" member: text messages
// (FT), message lists (FL), image lamps (FM) and message histories (FH).
//
// Each parser reads one record line into the rows the ".crt" reader hands it
// and gives 0, or -1 when the record does not fit its rows (a count or index
// outside its list, a missing continuation line, a full no-action list).
#ifndef QV_BASE_CRT_MESSAGES_INTERNAL_H
#define QV_BASE_CRT_MESSAGES_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/field_param_rows.h"
#include "base/history_rows.h"
#include "base/image_lamp_rows.h"
#include "base/message_list_rows.h"
#include "base/text_message_rows.h"
#include "loaders/crt_fields_internal.h"

// Reads the next line of the open member into buffer: 0, or -1 at its end.
using CrtLineReader = int (*)(char* buffer, std::size_t size);

// The rows of a text message and the screen's action and highlight calls.
// The parser takes the next free call row of a list (rows in use of its
// capacity) and counts it.
struct CrtFtRows {
  FtParamRow* ft;
  FtFileRow* file;
  FtSymbolRow* symbol;
  FtCallRow* actions;
  int action_count;
  int action_capacity;
  FtCallRow* highlights;
  int highlight_count;
  int highlight_capacity;
};

// The rows of a message history.
struct CrtFhRows {
  HistPartRec* hist;
  FlListRow* list;
  DataField* msg_field;
  FhFormatRow* format;
  FhMsgRow* message;
};

int crt_read_ft(const char* line, const CrtFieldRows& rows, CrtFtRows* ft,
                const MsgKindTable* kinds);
// Reads the "TC " lines that follow through read_line.
int crt_read_fl(const char* line, const CrtFieldRows& rows, FlParamRow* fl, FlListRow* list,
                const MsgKindTable* kinds, CrtLineReader read_line);
int crt_read_fm(const char* line, const CrtFieldRows& rows, FmParamRow* fm, FmLampRow* lamp);
int crt_read_fh(const char* line, const CrtFieldRows& rows, const CrtFhRows& fh,
                const MsgKindTable* kinds);

#endif
