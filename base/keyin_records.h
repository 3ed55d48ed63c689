// keyin_records.h - the key-in records that the ".crt" reader makes and the
// key-in line of the executor uses: a screen's key-in buffer field, the one
// key-in buffer record of the runtime and the one link to the focused input
// switch.
//
// The reader allocates the two shared records, zeroed, at the first record
// of the run that needs them (an input field with a key link, a key-in
// buffer field) and keeps them for good.
#ifndef QV_BASE_KEYIN_RECORDS_H
#define QV_BASE_KEYIN_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

struct DataField;
struct QvFuncRow;

// Key-in word of a key-in buffer field.
constexpr std::size_t kKeyInWordMax = 31;
// Label of a key-in buffer field (further cut to ScreenCol).
constexpr std::size_t kKeyInLabelMax = 128;

// The key-in buffer field of a screen (FI or FJ record).
struct KeyInFieldRec {
  char word[kKeyInWordMax + 1];
  std::int16_t number;
  char label[kKeyInLabelMax + 1];
  std::uint8_t option;
  std::uint8_t color;
  std::int16_t char_kind2;
  std::int16_t char_kind;
  std::int16_t columns2;  // FI: the field's own
  std::int16_t columns;   // FI: the field's own
  std::int16_t x2;        // FI: the field's own
  std::int16_t y2;        // FI: the field's own
  std::int16_t x;         // FI: the field's own
  std::int16_t y;         // FI: the field's own
  std::int16_t index;     // FJ: the record's key-in index; FI: -1
  DataField* field;
};

// The key-in buffer field of the screen now operated: a copy of its record
// and the two state bytes of the key-in line, cleared at each copy.
struct KeyInBufRec {
  KeyInFieldRec field;
  std::uint8_t message_shown;  // 1 while the line shows a message
  std::uint8_t value_written;  // 1 after an INPUT wrote its value
};

// Bits of KeyInLink::attr1 and attr2.
constexpr std::uint8_t kKeyInEcho = 0x20;
constexpr std::uint8_t kKeyInShown = 0x08;

// The link to the focused input switch.
struct KeyInLink {
  std::int16_t active;  // 1 while an input switch is linked
  const char* field_record;
  void* parameters;
  std::int16_t decimals;
  std::uint8_t data_type;
  std::uint8_t format;
  std::uint8_t attr1;  // kKeyInEcho
  std::uint8_t attr2;  // kKeyInShown
  double lower_limit;
  double upper_limit;
  std::int16_t interlock_bit;
  const char* interlock_name;
  const char* reader;
  const char* writer;
  // The QV function table rows of the field record, the reader and the
  // writer, as the records read gave them (null: none).
  const QvFuncRow* field_row;
  const QvFuncRow* reader_row;
  const QvFuncRow* writer_row;
  std::int16_t input_kind;
};

// The one link record and the one key-in buffer record (null until the
// reader meets the first record that needs them).
extern KeyInLink* keyin_link;
extern KeyInBufRec* keyin_buf;

// The key-in text of the operated screen: crsp, NUL-terminated, holds kidx
// characters of at most crss (null while no key-in field is set up). The
// string input field that shows it is keyin_field (null none).
extern "C" QV_EXPORT char* crsp;
extern "C" QV_EXPORT std::int32_t crss;
extern "C" QV_EXPORT std::int32_t kidx;
extern DataField* keyin_field;

// The text keyed into the key-in buffer; "" when there is none.
const char* keyin_buffer_text();
// 1 while the key-in line edits the value of this (input) field: the number
// drawing then leaves the field to the key-in line; else 0.
int keyin_active_for_field(const DataField* field);

#endif
