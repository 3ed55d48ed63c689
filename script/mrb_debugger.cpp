// mrb_debugger.cpp - the mruby debugger: the instruction-fetch hook follows
// the script's source lines, the break hook hands each new line to the host,
// and the host's "step" and "print" commands drive it. "print" evaluates a
// watch expression with instance_eval on the self of the script's frame.
#include "script/mrb_debugger.h"

#include <mruby.h>
#include <mruby/debug.h>
#include <mruby/error.h>
#include <mruby/irep.h>
#include <mruby/string.h>

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/heap_containers.h"
#include "script/runners.h"
#include "tovi.h"

namespace {

using FetchHook = void (*)(mrb_state*, const mrb_irep*, const mrb_code*, mrb_value*);

// Per interpreter state slot: the records and the runtime's own hook, put
// back when a debug run ends.
struct DebugSlot {
  mrb_state* mrb = nullptr;
  ScriptDebugger* dbg = nullptr;
  FetchHook runtime_hook = nullptr;
};
DebugSlot debug_slots[kMrbStateSlots];

DebugSlot* slot_of(mrb_state* mrb) {
  if (mrb == nullptr) return nullptr;
  const int index = script_state_index(mrb);
  if (script_mrb_state(index) != mrb) return nullptr;
  DebugSlot* s = &debug_slots[index];
  if (s->mrb != mrb) *s = {mrb, nullptr, nullptr};
  return s;
}

// A command row: its name, the shortest abbreviation taken, whether the
// rest of the line is one argument, and its body.
struct DebugCommand {
  const char* name;
  std::size_t min_length;
  bool rest_is_argument;
  void (*run)(mrb_state*, ScriptDebugger*);
};

void command_step(mrb_state* /*mrb*/, ScriptDebugger* dbg) { dbg->ctx->mode = kDebugModeStep; }

void command_print(mrb_state* mrb, ScriptDebugger* dbg);

constexpr DebugCommand kCommands[] = {
    {"print", 1, true, command_print},
    {"step", 1, false, command_step},
};

// The next word at *cursor: blanks and tabs separate words; a word that
// begins with ' or " runs to the same quote. Null at the end.
char* next_word(char** cursor) {
  char* p = *cursor;
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') ++p;
  if (*p == '\0') {
    *cursor = p;
    return nullptr;
  }
  char* word = p;
  if (*p == '\'' || *p == '"') {
    const char quote = *p++;
    while (*p != '\0' && *p != quote) ++p;
    if (*p == quote) ++p;
  } else {
    while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\n' && *p != '\r') ++p;
  }
  if (*p != '\0') *p++ = '\0';
  *cursor = p;
  return word;
}

// Splits the command buffer into words and finds the row of the first.
const DebugCommand* parse_command(ScriptDebugger* dbg) {
  char* cursor = dbg->command;
  dbg->word_count = 0;
  char* first = next_word(&cursor);
  if (first == nullptr) return nullptr;
  dbg->words[dbg->word_count++] = first;
  const DebugCommand* found = nullptr;
  for (const DebugCommand& c : kCommands) {
    const std::size_t n = std::strlen(first);
    if (n >= c.min_length && n <= std::strlen(c.name) && std::strncmp(c.name, first, n) == 0) {
      found = &c;
      break;
    }
  }
  if (found == nullptr) return nullptr;
  if (found->rest_is_argument) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    const std::size_t len = std::strlen(cursor);
    while (len > 0 && (cursor[len - 1] == '\n' || cursor[len - 1] == '\r')) {
      cursor[len - 1] = '\0';
      break;
    }
    if (*cursor != '\0') dbg->words[dbg->word_count++] = cursor;
    return found;
  }
  while (dbg->word_count < kDebugCommandWords) {
    char* w = next_word(&cursor);
    if (w == nullptr) break;
    dbg->words[dbg->word_count++] = w;
  }
  return found;
}

void run_command(mrb_state* mrb, ScriptDebugger* dbg, const char* text) {
  std::snprintf(dbg->command, sizeof dbg->command, "%s", text);
  if (const DebugCommand* c = parse_command(dbg)) c->run(mrb, dbg);
}

struct EvalCall {
  mrb_value self;
  const HeapString* code;
};

// The code's String is made here, inside the protected call: a refusal of its
// memory is the watch's value, not an exception in the script's place.
mrb_value eval_body(mrb_state* mrb, void* data) {
  auto* call = static_cast<EvalCall*>(data);
  const mrb_value code = mrb_str_new(mrb, call->code->data(), call->code->size());
  return mrb_funcall(mrb, call->self, "instance_eval", 1, code);
}

mrb_value inspect_body(mrb_state* mrb, void* data) {
  return mrb_inspect(mrb, *static_cast<mrb_value*>(data));
}

// The value of the expression evaluated on the self of the script's current
// frame; an exception gives the exception object. The expression sees the
// frame's locals, so the exception is taken here, where the protected call
// returns it, and not by a rescue clause of the evaluated code: "rescue => e"
// there would write a local e of the script.
mrb_value eval_expression(mrb_state* mrb, ScriptDebugContext* ctx, const char* expression,
                          std::size_t length) {
  HeapString code = "begin\n";
  code.append(expression, length);
  code += "\nend";
  ctx->evaluating = true;
  EvalCall call = {mrb->c->ci->stack != nullptr ? mrb->c->ci->stack[0] : mrb_top_self(mrb),
                   &code};
  mrb_bool failed = FALSE;
  mrb_value v = mrb_protect_error(mrb, eval_body, &call, &failed);
  ctx->evaluating = false;
  return v;
}

// The text of a value: a String as it is, anything else its inspect text.
HeapString value_text(mrb_state* mrb, mrb_value v) {
  if (!mrb_string_p(v)) {
    mrb_bool failed = FALSE;
    v = mrb_protect_error(mrb, inspect_body, &v, &failed);
    if (failed || !mrb_string_p(v)) return script_class_name(mrb, v);
  }
  return HeapString(RSTRING_PTR(v), static_cast<std::size_t>(RSTRING_LEN(v)));
}

void command_print(mrb_state* mrb, ScriptDebugger* dbg) {
  if (dbg->word_count < 2) {
    f_printf("%s", "Parameter not specified.\n");
    return;
  }
  HeapString expression;
  for (int i = 1; i < dbg->word_count; ++i) {
    if (i > 1) expression += ' ';
    expression += dbg->words[i];
  }
  const int arena = mrb_gc_arena_save(mrb);
  // At the stop where a rescue clause takes over, the script's exception is
  // still pending: it leaves mrb->exc while the expression runs, and the
  // arena keeps it from the collector. When even the arena cannot grow, nothing is evaluated and the
  // value is the state's out-of-memory error.
  RObject* pending = mrb->exc;
  const bool kept = pending == nullptr || script_pending_keep(mrb, pending);
  mrb->exc = nullptr;
  const mrb_value v = kept
                          ? eval_expression(mrb, dbg->ctx, expression.data(), expression.size())
                          : mrb_obj_value(mrb->nomem_err);
  const HeapString text = value_text(mrb, v);
  mrb->exc = pending;
  f_free(dbg->print_result);
  dbg->print_result = static_cast<char*>(checked_malloc(text.size() + 1));
  std::memcpy(dbg->print_result, text.c_str(), text.size() + 1);
  dbg->print_count = dbg->print_count == INT32_MAX ? 1 : dbg->print_count + 1;
  mrb_gc_arena_restore(mrb, arena);
}

void break_hook(mrb_state* mrb, ScriptDebugger* dbg) {
  ScriptDebugContext* ctx = dbg->ctx;
  if (ctx->host != nullptr) ctx->host(mrb, dbg, ctx->task_index);
}

void debug_fetch_hook(mrb_state* mrb, const mrb_irep* irep, const mrb_code* pc, mrb_value* regs) {
  DebugSlot* s = slot_of(mrb);
  if (s == nullptr) return;
  if (s->runtime_hook != nullptr) s->runtime_hook(mrb, irep, pc, regs);
  ScriptDebugger* dbg = s->dbg;
  if (dbg == nullptr || dbg->ctx == nullptr || dbg->ctx->evaluating) return;
  ScriptDebugContext* ctx = dbg->ctx;
  const auto offset = static_cast<std::uint32_t>(pc - irep->iseq);
  const char* file = mrb_debug_get_filename(mrb, irep, offset);
  std::int32_t line = mrb_debug_get_line(mrb, irep, offset);
  if (line < 0) line = 0;
  ctx->irep = irep;
  ctx->pc = pc;
  if (ctx->mode == kDebugModeStep) {
    if (file == nullptr || (file == ctx->file && line == ctx->line) ||
        (ctx->file != nullptr && std::strcmp(file, ctx->file) == 0 && line == ctx->line)) {
      return;
    }
    ctx->reason = kDebugReasonStep;
  } else {
    ctx->reason = kDebugReasonStart;
    if (file == nullptr || line == 0) f_printf("%s", "Cannot get debugging information.\n");
  }
  ctx->file = file;
  ctx->line = line;
  break_hook(mrb, dbg);
}

}  // namespace

ScriptDebugger* script_debug_state_get(mrb_state* mrb) {
  DebugSlot* s = slot_of(mrb);
  if (s == nullptr) return nullptr;
  if (s->dbg == nullptr) {
    s->dbg = static_cast<ScriptDebugger*>(checked_calloc(1, sizeof(ScriptDebugger)));
    s->dbg->ctx = static_cast<ScriptDebugContext*>(checked_calloc(1, sizeof(ScriptDebugContext)));
    s->dbg->print_count = 1;
  }
  return s->dbg;
}

ScriptDebugContext* script_debug_context_get(mrb_state* mrb) {
  ScriptDebugger* dbg = script_debug_state_get(mrb);
  return dbg != nullptr ? dbg->ctx : nullptr;
}

namespace {

// Frees the slot's debugger records.
void debugger_free(DebugSlot& s) {
  if (s.dbg == nullptr) return;
  f_free(s.dbg->print_result);
  f_free(s.dbg->ctx);
  f_free(s.dbg);
  s.dbg = nullptr;
}

}  // namespace

void script_debug_state_free(mrb_state* mrb) {
  DebugSlot* s = slot_of(mrb);
  if (s != nullptr) debugger_free(*s);
}

void script_debug_step(mrb_state* mrb, ScriptDebugger* dbg) {
  if (mrb != nullptr && dbg != nullptr && dbg->ctx != nullptr) run_command(mrb, dbg, "step");
}

int script_debug_print(mrb_state* mrb, ScriptDebugger* dbg, const char* expression, char* out,
                       std::size_t n) {
  if (mrb == nullptr || dbg == nullptr || dbg->ctx == nullptr || expression == nullptr) return 0;
  HeapString text = "print ";
  text += expression;
  text += "\n";
  run_command(mrb, dbg, text.c_str());
  if (out != nullptr && n > 0) {
    const char* r = dbg->print_result != nullptr ? dbg->print_result : "";
    const std::size_t len = std::min(std::strlen(r), n);
    std::memcpy(out, r, len);
    out[len] = '\0';
  }
  f_free(dbg->print_result);
  dbg->print_result = nullptr;
  return 0;
}

int script_debug_run(mrb_state* mrb, const char* name, const std::uint8_t* image,
                     std::size_t length, ScriptDebugHost host, int task_index) {
  DebugSlot* s = slot_of(mrb);
  if (s == nullptr) {
    f_printf("%s", "Invalid mrb_state, exiting mruby\n");
    return 1;
  }
  ScriptDebugger* dbg = script_debug_state_get(mrb);
  ScriptDebugContext* ctx = dbg->ctx;
  *ctx = {};
  std::snprintf(ctx->source_name, sizeof ctx->source_name, "%s", name != nullptr ? name : "");
  std::snprintf(ctx->work, sizeof ctx->work, "%s", ctx->source_name);
  ctx->host = host;
  ctx->task_index = task_index;
  ctx->mode = kDebugModeStart;
  const FetchHook outer = mrb->code_fetch_hook;
  s->runtime_hook = outer;
  mrb->code_fetch_hook = debug_fetch_hook;
  // The hook is put back and the debugger's state freed however the run ends
  // (a load refused its memory raises out of it).
  struct RunEnd {
    mrb_state* mrb;
    FetchHook hook;
    ~RunEnd() {
      mrb->code_fetch_hook = hook;
      script_debug_state_free(mrb);
    }
  } run_end{mrb, outer};
  mrb_load_irep_buf(mrb, image, length);
  ctx->reason = kDebugReasonStep;
  ctx->file = "-";
  ctx->line = 0;
  mrb->code_fetch_hook = outer;
  break_hook(mrb, dbg);
  return 0;
}

void mrb_debugger_reset() {
  for (DebugSlot& s : debug_slots) {
    debugger_free(s);
    s = {};
  }
}
