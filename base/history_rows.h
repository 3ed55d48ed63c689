// history_rows.h - the rows of the message histories (FH): the layout, the
// message buffer and the part record of a history, whose list state is a
// message list's (base/message_list_rows.h).
#ifndef QV_BASE_HISTORY_ROWS_H
#define QV_BASE_HISTORY_ROWS_H

#include <cstddef>
#include <cstdint>

#include "base/data_field_record.h"
#include "base/message_list_rows.h"

// Names of a message-history list state.
constexpr std::size_t kHistNameMax = 12;

// The layout of a message history (FHFmtPrmLst).
struct FhFormatRow {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;       // record's width less 1
  std::int16_t height;      // record's height less 1
  std::uint8_t items[4];    // column items: 1 date, 2 time, 3 elapsed time, 4 message
  std::uint8_t options[3];  // separator options after columns 1 to 3
  std::uint8_t date_codes[6];
  char date_seps[5];
  std::uint8_t time_codes[6];
  char time_seps[5];
  std::uint8_t elapsed_codes[3];
  char elapsed_seps[3];
  std::uint8_t value33;
  std::int16_t value34;
  std::int16_t value38;
  std::int16_t msg_line_height;
  std::int16_t date_line_height;
  std::int16_t column_x[4];      // dots on the screen
  std::int16_t column_width[4];  // characters
  std::int16_t reserved[3];
  std::int16_t kind_params[4];  // by history kind; kinds 2 to 4: the log index first
};

// The message buffer of a message history (FHMsgPrmLst).
constexpr std::size_t kHistMsgText = 256;
struct FhMsgRow {
  char text[kHistMsgText];
};

// The part record of a message history (its FFPrmLst row).
struct HistPartRec {
  std::uint8_t number;  // history number 1 to 30
  std::uint8_t value29;
  std::uint8_t six;
  std::uint8_t value48;
  std::int16_t words[4];
  std::uint8_t one;
  std::uint8_t value31;
  std::uint8_t value24;
  std::uint8_t kind;  // 0 to 4
  std::uint8_t kind2;
  DataField* msg_field;
  DataField* date_field;
  FlListRow* list;
  FhFormatRow* format;
  FhMsgRow* message;
  std::uint8_t state;
};

#endif
