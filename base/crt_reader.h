// crt_reader.h - the ".crt" screen member reader: the record kinds, the
// header row of counts, the directive lines, the load of the operated screen
// into its per-screen lists and the record readers' interface.
//
// A record reader gets the line and the load (CrtLoad): the running
// positions in the lists that the header's counts sized, the part identifier
// in force and the slots to stamp after the record. It takes the next row of
// a list with the crt_take_* helpers, which refuse a row past the list, and
// returns 0, or nonzero for a bad record: the load then prints the record and
// ends with -2.
#ifndef QV_BASE_CRT_READER_H
#define QV_BASE_CRT_READER_H

#include <cstddef>
#include <cstdint>

#include "base/data_field.h"
#include "base/drawing_records.h"
#include "base/part_records.h"
#include "base/screen_lists.h"

// Record kinds of ".crt" and ".PRT" lines (the keyword of each in the
// comment); kind 47 has no keyword.
enum CrtRecKind : int {
  kCrtL = 0,     // "L"
  kCrtB = 1,     // "B"
  kCrtA = 2,     // "A"
  kCrtC = 3,     // "C"
  kCrtR = 4,     // "R"
  kCrtP = 5,     // "P"
  kCrtFa = 6,    // "a"
  kCrtFc = 7,    // "c"
  kCrtFr = 8,    // "r"
  kCrtM = 9,     // "M"
  kCrtW = 10,    // "W"
  kCrtS = 11,    // "S"
  kCrtF = 12,    // "F"
  kCrtH = 13,    // "H"
  kCrtFF = 14,   // "FF"
  kCrtI = 15,    // "I"
  kCrtG = 16,    // "G"
  kCrtMR = 17,   // "MR"
  kCrtMA = 18,   // "MA"
  kCrtFN = 19,   // "FN"
  kCrtFI = 20,   // "FI"
  kCrtFK = 21,   // "FK"
  kCrtFS = 22,   // "FS"
  kCrtLd = 23,   // "Ld"
  kCrtPd = 24,   // "Pd"
  kCrtAd = 25,   // "ad"
  kCrtCd = 26,   // "cd"
  kCrtRd = 27,   // "rd"
  kCrtSd = 28,   // "Sd"
  kCrtZ = 29,    // "Z"
  kCrtZd = 30,   // "Zd"
  kCrtFT = 31,   // "FT"
  kCrtFL = 32,   // "FL"
  kCrtN = 33,    // "N"
  kCrtFJ = 34,   // "FJ"
  kCrtSl = 35,   // "Sl"
  kCrtSm = 36,   // "Sm"
  kCrtFH = 37,   // "FH"
  kCrtA2f = 38,  // "a2"
  kCrtC2f = 39,  // "c2"
  kCrtA2 = 40,   // "A2"
  kCrtC2 = 41,   // "C2"
  kCrtFM = 42,   // "FM"
  kCrtGT = 43,   // "GT"
  kCrtGR = 44,   // "GR"
  kCrtGD = 45,   // "GD"
  kCrtGC = 46,   // "GC"
  kCrtBC = 48,   // "BC"
  kCrtBD = 49,   // "BD"
  kCrtPC = 50,   // "PC"
  kCrtPD = 51,   // "PD"
};
constexpr int kCrtRecKinds = 52;

// The drawing records that a screen's ".crt" member and a symbol member both
// read as they stand.
inline constexpr CrtRecKind kDrawingKindsCommon[] = {
    kCrtL, kCrtA, kCrtC, kCrtR,   kCrtP,   kCrtFa, kCrtFc, kCrtFr,
    kCrtS, kCrtI, kCrtN, kCrtA2f, kCrtC2f, kCrtA2, kCrtC2,
};
// True for a kind of kDrawingKindsCommon.
constexpr bool drawing_kind_common(int kind) {
  for (const CrtRecKind k : kDrawingKindsCommon) {
    if (k == kind) return true;
  }
  return false;
}

// Bytes of the line buffer of the record readers (with the line feed and the
// NUL): a longer line arrives in pieces of 255 characters, each read as a line.
constexpr int kCrtLineSize = 256;
// Numbers of the header row.
constexpr int kCrtHeaderCounts = 29;
// Words of the caller's control block ("CtrlNum:" 0 to 3, "MukouRadioGrp:" 4 on).
constexpr int kCrtControlWords = 15;
constexpr int kCrtCtrlNumWords = 4;
// Characters of a part identifier text (two of class, four of number).
constexpr std::size_t kPartIdTextSize = 7;
// Most characters of the text messages of one screen, and the report of a
// screen whose text messages pass it.
constexpr int kCrtMaxTextChars = 16384;
inline constexpr char kTooManyChars[] =
    "The characters count is over the maximum 16K bytes in the screen. \n";
// Bytes of a field record's name (39 characters and the terminator).
constexpr std::size_t kCrtFieldNameSize = 40;

// Roles of the stamped part identifiers.
constexpr int kPartRoleDrawing = 1;
constexpr int kPartRoleField = 8;

// Columns of the header row (from 0), as the reader uses them.
enum CrtColumn : int {
  kColS = 8,           // S records
  kColI = 9,           // I records
  kColG = 10,          // G records
  kColMeter = 11,      // MR, MA
  kColF = 12,          // F
  kColFF = 13,         // FF
  kColFN = 14,         // FN
  kColFI = 15,         // FI
  kColFK = 16,         // FK
  kColFS = 17,         // FS
  kColFT = 18,         // FT
  kColFL = 19,         // FL
  kColSl = 21,         // Sl
  kColFJ = 22,         // FJ
  kColFH = 23,         // FH
  kColFM = 24,         // FM
  kColLineChart = 25,  // GT, GR
  kColBarChart = 27,   // BC
  kColPieChart = 28,   // PC
};

// The record of a data field by name (one per data field).
struct CrtFieldRec {
  char name[kCrtFieldNameSize];  // variable name, call text or reader name
  DataField* field;              // the linked data field
  PartId id;
  std::uint32_t companion;  // set with the stamped identifier
};

// The part record of a data field: value source and input limits.
struct FieldPartRec {
  const void* value_source;  // a copy of the field's value cell after parsing
  double lower;
  double upper;
  PartId id;
};

// The lists of the field, message and chart records (owned by their readers).
struct CrtRecordLists;

// Most slots one record stamps.
constexpr int kCrtStampSlots = 8;

// A part identifier slot collected by a record for stamping.
struct CrtStampSlot {
  PartId* id;
  std::uint32_t* companion;  // null: none
  int role;
};

// One load of a ".crt" member.
struct CrtLoad {
  const char* member;
  std::int16_t counts[kCrtHeaderCounts];
  std::int16_t* ctrl_words;  // kCrtControlWords
  int mode;                  // 1 main screen of a group, 0 member screen
  bool reuse;                // true: reading again for a language change
  // drawing rows, display-list entries and text slots
  CrtCrdRow* rows;
  int row_pos;
  int row_cap;
  DisplayListEntry* entries;
  int entry_pos;
  int entry_cap;
  char (*text_slots)[kCrtTextSlotSize];
  int text_pos;
  int text_cap;
  DisplayList* list;
  // data fields (field_cap + 1 DataField rows, the last one ends the array)
  DataField* fields;
  CrtFieldRec* field_recs;
  FieldPartRec* part_recs;
  void** field_params;
  int field_pos;
  int field_cap;
  KeyLinkRow* key_links;
  int key_link_pos;
  int key_link_cap;
  // the message-kind table (null when the screen data has none) and its entries
  std::uint8_t* msg_kinds;
  std::int32_t msg_kind_count;
  // part identifier in force ("" before the first "ID:" line)
  char part_id[kPartIdTextSize];
  int part_subkind;
  bool id_seen;
  // slots of the record being read
  CrtStampSlot slots[kCrtStampSlots];
  int slot_count;
  // the records of the field, message and chart readers
  CrtRecordLists* record_lists;
};

// A reader of one record kind: 0, or nonzero for a bad record.
using CrtRecordReader = int (*)(CrtLoad* load, int kind, const char* line);

// ---- load-time state shared with the record parsers ----

extern FieldCtx* load_field_ctx;
extern void** load_field_params;
extern std::int32_t load_field_count;
extern std::int32_t load_key_link_count;
// -1 outside a load and before its first record line; raised by every line
// read after the header.
extern std::int32_t record_line_no;
// The rectangle that an "r" record on the first record line must cover to be
// marked as filling the drawing area (left, top, right, bottom).
struct CrtArea {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
};
extern CrtArea crt_draw_area;

// ---- record kinds and lines ----

// The kind of a record line, or -1.
int crt_record_kind(const char* line);
// The next line of the member open on channel 0 into buffer: 0, or -1 at the
// end of the member.
int record_read_line(char* buffer, int size);
// 1 when the line is a directive ("ID:", "Grp:", "CtrlNum:",
// "MukouRadioGrp:") and was taken: the identifier into id_text (7 bytes) and
// sub_kind, the numbers into ctrl_words (kCrtControlWords; null ignores
// them); -1 for a "MukouRadioGrp:" line with more numbers than the words
// from 4 on hold (a bad record); else 0.
int crt_directive_line(const char* line, char* id_text, int* sub_kind, std::int16_t* ctrl_words);
// Stamps the slot with the identifier text (nothing when the text is empty):
// its identifier with the sub-kind, then the role; the companion, when given
// and number is not -1, gets the number.
void part_id_attach(int role, int number, const char* id_text, int sub_kind, PartId* slot,
                    std::uint32_t* companion);

// ---- the load ----

// Reads the operated screen's ".crt" member (name), or makes its kept lists
// current when its Cache byte is set and it is loaded. 0 loaded; -1 the
// member cannot be opened or its header read, or a text-message symbol is
// missing; -2 a bad record, too many characters or no room for the no-action
// slots. The screen's part records go to *part_slot.
std::int16_t crt_file_load(const char* name, FieldPartRec** part_slot, int mode,
                           std::int16_t* ctrl_words);

// ---- helpers of the record readers ----

// The index of the next data field (its rows in fields, field_recs,
// part_recs, field_params), or -1 when the header gave no room for it.
int crt_take_field(CrtLoad* load);
// The next key link, or null when the header gave no room for it.
KeyLinkRow* crt_take_key_link(CrtLoad* load);
// Collects a slot to stamp after the record (ignored past kCrtStampSlots).
void crt_collect_slot(CrtLoad* load, PartId* id, std::uint32_t* companion, int role);
// The part-identifier slots of data field index (field record, part record
// and, when the record links one, the data field's record; 2 or 3 slots):
// the count.
int field_part_slots(PartId** slots, std::uint32_t** companions, CrtFieldRec* field_recs,
                     FieldPartRec* part_recs, int index);
// Collects the slots of data field index with role 8.
void crt_collect_field_slots(CrtLoad* load, int index);

#endif
