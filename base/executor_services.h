// executor_services.h - the hook record through which the floors below the
// executor (base, datafunc, script, parts) call it.
//
// The executor runs everything else: no file below it includes one of its
// headers and none calls one of its functions by name. What they need of it
// (its console output and stop screens, declared in base/console.h, its
// boxes and windows, the screen change check of its main loop, its touch
// switches and key-in line, the cursor focus tests) they call through the
// functions declared here, each of which calls the matching hook of
// executor_hooks. The record starts with safe defaults (the console text is
// printed, a stop screen ends the process, queries answer "none"); the
// executor installs its own functions at task entry (executor_hooks_install
// in executor/task_entry.h), and so do the tests through their fixtures. What
// the lower floors only read is not a hook: the state of the screen loop, the
// popup stack's included, is in base/loop_records.h and the loaded-screen
// names in base/screen_index.h.
#ifndef QV_BASE_EXECUTOR_SERVICES_H
#define QV_BASE_EXECUTOR_SERVICES_H

#include <cstdint>

struct DataField;
struct DebugPage;
struct DebugCtlSignal;
struct GroupCursor;
struct ProgPdfTurns;
struct SignalLocation;
struct TouchPoll;

// The executor's side of every call below, one pointer each. A hook that
// stops the runtime (fatal_error_screen, memory_fatal_screen,
// shape_data_error) must not return; when one does, its call ends the
// process.
struct ExecutorHooks {
  // console and stop screens
  void (*err_print)(const char*);
  int (*err_print_lang)(const char*, const char*);
  void (*fatal_error_screen)();
  void (*memory_fatal_screen)(int, const char*);
  void (*shape_data_error)(int, int, int);
  void (*set_video_mode)(std::int16_t);
  int (*get_errno)();
  int (*get_script_errno)(int);
  void (*set_errno)(std::uint16_t);
  const char* (*driver_version)();
  const char* (*edition_text)();
  // boxes and windows
  int (*show_error_box)();
  void (*show_text_box)(const char*, int);
  void (*show_history_output_message)(std::int16_t);
  int (*show_debugger_window)(int, const DebugCtlSignal*, const DebugCtlSignal*, std::int16_t*, int,
                              const DebugPage*);
  int (*show_debug_step_window)(int, const DebugCtlSignal*, std::int16_t*, int, const DebugPage*);
  void (*tenkey_pos_set)(int, int);
  // screen loop
  int (*screen_change_check)(std::int16_t, std::int16_t, std::int32_t);
  void (*pad_labels_init)();
  std::uint8_t (*touch_pending_check)(TouchPoll*);
  void (*indirect_enable_sig)(std::uint8_t*, SignalLocation*, std::uint16_t*);
  std::int16_t (*cur_group_shown_screen)(int);
  ProgPdfTurns (*progpdf_turns)();
  // touch switches and list items
  void (*init_tsw_states)();
  std::int16_t (*tsw_state_set_by_rect)(std::int32_t, int, int, int, int, std::int16_t);
  int (*tsw_rect_has_cursor)(int, int, int, int);
  int (*checkbox_state_by_rect)(std::int32_t, int, int, int, int);
  int (*tsw_rect_mode2)(std::int32_t, int, int, int, int);
  int (*listbox_item_add)(std::int32_t, int, const char*);
  int (*combo_item_add)(std::int32_t, int, const char*);
  int (*listbox_item_delete)(std::int32_t, int, int);
  int (*combo_item_delete)(std::int32_t, int, int);
  // key-in line and cursor focus
  const char* (*keyin_buffer_text)();
  void (*keyin_reset)();
  int (*keyin_active_for_field)(const DataField*);
  int (*tsw_has_cursor)(const char*, std::int16_t);
  int (*part_has_cursor)(const char*, std::int16_t);
  const GroupCursor* (*group_focus)(int, std::int16_t*);
};
extern ExecutorHooks executor_hooks;
// Puts the safe defaults back into executor_hooks.
void executor_hooks_reset();

// ---- console output and stop screens ----
// err_print, the stop screens and set_video_mode are declared in
// base/console.h.

// get_errno, get_script_errno and set_errno (base/task_errno.h) are hooks of this record too.

// The version text of the driver.
const char* driver_version();
// The edition text of the screen data (at most 16 characters).
const char* edition_text();

// ---- boxes and windows ----

// Shows errbox_lines (base/error_box.h) and waits for OK: 0; 1 at once,
// showing nothing, while an mruby script runs.
int show_error_box();
// Shows the text (up to 14 lines of 36 bytes; a line feed ends a line) in the
// character set of the language index and waits for OK.
void show_text_box(const char* text, int language);
// Shows the message of a history output result code in the controller's
// language; nothing for a code without one.
void show_history_output_message(std::int16_t code);
// The pages and control words of the debugger windows are the script
// debugger's (script/debug_pages.h).
// Shows page *page of the pages until a result: its bits, 4 when the window
// could not be shown. The page buttons change *page.
int show_debugger_window(int flags, const DebugCtlSignal* a, const DebugCtlSignal* b,
                         std::int16_t* page, int count, const DebugPage* pages);
// The step window: key code x 256 for a key or the CONTINUE button, the
// control bits of a that ended it, or 16 for a screen change.
int show_debug_step_window(int flags, const DebugCtlSignal* a, std::int16_t* page, int count,
                           const DebugPage* pages);
// Moves the numeric key pad to (x, y).
void tenkey_pos_set(int x, int y);

// ---- screen loop ----

// 0 none, 1 user screen not shown, 2 CNC screen requested, 3 language
// switched, 5 F-ROM write requested.
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag);
// Sets the input-pad key labels and captions.
void pad_labels_init();
// 1 while a touch waits to be read (the screen loop's poll record, on which
// long refresh passes stop), else 0.
std::uint8_t touch_waiting();
// 1 when a touch waits and the loop should stop, else 0.
std::uint8_t touch_pending_check(TouchPoll* poll);
// The enable signal of the indirect QV functions: the ready signal of the
// screen shown (kind 0: none is configured, always enabled).
void indirect_enable_sig(std::uint8_t* kind, SignalLocation* location, std::uint16_t* mask);
// The loaded-screen index of the member shown at position p of the screen
// group now run; -1 past its members or before any group.
std::int16_t cur_group_shown_screen(int position);
// The member turns of the group run as the folder browsers see them.
ProgPdfTurns progpdf_turns();

// ---- touch switches and list items ----
// The button state machine follows the switches that share a part's
// rectangle.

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
// Items of a list or combo box, the switch by screen and switch index: 0
// done, 1 refused.
int listbox_item_add(std::int32_t screen, int index, const char* text);
int listbox_item_delete(std::int32_t screen, int index, int item);
int combo_item_add(std::int32_t screen, int index, const char* text);
int combo_item_delete(std::int32_t screen, int index, int item);

// ---- key-in line and cursor focus ----
// The key-in text crsp and its length kidx are declared in
// base/keyin_records.h.

// The text keyed into the key-in buffer; "" when there is none.
const char* keyin_buffer_text();
// Empties the key-in line.
void keyin_reset();
// 1 while the key-in line edits the value of this (input) field: the number
// drawing then leaves the field to the key-in line; else 0.
int keyin_active_for_field(const DataField* field);
// 1 when the focus of the cursor's group rests on the data field of the
// given index on the named screen, else 0.
int tsw_has_cursor(const char* screen, std::int16_t field_index);
// 1 when the focus of the cursor's group rests on that part number of the
// named screen, else 0.
int part_has_cursor(const char* screen, std::int16_t part_number);
// The focus record of a screen-group row, or for row -1 that of the group
// now run (found by its name), with its row in *row; null when there is no
// such row.
const GroupCursor* group_focus(int row, std::int16_t* found_row);

#endif
