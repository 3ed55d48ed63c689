// executor_services.cpp - the hook record of the executor with its safe
// defaults, and the calls of the floors below that go through it.
#include "base/executor_services.h"

#include <cstdlib>

#include "base/console.h"
#include "base/script_status.h"
#include "tovi.h"

namespace {

// Without the executor: console text is printed, a stop screen ends the
// process (its call aborts once the hook returns), every query answers
// "none" and every request is refused or ignored.
constexpr ExecutorHooks kDefaultHooks = {
    .err_print = [](const char* text) { f_printf("%s", text); },
    .err_print_lang = [](const char*, const char* english) -> int {
      err_print(english);
      return 0;
    },
    .fatal_error_screen = []() { err_print("Error is detected\n"); },
    .memory_fatal_screen = [](int,
                              const char* detail) { err_print(detail != nullptr ? detail : ""); },
    .shape_data_error = [](int, int, int) {},
    .set_video_mode = [](std::int16_t) {},
    .warning_answered = []() {},
    .running_message_answer = []() {},
    .show_error_box = []() -> int { return 0; },
    .show_text_box = [](const char* text, int) { err_print(text != nullptr ? text : ""); },
    .show_history_output_message = [](std::int16_t) {},
    .show_debugger_window = [](int, const DebugCtlSignal*, const DebugCtlSignal*, std::int16_t*,
                               int, const DebugPage*) -> int { return 4; },
    .show_debug_step_window = [](int, const DebugCtlSignal*, std::int16_t*, int,
                                 const DebugPage*) -> int { return 16; },
    .screen_change_check = [](std::int16_t, std::int16_t, std::int32_t) -> int { return 0; },
    .keyin_reset = []() {},
};

// While a box or a debugger window waits for the operator, task 1 runs no
// script instruction, even when a script's call showed it: the script row
// says that the script waits, so that the host names it as waiting on the
// operator rather than taking the box for a script that never ends.
class OperatorWait {
 public:
  explicit OperatorWait(std::int32_t why) : kept_(QvScriptAt[0]) {
    if (kept_.number >= 0) QvScriptAt[0].kind = kept_.kind | why;
  }
  ~OperatorWait() { QvScriptAt[0] = kept_; }
  OperatorWait(const OperatorWait&) = delete;
  OperatorWait& operator=(const OperatorWait&) = delete;

 private:
  ScriptAt kept_;
};

}  // namespace

constinit ExecutorHooks executor_hooks = kDefaultHooks;

void executor_hooks_reset() { executor_hooks = kDefaultHooks; }

void err_print(const char* text) { executor_hooks.err_print(text); }
int err_print_lang(const char* japanese, const char* english) {
  return executor_hooks.err_print_lang(japanese, english);
}
void fatal_error_screen() {
  executor_hooks.fatal_error_screen();
  std::abort();
}
void memory_fatal_screen(int kind, const char* detail) {
  executor_hooks.memory_fatal_screen(kind, detail);
  std::abort();
}
void shape_data_error(int kind, int x, int y) {
  executor_hooks.shape_data_error(kind, x, y);
  std::abort();
}
void set_video_mode(std::int16_t mode) { executor_hooks.set_video_mode(mode); }
void warning_answered() { executor_hooks.warning_answered(); }
void running_message_answer() { executor_hooks.running_message_answer(); }
int show_error_box() {
  const OperatorWait wait(kScriptAtWaitsBox);
  return executor_hooks.show_error_box();
}
void show_text_box(const char* text, int language) {
  const OperatorWait wait(kScriptAtWaitsBox);
  executor_hooks.show_text_box(text, language);
}
void show_history_output_message(std::int16_t code) {
  const OperatorWait wait(kScriptAtWaitsBox);
  executor_hooks.show_history_output_message(code);
}
int show_debugger_window(int flags, const DebugCtlSignal* a, const DebugCtlSignal* b,
                         std::int16_t* page, int count, const DebugPage* pages) {
  const OperatorWait wait(kScriptAtWaitsDebugger);
  return executor_hooks.show_debugger_window(flags, a, b, page, count, pages);
}
int show_debug_step_window(int flags, const DebugCtlSignal* a, std::int16_t* page, int count,
                           const DebugPage* pages) {
  const OperatorWait wait(kScriptAtWaitsDebugger);
  return executor_hooks.show_debug_step_window(flags, a, page, count, pages);
}
int screen_change_check(std::int16_t kind, std::int16_t slot, std::int32_t flag) {
  return executor_hooks.screen_change_check(kind, slot, flag);
}
void keyin_reset() { executor_hooks.keyin_reset(); }
