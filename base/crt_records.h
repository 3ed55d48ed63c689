// crt_records.h - the field, message and chart records of the ".crt" member
// (data fields, key fields, text messages, message lists, histories, image
// lamps, graphs, meters and charts): the rows they fill, their readers and
// the lists they keep.
//
// The ".crt" reader sizes the load from the header row, decodes each line's
// kind and hands the records of these kinds to the readers below; the
// readers keep their own lists in CrtRecordLists, take data fields and key
// links through the helpers of base/crt_reader.h and hand each line to its
// parser (crt_fields.h, crt_messages.h, crt_charts.h). The parts and display
// code reads the rows. Rows start zeroed; a value a line does not give
// stays 0.
#ifndef QV_BASE_CRT_RECORDS_H
#define QV_BASE_CRT_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "base/data_field.h"
#include "base/func_link.h"
#include "base/keyin_records.h"
#include "base/part_records.h"
#include "base/screen_lists.h"
#include "base/signals.h"

// ---- record kinds and the rows of data fields ------------------------------------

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

// ---- widths of the names and texts kept in the records -------------------------

// Source text of a graph or meter.
constexpr std::size_t kSourceTextMax = 81;
// Call text of a chart.
constexpr std::size_t kChartTextMax = 80;
// Member and file names of the message and lamp records.
constexpr std::size_t kPartFileNameMax = 12;
// Time-format name of a message list.
constexpr std::size_t kListNameMax = 9;
// Names of a message-history list state.
constexpr std::size_t kHistNameMax = 12;

// ---- the message-kind table --------------------------------------------------------

// Character kinds of the current language for data fields whose kind is
// given as -n (entry n, counted from 1). No table: kinds is null.
struct MsgKindTable {
  const std::uint8_t* kinds;
  int count;
};

// ---- data fields ------------------------------------------------------------------

// The parameter row of an FK field (FKPrmLst).
struct FkParamRow {
  QvFunc function;   // the reader the call text names
  QvFuncArgs* args;  // the first of the field's two FKPrm2Lst rows
  std::int32_t reserved[2];
  KeyLinkRow* key_link;
  std::uint8_t data_type;
  std::uint8_t task_index_flag;
  DataField* field;  // the key field whose attributes the read sets
};

// FKfunc and FKfuncDouble, the value sources of key fields, are declared in
// datafunc/call_text.h.

// The parameter row of an FS field: where a PMC string is shown and which
// readers and byte variable serve it.
struct FsParamRow {
  std::uint8_t char_kind;
  std::int16_t x;
  std::int16_t y;
  std::uint8_t size;
  std::uint8_t color;
  std::uint8_t back_color;
  // Reader numbers in the order of the record's values 9, 10, 12, 11, 13 .. 18.
  std::int16_t readers[10];
  DataField* field;
  SignalLocation var;  // the byte variable
  std::uint8_t var_kind;
  std::uint8_t var_bit;
};

// ---- text messages (FT) ----------------------------------------------------------------

// Value to field of an FT record: 1 char_kind; 2, 3 x, y; 4 size; 5 back
// colour (field, symbol row); 6, 7 file names; 8 source_kind (3: the number
// comes from the action call, value 21); 9 number; 10 to 15 values10; 16, 17
// box width and height; 18 highlight (1: a found message is shown on its
// row's back colour); 19 symbol row value19 (alignment); 20 value20; 21 the
// action call; 22 second_value (1: the highlight call, value 23, gives a second
// value); 24, 25 value1, value2 (compared with the second value); 26, 27
// symbol row fill1, color1 (fill and text colour of display state 1); 28, 29
// symbol row value28, value29; 30 the symbol member; 31 part_number; 32, 33
// the enable signal of the field. The back colour (value 5) is the fill of
// display state 0.

// The file row of a text message (FTPrmLst).
struct FtFileRow {
  char name[kPartFileNameMax + 1];
  char name2[kPartFileNameMax + 1];
  std::int32_t shown;  // message number shown, -1 after loading
  std::uint8_t found;  // 1: the file has a row of the number shown
};

// An action or highlight call of a text message.
struct FtCallRow {
  QvFuncArgs args;
  QvFunc function;  // null: the row is free
  std::uint8_t task_index_flag;
};

// The two words of a text message's slot.
struct FtSlot {
  std::int16_t value28;
  std::int16_t value29;
};

// The drawing of a text message: its box, its symbol member's display list
// and element rows (owned by the symbol list) and its slot.
struct FtDisplayRow {
  std::int16_t box_width;
  std::int16_t box_height;
  DisplayList* list;
  CrtCrdRow* rows;
  FtSlot* slot;
};

// The symbol row of a text message (in the screen's FtTable).
struct FtSymbolRow {
  FtDisplayRow* display_row;
  std::int16_t value28;
  std::int16_t value29;
  std::int16_t x;
  std::int16_t y;
  std::int16_t char_kind;
  std::uint8_t value19;
  std::uint8_t fill1;   // fill of display state 1
  std::uint8_t color1;  // text colour of display state 1
  std::uint8_t back_color;  // fill of display state 0
  char symbol_name[kPartFileNameMax + 1];
  std::int16_t char_count;
  std::int16_t text_offset;
  // Run-time state: the display state drawn (0 normal, 1 second value
  // matched or blinking, 2 found and highlighted) and the blink flag (the
  // second value equals value 2).
  std::int8_t shown_state;
  std::uint8_t blink;
};

// The part row of a text message (its FFPrmLst row): line_count is the
// number of rows of the text-message file searched for a message; values10
// are the PMC type code, byte address, data type (0 byte, 1 word), start
// bit, bit count and the constant message number of source kind 2.
struct FtParamRow {
  FtFileRow* file;
  std::int32_t line_count;
  std::int16_t values10[6];
  std::uint16_t source_kind;
  std::int16_t char_kind;
  std::int16_t box_width;
  std::int16_t box_height;
  DataField* field;
  std::int16_t x;
  std::int16_t y;
  std::uint8_t size;
  std::uint8_t highlight;
  std::uint8_t value20;
  std::uint8_t second_value;
  std::int16_t value1;
  std::int16_t value2;
  std::int16_t action_row;     // -1 none
  std::int16_t highlight_row;  // -1 none
  std::int16_t part_number;
  // Low 4 bits: 1 the file is read from drive A:, 0 the container member;
  // kFtReload: read the shown row again.
  std::uint8_t file_flag;
  FtSymbolRow* symbol;
  std::uint8_t reload_countdown;  // passes that read the shown row again
};
constexpr std::uint8_t kFtSourceMask = 0x0F;
// The index in values10 of the constant message number.
constexpr int kFtConstantValue = 5;
constexpr std::uint8_t kFtReload = 0x10;

// ---- message lists (FL) and history list states (FH) ---------------------------------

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
  std::int32_t slot_time[kListSlots];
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

// ---- image lamps (FM) -----------------------------------------------------------------------

// The lamp row of an image lamp (FMPrmLst).
struct FmLampRow {
  std::int32_t state;  // shown number (all 32 bits), -1 after loading
  std::int32_t last;   // last value read, -1 after loading
  QvFunc function;     // mode 2: the call that gives the lamp state
  char list_name[kPartFileNameMax + 1];
  QvFuncArgs args;
  std::int16_t noact_slot;  // -1 none
  std::int16_t noact_bit;
  char image[kPartFileNameMax + 1];
  char image2[kPartFileNameMax + 1];
  std::uint8_t task_index_flag;
};

// Draws a part member (".PRT") once at (x, y) with the base colour as the
// default colour and colours 1 to 3 substituted: the image lamps draw their
// members through it. The ".crt" reader sets it to its symbol reader when it
// reads an image-lamp record; null draws nothing.
using PartMemberDraw = int (*)(const char* member, int x, int y, int base_color, int color1,
                               int color2, int color3);
extern PartMemberDraw fm_member_draw;

// The part row of an image lamp (its FFPrmLst row). values[] holds the
// record's values 11, 12, 13, 14, 9, 10 and 14 in that order.
struct FmParamRow {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
  std::uint8_t color;
  std::uint8_t mode;  // 2: the lamp state comes from its call
  std::int16_t values[7];
  std::int32_t number;  // value 8
  FmLampRow* lamp;
  DataField* field;
};

// ---- message histories (FH) -------------------------------------------------------------

// The layout of a message history (FHFmtPrmLst).
struct FhFormatRow {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;       // record's width less 1
  std::int16_t height;      // record's height less 1
  std::uint8_t items[4];    // column items: 1 date, 2 time, 3 elapsed time, 4 message
  std::uint8_t options[3];  // separator options after columns 1 to 3
  std::uint8_t date_codes[6];
  char date_seps[5];
  std::uint8_t time_codes[6];
  char time_seps[5];
  std::uint8_t elapsed_codes[3];
  char elapsed_seps[3];
  std::uint8_t value33;
  std::int16_t value34;
  std::int16_t value38;
  std::int16_t msg_line_height;
  std::int16_t date_line_height;
  std::int16_t column_x[4];      // dots on the screen
  std::int16_t column_width[4];  // characters
  std::int16_t reserved[3];
  std::int16_t kind_params[4];  // by history kind; kinds 2 to 4: the log index first
};

// The message buffer of a message history (FHMsgPrmLst).
constexpr std::size_t kHistMsgText = 256;
struct FhMsgRow {
  char text[kHistMsgText];
};

// The part record of a message history (its FFPrmLst row).
struct HistPartRec {
  std::uint8_t number;  // history number 1 to 30
  std::uint8_t value29;
  std::uint8_t six;
  std::uint8_t value48;
  std::int16_t words[4];
  std::uint8_t one;
  std::uint8_t value31;
  std::uint8_t value24;
  std::uint8_t kind;  // 0 to 4
  std::uint8_t kind2;
  DataField* msg_field;
  DataField* date_field;
  FlListRow* list;
  FhFormatRow* format;
  FhMsgRow* message;
  std::uint8_t state;
};

// ---- scroll nodes of text messages and string fields ------------------------------------

// Most seek points of a scroll node.
constexpr int kScrollSeekPoints = 8;

// A point of a scrolled text: its text position and the lines before it.
struct ScrollSeekPoint {
  std::int32_t text_pos;
  std::int16_t lines_before;
};

// The scroll state of one scrolled text-message part or string field, kept
// by the display side in the list txtmsg_scroll_nodes (sorted by id); the
// parameter row of its field links it, and the screen's release unlinks and
// frees it with its text.
struct TxtMsgScrollNode {
  std::int16_t id;  // the part's identifier or the field number
  std::int16_t position;
  std::int16_t total_lines;
  std::int16_t lines_per_page;
  std::int16_t chars_per_line;
  std::int16_t page;
  std::int16_t page_count;
  char* text;  // an owned text buffer (text-message parts), or null
  std::int16_t request;
  std::uint8_t pending;
  ScrollSeekPoint seek[kScrollSeekPoints];
  std::int32_t first_line_pos;
  TxtMsgScrollNode* next;
};

// Head of the scroll nodes of the text-message parts and scrolled string
// fields; the release of a screen frees those of its fields.
extern TxtMsgScrollNode* txtmsg_scroll_nodes;

// ---- the parameter row of a data field (FFPrmLst) ------------------------------------------

// FF and FN fields keep their argument block here; FS, FT, FL, FM and FH
// records their part rows. A text-message part or a scrolled string field
// also links its scroll node here.
struct FieldParamRow {
  FieldParamRow() : args{}, scroll(nullptr) {}

  union {
    QvFuncArgs args;
    FsParamRow fs;
    FtParamRow ft;
    FlParamRow fl;
    FmParamRow fm;
    HistPartRec hist;
  };
  TxtMsgScrollNode* scroll;  // null: not scrolled
};

// ---- graphs, meters and charts ---------------------------------------------------------------

// A bar graph (G).
struct GraphRec {
  std::int16_t direction;  // not 0: the bar grows along x
  std::int16_t x1;
  std::int16_t y1;
  std::int16_t x2;
  std::int16_t y2;
  char source[kSourceTextMax + 1];
  std::int32_t lower;
  std::int32_t upper;
  std::int16_t color;
  std::int16_t back_color;
  std::uint8_t drawn;
  std::int32_t last_value;
  SignalRef enable;
  PartId id;
  std::uint16_t prop_row;
};

// A meter (MR: kinds 0 and 1, bars; MA: kinds 2 and 3, needles).
struct MeterRec {
  PartId id;
  std::uint16_t prop_row;
  std::int16_t kind;
  std::int16_t area[4];
  std::int16_t area5;  // MA only
  char source[kSourceTextMax + 1];
  std::int32_t lower;
  std::int32_t upper;
  std::int16_t style;
  std::int16_t color;
  std::int16_t back_color;
  SignalRef enable;
  std::uint8_t drawn;
  std::int32_t last_value;
  std::uint8_t last_enable;
  std::uint8_t redraw_pending;
};

// A series of a line chart (GD).
struct LineSeriesRow {
  std::int16_t value1;
  std::int32_t value2;
  std::int16_t value3;
  std::int16_t value4;
  std::int16_t value5;
  SignalRef enable;
  // Run-time state of the display: the last value plotted, its y and x, and
  // the x reached before the last wrap.
  std::int32_t last_value;
  std::int16_t last_y;
  std::int16_t last_x;
  std::int16_t wrap_x;
};

// Run-time state of a line chart (the display keeps it; a full draw sets it up).
struct LineChartRun {
  std::uint8_t enabled;
  std::uint8_t script;
  std::uint8_t interpolate;  // a wrap with skipped samples waits for its completion
  std::int32_t position;     // sample position across the width
  std::int32_t counter;      // samples seen since the last plotted one
  std::int32_t skipped;
  double x_step;
  std::int32_t sweep_start;
  std::int32_t sweep_end;
  std::int32_t current_start;
};

// A line chart (GT or GR, its GD series, closed by GC). Fields named
// frame*, chart* and the series keep the record values in order.
struct LineChartRec {
  PartId id;
  std::uint16_t prop_row;
  // GC
  std::int16_t frame1;
  std::int16_t frame2;
  std::int32_t frame3_6[4];
  char source[kChartTextMax + 1];
  std::int16_t frame8_12[5];
  // GT or GR: values 1 to 6 (6 is the series count)
  std::int32_t chart1;
  std::int16_t chart2;
  std::int32_t chart3;
  std::int32_t chart4;
  std::int16_t chart5;
  std::int16_t series_count;
  LineSeriesRow* series;
  LineChartRun run;  // run-time state of the display
  // GT or GR: value 7; GT only: values 8 to 17
  std::int16_t chart7;
  std::int32_t chart8;
  std::int16_t chart9;
  std::int16_t chart10;
  std::int32_t chart11;
  std::int16_t chart12;
  std::int16_t chart13;
  std::int16_t chart14;
  std::int32_t chart15;
  std::int16_t chart16;
  std::int32_t chart17;
  SignalRef enable;
  std::uint8_t complete;
  std::int16_t series_read;  // GD rows read so far
};

// An item of a bar chart (BD) or a pie chart (PD).
struct ChartItem {
  std::int16_t value1;
  std::int32_t value2;
  std::int16_t value3;
  std::int16_t value4;
  std::int32_t* values;  // bar charts: values per item, zeroed
  std::int32_t value;    // pie charts: the value shown, never negative
};

// A bar chart (BC) with its items. values[] holds the record's values 1 to 3,
// then 5 (the item count) and 4 (the values per item).
struct BarChartRec {
  PartId id;
  std::uint16_t prop_row;
  std::int16_t values[5];
  std::int32_t value6;
  std::int32_t value7;
  char source[kChartTextMax + 1];
  std::int16_t values9_16[8];
  std::int32_t value17;
  std::int16_t value18;
  std::int16_t value19;
  std::int32_t value20;
  std::int16_t value21;
  ChartItem* items;
  std::int16_t item_count;   // record's value 4
  std::int16_t value_count;  // record's value 5
  std::int16_t items_read;
  std::uint8_t complete;
};

// A pie chart (PC) with its items. values[] holds the record's values 2 to 4
// (3 is the item count), then 7, 9, 6, 8 and 10.
struct PieChartRec {
  PartId id;
  std::uint16_t prop_row;
  std::int16_t value1;
  char source[kChartTextMax + 1];
  std::int16_t values[8];
  std::int32_t value11;
  std::int16_t value12;
  std::int16_t value13;
  std::int32_t value14;
  std::int16_t value15;
  ChartItem* items;
  std::int16_t item_count;
  std::int16_t items_read;
};

// The text messages of a screen: their call rows, symbol rows, display rows,
// slots and the one character buffer of their texts.
struct FtTable {
  FtCallRow* actions;     // null when none is in use
  FtCallRow* highlights;  // null when none is in use
  FtSymbolRow* symbols;
  FtDisplayRow* displays;
  FtSlot* slots;
  char* chars;  // total bytes, null for a total of 0
  std::int32_t total;
};

// ---- the record lists of a screen -------------------------------------------------------

// The lists of one screen and the running positions of a load.
struct CrtRecordLists {
  FieldParamRow* params;  // FFPrmLst
  int param_pos;
  int param_cap;
  FkParamRow* fk;       // FKPrmLst
  QvFuncArgs* fk_args;  // FKPrm2Lst, two rows a key field
  int fk_pos;
  int fk_cap;
  FtTable ft;
  FtFileRow* ft_files;  // FTPrmLst
  int ft_pos;
  int ft_cap;
  int action_count;
  int highlight_count;
  int action_cap;
  int highlight_cap;
  FlListRow* fl_lists;  // FLPrmLst
  int fl_pos;
  int fl_cap;
  FlListRow* fh_lists;      // FHPrmLst
  DataField* fh_fields;     // FHFldPrmLst
  FhFormatRow* fh_formats;  // FHFmtPrmLst
  FhMsgRow* fh_messages;    // FHMsgPrmLst
  int fh_pos;
  int fh_cap;
  FmLampRow* lamps;  // FMPrmLst
  int fm_pos;
  int fm_cap;
  GraphRec* graphs;
  int graph_pos;
  int graph_cap;
  MeterRec* meters;
  int meter_pos;
  int meter_cap;
  LineChartRec* lines;
  int line_pos;  // the chart that GT, GR, GD and GC lines fill
  int line_cap;
  BarChartRec* bars;
  int bar_pos;  // the chart that BC and BD lines fill
  int bar_cap;
  PieChartRec* pies;
  int pie_count;
  int pie_cap;
  KeyInFieldRec* keyin;  // the screen's key-in buffer field, or null
};

// The record lists of each screen while its data is loaded (screen_record_slots
// slots, null before the ".crt" reader allocates them).
extern CrtRecordLists** screen_record_lists;
extern int screen_record_slots;
// The FtTable of the operated screen, or null when it has no text messages.
FtTable* cur_ft_table();

#endif
