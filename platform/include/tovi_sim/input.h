// tovi_sim/input.h - simulation control: MDI keys, function keys, touch panel, touch ring
// stand-in, display owner and screen control.
// Included by tovi_sim.h; see there for the conventions.
//
// Display owner: the user screens (the runtime) or the CNC's own screens. The
// CNC takes the display with f_crt_setswt(64), f_crt_cncscrn and a function
// key put by f_aux_mdi_putc(c | 0x4000), or when the driver presses a
// function key while the CNC already owns it; only the driver gives it back
// (select_user_screen). Keys reach f_kbhit/f_getch/f_crt_readfkey, and
// touches reach the panel report and the ring, only while the user screens
// own the display and the keys (f_crt_setswt(64) takes the keys, 25 gives
// them back); everything else goes to the CNC and is only logged.
#ifndef TOVI_SIM_INPUT_H
#define TOVI_SIM_INPUT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

// ---- MDI keys -----------------------------------------------------------------------

// Key codes with a role of their own (f_getch delivers 1..255).
enum KeyCode : std::uint16_t {
  kKeyDelete = 8,
  kKeyEob = 10,
  kKeyInput = 13,
  kKeyRight = 136,
  kKeyLeft = 137,
  kKeyDown = 138,
  kKeyUp = 139,
  kKeyPageDown = 142,
  kKeyPageUp = 143,
  kKeyAddInput = 148,
  kKeyCan = 149,
  kKeyShift = 159,
  kKeySoft1 = 240,  // soft keys 1..10 are 240..249
  kKeySoftLeftEnd = 254,
  kKeySoftRightEnd = 255,
  kKeyFunction0 = 232,  // f_crt_readfkey: function key index i is 232 + i
};
constexpr std::size_t kKeyBufferSize = 32;  // keys beyond are dropped (logged)

// Presses key code (1..255) for hold ticks (at least 1), now or at a given
// tick. The press delivers the key once; while it is held and a repeat is set
// (f_aux_mdi_repeat or set_key_repeat), it is delivered again after the
// repeat delay and then every repeat interval, as long as the tick is before
// the release. A repeat is left out while an earlier delivery of that key
// still waits in the buffer. A new press ends the hold of the key before.
// False for a bad code.
bool press_key(std::uint16_t code, std::uint32_t hold_ticks = 1);
bool press_key_at(std::uint32_t tick, std::uint16_t code, std::uint32_t hold_ticks = 1);

// Repeat of a held key in milliseconds, as f_aux_mdi_repeat sets it (8 ms a
// tick, rounded up); a value of 0 or less in either switches repeat off (the
// power-on state: one delivery per press).
void set_key_repeat(int delay_ms, int interval_ms);
struct KeyRepeat {
  int delay_ms = 0;
  int interval_ms = 0;
  std::uint32_t delay_ticks = 0;  // 0: off
  std::uint32_t interval_ticks = 0;
};
KeyRepeat key_repeat();

// Keys delivered and not yet read by f_getch, oldest first.
std::vector<std::uint16_t> keys_queued();
// The key held now, 0 when none.
std::uint16_t key_held();

// CNC function key by index 0..7 (POS, PROG, OFS/SET, SYSTEM, MESSAGE, GRAPH,
// CUSTOM, CUSTOM2): for f_crt_readfkey while the user screens own display and
// keys; otherwise the CNC shows that function's screen (path 1) and reports a
// new screen. False for a bad index.
bool function_key(int index);
// The screen code of function index on a path: path << 8 | index.
constexpr std::int32_t cnc_screen_code(int path, int index) { return path << 8 | index; }

// ---- touch panel and the touch ring ----------------------------------------------------

// The runtime's exported touch ring drmTplQue (200 bytes: u32 read index, u32
// write index, 16 entries {u32 state, u32 x, u32 y}); null: none. The
// stand-in of the touch task writes entries and the write index only; the
// runtime advances the read index and empties the ring by setting both to 0.
// False when ring is not aligned for 32-bit words.
bool set_touch_ring(void* ring);
constexpr int kTouchRingEntries = 16;
constexpr std::size_t kTouchRingBytes = 200;

// The finger goes down at (x, y) in device coordinates (or moves there while
// down), and comes up. While the user screens own the display each change
// becomes an entry of the ring: a press {1, x, y}, a release {0, x, y} at the
// last position. An entry is never written over an unread one: the stand-in
// keeps a backlog and writes it as room appears (checked every tick). A touch
// made while the CNC owns the display goes to the CNC; its release too.
void touch(int x, int y);
void release();
bool touched();
// Entries waiting in the stand-in's backlog.
std::size_t touch_backlog();

// ---- display owner and screen control ----------------------------------------------------

enum class DisplayOwner { kUser, kCnc };
DisplayOwner display_owner();
// True while f_crt_setswt has given the keys to the user screens (power-on: true).
bool keys_to_user();

// The operator selects user screen code on the CNC: it must be registered by
// f_crt_setuserscrn. The user screens own the display again, f_crt_getcurscrn
// gives code and a new screen is reported. False (nothing changes) when code
// is not registered.
bool select_user_screen(std::int32_t code);
// Codes registered by f_crt_setuserscrn, in order.
std::vector<std::int32_t> user_screens();
// What f_crt_getcurscrn answers (0 at power-on).
std::int32_t current_screen();
// A new-screen report waits for f_crt_isnewscrn.
bool new_screen_pending();
// When set, f_crt_cncscrn and function keys put by f_aux_mdi_putc never
// report the new screen (time-out tests); the operator's choice still does.
void set_cnc_screen_never_reports(bool never);
// The CNC asks for its screen: f_crt_scrchginf answers nonzero once.
void request_cnc_screen();
// What f_crt_pcinfo answers (default 0).
void set_pcinfo(std::uint16_t bits);

// State set by the screen-control calls.
bool graphics_open();  // between f_crt_opengr and f_crt_closegr
int crt_mode();        // last f_crt_setmode argument, -1 none
int crt_switch();      // last f_crt_setswt argument, -1 none

// Soft-key labels set by f_crt_setuserskey (mode 1), one per (group, key).
struct SoftKey {
  int group = 0;
  int key = 0;
  int screen = 0;
  std::vector<std::int32_t> label;  // the 12 character codes
  std::string text;  // label bytes (Shift-JIS pairs high byte first), trailing blanks cut
};
std::vector<SoftKey> soft_keys();

// ---- log ---------------------------------------------------------------------------------

// Everything this family did, for tests and failure reports: deliveries and
// where they went ("key 13 -> user", "key 13 repeat -> user", "key 13 -> cnc",
// "key 13 dropped", "fkey 3 -> user", "fkey 3 -> cnc"), touches ("touch 10,20
// -> ring", "touch 10,20 -> cnc", "release 10,20 -> ring"), and the calls
// that set something ("putc 0x4074", "clrbuf", "setswt 64", "cncscrn 0x103",
// "select 0x1203", "opengr", "opengr waits", "closegr", "setmode 0xf000",
// "setpalette -1 1", "altmatrix 1 2 128", "repeat 256 32", "invalskey 1",
// "setuserscrn 3", "setuserskey 3 1 41 50").
struct InputRecord {
  std::uint32_t tick = 0;
  std::string text;
};
std::vector<InputRecord> input_log();
void clear_input_log();
// Arguments of every f_aux_mdi_putc call, in order.
std::vector<std::int16_t> mdi_putc_log();
// How often the runtime has read the keys, the function keys or the touch
// panel (f_kbhit, f_getch, f_crt_readfkey, f_aux_tpl_read): a runtime that
// keeps reading them waits for the operator.
std::uint64_t input_reads();

}  // namespace tovi_sim

#endif
