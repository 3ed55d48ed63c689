// crt_fields_internal.h - the data-field records of a ".crt" member: F, FF, FN, FI,
// FJ, FK and FS, their shared steps, the parser of call texts and the two
// value readers of key fields.
//
// Each parser reads one record line (the keyword first) into the rows the
// ".crt" reader hands it and gives 0, or -1 when the record does not fit
// (no value source, a count or index outside its list). On -1 the caller
// drops the whole member, so a parser may leave its rows half filled.
#ifndef QV_BASE_CRT_FIELDS_INTERNAL_H
#define QV_BASE_CRT_FIELDS_INTERNAL_H

#include <cstdint>
#include <initializer_list>

#include "base/field_param_rows.h"
#include "base/keyin_records.h"
#include "datafunc/qvfunc_table.h"

// The rows of one data field.
struct CrtFieldRows {
  CrtFieldRec* rec;
  DataField* field;
  FieldPartRec* part;
};

// The layout box of a field record.
struct FieldBox {
  std::int16_t centring;  // 0: offsets from the top left corner
  std::int16_t limit;     // 1: at most max_chars columns
  std::int16_t max_chars;
  std::int16_t vertical;  // 8: rows centred as a block
  std::int16_t x_offset;
  std::int16_t y_offset;
  std::int16_t width;
  std::int16_t height;
};

// Where the text of a field goes in its box.
struct FieldPlace {
  std::int16_t x;
  std::int16_t y;
  std::int16_t columns;
  std::int16_t rows;
};

// The largest text kind and palette index a record may give (a negative
// text kind names a line of the message-kind table).
constexpr int kRecordKindLast = 4;
constexpr int kRecordColorLast = 255;

// Ends the field record of a part whose value source is a row of the QV
// function table: the record takes the row's name and the row, the part
// record the field's value cell.
void crt_field_finish_row(const CrtFieldRows& rows, QvRowId row);

// True when no value passes last (the values a record gives as one of a
// fixed set: kinds, modes, colours). Negative values are the caller's.
bool values_up_to(std::initializer_list<int> values, int last);

// True when every value is a palette index, 0 to kRecordColorLast: colours
// kept in signed fields, which are drawn through the palette's 256 entries.
bool palette_indexes(std::initializer_list<int> values);

// The character kind of a record's kind value: -n takes entry n of the table
// (kind 0 when the table has no such entry).
std::int16_t msg_char_kind(std::int16_t kind, const MsgKindTable* table);

// Places the text of character kind kind in the box at (x, y).
FieldPlace field_layout(int x, int y, const FieldBox& box, int kind);

// Resolves an enable signal: a name of the "GetILStatus" or "PC_B" families
// with a bit 0 to 7 gives its SignalRef; anything else no signal.
void field_enable_signal(SignalRef* signal, const char* name, int bit);

// Parses a call text "name(a,b,...)" into its argument block (at most 15
// slots; the value of a PMC real writer takes two) and returns the slots filled. Fewer
// slots than the function takes show "QVfunc argument is wrong" with the
// text. name gets the function name (qvfunc_name_read).
int qvfunc_call_parse(const char* text, QvFuncArgs* args, char (&name)[kQvFuncNameMax + 1]);

// The record parsers.
int crt_read_f(const char* line, const CrtFieldRows& rows, const MsgKindTable* kinds);
int crt_read_ff(const char* line, const CrtFieldRows& rows, QvFuncArgs* params,
                const MsgKindTable* kinds);
int crt_read_fn(const char* line, const CrtFieldRows& rows, QvFuncArgs* params, KeyLinkRow* link,
                const MsgKindTable* kinds);
int crt_read_fi(const char* line, const CrtFieldRows& rows, KeyInFieldRec* keyin,
                const MsgKindTable* kinds);
int crt_read_fj(const char* line, const CrtFieldRows& rows, KeyInFieldRec* keyin,
                const MsgKindTable* kinds);
// args: the first of the field's two FKPrm2Lst rows.
int crt_read_fk(const char* line, const CrtFieldRows& rows, FkParamRow* fk, QvFuncArgs* args,
                KeyLinkRow* link, const MsgKindTable* kinds);
int crt_read_fs(const char* line, const CrtFieldRows& rows, FsParamRow* fs, KeyLinkRow* link,
                const MsgKindTable* kinds);

// FKfunc and FKfuncDouble, the value sources of key fields, are declared in
// datafunc/call_text.h.

#endif
