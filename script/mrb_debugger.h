// mrb_debugger.h - the mruby debugger: runs an armed script line by line on
// the interpreter's instruction-fetch hook and hands every new source line to
// a host callback, which drives it with "step" and "print".
#ifndef QV_SCRIPT_MRB_DEBUGGER_H
#define QV_SCRIPT_MRB_DEBUGGER_H

#include <cstddef>
#include <cstdint>

struct mrb_state;
struct mrb_irep;

// Execution modes and stop reasons.
constexpr int kDebugModeStart = 0;
constexpr int kDebugModeStep = 2;
constexpr int kDebugReasonStart = 0;
constexpr int kDebugReasonStep = 2;

struct ScriptDebugger;
using ScriptDebugHost = int (*)(mrb_state* mrb, ScriptDebugger* dbg, int task_index);

// The debug context of an interpreter state.
struct ScriptDebugContext {
  const mrb_irep* irep;  // current code block
  const void* pc;        // current instruction
  const char* file;      // source file of the last stop (null none)
  std::int32_t line;     // its line (0 without information)
  int mode;
  int reason;
  int task_index;
  ScriptDebugHost host;
  bool evaluating;  // the fetch hook is suspended while a watch expression runs
  char source_name[13];
  char work[1024];
};

constexpr int kDebugCommandWords = 16;
constexpr std::size_t kDebugCommandSize = 1025;

// The debugger state of an interpreter state.
struct ScriptDebugger {
  char* words[kDebugCommandWords];
  int word_count;
  char command[kDebugCommandSize];
  int print_count;  // from 1
  char* print_result;
  ScriptDebugContext* ctx;
};

// Runs the image (length bytes) under the debugger: 0, or 1 when the state
// is missing ("Invalid mrb_state, exiting mruby\n" on the console). The
// runtime's own fetch hook is put back afterwards; an exception the script
// raised stays pending on the state.
int script_debug_run(mrb_state* mrb, const char* name, const std::uint8_t* image,
                     std::size_t length, ScriptDebugHost host, int task_index);
// Performs "step": the script stops again at its next line.
void script_debug_step(mrb_state* mrb, ScriptDebugger* dbg);
// Performs "print" of the expression and copies at most n characters of the
// result into out (when given): 0.
int script_debug_print(mrb_state* mrb, ScriptDebugger* dbg, const char* expression, char* out,
                       std::size_t n);

// The records of a state, created on first use; null for a state that is not
// one of the runtime's.
ScriptDebugContext* script_debug_context_get(mrb_state* mrb);
ScriptDebugger* script_debug_state_get(mrb_state* mrb);
// Frees the records of a state.
void script_debug_state_free(mrb_state* mrb);

// Every slot's debugger records freed and its hook forgotten.
void mrb_debugger_reset();

#endif
