// text_message_internal.h - the text-message part and its scrolling.
#ifndef QV_PARTS_TEXT_MESSAGE_INTERNAL_H
#define QV_PARTS_TEXT_MESSAGE_INTERNAL_H

#include <cstdint>

#include "base/field_param_rows.h"
#include "base/text_message_rows.h"
#include "parts/parts_qvfuncs.h"

// Text buffer of the scroll node of a text-message field.
constexpr int kTxtMsgScrollText = 2029;

// The scroll nodes (TxtMsgScrollNode, base/text_message_rows.h) of the scrolled
// parts and fields are kept in txtmsg_scroll_nodes (base/text_message_rows.h); the
// ".crt" release frees those of its screen.

struct DataField;

// Most characters of a scrolled text-message text.
constexpr int kTxtMsgScrollChars = 2000;

// The text position after the line that starts at pos, by the wrapping rule
// of n characters a line ("\n" ends a line early and is skipped, also after
// a full line; a line never ends inside a double-byte character); length
// (may be null) receives the characters the line shows.
int txtmsg_line_end(const char* text, int pos, int n, int* length);
// Longest row of a text-message file, line feed included.
constexpr int kTxtMsgRowMax = 2028;
// Reads the next row of a text-message file (src_file_gets of the source)
// into row, which holds kTxtMsgRowMax + 1 bytes; a longer row is skipped up
// to its line feed, so that its rest is never taken for a row. Null at the
// end of the file.
char* txtmsg_row_gets(int source, char* row, void* handle);
// The part's line count: the rows of its text-message file that are
// searched, exported and imported (the record's unsigned 32-bit number after
// the source kind); 0 reads no row, a count past the signed range every row.
int txtmsg_line_count(const FtParamRow& ft);
// The text of a text-message file row that carries the number (a bit row
// at columns 6 to 10, another at columns 0 to 4 followed by a blank), from
// column 28 (empty in a shorter row), with its text and back colours
// (columns 20 and 24; either pointer may be null); null for another row.
const char* txtmsg_row_text(const char* row, bool bit_row, std::int32_t number, int* colour,
                            int* back);
// True when the number chooses no message (no bit set, or 0).
bool txtmsg_no_message(const FtParamRow& ft, std::int32_t number);
// Opens the part's text-message file: the file on drive A: while the part
// reads from there, else its container member (by the language's name with
// multi-language texts when the part's multi-language byte, value 20 of its
// record, is 1); source receives the kind for src_file_gets and
// src_file_close. Null when it cannot be opened.
void* txtmsg_source_open(const FtParamRow& ft, int* source);
// Reads the file row of the number among the first txtmsg_line_count rows:
// its text (from column 28 to the line end, at most size - 1 bytes) and its
// text and back colours; false when the file cannot be opened or has no such
// row there.
bool txtmsg_read_row(const FtParamRow& ft, std::int32_t number, char* text, int size, int* colour,
                     int* back);

// ---- texts on the memory card (parts/txtmsg_export.cpp) ----

// Imports the export file "B:\name" (name checked; at most the part's line
// count of rows after its heading) into the part's file on drive A:, written
// through a temporary file, which the part reads from its next pass on: 0; the mount's
// result; 2 no such file, or not an export file of edition 1.1 or older; 5
// the A: file could not be written (it is removed and the part keeps its
// container member).
int txtmsg_import(FtParamRow& ft, const char* name);

// ---- scrolling (parts/text_scroll.cpp) ----

// Sets the node of a text-message part up for text: lines per page and
// characters per line from the part's box, the text (at most
// kTxtMsgScrollChars) into the node's buffer, its lines, pages and seek
// points; position and page 1 (0 and counts 0 without a whole line or text).
void txtmsg_scroll_setup(TxtMsgScrollNode* node, const FtParamRow& ft, const char* text);
// Serves a pending request of a text-message node: the first shown line
// moves to the requested one (through the nearest seek point); the request
// is cleared.
void txtmsg_scroll_serve(TxtMsgScrollNode* node);
// The text of a scrolled string field from its first shown line: counts the
// field's lines of text (pages from the field's line count), serves a
// pending request, and gives text from the first shown line.
const char* scroll_field_text(DataField* field, TxtMsgScrollNode* node, const char* text);
// The field (and its parameter row) that a scroll id names among the shown
// screens: a text-message part by its part id, or a string field marked
// scrollable by its field number; false when none.
bool txtmsg_part_of_id(std::int32_t id, DataField** field, FieldParamRow** row);

// qv_txtmsg (parts/parts_qvfuncs.h): the value source of "FT" fields, one
// refresh pass of the part; the empty text.

#endif
