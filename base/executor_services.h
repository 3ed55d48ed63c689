// executor_services.h - what the folders below the executor (base, parts,
// datafunc, script) call in it: declared here, defined in executor/.
//
// The executor runs everything else: no file below it includes one of its
// headers. Its console output and stop screens, its error box, the screen
// change check of its main loop, its screen tables and popup stack, the
// touch-switch records of the ".def" reader, the no-action slot lists, the
// touch polling and the cursor focus tests are reached through these
// declarations.
#ifndef QV_BASE_EXECUTOR_SERVICES_H
#define QV_BASE_EXECUTOR_SERVICES_H

#include <cstdint>

#include "base/keyin_records.h"
#include "base/signals.h"

struct DataField;

// ---- screen tables ----

// Per screen (Max_Op_Sc bytes; null before power-on): 0 while the screen is
// drawn for the first time after it was shown, nonzero after its first full
// draw. While it is 0 the data fields draw without a change test.
extern std::uint8_t* DynFlg;

// ---- console output and stop screens ----

// Kinds of memory_fatal_screen.
constexpr int kFatalMemory = 1;
constexpr int kFatalScript = 3;

// Prints text on the text console, leaving graphics first unless
// console_mode is 1.
void err_print(const char* text);
// err_print of the Japanese text when the CNC language is Japanese, else of
// the English text; 0.
int err_print_lang(const char* japanese, const char* english);
// The fatal-error screen; never returns.
[[noreturn]] void fatal_error_screen();
// The out-of-memory screen; kind 1 a memory shortage (detail empty), kind 3 a
// script error (detail is the interpreter's message). Never returns.
[[noreturn]] void memory_fatal_screen(int kind, const char* detail);

// Video modes of set_video_mode.
constexpr std::int16_t kVideoModeConsole = -1;
constexpr std::int16_t kVideoModeGraphics = 257;
constexpr std::int16_t kVideoModeLarge = 18;
// Sets a video mode (-1 the text console, 257 graphics): the display size
// first when vga_on_xga is 1, then the mode and the states of the popup
// pages; graphics mode 257 is announced unless the user screen is polled.
void set_video_mode(std::int16_t mode);

// ---- text boxes ----

// Shows the text (up to 14 lines of 36 bytes; a line feed ends a line) in the
// character set of the language index and waits for OK.
void show_text_box(const char* text, int language);
// Shows text 2 x index + the CNC language (0 English, 1 Japanese) of the
// pairs.
void show_text_box_lang(const char* const* pairs, int index);
// Shows the message of a history output result code in the controller's
// language; nothing for a code without one.
void show_history_output_message(std::int16_t code);

// ---- key-in line ----

// The text keyed into the key-in buffer; "" when there is none.
const char* keyin_buffer_text();

// ---- error box ----

// Shows errbox_lines (base/error_box.h) and waits for OK: 0; 1 at once,
// showing nothing, while an mruby script runs.
int show_error_box();
// Shows the text (up to 14 lines of 36 bytes; a line feed ends a line) in the
// character set of the language index and waits for OK.
void show_text_box(const char* text, int language);
// Shows the error of the background task (its status and error words) and
// waits for OK.
void show_task_error_box(std::int32_t status, std::int32_t error1, std::int32_t error2);

// ---- debugger windows ----
// The pages and control words are the script debugger's (script/debug_pages.h).

struct DebugPage;
struct DebugCtlSignal;

// 1 once the video mode and palette are set up at power-on.
extern std::int32_t main_gr_ready;
// Shows page *page of the pages until a result: its bits, 4 when the window
// could not be shown. The page buttons change *page.
int show_debugger_window(int flags, const DebugCtlSignal* a, const DebugCtlSignal* b,
                         std::int16_t* page, int count, const DebugPage* pages);
// The step window: key code x 256 for a key or the CONTINUE button, the
// control bits of a that ended it, or 16 for a screen change.
int show_debug_step_window(int flags, const DebugCtlSignal* a, std::int16_t* page, int count,
                           const DebugPage* pages);

// ---- screen loop ----

// 0 none, 1 user screen not shown, 2 CNC screen requested, 3 language
// switched, 5 F-ROM write requested.
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);
// Sets the input-pad key labels and captions.
void pad_labels_init();
// 1 while a touch waits to be read (the screen loop's poll record, on which
// long refresh passes stop), else 0.
std::uint8_t touch_waiting();
// Stops the runtime on the shape-data screen: kind 1 names the position of
// the part without a drawing.
[[noreturn]] void shape_data_error(int kind, int x, int y);

// Moves the numeric key pad to (x, y).
void tenkey_pos_set(int x, int y);
// The enable signal of the indirect QV functions: the ready signal of the
// screen shown (kind 0: none is configured, always enabled).
void indirect_enable_sig(std::uint8_t* kind, SignalLocation* location, std::uint16_t* mask);
// Operator-message number limit set at power-on from parameters 6301 and
// 6310; numbers at or above it are shown without their number.
extern std::int16_t opmsg_number_limit;
// The data byte of CNC parameter 11317 read at power-on; bit 0 selects
// 8-digit program numbers in the program directory.
extern std::uint8_t prog_no_width;

// ---- screen tables and popup stack ----

// Makes the first rows of gconvscrnno_tbl empty: the first four bytes of
// row 0 zero, the CNC screen number and the screen index of every row -1.
void gconvscrnno_init(std::int32_t rows);
// The loaded-screen name of a screen index, or null when the index is
// negative, at least Max_Op_Sc or not registered.
const char* scrn_name_at(int index);
// Index of the first registered row of the loaded-screen name table whose
// first 17 characters equal the name without regard to case; -1 when none
// (an empty name is never found).
std::int16_t scrn_name_index(const char* name);
// Registers the name (at most 13 characters) in row open_sc_btm and sets its
// Cache byte from the "SCREEN2.INF" row of exactly that name (1 when none):
// the new index, or -1 when the table already holds Max_Op_Sc names.
std::int16_t scrn_name_register(const char* name);
// Makes the screen's ".crt" lists current for the part code (its charts and
// meters and its field context).
void scrn_lists_select(std::int32_t screen);
// Called by the ".crt" loader for the clock part of a screen that has a
// clock: stores the part id parsed from the text with its role and, unless
// number is -1, the clock's 1-based property row.
void scrn_part_id_set(int role, int number, const char* id_text, int subkind, std::int32_t screen);
// The window of popup level (x, y, width, height; all 0 when none is kept).
void popup_rect(int level, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                std::int16_t* height);
// Set when a popup level closes; cleared at the end of a group's set-up.
std::uint8_t popup_closed_get();

// ---- touch switches ----
// The ".def" reader frames the lines of a member and leaves the switch
// records to the executor's parsers; the button state machine follows the
// switches that share a part's rectangle.

struct TouchSwitch;
struct TswWinElem;
using DefCursor = const char*;

// Reads a switch record into sw (the cursor at its record number 1): 0, or 1
// for a bad record.
int def_tsw_record(DefCursor* cursor, TouchSwitch* sw);
// Reads a list-row record (the cursor at its record number 2): 0 or 1.
int def_tsw_list_record(DefCursor* cursor, TswWinElem* elem);
// Fills the item texts of a list or combo box whose per-language arrays are
// allocated: 0, or -1 when its item member cannot be read.
int build_listbox_items(TouchSwitch* sw);
// Sets the key codes and first states of the operated screen's switches
// after they are read.
void init_tsw_states();
// Sets the state of every alternate (kind 1) signal, word or function switch
// without a watch index that has exactly that rectangle; the switch count.
std::int16_t tsw_state_set_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2,
                                   std::int16_t state);
// 0 when the focused member screen of the cursor's group has a switch with
// that rectangle that is the focused part; -1 otherwise or when nothing is
// focused.
int tsw_rect_has_cursor(int x1, int y1, int x2, int y2);
// 2 when the check box with that rectangle is on; 1 when it is off or none
// has it.
int checkbox_state_by_rect(std::int32_t screen, int x1, int y1, int x2, int y2);
// 0 when a switch with that rectangle has output mode 2, else -1.
int tsw_rect_mode2(std::int32_t screen, int x1, int y1, int x2, int y2);

// ---- screen numbers and list items of property changes ----
// The screen index of the first "AUTOCHG.TXT" row with that CNC screen
// number; -1 when none or its screen is not registered.
std::int16_t autochg_scrn_index(std::int16_t cnc_number);
// Items of a list or combo box, the switch by screen and switch index: 0
// done, 1 refused.
int listbox_item_add(std::int32_t screen, int index, const char* text);
int listbox_item_delete(std::int32_t screen, int index, int item);
int combo_item_add(std::int32_t screen, int index, const char* text);
int combo_item_delete(std::int32_t screen, int index, int item);

// ---- the slow text readers ----

// Clock at which the current window of the slow text readers (alarm and
// operator-message texts) began; 0: the window is over and their fields are
// read in the coming refresh pass. Cleared when a screen is loaded and when
// the operation loop starts.
extern std::uint32_t text_read_window;

// ---- program numbers ----

// Nonzero when the CNC uses 8-digit program numbers (bit 3 of parameter
// 11304 or parameter 11317), set at power-on.
extern std::uint8_t prog_no_8digit;

// ---- screen requests of the QV functions ----

// A screen request left for the screen loop: bits 29 and 30 of the value
// select a screen-number request (29 by CNC screen number, 30 with the
// parameter words too), otherwise its low 16 bits are a CNC key request.
// The loop serves it before the PMC's requests and clears the pending byte.
extern std::uint8_t swscreen_pending;
extern std::int32_t swscreen_value;
constexpr std::int32_t kSwscreenNumberBits = 0x60000000;
constexpr std::int32_t kSwscreenByNumber = 0x20000000;
constexpr std::int32_t kSwscreenUnderPopup = 0x40000000;
// Screen parameter words: 0 the requested CNC screen number, 1 to 10 the
// parameters for the next screen, 11 to 21 the number and parameters of the
// screen group now shown (filled by every group change).
constexpr int kScrnParamWords = 22;
constexpr int kScrnParamCurrent = 11;
extern std::int16_t scrn_param_block[kScrnParamWords];

// The loaded-screen index of the member shown at position p of the screen
// group now run; -1 past its members or before any group.
std::int16_t cur_group_shown_screen(int position);

// ---- program-folder browsers ----

// The member turns of the group run as the folder browsers see them: the
// number of member positions, the position whose turn it is in this pass,
// the position being refreshed (-1 none) and the position whose switch is
// being operated (-1 none).
struct ProgPdfTurns {
  std::int16_t count;
  std::int16_t turn;
  std::int16_t refreshing;
  std::int16_t chosen;
};
ProgPdfTurns progpdf_turns();

// ---- key-in line ----

// The key-in text crsp and its length kidx are declared in
// base/keyin_records.h.

// Empties the key-in line.
void keyin_reset();
// 1 while the key-in line edits the value of this (input) field: the number
// drawing then leaves the field to the key-in line; else 0.
int keyin_active_for_field(const DataField* field);

// ---- cursor focus ----

// 1 when the focus of the cursor's group rests on the data field of the
// given index on the named screen, else 0.
int tsw_has_cursor(const char* screen, std::int16_t field_index);
// 1 when the focus of the cursor's group rests on that part number of the
// named screen, else 0.
int part_has_cursor(const char* screen, std::int16_t part_number);
// Set to 1, with the platform clock in focus_move_tick, when a cursor key or
// a touch action moved the focus; the part drawing treats the next 32 ticks
// as a hold-off of the call texts of buttons and clears the flag after them.
extern std::int32_t focus_moved;
extern std::int32_t focus_move_tick;
// A focus request of "wrcursor": the member position, the group row and the
// part number (or cursor order) requested, and the value it was given with.
struct FocusRequest {
  std::int16_t position;
  std::int16_t group;
  std::int16_t number;
  std::int32_t value;
};
extern FocusRequest focus_request;
// The focus and key-in flag word. Bits of the request and refresh handshake
// between the screen loop, its refresh pass and the QV functions: the loop
// serves bits 0, 1, 2, 4 and 8 when a pass takes no input; the refresh pass
// sets bit 3 while it runs and turns bits 5 and 3 into bit 1 at its end.
extern std::uint16_t focus_flags;
constexpr std::uint16_t kFocusRequest = 0x0001;      // a focus request waits
constexpr std::uint16_t kFocusRequestDue = 0x0002;   // the request may be applied
constexpr std::uint16_t kFocusFunctionRan = 0x0004;  // a function text ran
constexpr std::uint16_t kFocusPassRuns = 0x0008;     // a refresh pass runs
constexpr std::uint16_t kFocusAfterFunction = 0x0010;
constexpr std::uint16_t kFocusRedrawWanted = 0x0020;
constexpr std::uint16_t kFocusRequestByPart = 0x0040;  // the request names position and part
constexpr std::uint16_t kFocusValueGiven = 0x0080;     // focus_request.value holds a request
constexpr std::uint16_t kFocusDropDue = 0x0100;  // the focused switch became blocked
constexpr std::uint16_t kFocusDropWanted = 0x0200;  // becomes kFocusDropDue at the next check
// The bits a group run clears when it starts.
constexpr std::uint16_t kFocusKeptAtGroupStart = 0xFE40;
// The cursor order of the focused switch, 0 none.
extern std::int16_t focus_cursor_order;
// The focus record of a screen-group row, or for row -1 that of the group
// now run (found by its name), with its row in *row; null when there is no
// such row.
struct GroupCursor;
const GroupCursor* group_focus(int row, std::int16_t* found_row);

// ---- touch polling ----

// The record with which long redraw loops notice a waiting touch.
enum TouchPollMode : std::uint8_t {
  kTouchPollArm = 0,
  kTouchPollActive = 1,
  kTouchPollIdle = 2,  // checks answer 0
};
enum TouchPassResult : std::uint8_t {
  kTouchPassNone = 0,
  kTouchPassComplete = 1,  // the last refresh pass ran to its end, no touch waiting
  kTouchPassBroken = 2,    // cut short, or a touch was waiting
};
struct TouchPoll {
  std::uint8_t mode;     // TouchPollMode
  std::uint8_t pending;  // 1 while an unread touch was found at the last check
  std::uint8_t pass_result;
  std::uint32_t tick;  // clock of the last look at the ring
};
extern TouchPoll touch_poll;
// Ticks between two looks at the ring in poll mode (more than this many).
constexpr std::uint32_t kTouchPollInterval = 12;

// 1 when a touch waits and the loop should stop, else 0.
std::uint8_t touch_pending_check(TouchPoll* poll);

// ---- no-action slots of the screens ----
// The readers of a screen's members collect the dynamic no-action slots its
// parts and switches use; while the screen is shown their state bytes are
// read again.

// Nonzero when the table exists, the slot is below the slot count and the
// slot is dynamic.
int noact_slot_dynamic(int slot);
// The collecting list of the screen now loading (only when the table has
// dynamic slots; every call answers 0 without it): room for n slots, count
// 0: 0, or -1 when no memory.
int noact_cur_alloc(int n);
// Appends a slot below the slot count that is not in the list yet: 0, or -1
// when the list is full (0 without a list).
int noact_cur_add(int slot);
std::int16_t noact_cur_count();
// Frees the items; count and capacity 0.
void noact_cur_clear();
// The list of a screen (in its ScreenListRow): room for n slots, count 0
// (nothing for n of 0 or less): 0, or -1.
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
