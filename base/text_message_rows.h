// text_message_rows.h - the rows of the text messages (FT) of a screen: the
// file, call, symbol, display and part rows, the table that holds them per
// screen, and the scroll nodes of scrolled text messages and string fields.
#ifndef QV_BASE_TEXT_MESSAGE_ROWS_H
#define QV_BASE_TEXT_MESSAGE_ROWS_H

#include <cstddef>
#include <cstdint>

#include "base/data_field_record.h"
#include "base/drawing_rows.h"
#include "base/func_link.h"
#include "base/part_records.h"

// Value to field of an FT record: 1 char_kind; 2, 3 x, y; 4 size; 5 back
// colour (field, symbol row); 6, 7 file names; 8 source_kind (3: the number
// comes from the action call, value 21); 9 number; 10 to 15 values10; 16, 17
// box width and height; 18 highlight (1: a found message is shown on its
// row's back colour); 19 symbol row value19 (alignment); 20 value20; 21 the
// action call; 22 second_value (1: the highlight call, value 23, gives a second
// value); 24, 25 value1, value2 (compared with the second value); 26, 27
// symbol row fill1, color1 (fill and text colour of display state 1); 28, 29
// symbol row value28, value29; 30 the symbol member; 31 part_number; 32, 33
// the enable signal of the field. The back colour (value 5) is the fill of
// display state 0.

// The file row of a text message (FTPrmLst).
struct FtFileRow {
  char name[kPartFileNameMax + 1];
  char name2[kPartFileNameMax + 1];
  std::int32_t shown;  // message number shown, -1 after loading
  std::uint8_t found;  // 1: the file has a row of the number shown
};

// An action or highlight call of a text message.
struct FtCallRow {
  QvFuncArgs args;
  QvFunc function;  // null: the row is free
  std::uint8_t task_index_flag;
};

// The two words of a text message's slot.
struct FtSlot {
  std::int16_t value28;
  std::int16_t value29;
};

// The drawing of a text message: its box, its symbol member's display list
// and element rows (owned by the symbol list) and its slot.
struct FtDisplayRow {
  std::int16_t box_width;
  std::int16_t box_height;
  DisplayList* list;
  CrtCrdRow* rows;
  FtSlot* slot;
};

// The symbol row of a text message (in the screen's FtTable).
struct FtSymbolRow {
  FtDisplayRow* display_row;
  std::int16_t value28;
  std::int16_t value29;
  std::int16_t x;
  std::int16_t y;
  std::int16_t char_kind;
  std::uint8_t value19;
  std::uint8_t fill1;   // fill of display state 1
  std::uint8_t color1;  // text colour of display state 1
  std::uint8_t back_color;  // fill of display state 0
  char symbol_name[kPartFileNameMax + 1];
  std::int16_t char_count;
  std::int16_t text_offset;
  // Run-time state: the display state drawn (0 normal, 1 second value
  // matched or blinking, 2 found and highlighted) and the blink flag (the
  // second value equals value 2).
  std::int8_t shown_state;
  std::uint8_t blink;
};

// The part row of a text message (its FFPrmLst row): line_count is the
// number of rows of the text-message file searched for a message; values10
// are the PMC type code, byte address, data type (0 byte, 1 word), start
// bit, bit count and the constant message number of source kind 2.
struct FtParamRow {
  FtFileRow* file;
  std::int32_t line_count;
  std::int16_t values10[6];
  std::uint16_t source_kind;
  std::int16_t char_kind;
  std::int16_t box_width;
  std::int16_t box_height;
  DataField* field;
  std::int16_t x;
  std::int16_t y;
  std::uint8_t size;
  std::uint8_t highlight;
  std::uint8_t value20;
  std::uint8_t second_value;
  std::int16_t value1;
  std::int16_t value2;
  std::int16_t action_row;     // -1 none
  std::int16_t highlight_row;  // -1 none
  std::int16_t part_number;
  // Low 4 bits: 1 the file is read from drive A:, 0 the container member;
  // kFtReload: read the shown row again.
  std::uint8_t file_flag;
  FtSymbolRow* symbol;
  std::uint8_t reload_countdown;  // passes that read the shown row again
};
constexpr std::uint8_t kFtSourceMask = 0x0F;
// The index in values10 of the constant message number.
constexpr int kFtConstantValue = 5;
constexpr std::uint8_t kFtReload = 0x10;

// The text messages of a screen: their call rows, symbol rows, display rows,
// slots and the one character buffer of their texts.
struct FtTable {
  FtCallRow* actions;     // null when none is in use
  FtCallRow* highlights;  // null when none is in use
  FtSymbolRow* symbols;
  FtDisplayRow* displays;
  FtSlot* slots;
  char* chars;  // total bytes, null for a total of 0
  std::int32_t total;
};

// ---- scroll nodes of text messages and string fields ------------------------------------

// Most seek points of a scroll node.
constexpr int kScrollSeekPoints = 8;

// A point of a scrolled text: its text position and the lines before it.
struct ScrollSeekPoint {
  std::int32_t text_pos;
  std::int16_t lines_before;
};

// The scroll state of one scrolled text-message part or string field, kept
// by the display side in the list txtmsg_scroll_nodes (sorted by id); the
// parameter row of its field links it, and the screen's release unlinks and
// frees it with its text.
struct TxtMsgScrollNode {
  std::int16_t id;  // the part's identifier or the field number
  std::int16_t position;
  std::int16_t total_lines;
  std::int16_t lines_per_page;
  std::int16_t chars_per_line;
  std::int16_t page;
  std::int16_t page_count;
  char* text;  // an owned text buffer (text-message parts), or null
  std::int16_t request;
  std::uint8_t pending;
  ScrollSeekPoint seek[kScrollSeekPoints];
  std::int32_t first_line_pos;
  TxtMsgScrollNode* next;
};

// Head of the scroll nodes of the text-message parts and scrolled string
// fields; the release of a screen frees those of its fields.
extern TxtMsgScrollNode* txtmsg_scroll_nodes;

// The scroll nodes freed.
void text_message_rows_reset();

#endif
