// loop_records.h - the state of the screen loop that the floors below the
// executor read: its focus and request words, the touch poll record, the
// screen-request words of the QV functions, the first-draw flags of the
// screens, the member turns of the group run, the ready signal of the screen
// shown, the numeric pad's position, the popup stack's windows and closed
// flag and a few words set at power-on.
//
// The records live here, in base; the executor writes them (its screen loop,
// refresh pass and power-on) and the parts, the controller data functions and
// the scripts read them or leave requests in them.
#ifndef QV_BASE_LOOP_RECORDS_H
#define QV_BASE_LOOP_RECORDS_H

#include <cstdint>

#include "base/signals.h"

// ---- screen tables ----

// Per screen (Max_Op_Sc bytes; null before power-on): 0 while the screen is
// drawn for the first time after it was shown, nonzero after its first full
// draw. While it is 0 the data fields draw without a change test.
extern std::uint8_t* DynFlg;

// ---- power-on words ----

// 1 once the video mode and palette are set up at power-on.
extern std::int32_t main_gr_ready;
// Operator-message number limit set at power-on from parameters 6301 and
// 6310; numbers at or above it are shown without their number.
constexpr std::int16_t kOpmsgLimitDefault = 2100;
extern std::int16_t opmsg_number_limit;
// The data byte of CNC parameter 11317 read at power-on; bit 0 selects
// 8-digit program numbers in the program directory.
extern std::uint8_t prog_no_width;
// Nonzero when the CNC uses 8-digit program numbers (bit 3 of parameter
// 11304 or parameter 11317), set at power-on.
extern std::uint8_t prog_no_8digit;

// ---- the slow text readers ----

// Clock at which the current window of the slow text readers (alarm and
// operator-message texts) began; 0: the window is over and their fields are
// read in the coming refresh pass. Cleared when a screen is loaded and when
// the operation loop starts.
extern std::uint32_t text_read_window;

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
// The member turns the executor counts while a group is set up or refreshed
// (grp_member_turn_reset and grp_member_turn_next); the program-folder lists
// are kept per position.
struct GroupMemberTurns {
  std::int16_t count;
  std::uint32_t counter;
  std::int16_t current;    // -2 after a reset
  std::int16_t loading;    // position being loaded, -1 none
  std::int16_t operating;  // position being operated, -1 none
};
extern GroupMemberTurns grp_member_turns;
// The member position whose screen is being set up or refreshed (-1 none).
extern std::int16_t setup_member_pos;
// The member turns of the group run as the folder browsers see them.
ProgPdfTurns progpdf_turns();

// ---- the ready signal of the screen shown ----

// While the masked bit of the ready signal reads 0 the screen is being
// prepared: data input is refused and the indirect QV functions wait (their
// enable signal). Kind 0 and mask 0: no ready signal, always enabled. The
// executor selects it for the screen it operates (scrn_ready_select).
struct ReadySignal {
  std::uint8_t kind;
  SignalLocation location;
  std::uint16_t mask;
};
extern ReadySignal scrn_ready;

// ---- numeric pad ----

// Position of the numeric key pad (-1 until set).
extern std::int16_t tenkey_x;
extern std::int16_t tenkey_y;
// Moves the numeric key pad to (x, y).
void tenkey_pos_set(int x, int y);

// ---- cursor focus ----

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
constexpr std::uint16_t kFocusDropDue = 0x0100;        // the focused switch became blocked
constexpr std::uint16_t kFocusDropWanted = 0x0200;     // becomes kFocusDropDue at the next check
// The bits a group run clears when it starts.
constexpr std::uint16_t kFocusKeptAtGroupStart = 0xFE40;
// The cursor order of the focused switch, 0 none.
extern std::int16_t focus_cursor_order;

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

// ---- popup stack ----

// The window of a popup level.
struct PopupRect {
  std::int16_t x;
  std::int16_t y;
  std::int16_t width;
  std::int16_t height;
};
constexpr int kPopupRectLevels = 3;
// The popup stack as the floors below the executor see it (the number of
// open popups, PopUpCntr, is in base/screen_lists.h): the window of each
// level, which nothing fills in this system, so that the ".crt" fill
// records compare against zero windows; and the flag set when a popup level
// closes, cleared at the end of a group's set-up. The executor writes it.
struct PopupStackRecord {
  PopupRect rects[kPopupRectLevels];
  std::uint8_t closed;
};
extern PopupStackRecord popup_stack;
// The window of popup level (x, y, width, height; all 0 for a level outside
// 0 to 2).
void popup_rect(int level, std::int16_t* x, std::int16_t* y, std::int16_t* width,
                std::int16_t* height);
std::uint8_t popup_closed_get();
void popup_closed_set(std::uint8_t flag);

// Power-on state of every record above (DynFlg freed).
void loop_records_reset();

#endif
