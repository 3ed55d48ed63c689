// tsw_records.h - the touch-switch records of a screen, as the ".def" reader
// builds them: one row of tsw_list per screen with its switches, its list
// rows, its list-box bit groups and the data of its list and combo boxes.
//
// The reader fills the records; the screen loop, the switch actions and the
// list drawing of the executor read and change them while the screen runs,
// and the parts find the switches under their rectangles here.
#ifndef QV_BASE_TSW_RECORDS_H
#define QV_BASE_TSW_RECORDS_H

#include <cstdint>

#include "base/export.h"
#include "base/signals.h"

struct QvFuncRow;

// ---- sizes ----

constexpr int kTswMaxSwitches = 200;           // switches of one screen
constexpr int kTswWatchMax = 99;               // watch indexes are -1 (none) or 0..99
constexpr int kTswActionSize = 80;             // an action block's text: 79 characters
constexpr int kTswNameSize = 32;               // interlock and second names: 31 characters
constexpr int kTswLabelMax = 20;               // bytes of a data-input label
constexpr int kTswScreenNameSize = 17;         // 16 characters
constexpr int kTswItemMemberSize = 13;         // item member names: 12 characters
constexpr int kTswBitGroupItems = 2048;        // selection flags of a list box
constexpr int kTswWinElemWords = 36;           // words of a list row
constexpr int kTswComboExtraRows = 3;          // combo row indexes beyond the visible rows
constexpr std::int16_t kTswKeyCodeBase = 256;  // key code = switch index + 256

// ---- switch kinds and types ----

enum TswKind : std::int16_t {
  kTswMomentary = 0,     // acts while pressed
  kTswAlternateTwo = 1,  // on and off action blocks
  kTswAlternateOne = 2,  // one action block
};

enum TswType : std::uint8_t {
  kTswNone = 0,  // a list or combo box that lost its data record
  kTswSignal = 2,
  kTswWord = 3,
  kTswFunction = 4,
  kTswScreenCall = 5,
  kTswKeyIn = 6,
  kTswScreenCall7 = 7,
  kTswDataInput = 8,
  kTswOutput9 = 9,
  kTswOutput10 = 10,
  kTswGroupFunction = 11,
  kTswScreenOutput = 12,
  kTswScreenCall13 = 13,
  kTswKeyInScreen14 = 14,
  kTswKeyInScreen15 = 15,
  kTswDataInputNoLabel = 16,
  kTswRadio = 17,
  kTswCheckBox = 18,
  kTswListBox = 19,
  kTswComboBox = 20,
};
constexpr int kTswTypeFirst = 2;
constexpr int kTswTypeLast = 20;

// Operations of a bit action.
enum TswBitOp : std::uint8_t { kTswBitReset = 0, kTswBitSet = 1, kTswBitInvert = 2 };

// ---- action blocks ----

// Reset, set or invert one bit of a byte variable.
struct TswBitAction {
  SignalLocation location;
  std::int32_t bit;
  std::uint8_t op;    // TswBitOp
  std::uint8_t kind;  // VarRefKind of the variable; 0 unresolved
};

// Write a 16-bit value to a word variable.
struct TswWordAction {
  SignalLocation location;
  std::uint8_t kind;  // VarRefKind
  std::uint8_t mode;
  std::int32_t value;
};

// One action block; the switch type decides which form it holds: a text (a
// function call, a screen name, a read or write function), a bit action or a
// word action.
struct TswAction {
  char text[kTswActionSize];
  // The QV function table row of the text's function, looked up once when
  // the switch is read (null: the text names no row).
  const QvFuncRow* row;
  TswBitAction bit;
  TswWordAction word;
};

// ---- list boxes and combo boxes ----

// The item texts of a box: one array per language of item-slot text pointers
// (null where a slot has no text).
using TswItemTexts = char***;

struct ListBoxData {
  char item_member[kTswItemMemberSize];
  char second_name[kTswItemMemberSize];  // read and kept
  std::int16_t visible_rows;
  std::int16_t item_slots;  // items per language, 0..2048
  std::int16_t text_len_scroll;
  std::int16_t text_len_plain;
  std::int16_t item_count;
  std::uint8_t selection_mode;  // 1 multiple, else single
  std::uint8_t scroll_always;   // 1: the scroll bar is always shown
  std::int16_t inhibit_draw;    // 0: an interlocked box is drawn in its inhibited look
  std::int16_t current_item;
  std::int16_t top_item;
  std::int16_t first_row_map;  // index of its first row in the row map
  std::int16_t shown_inhibited;
  std::int16_t shown_blank;
  std::int16_t redraw_mode;
  std::uint8_t changed;
  std::int16_t lang_count;
  TswItemTexts item_texts;
};

struct ComboBoxData {
  std::int16_t* row_index;  // visible rows + 3 element indexes of its drop-down rows (or
                            // kTswNoElement)
  std::int16_t current_lang;
  std::int16_t display_part;
  std::uint8_t display_state;
  char item_member[kTswItemMemberSize];
  std::int16_t item_slots;
  std::int16_t visible_rows;
  std::int16_t selected_item;  // -1 none
  std::int16_t box_text_len;
  std::int16_t text_len_scroll;
  std::int16_t text_len_plain;
  std::int16_t box_text_y;
  std::int16_t item_count;
  std::uint8_t scroll_always;
  std::int16_t text_colors[3];  // normal, display state 1, inhibited
  std::int16_t value;
  std::int16_t values[2];
  std::int16_t dropdown_color;
  std::uint8_t changed;
  std::int16_t lang_count;
  TswItemTexts item_texts;
};

// The selection flags of one list box.
struct TswBitGroup {
  std::int16_t key;  // the list box's watch index
  std::uint8_t selected[kTswBitGroupItems];
};

// ---- switches and list rows ----

struct TouchSwitch {
  std::int16_t kind;                  // TswKind
  std::uint8_t type;                  // TswType
  TswAction block1;                   // on action
  TswAction block2;                   // off action, or the second text
  std::int16_t x1, y1, x2, y2;        // touch rectangle, bounds included
  std::int16_t watch;                 // byte of the screen's pressed states, -1 none
  char interlock_name[kTswNameSize];  // "NULL" none; a label for type 8
  std::int16_t interlock_bit;
  std::int16_t key_code;           // index + 256 after loading
  std::int16_t state;              // 0 off, 1 on
  std::int16_t group;              // exclusive group
  char second_name[kTswNameSize];  // hold or output signal, interlock function
  std::int16_t second_bit;
  std::uint8_t state_from_signal;
  std::int16_t auto_off_time;  // seconds
  std::int64_t on_time;        // clock time the switch went on, 0 off
  char screen_name[kTswScreenNameSize];
  std::int16_t cursor_order;
  std::int16_t key_number;     // bound MDI key, -1 none
  std::int16_t neighbours[4];  // part numbers for the keys 139, 138, 137, 136
  std::int16_t auto_move;      // -1 none
  std::int16_t part_number;
  std::int16_t text_option;
  SignalLocation noact_location;  // state byte of its no-action slot
  std::uint8_t noact_kind;        // VarRefKind, 0 no condition
  std::int16_t noact_slot;
  std::uint8_t noact_bit;
  std::int16_t radio_bit;  // 0..31 writes an output bit
  std::int16_t initial_state;
  std::uint8_t check_initial;
  std::uint8_t output_mode;  // 0 none, 1 follows the state, 2 inverse
  ListBoxData* listbox;
  std::uint8_t list_redraw;  // 0 none, 1 redraw, 2 with scroll buttons and focus frame
  ComboBoxData* combo;
};

// Sub-kinds of a list row (word 0).
enum TswElemKind : std::int16_t {
  kElemListRow = 1,
  kElemListUp = 2,
  kElemListDown = 3,
  kElemListScrollBar = 4,
  kElemComboRow = 5,
  kElemComboUp = 6,
  kElemComboDown = 7,
  kElemComboScrollBar = 8,
};
// Words of a list row that other modules name.
constexpr int kElemSubKind = 0;
constexpr int kElemOwner = 5;       // watch index of the owning box
constexpr int kElemRowNumber = 16;  // 1-based, rows of sub-kinds 1 and 5

// An entry of the row map or of a combo's row indexes that no list row
// fills.
constexpr std::int16_t kTswNoElement = -1;

struct TswWinElem {
  std::int16_t w[kTswWinElemWords];
};

// One screen's switches.
struct TswListRow {
  std::int16_t switch_count;
  TouchSwitch* switches;
  std::int16_t element_count;
  TswWinElem* elements;  // the list rows
  std::int16_t bit_group_count;
  TswBitGroup* bit_groups;
  std::int16_t* row_map;  // per list-box row: its element index, or kTswNoElement
  std::int16_t combo_count;
  std::int16_t* combo_indices;  // switch index of each combo box
};

// Max_Op_Sc rows, allocated zeroed at power-on (null before).
extern "C" QV_EXPORT TswListRow* tsw_list;
// Power-on state: tsw_list freed and null (each screen's switches are freed
// with its data).
void tsw_records_reset();

// The language index whose item texts the list and combo boxes show (set by
// the reader of their item texts and by a language change).
extern "C" QV_EXPORT std::int16_t ListBox_Lang;

// ---- switches by rectangle ----
// The parts find the switches that share their rectangle (bounds included)
// on a screen; a screen index must be a row of tsw_list. Without switch rows
// (tsw_list null) each answers as for a rectangle no switch has.

// Output modes of a check box (TouchSwitch::output_mode).
constexpr std::uint8_t kTswOutputFollows = 1;
constexpr std::uint8_t kTswOutputInverse = 2;

// The switch row of a screen; null while there are no rows.
const TswListRow* tsw_row_of(std::int32_t screen);
// True when the switch's touch rectangle is exactly that one.
bool tsw_rect_is(const TouchSwitch& sw, int x1, int y1, int x2, int y2);
// Sets the state of every alternate (kind 1) signal, word or function switch
// without a watch index that has exactly that rectangle; the switch count.
std::int16_t tsw_state_set_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2,
                                   std::int16_t state);
// 2 when the check box with that rectangle is on; 1 when it is off or none
// has it.
int checkbox_state_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2);
// 0 when a switch with that rectangle has output mode 2, else -1.
int tsw_rect_mode2(std::int32_t screen, int x1, int y1, int x2, int y2);

#endif
