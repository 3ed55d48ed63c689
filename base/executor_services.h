// executor_services.h - the hook record through which the floors below the
// executor (base, datafunc, script, parts) call it.
//
// The executor runs everything else: no file below it includes one of its
// headers and none calls one of its functions by name. What they need of it
// (its console output and stop screens, declared in base/console.h, its
// boxes and windows, the screen change check of its main loop, the
// emptying of its key-in line) they call through the functions declared
// here, each of which calls the matching hook of
// executor_hooks. The record starts with safe defaults (the console text is
// printed, a stop screen ends the process, queries answer "none"); the
// executor installs its own functions at task entry (executor_hooks_install
// in executor/task_entry.h), and so do the tests through their fixtures. What
// the lower floors only read is not a hook: the state of the screen loop, the
// popup stack's included, is in base/loop_records.h, the loaded-screen
// names in base/screen_index.h, the cursor focus in base/focus_records.h,
// and the touch switches, their states, the key-in text and the box items
// in the headers of their records (base/tsw_records.h, parts/tsw_states.h,
// base/keyin_records.h, parts/box_items.h).
#ifndef QV_BASE_EXECUTOR_SERVICES_H
#define QV_BASE_EXECUTOR_SERVICES_H

#include <cstdint>

struct DebugPage;
struct DebugCtlSignal;
struct GroupCursor;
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
  void (*warning_answered)();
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
  // screen loop
  int (*screen_change_check)(std::int16_t, std::int16_t, std::int32_t);
  void (*pad_labels_init)();
  std::uint8_t (*touch_pending_check)(TouchPoll*);
  // key-in line
  void (*keyin_reset)();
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

// ---- key-in line ----

// Empties the key-in line (the key-in text crsp and its length kidx of
// base/keyin_records.h), wiping a protect message it shows.
void keyin_reset();

#endif
