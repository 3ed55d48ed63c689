// def_tables.h - the per-screen definition tables: what the ".def" and
// ".mcd" members of a screen give, one row per screen, indexed by the screen
// index.
//
// The tables are allocated once at power-on for Max_Op_Sc screens and live
// for good. A screen's rows change only while it is the operated screen: its
// ".def" data is read into them when it is loaded, and its ".mcd" records are
// released when it is left without staying loaded. The pointer tables hold,
// per screen, an array that belongs to the screen and is replaced at each
// load. Task 1 only, except gpropchg_tbl (scripts fill it under the
// semaphore-253 lock). The CNC screen-number conversion table, read by other
// tasks of the application as well, is allocated with them.
#ifndef QV_BASE_DEF_TABLES_H
#define QV_BASE_DEF_TABLES_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"
#include "base/part_records.h"
#include "base/signals.h"

// Records of the ".mcd" member, of the symbol files and of the button state
// machine, kept per screen.
struct DispPartRec;
struct PartCallRec;
struct FieldStrRec;
struct FieldAttrRec;
struct FieldStrCond;
struct FieldAttrCond;
struct DispPartCond;
struct PartPos;
struct PartEdge;
struct CrtCrdRow;
struct DisplayList;

// Clock kinds of a screen (sw_time).
enum ScreenClockKind : std::uint8_t {
  kClockNone = 0,
  kClockTime = 1,
  kClockDate = 2,
  kClockDateTime = 3,
};

// What the clock of a screen needs while the screen is shown.
struct ScreenTblRow {
  std::int16_t clock_x;
  std::int16_t clock_y;
  std::int16_t clock_text_kind;  // TextItem kind
  std::int16_t clock_color;
  std::int16_t clock_back_color;
  SignalRef clock_condition;  // read before the clock is drawn; flags 0 none
  std::uint8_t last_state;    // the condition state read last
  std::uint8_t redraw_request;
  PartId clock_part;            // set by the ".crt" loader
  std::int16_t clock_prop_row;  // 1-based row in the screen's prop_chg_crt list
};

// The displayed parts of a screen (exported through disp_parts_list).
struct DispPartsList {
  std::int16_t count;
  DispPartRec* parts;  // in the order of the ".mcd" rows
  PartCallRec* calls;  // or null
};

// 0 after the ".mcd" loader built a screen's parts, 1 after the button state
// machine's first successful drawing; while 0 every part whose row fires is
// drawn.
extern std::uint8_t touch_parts_changed;

// The switched-text and switched-attribute fields of a screen.
struct FieldStrList {
  std::int16_t count;
  FieldStrRec* records;
};
struct FieldAttrList {
  std::int16_t count;
  FieldAttrRec* records;
};

// ---- CNC screen-number conversion ----

// One row per row of the automatic-change table (8 bytes, layout fixed).
struct GconvScrnNoRow {
  std::uint8_t zero;         // always 0
  char letter;               // 'L' or 'M' for a name of that letter and a decimal number; else 0
  std::int16_t number;       // that decimal number; else 0
  std::int16_t cnc_scrn_no;  // CNC screen number of the row; -1 in rows not filled
  std::int16_t scrn_index;   // loaded-screen index of the row's screen; -1 while not registered
};
static_assert(sizeof(GconvScrnNoRow) == 8);
static_assert(offsetof(GconvScrnNoRow, letter) == 1);
static_assert(offsetof(GconvScrnNoRow, number) == 2);
static_assert(offsetof(GconvScrnNoRow, cnc_scrn_no) == 4);
static_assert(offsetof(GconvScrnNoRow, scrn_index) == 6);

// Max_Op_Sc + 1 rows, allocated with the per-screen tables; null before.
extern "C" QV_EXPORT GconvScrnNoRow* gconvscrnno_tbl;
// Makes the first rows of gconvscrnno_tbl empty: the first four bytes of
// row 0 zero, the CNC screen number and the screen index of every row -1.
void gconvscrnno_init(std::int32_t rows);

// ---- the tables (null until alloc_def_tables) ----

extern std::uint8_t* def_flag;  // 1 once the screen's ".def" data is loaded
extern ScreenTblRow* screen_tbl;
extern "C" QV_EXPORT DispPartsList* disp_parts_list;
extern FieldAttrList* field_attr_list;
extern FieldStrList* field_str_list;
extern PartEdge** disp_parts_edge_p;  // one edge row per displayed part
extern std::uint8_t* sw_time;         // ScreenClockKind
extern FieldStrCond** FldStrBitLst;   // condition rows of all switched-text fields
extern FieldAttrCond** FldAtrBitLst;
extern DispPartCond** DspPrtBitLst;
extern PartPos** DspPrtCrdLst;     // positions of all parts, in part order
extern CrtCrdRow*** PrtCrdLst;     // per part: coordinate records of its symbol file
extern char*** PrtSCmdLst;         // per part: the text slots of its symbol member, or null
extern std::uint8_t* McdFlg;       // 1 once the screen's ".mcd" data is loaded
extern PropRowList* prop_chg_crt;  // property rows of the parts of ".crt" members
extern PropRowList* prop_chg_prt;  // property rows of the parts of ".PRT" symbol files

// The queue of property changes requested by scripts (count 0 and no node
// after power-on); changed only under the semaphore-253 lock.
extern "C" QV_EXPORT PropChgQueue* gpropchg_tbl;

// Allocates every table above for n screens (taken as a 16-bit count),
// zeroed, with gpropchg_tbl and the CNC screen-number conversion table of
// n + 1 rows; a shortage ends on the out-of-memory screen.
void alloc_def_tables(int n);
// Power-on state: every table above freed and null, with the edge rows of
// the first Max_Op_Sc screens.
void def_tables_reset();

// ---- accessors (the screen index must be one of the table's rows) ----

PartEdge* get_disp_parts_edge(std::int32_t screen);
FieldStrList* cur_field_str_list();
FieldAttrList* cur_field_attr_list();
DispPartsList* get_disp_parts_list(std::int32_t screen);
ScreenTblRow* cur_screen_tbl();
ScreenTblRow* get_screen_tbl(std::int32_t screen);

#endif
