// crt_reader.h - the ".crt" screen member reader: the header row of counts,
// the directive lines, the load of the operated screen
// into its per-screen lists and the record readers' interface.
//
// A record reader gets the line and the load (CrtLoad): the running
// positions in the lists that the header's counts sized, the part identifier
// in force and the slots to stamp after the record. It takes the next row of
// a list with the crt_take_* helpers, which refuse a row past the list, and
// returns 0, or nonzero for a bad record: the load then prints the record and
// ends with -2.
#ifndef QV_LOADERS_CRT_READER_H
#define QV_LOADERS_CRT_READER_H

#include <cstddef>
#include <cstdint>

#include "base/drawing_rows.h"
#include "base/field_param_rows.h"
#include "base/part_records.h"
#include "base/screen_lists.h"
#include "base/screen_record_lists.h"
#include "loaders/crt_kinds.h"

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
// end of the member. A line longer than the buffer arrives in pieces, each
// read as a line; the first piece of the first such line is kept for the
// load's error report (record_long_line). A line that just fills the buffer
// is read whole: its line feed is passed over, not read as an empty line.
int record_read_line(char* buffer, int size);
// The first piece of the first line that came in pieces since
// record_long_line_clear; null when none did.
const char* record_long_line();
void record_long_line_clear();
// 1 when the line is a directive ("ID:", "Grp:", "CtrlNum:",
// "MukouRadioGrp:") and was taken: the identifier into id_text (7 bytes) and
// sub_kind, the numbers into ctrl_words (kCrtControlWords; null ignores
// them); -1 for an "ID:" line whose number is past 16 bits or a
// "MukouRadioGrp:" line with more numbers than the words from 4 on hold (a
// bad record, id_text and sub_kind left as they were); else 0.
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
// Draws the loaded screen op_scrn again as a load of its kept lists draws it:
// its lists made current, then every drawing and field of its ".crt" member.
// Nothing for a screen that is not loaded.
void crt_screen_draw_again();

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

// ---- the record lists of a screen -------------------------------------------------------

// Allocates the per-screen slots of the record lists for n screens, every
// slot empty.
void crt_record_slots_alloc(int n);
// Allocates the record lists of a fresh load from load->counts (and the
// no-action slots of its image lamps): 0, or nonzero when the no-action list
// cannot be made.
int crt_record_lists_alloc(CrtLoad* load);
// Prepares a reading again of a kept screen (row) for a language change: the
// positions back at the start of the kept lists.
void crt_record_lists_restart(CrtLoad* load, ScreenListRow* row);

// Readers of the record kinds (0, or nonzero for a bad record).
int crt_field_record_read(CrtLoad* load, int kind, const char* line);    // F FF FN FI FJ FK FS
int crt_message_record_read(CrtLoad* load, int kind, const char* line);  // FT FL FH FM
int crt_chart_record_read(CrtLoad* load, int kind, const char* line);    // G MR MA GT ... PD

// After the records: loads the text-message symbols and places their texts:
// 0, -1 when a symbol member gives no drawing, -2 when the texts of the
// screen pass kCrtMaxTextChars characters.
int crt_record_lists_finish(CrtLoad* load);
// Records the lists of a successful load in the screen's row and slots.
void crt_record_lists_keep(CrtLoad* load, ScreenListRow* row);
// Frees the lists of a load that failed.
void crt_record_lists_drop(CrtLoad* load);
// Releases the record lists of the operated screen kept in row (before its
// data fields are freed).
void crt_record_lists_free(ScreenListRow* row);
// Unlinks and frees (with its text) the scroll node that the parameter row
// of each text-message field or scrolled field of the screen's row links;
// stops when the scroll node list is empty.
void txtmsg_nodes_free(const ScreenListRow* row);

// Copies a screen's key-in buffer field into the shared key-in buffer record
// (when the run has one) and clears its two state bytes.
void keyin_buf_share(const KeyInFieldRec* rec);
// A kept screen (row) is shown again: its key-in buffer field, when it has
// one and the run has the shared record, is copied into the shared record and
// gives the key-in field its key-in colour, character kind and position.
void keyin_field_select(const ScreenListRow* row);
// The end of the reuse of a kept screen (row): its text messages get a
// character buffer again when theirs was given back, and the character kinds
// of the shared key-in buffer record go back into its key-in buffer field.
void crt_record_lists_reused(ScreenListRow* row);

// Allocates the per-screen lists of the ".crt" reader for n screens, every
// slot empty (checked allocation).
void crt_lists_alloc(int n);
// Releases everything the ".crt" reader built for the operated screen (and
// the part records when given); its ScreenFlg becomes 0.
void crt_lists_free(FieldPartRec* part_records);
// Releases what each of the Max_Op_Sc screens loaded: its ".crt" lists and
// part records (when its ScreenFlg is 1), its switches, its ".mcd" records
// (free_def_tables) and its no-action lists; screen 0 is operated after.
// Nothing is done before the tables are allocated.
void screen_loads_free();

// No load under way: no field context or parameters borrowed, no line
// counted and no long line kept.
void crt_reader_reset();

#endif
