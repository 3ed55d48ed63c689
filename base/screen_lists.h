// screen_lists.h - what the ".crt" reader keeps per screen: the screen's row
// of ScreenList and its per-screen lists.
//
// The rows exist from power-on for every screen; the reader fills a screen's
// row when it loads the screen and the screen release empties it.
#ifndef QV_BASE_SCREEN_LISTS_H
#define QV_BASE_SCREEN_LISTS_H

#include <cstddef>
#include <cstdint>

#include "base/drawing_rows.h"
#include "base/export.h"
#include "base/noact_table.h"

struct FieldCtx;
struct DataField;
struct CursorOrderRow;
struct CrtFieldRec;
struct FieldPartRec;
struct GraphRec;
struct MeterRec;
struct LineChartRec;
struct BarChartRec;
struct PieChartRec;
struct KeyInFieldRec;

// A key bound to a data field by an FN, FK or FS record: its key code, the
// field's colours while the key is up and while it is pressed, and the
// field's index.
struct KeyLinkRow {
  std::int16_t key;
  std::uint8_t text_color;
  std::uint8_t back_color;
  std::uint8_t pressed_text_color;
  std::uint8_t pressed_back_color;
  std::int16_t field_index;
};
static_assert(sizeof(KeyLinkRow) == 8);

// Load language of a row whose texts were never read.
constexpr std::uint8_t kScreenListNoLanguage = 255;

// One screen's row, in field order.
struct ScreenListRow {
  FieldCtx* field_ctx;
  CrtFieldRec* field_records;  // one per data field
  void** field_params;         // per data field: its parameter row, or null
  std::int32_t field_count;
  std::int16_t graph_count;
  GraphRec* graphs;
  std::int16_t meter_count;
  MeterRec* meters;
  std::int16_t line_chart_count;
  LineChartRec* line_charts;
  std::int16_t bar_chart_count;
  BarChartRec* bar_charts;
  std::int16_t pie_chart_count;
  PieChartRec* pie_charts;
  KeyLinkRow* key_links;  // 8-byte rows
  std::int16_t key_link_count;
  KeyInFieldRec* keyin_field;  // the screen's FI/FJ record, or null
  std::uint8_t load_language;  // NowIdx when the texts were read; 255 none yet
  SigIndexList noact_signals;  // the screen's no-action slots
};

// Max_Op_Sc rows, allocated zeroed at power-on (null before).
extern ScreenListRow* ScreenList;

// Data-field index of the operated screen's first key link with that key, -1
// when none. Keeps the screen's key-link count in key_link_count.
std::int16_t key_part_field(std::int16_t key);
extern std::int16_t key_link_count;

// The fields and drawing of one loaded screen.
// One row of the cursor order table of the input fields (the table ends
// with a zero row).
struct CursorOrderRow {
  DataField* field;
  std::int16_t down;  // row reached with the cursor-down key
  std::int16_t up;    // row reached with the cursor-up key
  std::int16_t state;
  std::uint8_t spare[2];
};

struct FieldCtx {
  DisplayList** groups;          // the static display list and a null (both null without drawing)
  CursorOrderRow* cursor_order;  // the input fields in cursor order
  DataField* fields;             // field count + 1 rows; the last one is zero
};

// Per-screen words of the loads, Max_Op_Sc rows each, allocated zeroed at
// power-on (null before): 1 while the screen's ".crt" data is loaded; the
// part records of the screen's data fields that the reader left.
extern "C" QV_EXPORT std::int32_t* ScreenFlg;
extern FieldPartRec** key_limit;

// Number of open popups, 0 to 2 (the executor's popup stack keeps it; an
// "r" record of a screen loaded under a popup fills the popup's window).
extern std::int16_t PopUpCntr;

// Per-screen lists of the drawing records, one slot per screen (null before
// power-on and for a screen whose data is not loaded).
extern char (**CrtSCmdLst)[kCrtTextSlotSize];  // the text slots of the screen's S records
extern CrtCrdRow** CrtCrdLst;                  // the argument rows of its drawing records
// The background colour of each screen (the first filled shape's colour).
extern std::int16_t* scrn_bakcol;
// Power-on state: ScreenList, ScreenFlg, key_limit and the three lists
// above freed and null (what their rows hold is freed with each screen's
// data), the key-in records of base/keyin_records.h (the link, the buffer
// record and the key-in text) freed and null, the pointers to the operated
// screen's records null, ctrlnum_info zero, no popup open, key_link_count 0.
void screen_lists_reset();

// The field records of the operated screen (null when it has none): set at
// the start of a screen's load and by the screen selection.
extern CrtFieldRec* load_field_recs;
// The operated screen's graphs, meters and line charts, which the display
// refreshes: set by the ".crt" reader after a load and by the screen
// selection (null when none).
extern GraphRec* cur_graph_recs;
extern MeterRec* cur_meter_recs;
extern LineChartRec* cur_line_chart_recs;

// Control-number information of the screen being loaded (filled by the ".crt"
// loader).
constexpr std::size_t kCtrlNumInfoSize = 32;
extern "C" QV_EXPORT std::uint8_t ctrlnum_info[kCtrlNumInfoSize];
// Byte of ctrlnum_info set while the switch walk of the part action
// information runs.
constexpr std::size_t kCtrlNumTestRunning = 30;

// The charts of the operated screen and the counts of its charts, meters and
// graphs, as its row records them.
BarChartRec* cur_bar_charts();
PieChartRec* cur_pie_charts();
std::int16_t cur_bar_chart_count();
std::int16_t cur_pie_chart_count();
std::int16_t cur_line_chart_count();
std::int16_t cur_meter_count();
std::int16_t cur_graph_count();
// The field context of the operated screen: its data fields and static
// drawing (null when none is loaded, or before power-on). The field services
// and the field colours of a drawing act on it, so that each member screen of
// a group changes its own fields.
FieldCtx* operated_field_ctx();
// The data field linked by the first field record of the operated screen
// whose name is name, or null (null at once when the first record's name is
// empty).
DataField* field_link_by_name(const char* name);

#endif
