// part_records.h - records of the parts and display that the per-screen
// definition tables hold: part identifiers, the property rows of changed
// parts and the queue of property changes requested by scripts. The parts
// and display code works on them (parts/part_id.h, parts/prop_rows.h,
// parts/prop_queue.h).
#ifndef QV_BASE_PART_RECORDS_H
#define QV_BASE_PART_RECORDS_H

#include <cstdint>

struct PartId {
  std::uint8_t flags;       // bits 0-3 role, bits 4-6 sub-kind, bit 7 changed
  std::uint8_t part_class;  // 1 to 37
  std::int16_t number;      // 0 to 9999
};
static_assert(sizeof(PartId) == 4);

// One changed part of a screen; texts are owned copies (null when none).
struct PropRow {
  PartId id;            // bit 7 of the flags is the changed bit
  std::uint8_t hidden;  // low nibble requested display-off value, high nibble in force
  std::uint8_t nibble41;
  char* prev_text2;
  char* prev_text1;
  char* text2;
  char* text1;
  char* item_text;
  std::int32_t item_value;
};

struct PropRowList {
  std::uint16_t count;
  PropRow* rows;
};

// Frees every row with its texts and the row array; count 0. 0. (Defined
// with the property rows of the parts and display code.)
int free_prop_rows(PropRowList* list);

// One queued change; texts are owned copies (null when none).
struct PropChgNode {
  std::int32_t screen;
  char* part_id;
  std::int32_t code;
  char* value_text;
  std::int32_t value;
  PropChgNode* next;
};

struct PropChgQueue {
  std::uint16_t count;  // at most kPropChgQueueMax
  PropChgNode* first;
};

// ---- the ".mcd" member ----

// Reads the ".mcd" member (name) of the operated screen into its displayed
// parts and switched fields: 0; -1 no memory; -2 a bad variable name; -3 a
// bad ".PRT" name; -4 more than 200 parts; -5 the member cannot be opened or
// is malformed; -6 the reading position could not be moved.
std::int16_t mcd_data_load(const char* name);

#endif
