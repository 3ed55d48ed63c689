// touch_input_internal.h - touch input, pressed states and the screen-name conversion.
//
// The touch ring is read without a lock (executor/touch_ring_internal.h). A touch is
// converted to screen coordinates into touch_point; long redraw loops ask
// touch_pending_check whether a touch waits and stop early. The pressed
// state of a switch is bit 0 of its byte in SWwatch. MDI keys can be bound to
// switches: such a key acts as a touch at the switch's centre.
#ifndef QV_EXECUTOR_TOUCH_INPUT_INTERNAL_H
#define QV_EXECUTOR_TOUCH_INPUT_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/executor_services.h"
#include "base/loop_records.h"
#include "base/signals.h"
#include "datafunc/var_names.h"
#include "executor/touch_ring_internal.h"
#include "parts/tsw_states.h"

struct TouchSwitch;
struct TswWinElem;

// ---- touch polling ----

// The current touch position: written by read_touch for the screen loop, and
// by the focus code and the key slots when a key acts as a touch.
extern TouchPoint touch_point;

// The record with which long redraw loops notice a waiting touch (TouchPoll,
// touch_poll) is declared in base/loop_records.h, and touch_pending_check,
// which the part drawing calls too, in base/touch_queue.h.
// Ends a refresh loop that ran done of planned steps: the pending answer
// when it ran to its end, else done.
int touch_poll_finish(TouchPoll* poll, int done, int planned);

// Result of input_fetch for a bound key acting as a touch.
constexpr std::int32_t kTouchByKey = 129;
// The touch state, kTouchByKey while a bound key is held, or 0; writes
// touch_point. no_walk 1 reads the ring even while the switch walk runs.
std::int32_t input_fetch(int no_walk);

// 1 while the screen loop walks the switches under one touch to show their
// action information; the walk point is kept in switch_walk
// (action_info_internal.h) and the loop's walk word below.
extern std::uint8_t action_info_mode;
extern std::int16_t walk_held_key;

// ---- pressed states ----

// The pressed-state bytes SWwatch, swwatch_byte and tsw_toggle are declared
// in parts/tsw_states.h.

// Index in the operated screen's switch array of the switch being pressed;
// -1 none.
extern std::int32_t pressed_switch;

// Sets the pressed-state bytes of the operated screen after its switches are
// loaded: an alternate switch shows its state, a radio button that is on is
// shown on, every other switch off. pressed_switch becomes -1.
void swwatch_init(TouchSwitch* switches, int count);
// tsw_toggle of element pressed_switch.
void tsw_toggle_pressed(TouchSwitch* switches);
// Clears bit 0 of the watch byte of a momentary radio button.
void radio_watch_clear(TouchSwitch* sw);
// Releases the momentary switch pressed_switch (not a radio button): bit 0
// of its watch byte cleared and pressed_switch -1; otherwise nothing.
void tsw_release_pressed(TouchSwitch* switches);

// ---- key slots ----

constexpr int kKeySlots = 52;
// The slot of a key in the table of the keyboard type; -1 when it has none.
int key_slot_of(std::int16_t key);
// Binds the keys of the switches of every member of the group; the first
// switch met keeps a slot.
void key_table_build(const char* group, int members);
// Binds again the keys of member position p (p < 0: the position whose
// sub-screen list holds the screen); the main screen is never bound again.
void key_table_update_pos(const char* group, const char* screen, int p);
// A bound key: 1 with the slot's switch centre and member position, else 0.
int key_slot_binding(int slot, TouchPoint* centre, std::int16_t* member_pos);

// ---- list windows ----

// Index of the first element whose rectangle (set 1: the first, otherwise
// the second) holds touch_point, bounds included; -1 when none. The index is
// kept in touched_elem.
int win_elem_hit(const TswWinElem* elems, int count, int set);
extern std::int16_t touched_elem;

// Power-on state of the touch input: no touch point, no switch pressed or
// touched, no key bound to a switch, no switch watch bytes
// (tsw_states_reset).
void touch_input_reset();

// ---- lines of the part action information window ----

// Twenty lines of the window and, after the last one used, room for the
// overflow message; the count of lines used (at most 20).
constexpr int kInfoRows = 20;
constexpr std::size_t kInfoRowSize = 129;
extern char info_lines[kInfoRows + 1][kInfoRowSize];
extern std::int16_t info_line_count;
// Appends a text, wrapped at ScreenCol - 4 characters; when the window is
// full the overflow message goes into the row after the last.
void info_line_add(const char* text);
// "%d:" of a path 1 to 9, else the empty text (one buffer, overwritten by
// each call). Letters are made upper case with text_to_upper (helpers.h).
const char* path_prefix_text(std::int16_t path);

struct SignalLocation;
// The notation of a signal: its path (0 none), area letter and byte address;
// 'z' when it has none, 'v' for a variable of the runtime (a watch byte
// gives its watch index as address).
void signal_notation(std::uint8_t flags, std::int16_t* path, char* letter, std::uint16_t* address,
                     const SignalLocation& location);
void location_notation(const SignalLocation& location, char* letter, std::uint16_t* address);

// No information line (info_lines.cpp).
void info_lines_reset();

#endif
