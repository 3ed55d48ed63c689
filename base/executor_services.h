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
// the lower floors only read or write is not a hook: the state of the screen
// loop, the popup stack's included, is in base/loop_records.h, the
// loaded-screen names in base/screen_index.h, the cursor focus in
// base/focus_records.h, the tasks' error numbers in base/task_env.h, the
// version and edition texts in base/version_texts.h, the touch ring and its
// poll check in base/touch_queue.h, and the touch switches, their states, the
// key-in text and the box items in the headers of their records
// (base/tsw_records.h, parts/tsw_states.h, base/keyin_records.h,
// parts/box_items.h).
#ifndef QV_BASE_EXECUTOR_SERVICES_H
#define QV_BASE_EXECUTOR_SERVICES_H

#include <cstdint>

struct DebugPage;
struct DebugCtlSignal;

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
  void (*running_message_answer)();
  // boxes and windows
  int (*show_error_box)();
  void (*show_text_box)(const char*, int);
  void (*show_history_output_message)(std::int16_t);
  int (*show_debugger_window)(int, const DebugCtlSignal*, const DebugCtlSignal*, std::int16_t*, int,
                              const DebugPage*);
  int (*show_debug_step_window)(int, const DebugCtlSignal*, std::int16_t*, int, const DebugPage*);
  // screen loop
  int (*screen_change_check)(std::int16_t, std::int16_t, std::int32_t);
  // key-in line
  void (*keyin_reset)();
};
extern ExecutorHooks executor_hooks;
// Puts the safe defaults back into executor_hooks.
void executor_hooks_reset();

// ---- console output and stop screens ----
// err_print, the stop screens and set_video_mode are declared in
// base/console.h.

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

// ---- key-in line ----

// Empties the key-in line (the key-in text crsp and its length kidx of
// base/keyin_records.h), wiping a protect message it shows.
void keyin_reset();

#endif
