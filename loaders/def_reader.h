// def_reader.h - the ".def" member of a screen: its header records and its
// touch switches.
//
// Every screen has a member named after it with ".def". Its first two lines
// give the format version and the counts; every further line is a record: a
// header record ("D" and a kind number: names, window area, PMC flag, clock),
// a touch switch ("K" or "T"), a conditional switch ("Kx"/"Tx": left out
// while a no-action bit is on) or a list row of the switch before it
// ("K2"/"T2"). The reader fills the operated screen's header row and its row
// of tsw_list. A bad record is shown on the console with the member and line
// and waits for a touch or a key; the reading then goes on. Task 1 only.
#ifndef QV_LOADERS_DEF_READER_H
#define QV_LOADERS_DEF_READER_H

#include <cstdint>

#include "base/signals.h"
#include "base/tsw_records.h"
#include "loaders/def_cursor.h"

// ---- the header rows ----

constexpr int kDefNameSize = 17;  // 16 characters

// What the "D" records of a screen give.
struct DefScrnHeader {
  char header_name[kDefNameSize];     // D1
  char data_file_name[kDefNameSize];  // D2, must be given
  std::uint8_t window_flag;           // D3
  std::int32_t first_row;
  std::int32_t first_col;
  std::int32_t last_row;
  std::int32_t last_col;
  std::uint8_t pmc_flag;    // D4
  std::uint8_t clock_kind;  // D12: ScreenClockKind
  std::int32_t clock_x;
  std::int32_t clock_y;
  std::int32_t clock_text_kind;
  std::int32_t clock_color;
  std::int32_t clock_back_color;
  SignalRef clock_condition;  // flags 0: none
};

// Max_Op_Sc rows (null before the first def_header_init).
extern DefScrnHeader* def_scrn_header;

// Allocates the rows on the first call and sets every row to its defaults on
// every call: 0 (a shortage ends on the out-of-memory screen).
int def_header_init();
// Power-on state: def_scrn_header freed and null.
void def_reader_reset();
// The operated screen's row; cur_def_header_chk gives null while the rows
// are not allocated.
DefScrnHeader* cur_def_header();
DefScrnHeader* cur_def_header_chk();

// ---- the member ----

constexpr int kDefLineSize = 512;
constexpr int kDefMinVersion = 2;

// Results of def_member_read.
enum DefReadResult : int {
  kDefReadOk = 0,
  kDefReadBadLines = 1,  // bad records were reported; what was read is used
  kDefReadNoDataFile = 2,
  kDefReadOldVersion = 3,
  kDefReadTooManySwitches = 4,
  kDefReadRewindFailed = 5,
  kDefReadNoMemory = -1,
  kDefReadNotOpened = -7,
  kDefReadCloseFailed = -8,
};

// Reads the member into the operated screen's header row and tsw_list row.
int def_member_read(const char* member);

// The switch lines of a member in the order the reader meets them: it
// stores at most the count line 2 announces, and skips the switch lines
// past it (a conditional switch left out by its condition counts).
struct DefSwitchLines {
  std::int16_t announced = 0;
  int seen = 0;
};
// Line 2's switch count: 0 when it does not read or is negative.
std::int16_t def_announced_switches(const char* line2);
// For each line after line 2, in order: true when it is a switch record
// ("K" or "T" that is no list row; a conditional one whose slot and bit
// read) within the announced count.
bool def_switch_taken(DefSwitchLines* lines, const char* line);

// Loads the ".def" data of the operated screen: 0, or -1, -2, -3, -4, -7
// with the reason printed on the console. 0 at once when the screen stays
// loaded (its Cache byte set) and its data is there (def_flag).
int intdefmk(const char* member);

// Frees the operated screen's switches, list rows, box data and item texts;
// the counts become 0.
void tsw_list_release();

// Reads one "D" record (the text after the "D"): 0 done (a word too long or
// empty in D1 or D2, or a kind number that overflows, has no effect), 1 a bad
// record.
int def_header_record(DefCursor cursor, DefScrnHeader* header);

// Copies the clock of the DEF header into the operated screen's screen_tbl
// row: with a clock kind 1 to 3 its position, text kind, colours and
// condition (the states cleared); with none the position, kind and colours
// become 0 and the rest stays. 0.
int screen_tbl_from_def(const DefScrnHeader* header);

#endif
