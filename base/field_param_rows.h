// field_param_rows.h - the rows the ".crt" reader keeps for the data fields
// of a screen: the field records by name, the part records with their input
// limits, the parameter rows of key fields (FK) and PMC string fields (FS),
// and the parameter row of each field (FFPrmLst), which holds the part row of
// a text message, message list, image lamp or message history. The parts and
// display code reads the rows. Rows start zeroed; a value a line does not
// give stays 0.
#ifndef QV_BASE_FIELD_PARAM_ROWS_H
#define QV_BASE_FIELD_PARAM_ROWS_H

#include <cstddef>
#include <cstdint>

#include "base/data_field_record.h"
#include "base/func_link.h"
#include "base/history_rows.h"
#include "base/image_lamp_rows.h"
#include "base/message_list_rows.h"
#include "base/part_records.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/text_message_rows.h"

// Bytes of a field record's name (39 characters and the terminator).
constexpr std::size_t kCrtFieldNameSize = 40;

// The record of a data field by name (one per data field).
struct CrtFieldRec {
  char name[kCrtFieldNameSize];  // variable name, call text or reader name
  // The QV function table row that the name begins with, looked up once
  // when the record is read (null: none).
  const QvFuncRow* row;
  DataField* field;              // the linked data field
  PartId id;
  std::uint32_t companion;  // set with the stamped identifier
};

// The part record of a data field: value source and input limits.
struct FieldPartRec {
  const void* value_source;  // a copy of the field's value cell after parsing
  double lower;
  double upper;
  PartId id;
};

// Character kinds of the current language for data fields whose kind is
// given as -n (entry n, counted from 1). No table: kinds is null.
struct MsgKindTable {
  const std::uint8_t* kinds;
  int count;
};

// The parameter row of an FK field (FKPrmLst).
struct FkParamRow {
  QvFunc function;   // the reader the call text names
  QvFuncArgs* args;  // the first of the field's two FKPrm2Lst rows
  std::int32_t reserved[2];
  KeyLinkRow* key_link;
  std::uint8_t data_type;
  std::uint8_t task_index_flag;
  DataField* field;  // the key field whose attributes the read sets
};

// FKfunc and FKfuncDouble, the value sources of key fields, are declared in
// datafunc/call_text.h.

// The parameter row of an FS field: where a PMC string is shown and which
// readers and byte variable serve it.
struct FsParamRow {
  std::uint8_t char_kind;
  std::int16_t x;
  std::int16_t y;
  std::uint8_t size;
  std::uint8_t color;
  std::uint8_t back_color;
  // Reader numbers in the order of the record's values 9, 10, 12, 11, 13 .. 18.
  std::int16_t readers[10];
  DataField* field;
  SignalLocation var;  // the byte variable
  std::uint8_t var_kind;
  std::uint8_t var_bit;
};

// FF and FN fields keep their argument block here; FS, FT, FL, FM and FH
// records their part rows. A text-message part or a scrolled string field
// also links its scroll node here.
struct FieldParamRow {
  FieldParamRow() : args{}, scroll(nullptr) {}

  union {
    QvFuncArgs args;
    FsParamRow fs;
    FtParamRow ft;
    FlParamRow fl;
    FmParamRow fm;
    HistPartRec hist;
  };
  TxtMsgScrollNode* scroll;  // null: not scrolled
};

#endif
