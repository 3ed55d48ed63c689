// noact_table.h - the no-action signal table of "NOACTTBL.INF".
//
// One state byte per slot: the PMC byte of the slot as read (inverted when
// the slot's invert flag is set). Parts and switches of screens name a slot
// and a bit of it to decide whether they take part. Static slots are read
// once at power-on; dynamic slots (a negative area type in the member) are
// read again while a screen that uses them is shown.
#ifndef QV_BASE_NOACT_TABLE_H
#define QV_BASE_NOACT_TABLE_H

#include <cstdint>

// A dynamic slot.
struct NoActRow {
  std::int32_t area_type;  // path x 1000 + PMC area code
  std::int32_t address;    // byte address
  std::uint8_t data_type;
  std::uint8_t invert;  // nonzero: the state byte is the inverted PMC byte
  std::uint8_t* image;  // the byte in the PMC area image; null when not mirrored
};

// A list of slot numbers, each at most once.
struct SigIndexList {
  std::uint16_t* items;
  std::int16_t count;
  std::int16_t capacity;
};

// Present only when the member declares dynamic slots.
struct NoActTable {
  NoActRow** rows;       // per slot: its NoActRow, null for a static slot
  SigIndexList collect;  // the dynamic slots met while a screen loads
};

struct NoActTbl {
  std::uint16_t slot_count;
  std::uint8_t* state;     // slot_count bytes; null when there are none
  NoActTable* table;       // null without dynamic slots
  NoActRow* dyn_rows;      // the declared dynamic rows, dyn_count of them
  std::int16_t dyn_count;  // declared in the member's header
  std::int16_t dyn_used;   // rows filled from the member's lines
};

extern NoActTbl noact_tbl;

// The screen redraw request word: null until noacttbl_read allocates it.
extern std::int16_t* screen_redraw_req;
// Clear it / its value / set it to 1 (each only while it exists; 0 when not).
void clear_screen_redraw_request();
int screen_redraw_requested();
// Sets the word when it exists; 1.
int request_screen_redraw();

// Result of noacttbl_read for a member with more dynamic lines than it
// declares.
constexpr std::int32_t kNoActTooManyDynamic = -3;
constexpr std::int32_t kNoActCloseFailed = -2;

// Reads "NOACTTBL.INF" and the PMC byte of every slot: 0 (also when the
// member is absent), the nonzero result of a PMC read (the reading stops
// there), kNoActCloseFailed or kNoActTooManyDynamic.
std::int32_t noacttbl_read();
// Power-on state: no table and no redraw request word (both freed).
void noact_table_reset();

#endif
