// message_list_rows.h - the rows of the message lists (FL): the message
// files of a list, its list state (also the list state of a message history)
// and its part row.
#ifndef QV_BASE_MESSAGE_LIST_ROWS_H
#define QV_BASE_MESSAGE_LIST_ROWS_H

#include <cstddef>
#include <cstdint>

#include "base/data_field_record.h"
#include "base/part_records.h"

// Time-format name of a message list.
constexpr std::size_t kListNameMax = 9;

// Value to field of an FL record: 1 char_kind; 2 to 5 x, y, width, height;
// 6 back colour of the field; 7 source_kind (0: the message slots start
// empty); 8 pmc_type_bits (packed PMC type); 9 value9; 10 file_count (the
// "TC " lines that follow); 11 value11; 12 pmc_type_slots; 13 value13; 14
// value14; 15 pmc_type_numbers; 16 value16; 17 value17; 18 pmc_type_extra;
// 19 value19; 20 to 22 value20 .. value22; 23 list row time_format; 24, 25
// list row time_color, time_back_color; 26, 27 the enable signal of the field.

// Most message lists entries and message slots.
constexpr int kListEntries = 6;
constexpr int kListSlots = 32;

// One "TC " line: a message file of the list.
struct FlEntry {
  std::uint8_t color;
  std::uint8_t back_color;
  char name[kPartFileNameMax + 1];
  char name2[kPartFileNameMax + 1];
  std::int16_t number;
  std::int32_t number32;
  std::uint8_t flag;
};
static_assert(sizeof(FlEntry) == 40);

struct HistRunState;

// The list state of a message list (FLPrmLst), also the list state of a
// message history (FHPrmLst).
struct FlListRow {
  FlEntry entries[kListEntries];
  char time_format[kListNameMax + 1];
  std::uint8_t time_color;
  std::uint8_t time_back_color;
  std::int32_t slots[kListSlots][kListEntries];  // message numbers, 0xffff empty
  // Run-time state of the list.
  char text[2004];
  std::int16_t time_length;
  std::int16_t text_end[kListEntries];
  std::int16_t text_length;
  std::int16_t current_slot;  // 1-based
  std::uint8_t queued[kListSlots];
  std::uint8_t flowing;
  std::int16_t text_x;
  std::uint8_t slot_used[kListSlots];
  std::int64_t slot_time[kListSlots];  // when each slot's message appeared, 0 none
  std::uint32_t on_mask;
  // A message history's display state: made by its first refresh pass,
  // freed with the rows.
  HistRunState* history;
};

// The part row of a message list (its FFPrmLst row).
struct FlParamRow {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
  std::int16_t value9;
  std::int16_t value13;
  std::int16_t value16;
  std::int16_t value19;
  std::int16_t value11;
  std::uint8_t source_kind;
  std::uint8_t file_count;
  std::uint8_t pmc_type_bits;
  std::int16_t char_kind;
  std::uint8_t pmc_type_slots;
  std::uint8_t value14;
  std::uint8_t pmc_type_numbers;
  std::uint8_t value17;
  std::uint8_t pmc_type_extra;
  std::uint8_t value20;
  std::uint8_t value21;
  std::uint8_t value22;
  DataField* field;
  FlListRow* list;
};

#endif
