// part_records.h - records of the parts and display that the per-screen
// definition tables hold: part identifiers, the displayed parts and switched
// fields built from a screen's ".mcd" member, the property rows of changed
// parts and the queue of property changes requested by scripts. The parts
// and display code works on them (parts/part_id.h, parts/prop_rows_internal.h,
// parts/prop_queue.h, parts/button_lamp.h).
#ifndef QV_BASE_PART_RECORDS_H
#define QV_BASE_PART_RECORDS_H

#include <cstddef>
#include <cstdint>

#include "base/func_link.h"
#include "base/signals.h"

struct DisplayList;

// Member and file names of the message and lamp records.
constexpr std::size_t kPartFileNameMax = 12;

struct PartId {
  std::uint8_t flags;       // bits 0-3 role, bits 4-6 sub-kind, bit 7 changed
  std::uint8_t part_class;  // 1 to 37
  std::int16_t number;      // 0 to 9999
};
static_assert(sizeof(PartId) == 4);

// Part classes named by the code.
constexpr std::uint8_t kPartClassLamp = 5;
constexpr std::uint8_t kPartClassLabel = 6;
constexpr std::uint8_t kPartClassNDisp = 7;
constexpr std::uint8_t kPartClassPmcStr = 8;
constexpr std::uint8_t kPartClassInput = 9;
constexpr std::uint8_t kPartClassKeyInBuf = 10;
constexpr std::uint8_t kPartClassTqvInput = 11;
constexpr std::uint8_t kPartClassKey = 12;
constexpr std::uint8_t kPartClassKeyboard = 13;
constexpr std::uint8_t kPartClassMsg = 14;
constexpr std::uint8_t kPartClassHistory = 17;
constexpr std::uint8_t kPartClassClock = 18;
constexpr std::uint8_t kPartClassMeter = 19;
constexpr std::uint8_t kPartClassLineChart = 21;
constexpr std::uint8_t kPartClassImage = 22;
constexpr std::uint8_t kPartClassImgLamp = 31;
constexpr std::uint8_t kPartClassRadio = 32;
constexpr std::uint8_t kPartClassCheckBox = 33;
constexpr std::uint8_t kPartClassCombo = 34;
constexpr std::uint8_t kPartClassList = 35;
constexpr std::uint8_t kPartClassEtc = 36;
constexpr std::uint8_t kPartClassLast = 37;
// Largest part number.
constexpr int kPartNumberMax = 9999;
// Role that leaves the flags byte as it is (also the sub-kind that does).
constexpr int kPartRoleKeep = 255;
// Bits of the flags byte.
constexpr std::uint8_t kPartRoleMask = 0x0F;
constexpr std::uint8_t kPartSubkindMask = 0x70;
constexpr int kPartSubkindShift = 4;
constexpr std::uint8_t kPartChanged = 0x80;

// Roles a loader gives a part.
enum PartRole : int {
  kRoleNone = 0,
  kRoleLive = 1,         // found by the lookups; its properties can be changed
  kRoleStatic = 2,       // getters answer -10
  kRoleHidden = 3,       // no property row; not drawn by the state machine
  kRoleLookupOnly = 4,   // found by the lookups; getters answer -10
  kRoleGroupState = 5,   // keeps a group state
  kRoleGroupHidden = 6,  // as kRoleHidden
  kRoleInputFirst = 8,   // the earlier piece of a two-part TQVInput
  kRoleInterlock = 9,    // locks property changes while its interlock is on
};

// ---- displayed parts and switched fields ----

// Longest texts of a displayed part: its call text and its short text (the
// cursor screen name of a lamp, the name text of a key part).
constexpr int kPartTextMax = 80;
constexpr int kPartShortTextMax = 4;
// Arguments of a part's QV function call.
constexpr int kPartCallArgs = 15;

// Tests of a condition row.
constexpr std::int16_t kCondTestBit = 2;     // fires on the masked bit
constexpr std::int16_t kCondTestAlways = 5;  // always fires
// Bit of a condition row's mask word: the row fires while the bit is 1
// (absent: while it is 0).
constexpr std::uint16_t kCondOnSet = 0x100;
// Actions of a condition row: the state it shows.
constexpr std::int16_t kCondActionOff = 1;  // state 1, the off view
constexpr std::int16_t kCondActionOn = 2;   // state 2, the on view
// The call text or screen name of a part that names none.
inline constexpr char kPartNoText[] = "NULL";

// Bit of a data field's second attribute byte: the field shows the texts of
// a switched-text field of the text form.
constexpr std::uint8_t kFieldSwitchedText = 0x10;

// A signal with the number of its bit (-1 none).
struct PartSignal {
  SignalRef ref;
  std::int8_t bit;
};

// One position a displayed part can stand at.
struct PartPos {
  std::int16_t x;
  std::int16_t y;
};

// A condition row of a displayed part: which state to show.
struct DispPartCond {
  std::int16_t test;    // kCondTestBit or kCondTestAlways
  std::uint16_t mask;   // the bit's mask in the low byte, kCondOnSet
  std::int16_t action;  // 1 show state 1 (off view), 2 show state 2 (on view)
  std::int16_t value;   // handed to the drawing and recorded
};

// A condition row of a switched-text field: the text (text form, owned) or
// the text number (number form) it switches to.
struct FieldStrCond {
  std::int16_t test;
  std::uint16_t mask;
  char* text;
  std::int16_t text_number;
};

// Actions of a field-attribute row.
constexpr std::int16_t kFieldActionHide = 1;
constexpr std::int16_t kFieldActionShow = 2;

// A condition row of a switched-attribute field.
struct FieldAttrCond {
  std::int16_t test;
  std::uint16_t mask;
  std::int16_t action;  // 1 hide the field, 2 set its colours and show it
  std::int16_t color;
  std::int16_t back_color;
};

// Forms of a switched-text field.
constexpr std::int16_t kFieldStrTexts = 0;
constexpr std::int16_t kFieldStrNumbers = 1;

// A data field whose text follows a signal.
struct FieldStrRec {
  SignalRef signal;  // the byte variable whose bits select the row
  std::int16_t last_value;
  const void* field_key;  // the value cell of the field's DataField
  std::int16_t cond_count;
  FieldStrCond* conds;  // into the screen's FldStrBitLst array
  std::int16_t form;    // kFieldStrTexts or kFieldStrNumbers
};

// A data field hidden or recoloured by a signal.
struct FieldAttrRec {
  SignalRef signal;
  std::int16_t last_value;
  const void* field_key;
  std::int16_t cond_count;
  FieldAttrCond* conds;  // into the screen's FldAtrBitLst array
};

// The QV function call of a lamp (kind 5) or range lamp (kind 6).
struct PartCallRec {
  QvFunc function;
  std::int32_t args[kPartCallArgs];
  std::uint8_t task_index_flag;  // 1: the call takes a second argument
};

// Part kinds of a displayed part.
enum PartKind : std::int16_t {
  kPartPlain = -1,        // call text takes over while it answers nonzero
  kPartLamp = 5,          // value byte selects the colour set
  kPartRangeLamp = 6,     // value range selects the colour set
  kPartGroup = 8,         // state taken from the part at the same place
  kPartCallButton = 9,    // call text decides; highlights a linked field
  kPartFocusOnly = 10,    // drawn only while the focus rests on it
  kPartInterlocked = 11,  // redraws its neighbours when its interlock changes
  kPartFocusPlain = 12,   // as -1, drawn only while its switch has the focus
};

// No-action slot bit of a part that has none.
constexpr std::uint8_t kNoActBitNone = 255;

// A displayed part (button, lamp and the other symbol parts) of a screen.
struct DispPartRec {
  SignalRef signal;        // main signal, tested by the condition rows
  std::int16_t data_type;  // read width: 0 or 1 byte, 2 word, 3 long (4 to 6 second variants)
  std::int16_t width;
  std::int16_t height;
  std::int16_t signal_bit;  // -1 none
  std::int16_t cell_mode;   // 0 graphic part, nonzero laid out in character cells
  DisplayList* on_view;     // drawing of state 2 (the records before "OFF")
  DisplayList* off_view;    // drawing of state 1 (the records after "OFF")
  std::int16_t pos_count;
  PartPos* positions;    // into the screen's DspPrtCrdLst array
  SignalRef pos_source;  // word variable selecting the position; flags 0 none
  std::int16_t cond_count;
  DispPartCond* conds;      // into the screen's DspPrtBitLst array
  std::int16_t kind;        // PartKind, or 0 to 4 and 7
  PartSignal group_signal;  // second signal: kind 8 and the interlock release
  // Kinds 0 to 4: invert, enable and inhibit signals and their mode 0 to 2.
  PartSignal invert_signal;
  PartSignal enable_signal;
  PartSignal inhibit_signal;
  std::uint8_t signal_mode;
  // Kind 6: the RNGCOLOR row and the blink signal.
  std::int16_t range_row;
  PartSignal blink_signal;
  // Kinds 5 and 6: the call option (kind 5 with a call: the blink bit of the
  // value), 255 without a call.
  std::uint8_t call_option;
  char text[kPartTextMax + 1];  // call text, "NULL" none
  std::uint8_t hilite_color;    // kind 9: colours given to the linked field
  std::uint8_t hilite_back;
  char short_text[kPartShortTextMax + 1];  // cursor screen name, "NULL" none
  std::int16_t option1;                    // cursor part number (0 none)
  std::int16_t option2;                    // linked field index (-1 none)
  std::int32_t saved_color;                // kind 9: the linked field's colours while highlighted
  std::int32_t saved_back;
  std::uint8_t hilite_on;
  std::uint8_t held_result;  // the call text's answer held after a touch
  PartCallRec* call;         // kinds 5 and 6 with a call text; else null
  PartId id;
  std::uint16_t prop_row;    // 1-based row of the screen's prop_chg_prt list, 0 none
  std::int16_t radio_group;  // "Grp:" number of the part's symbol member
  std::int16_t shown_state;  // 1 or 2, written on every draw
  std::uint8_t group_state;  // role-5 parts: 0 none, 1 or 2
  // No-action condition: the byte variable "GetILStatus[slot]" and the bit
  // of a conditional part whose slot is dynamic (bit kNoActBitNone none).
  SignalRef interlock;
  std::int16_t interlock_slot;
  std::uint8_t interlock_bit;
};

// The last drawing recorded for a displayed part (one per part).
struct PartEdge {
  std::int16_t x;
  std::int16_t y;
  std::int16_t value;
  std::int16_t action;  // 0 nothing recorded: the next pass draws the part
  std::uint8_t lamp_bits;
};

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
// The rows are freed by free_prop_rows (parts/prop_queue.h).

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

#endif
