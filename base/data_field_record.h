// data_field_record.h - the record of one data display or input field.
//
// The ".crt" loader builds one array of these per screen, ended by a record
// whose value cell is null. The record holds what the field operations of the
// graphics layer read and set, and what the field refresh reads.
#ifndef QV_BASE_DATA_FIELD_RECORD_H
#define QV_BASE_DATA_FIELD_RECORD_H

#include <cstdint>

#include "base/func_link.h"
#include "base/part_records.h"
#include "base/signals.h"

struct KeyLinkRow;
struct FieldPartRec;

// Bit of DataField::attr: the field is hidden (shown as blanks).
constexpr std::uint8_t kFieldHidden = 0x80;
// Bit of DataField::attr: a reader changed the field's decimal count (the
// field then redraws when its count changes).
constexpr std::uint8_t kFieldDecimalsSet = 0x40;
// Bits of DataField::attr2, the field's state byte: linked to the key-in
// buffer, the last read failed or overflowed, redraw forced, skip the next
// redraw, the field shows a scrolled text.
constexpr std::uint8_t kFieldKeyinLinked = 0x01;
constexpr std::uint8_t kFieldReadFailed = 0x02;
constexpr std::uint8_t kFieldRedrawForced = 0x04;
constexpr std::uint8_t kFieldSkipRedraw = 0x20;
constexpr std::uint8_t kFieldScrolled = 0x40;
// Field classes.
constexpr std::uint8_t kFieldInput = 1;
constexpr std::uint8_t kFieldRead = 2;
constexpr std::uint8_t kFieldReadDrawn = 3;
// Data type of a text field (a string input field shows the key-in line).
constexpr std::uint8_t kFieldTypeText = 8;
// Longest short text of a field.
constexpr int kFieldShortText = 4;

struct DataField {
  // Location of the value, the text buffer or the value source; it names the
  // field for data_field_show and data_field_set_attr. Null ends an array.
  const void* value_cell;
  QvFunc reader;           // the value source of a field read through a function
  std::uint8_t call_form;  // 1: the function takes the caller's task index
  std::uint8_t var_kind;   // kind and invert flags of a resolved variable
  std::int16_t char_kind;  // TextItem kind of the field's text
  std::int16_t x;
  std::int16_t y;
  std::uint8_t size;  // bytes of the value
  std::uint8_t color;
  std::uint8_t back_color;
  std::uint8_t attr;         // first attribute byte, bit 7 hidden
  std::int16_t cursor_pos;   // -1 none, else 0 .. size - 1
  std::uint8_t align;        // 0 .. 2
  std::uint8_t field_class;  // 1 input, 2 read, 3 read and drawn
  std::uint8_t data_type;
  std::uint8_t option;    // display format
  std::int16_t decimals;  // -1 none
  std::uint8_t attr2;     // second attribute byte; kFieldSwitchedText: a switched text
  std::uint8_t extra;     // display-side extra byte of FK and FH fields
  std::uint8_t row_count;
  std::uint8_t redraw;  // 1: draw the field again
  char short_text[kFieldShortText + 1];
  std::int16_t field_number;
  SignalLocation var;  // the resolved variable of a direct field
  // The inhibit signal: while it reads on, the field is not drawn and key-in
  // keys are ignored.
  SignalRef enable;
  std::int16_t state_words[3];
  std::uint16_t saved_back_color;
  std::uint8_t first_draw;
  KeyLinkRow* key_link;
  DataField* linked;  // the message column of a history field
  FieldPartRec* part_record;
  PartId part;                // the part the field belongs to
  std::uint32_t part_number;  // set with the part
  // The text the field showed last, which the display side remembers: a
  // block the field owns while kept_text_owned is 1, freed with the field.
  char* kept_text;
  std::uint16_t kept_text_size;
  std::uint8_t kept_text_owned;
  // The value the field showed last (a number; texts are in kept_text), with
  // the decimals and the shown-blank state it had then.
  std::uint64_t kept_value;
  std::int16_t kept_decimals;
  std::uint8_t kept_blank;
  std::uint8_t kept_value_set;  // 1 once kept_value holds a value
  // 1 while the field's reader reports no value (a vacant macro variable):
  // the field shows blanks like a hidden one, and keeps its hidden bit.
  std::uint8_t no_value;
  std::uint8_t inhibit_last;  // state of the inhibit signal at the last pass
  std::uint8_t force_draw;    // 1: draw at the next pass even if unchanged
  // Border colours 1 and 2 that property changes gave the part (bit n of
  // border_set: colour n + 1 given); a part with a drawing of its own draws
  // its border entries in them.
  std::uint8_t border_color[2];
  std::uint8_t border_set;
  // 1 once a property change gave the part its base colour (colour), which
  // an image lamp's drawings are drawn in.
  std::uint8_t base_color_set;
  // The action (1 or 2) of the state that the state machine last drew the
  // input part of the field's identifier in; 0 before. Colours that property
  // changes give an input part of one state reach the field in that state.
  std::int16_t input_state;
};

// The field being refreshed (null outside the refresh).
extern DataField* cur_data_field;

// No data field current.
void data_field_record_reset();

#endif
