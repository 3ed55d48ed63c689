// data_field.h - the record of one data display or input field.
//
// The ".crt" loader builds one array of these per screen, ended by a record
// whose value cell is null. The record holds what the field operations of the
// graphics layer read and set.
#ifndef QV_BASE_DATA_FIELD_H
#define QV_BASE_DATA_FIELD_H

#include <cstdint>

#include "base/part_records.h"

// Bit of DataField::attr: the field is hidden (shown as blanks).
constexpr std::uint8_t kFieldHidden = 0x80;

struct DataField {
  // Location of the value, the text buffer or the value source; it names the
  // field for data_field_show and data_field_set_attr. Null ends an array.
  const void* value_cell;
  std::int16_t char_kind;  // TextItem kind of the field's text
  std::int16_t x;
  std::int16_t y;
  std::uint8_t size;  // bytes of the value
  std::uint8_t color;
  std::uint8_t back_color;
  std::uint8_t attr;          // bit 7 hidden
  std::int16_t cursor_pos;    // -1 none, else 0 .. size - 1
  std::uint8_t align;         // 0 .. 2
  std::uint8_t attr2;         // kFieldSwitchedText: shows a switched text
  std::uint8_t field_class;   // 1 input field
  std::uint8_t data_type;     // 8 text
  std::uint8_t redraw;        // 1: draw the field again
  PartId part;                // the part the field belongs to
  std::uint32_t part_number;  // set with the part
};

#endif
