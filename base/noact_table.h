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

// ---- the dynamic slots of each screen ----
// The readers of a screen's members collect the dynamic slots its parts and
// switches use; while the screen is shown their state bytes are read again.
// Defined with the executor's no-action lists (executor/noact_lists.cpp).

// Nonzero when the table exists, the slot is below the slot count and the
// slot is dynamic.
int noact_slot_dynamic(int slot);

// The collecting list of the screen now loading (only when the table has
// dynamic slots; every call answers 0 without it):
// room for n slots, count 0: 0, or -1 when no memory.
int noact_cur_alloc(int n);
// Appends a slot below the slot count that is not in the list yet: 0, or -1
// when the list is full (0 without a list).
int noact_cur_add(int slot);
std::int16_t noact_cur_count();
// Frees the items; count and capacity 0.
void noact_cur_clear();

// The list of a screen (in its ScreenListRow):
// room for n slots, count 0 (nothing for n of 0 or less): 0, or -1.
int AllocNoDynCheckTbl(std::int32_t screen, int n);
// As noact_cur_add on the screen's list (0 when it has none).
int noact_scrn_add(std::int32_t screen, int slot);
// Adds every slot of the collecting list in order: -1 at the first full
// list, else 0.
int noact_scrn_merge(std::int32_t screen);
// Cuts the items to the count (a count of 0 frees them).
void noact_scrn_shrink(std::int32_t screen);
// Frees the list; the screen has none afterwards.
void noact_scrn_free(std::int32_t screen);
// Reads the state bytes of the screen's dynamic slots again.
void noact_scrn_read(std::int32_t screen);

#endif
