// mruby_host.cpp - the mruby interpreter states and the protected run of an
// mruby script by number.
//
// Each state allocates through a counting allocator of its own, capped at
// mrbMemoryCap live bytes: past the cap mruby raises NoMemoryError, which
// ends the script as out of memory. mruby's raises are C++ exceptions; an
// exception that escapes the interpreter's own handling is caught by the
// protected run.
#include <mruby.h>
#include <mruby/array.h>
#include <mruby/debug.h>
#include <mruby/error.h>
#include <mruby/irep.h>
#include <mruby/proc.h>
#include <mruby/string.h>
#include <mruby/throw.h>

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>

#include "base/alloc.h"
#include "base/console.h"
#include "base/error_box.h"
#include "base/script_status.h"
#include "script/bytecode.h"
#include "script/debug_settings.h"
#include "script/debug_stops.h"
#include "script/mrb_debugger.h"
#include "script/mruby_image_check.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_modules.h"
#include "script/script_values.h"
#include "tovi.h"

// mruby's Module#module_eval of a block, which its eval gem replaces by one
// that also evaluates a string.
extern "C" mrb_value mrb_mod_module_eval(mrb_state* mrb, mrb_value mod);

std::int16_t ScriptType = 0;
std::uint32_t mrbMemoryCap = kDefaultMrbMemoryCap;

namespace {

// The counting allocator of one state. Each block carries its size in a
// header, so a reallocation knows what it gives back.
struct MrbHeap {
  std::size_t live = 0;
  std::size_t cap = 0;
};

constexpr std::size_t kBlockHeader = alignof(std::max_align_t);

// Instruction fetches between two reads of the platform clock, counted from
// the start of each run: a looping script still meets the platform's sync
// points.
constexpr unsigned kFetchesPerClockRead = 1024;

// Room for the inspect text of the state's out-of-memory exception.
constexpr std::size_t kNoMemoryTextSize = 64;

// Where a state's script is: the fetch hook keeps the code and the
// instruction it fetched last, and the source line is looked up only when
// someone is to read it (the ScriptAt row before the hook's clock read and
// before a nested run; the host through QvScriptAtRead).
//
// The host may read while task 1 runs (its watch of task 1's CPU time fires
// inside one long call): it reads `shared_code` and `pc` under reader_mu with
// host_reading set, and task 1 waits on reader_mu before it gives back any
// block while host_reading is set. Code is never read after its first block
// is given back: task 1 clears `shared_code` when it gives back the code's
// instruction block (the first block mruby frees of a code), before it
// looks at host_reading; both sides use sequentially consistent order, so
// either the host sees the code cleared, or task 1 sees the host reading and
// waits for it. A code whose instructions mruby does not free (they lie in
// the image it was read from) is not shared, unless mruby frees none of it.
struct MrbSlot {
  mrb_state* mrb = nullptr;
  unsigned fetches = 0;
  const mrb_irep* code = nullptr;     // task 1's copy; cleared when the code goes
  const void* code_first = nullptr;  // the block of `code` mruby frees first, or null
  std::atomic<const mrb_irep*> shared_code{nullptr};
  std::atomic<const mrb_code*> pc{nullptr};
  MrbHeap heap;
  // Kept from the opening: out of memory, the error path can make nothing.
  RClass* no_memory = nullptr;
  char no_memory_text[kNoMemoryTextSize] = {};
};

MrbSlot slots[kMrbStateSlots];

std::mutex reader_mu;
std::atomic<bool> host_reading{false};

// Requests for more memory (a new block or a larger one) that the states have
// made, the one of them that is to be refused (0: none) and whether the
// request mruby makes again after its collection is refused too, for the
// tests' walks over every allocation of a run.
std::uint64_t growths = 0;
std::uint64_t refused_growth = 0;
bool refuse_again = false;
bool refusing_again = false;

// Per task index: the debugger's state buffers (bytecode, mruby) and the
// current mruby script number.
std::uint8_t* state_buffers[kScriptTaskIndexes][2] = {};
int mrb_numbers[kScriptTaskIndexes] = {};

bool valid_task(int task_index) { return task_index >= 0 && task_index < kScriptTaskIndexes; }

int slot_index(const MrbSlot& s) { return static_cast<int>(&s - slots); }

// The slot no longer names a code (its run ended, or mruby frees it).
void code_forget(MrbSlot& s) {
  s.code = nullptr;
  s.code_first = nullptr;
  s.shared_code.store(nullptr);
  s.pc.store(nullptr, std::memory_order_relaxed);
}

// The fetch hook met another code than the last: it becomes the slot's.
[[gnu::noinline]] void code_enter(MrbSlot& s, const mrb_irep* irep) {
  s.code = irep;
  const bool never_freed = (irep->flags & MRB_IREP_NO_FREE) != 0;
  const bool iseq_freed = (irep->flags & MRB_ISEQ_NO_FREE) == 0;
  s.code_first = never_freed ? nullptr : iseq_freed ? static_cast<const void*>(irep->iseq) : irep;
  s.shared_code.store(never_freed || iseq_freed ? irep : nullptr);
}

// mruby gives back (frees or moves) the block at p: the slot's code goes
// with its first block, and a host read in progress ends first.
void block_released(MrbSlot& s, const void* p) {
  if (p == s.code_first || p == s.code) code_forget(s);
  if (host_reading.load()) [[unlikely]] {
    const std::lock_guard wait(reader_mu);
  }
}

void* capped_alloc(mrb_state* /*mrb*/, void* p, std::size_t size, void* ud) {
  auto* slot = static_cast<MrbSlot*>(ud);
  MrbHeap* heap = &slot->heap;
  char* base = p != nullptr ? static_cast<char*>(p) - kBlockHeader : nullptr;
  std::size_t old = 0;
  if (base != nullptr) {
    std::memcpy(&old, base, sizeof old);
    block_released(*slot, p);
  }
  if (size == 0) {
    heap->live -= old;
    std::free(base);
    return nullptr;
  }
  const std::size_t held = heap->live - old;
  if (size > old) {
    ++growths;
    if (refusing_again) {
      refusing_again = false;
      return nullptr;
    }
    if (growths == refused_growth) {
      refusing_again = refuse_again;
      return nullptr;
    }
  }
  if (size > heap->cap || held > heap->cap - size) return nullptr;
  void* block = std::realloc(base, size + kBlockHeader);
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  heap->live = held + size;
  return static_cast<char*>(block) + kBlockHeader;
}

MrbSlot* slot_of(const mrb_state* mrb) {
  if (mrb == nullptr) return nullptr;
  for (MrbSlot& s : slots) {
    if (s.mrb == mrb) return &s;
  }
  return nullptr;
}

// The source line of the instruction at pc in irep; 0 when pc lies outside
// irep's instructions or irep has no line table (mruby's own methods written
// in Ruby). Reads only the code.
std::int32_t code_line(const mrb_irep* irep, const mrb_code* pc) {
  if (irep == nullptr || pc == nullptr || pc < irep->iseq || pc >= irep->iseq + irep->ilen) {
    return 0;
  }
  const std::int32_t line =
      mrb_debug_get_line(nullptr, irep, static_cast<std::uint32_t>(pc - irep->iseq));
  return line < 0 ? 0 : line;
}

// The line of the innermost frame of the state's calls that lies on a line
// of a script: its last fetched instruction for the frame of the slot's
// code, else the instruction it runs (each frame keeps the address past the
// operands of its current instruction). Only on task 1, whose calls are then
// still.
std::int32_t stack_line(const MrbSlot& s) {
  const mrb_code* const fetched = s.pc.load(std::memory_order_relaxed);
  for (const mrb_context* c = s.mrb->c; c != nullptr; c = c->prev) {
    for (const mrb_callinfo* ci = c->ci; ci != nullptr && ci >= c->cibase; --ci) {
      const RProc* proc = ci->proc;
      if (proc == nullptr || MRB_PROC_CFUNC_P(proc)) continue;
      const mrb_irep* irep = proc->body.irep;
      const mrb_code* pc = irep == s.code && fetched != nullptr ? fetched
                           : ci->pc != nullptr              ? ci->pc - 1
                                                             : nullptr;
      if (const std::int32_t line = code_line(irep, pc); line > 0) return line;
    }
  }
  return 0;
}

// The ScriptAt row of the slot's task index takes the line its script is on
// (a line of 0 leaves the last one found).
void row_resolve(const MrbSlot& s) {
  const int index = slot_index(s);
  if (s.mrb == nullptr || index >= kScriptAtRows || QvScriptAt[index].kind != kScriptAtRuby) {
    return;
  }
  if (const std::int32_t line = stack_line(s); line > 0) QvScriptAt[index].position = line;
}

// The clock read of the fetch hook, out of its common path: the line is
// resolved before the platform call, where the host may read the row.
[[gnu::noinline, gnu::cold]] void fetch_clock_read(const MrbSlot& s) {
  row_resolve(s);
  f_clock();
}

// At every fetch the code and the instruction go into the state's slot
// (mrb->ud), and every kFetchesPerClockRead fetches the clock is read.
void fetch_hook(mrb_state* mrb, const mrb_irep* irep, const mrb_code* pc, mrb_value*) {
  auto* s = static_cast<MrbSlot*>(mrb->ud);
  if (irep != s->code) [[unlikely]] code_enter(*s, irep);
  s->pc.store(pc, std::memory_order_relaxed);
  if (++s->fetches % kFetchesPerClockRead == 0) [[unlikely]] fetch_clock_read(*s);
}

// Kernel#__printstr__, through which print, puts and p write: the text goes
// to the runtime's text console.
mrb_value console_print(mrb_state* mrb, mrb_value /*self*/) {
  mrb_value text = mrb_get_arg1(mrb);
  if (mrb_string_p(text)) {
    f_printf("%.*s", static_cast<int>(RSTRING_LEN(text)), RSTRING_PTR(text));
  }
  return text;
}

// What scripts may not reach: the evaluation of a text they build, so
// Kernel#eval goes and class_eval / module_eval take back mruby's own block
// form (a string raises NotImplementedError); instance_eval stays, for the
// debugger's watch expressions. Their output goes to the console.
void sandbox(mrb_state* mrb) {
  RClass* kernel = mrb->kernel_module;
  mrb_undef_method(mrb, kernel, "eval");
  mrb_undef_class_method(mrb, kernel, "eval");
  for (const char* name : {"class_eval", "module_eval"}) {
    mrb_define_method(mrb, mrb->module_class, name, mrb_mod_module_eval, MRB_ARGS_ANY());
  }
  mrb_define_method(mrb, kernel, "__printstr__", console_print, MRB_ARGS_REQ(1));
}

int slot_of_task(int task_index) {
  if (task_index == 0) return 0;
  return task_index == 2 ? 2 : 1;
}

ComParm* com_parm() { return drmTimerSetting.pComParm; }

// An error box that no exception text accompanies, for the host's log: its
// two lines as one ("scriptNo[5]: Cannot find script.").
void report_box(const char* l1, const char* l2) {
  while (*l2 == ' ') ++l2;
  char text[kScriptErrorTextSize];
  std::snprintf(text, sizeof text, "%s: %s", l1, l2);
  script_error_report(text);
}

std::int16_t script_id(int number) { return static_cast<std::int16_t>(number - kFirstMrubyScript); }

// Runs body with the state's raises caught: false when it raised. mrb->exc
// and the jump buffer are as before either way.
template <typename Body>
bool raise_caught(mrb_state* mrb, Body body) {
  RObject* exc = mrb->exc;
  mrb_jmpbuf c_jmp;
  mrb_jmpbuf* prev = mrb->jmp;
  bool done = false;
  MRB_TRY(&c_jmp) {
    mrb->jmp = &c_jmp;
    body();
    done = true;
  }
  MRB_CATCH(&c_jmp) {}
  MRB_END_EXC(&c_jmp);
  mrb->jmp = prev;
  mrb->exc = exc;
  return done;
}

// Runs body with the state's raises caught and no exception pending: false
// when it raised. While the body runs, the pending exception is out of
// mrb->exc and only the GC arena holds it (until the caller restores the
// arena): the body may allocate, and the collector would free what nothing
// else reaches. When the arena cannot grow for it the body does not run.
template <typename Body>
bool caught_run(mrb_state* mrb, Body body) {
  RObject* pending = mrb->exc;
  if (pending != nullptr && !script_pending_keep(mrb, pending)) return false;
  return raise_caught(mrb, [&] {
    mrb->exc = nullptr;
    body();
  });
}

bool is_no_memory(const MrbSlot* s, mrb_state* mrb, mrb_value v) {
  return s != nullptr && s->no_memory != nullptr && !mrb_immediate_p(v) &&
         mrb_obj_is_kind_of(mrb, v, s->no_memory);
}

// The text into mrubyExceptionMsg with a line feed, cut to the buffer.
void exception_text_put(const char* text, std::size_t length) {
  constexpr std::size_t kMost = kMrubyExceptionMsgSize - 2;
  const std::size_t n = length < kMost ? length : kMost;
  std::memcpy(mrubyExceptionMsg, text, n);
  mrubyExceptionMsg[n] = '\n';
  mrubyExceptionMsg[n + 1] = '\0';
}

// "file:line" of the place an exception was raised, from the first line of
// its backtrace ("scripts/1003.rb:3:in foo" gives "1003.rb:3"); empty when
// the image holds no line information or v is no exception.
std::string_view raise_place(mrb_state* mrb, mrb_value v) {
  if (mrb_immediate_p(v) || !mrb_obj_is_kind_of(mrb, v, mrb->eException_class)) return {};
  const mrb_value trace = mrb_exc_backtrace(mrb, v);
  if (!mrb_array_p(trace) || RARRAY_LEN(trace) == 0) return {};
  const mrb_value first = mrb_ary_ref(mrb, trace, 0);
  if (!mrb_string_p(first)) return {};
  std::string_view place(RSTRING_PTR(first), static_cast<std::size_t>(RSTRING_LEN(first)));
  if (const std::size_t in = place.find(":in "); in != std::string_view::npos) {
    place = place.substr(0, in);
  }
  // The file as mrbc was given it, without its folders: "1003.rb".
  if (const std::size_t folder = place.find_last_of("/\\"); folder != std::string_view::npos) {
    place.remove_prefix(folder + 1);
  }
  return place;
}

// The inspect text of v into mrubyExceptionMsg, after the place it was
// raised ("1003.rb:3: message (ArgumentError)", the form of mruby's older
// inspect, which the place left out since). Out of memory nothing new
// can be made, not even a text: an out-of-memory exception takes the text
// kept from the state's opening. When inspect fails otherwise (it may
// raise) the class name stands for it, and when that fails too, memory ran
// short on the way.
void exception_text_set(mrb_state* mrb, mrb_value v) {
  if (mrubyExceptionMsg == nullptr) return;
  const MrbSlot* s = slot_of(mrb);
  static constexpr char kNoMemory[] = "NoMemoryError";
  const char* no_memory =
      s != nullptr && s->no_memory_text[0] != '\0' ? s->no_memory_text : kNoMemory;
  if (is_no_memory(s, mrb, v)) {
    exception_text_put(no_memory, std::strlen(no_memory));
    return;
  }
  const int arena = mrb_gc_arena_save(mrb);
  // v need not be the pending exception; the arena holds it too while its
  // inspect text and backtrace are made.
  const bool put = caught_run(mrb, [&] {
    mrb_gc_protect(mrb, v);
    const mrb_value text = mrb_inspect(mrb, v);
    if (!mrb_string_p(text)) mrb_raise(mrb, E_TYPE_ERROR, "inspect gave no String");
    // The place and the text side by side, cut to the message's room.
    char whole[kMrubyExceptionMsgSize];
    std::size_t n = 0;
    const auto add = [&](std::string_view part) {
      const std::size_t k = std::min(part.size(), sizeof whole - n);
      std::memcpy(whole + n, part.data(), k);
      n += k;
    };
    if (const std::string_view place = raise_place(mrb, v); !place.empty()) {
      add(place);
      add(": ");
    }
    add(std::string_view(RSTRING_PTR(text), static_cast<std::size_t>(RSTRING_LEN(text))));
    exception_text_put(whole, n);
  }) || caught_run(mrb, [&] {
    const char* name = script_class_name(mrb, v);
    exception_text_put(name, std::strlen(name));
  });
  if (!put) exception_text_put(no_memory, std::strlen(no_memory));
  mrb_gc_arena_restore(mrb, arena);
}

// The inspect text of the state's out-of-memory exception, kept while
// memory is there to make it.
void no_memory_keep(MrbSlot& s) {
  mrb_state* mrb = s.mrb;
  s.no_memory = mrb_exc_get_id(mrb, mrb_intern_lit(mrb, "NoMemoryError"));
  const int arena = mrb_gc_arena_save(mrb);
  caught_run(mrb, [&] {
    const mrb_value text = mrb_inspect(mrb, mrb_obj_value(mrb->nomem_err));
    if (!mrb_string_p(text)) return;
    const std::size_t n =
        std::min(static_cast<std::size_t>(RSTRING_LEN(text)), kNoMemoryTextSize - 1);
    std::memcpy(s.no_memory_text, RSTRING_PTR(text), n);
    s.no_memory_text[n] = '\0';
  });
  mrb_gc_arena_restore(mrb, arena);
}

bool out_of_memory(mrb_state* mrb) {
  if (mrb->exc != nullptr && is_no_memory(slot_of(mrb), mrb, mrb_obj_value(mrb->exc))) {
    return true;
  }
  static constexpr char kOldForm[] = "RuntimeError: Out of memory";
  return mrubyExceptionMsg != nullptr &&
         std::strncmp(mrubyExceptionMsg, kOldForm, sizeof kOldForm - 1) == 0;
}

// True when v converts to a String as mruby's own conversion does: a String
// itself, or an object whose to_str gives a String. A to_str that raises or
// gives anything else does not convert.
bool converts_to_string(mrb_state* mrb, mrb_value v) {
  if (mrb_string_p(v)) return true;
  bool converts = false;
  const int arena = mrb_gc_arena_save(mrb);
  caught_run(mrb, [&] {
    mrb_gc_protect(mrb, v);
    const mrb_value s = mrb_check_convert_type(mrb, v, MRB_TT_STRING, "String", "to_str");
    converts = mrb_string_p(s);
  });
  mrb_gc_arena_restore(mrb, arena);
  return converts;
}

// The outcome of a run that left an exception pending: the message, then the
// error box or the ComParm record of the task index.
void script_error(mrb_state* mrb, mrb_value result, int number, int task_index) {
  if (!converts_to_string(mrb, result)) {
    exception_text_set(mrb, mrb_nil_p(result) ? mrb_obj_value(mrb->exc) : result);
  }
  ComParm* parm = com_parm();
  constexpr std::uint16_t kScriptError = kComParmErrorBit | kComParmKindMrubyError;
  if (task_index == 0) {
    ScriptType = 0;
    char line[kErrBoxLineSize];
    std::snprintf(line, sizeof line, "scriptNo[%d]", number - kFirstMrubyScript);
    show_error_lines(line, "mruby Script Error");
  } else if (parm != nullptr) {
    parm->script_number = script_id(number);
    if (task_index == 2 || parm->flags == 0) parm->flags = kScriptError;
  }
  if (parm != nullptr && out_of_memory(mrb)) {
    parm->script_number = script_id(number);
    parm->flags = kComParmMrubyFatal;
  }
}

// mrb_load_irep_buf. Memory refused while the image is read, or for the VM
// stack the run starts on, raises before the VM runs, outside its own
// handling (mruby raises its SystemStackError when the stack cannot grow):
// that is the script's error (left in mrb->exc, the run's value), not an
// exception escaping the interpreter; any other goes on to the protected run.
mrb_value load_and_run(mrb_state* mrb, const std::uint8_t* image, std::size_t length) {
  mrb_value result = mrb_nil_value();
  mrb_jmpbuf c_jmp;
  mrb_jmpbuf* prev = mrb->jmp;
  bool raised = false;
  MRB_TRY(&c_jmp) {
    mrb->jmp = &c_jmp;
    result = mrb_load_irep_buf(mrb, image, length);
  }
  MRB_CATCH(&c_jmp) { raised = true; }
  MRB_END_EXC(&c_jmp);
  mrb->jmp = prev;
  if (raised) {
    if (mrb->exc == nullptr || (mrb->exc != mrb->stack_err &&
                                !is_no_memory(slot_of(mrb), mrb, mrb_obj_value(mrb->exc)))) {
      MRB_THROW(prev);
    }
    result = mrb_obj_value(mrb->exc);
  }
  return result;
}

// Loads and runs the image (steps after the lookup of the cached run).
int run_image(mrb_state* mrb, int number, const std::uint8_t* image, std::size_t length,
              int task_index) {
  // A handle a bytecode run left in a slot must not come back as this
  // run's result.
  script_strings_clear(task_index);
  debug_script_start(number, task_index);
  if (!mruby_image_check(image, length)) {
    // Refused before mruby's loader reads it, with the loader's own error.
    static constexpr char kLoadError[] = "irep load error";
    mrb->exc = mrb_obj_ptr(mrb_exc_new(mrb, E_SCRIPT_ERROR, kLoadError, sizeof kLoadError - 1));
    script_error(mrb, mrb_nil_value(), number, task_index);
    return 0;
  }
  // The row names the script from here; its line comes when it is resolved.
  script_at_set(task_index, number, kScriptAtRuby, 0);
  mrb_value result = mrb_nil_value();
  const std::uint8_t* state = script_state_buffer(number, task_index);
  if (state != nullptr && (state[0] & kDebugArmed) != 0) {
    // Under the debugger the run's value is nil; an exception stays pending.
    char name[24];
    std::snprintf(name, sizeof name, "%4ld.mrb", static_cast<long>(number));
    script_debug_run(mrb, name, image, length, mrb_debug_host_callback, task_index);
  } else {
    result = load_and_run(mrb, image, length);
  }
  if (mrb->exc != nullptr) script_error(mrb, result, number, task_index);
  return 0;
}

// An exception escaped the interpreter: the message, then the fatal screen
// on task index 0; another task index records it and waits for ever.
[[noreturn]] void escaped(mrb_state* mrb, int number, int task_index) {
  exception_text_set(mrb, mrb->exc != nullptr ? mrb_obj_value(mrb->exc) : mrb_nil_value());
  if (task_index == 0) {
    memory_fatal_screen(kFatalScript, mrubyExceptionMsg != nullptr ? mrubyExceptionMsg : "");
  }
  ComParm* parm = com_parm();
  if (parm != nullptr && parm->script_number == -1) {
    parm->script_number = script_id(number);
    parm->flags = kComParmMrubyFatal;
  }
  for (;;) f_os_wait_tim(-1);
}

// The outermost frame of a finished run still holds the script's locals,
// which would keep what it allocated alive until the next run, and the run's
// top-level procedure, which mruby makes the enclosing procedure of the next
// image it loads: left there, every run would chain its procedure and code
// to the next one for ever, and a return from a block at the next script's
// top level would look for that procedure and raise LocalJumpError. Both are
// cleared (self stays) before the collection, and once when the state opens,
// whose set-up leaves the last procedure of mruby's own Ruby code there.
void outermost_frame_clear(mrb_state* mrb) {
  mrb_context* c = mrb->c;
  if (c->ci != c->cibase) return;
  c->ci->proc = nullptr;
  if (c->stbase == nullptr) return;
  for (mrb_value* v = c->stbase + 1; v < c->stend; ++v) *v = mrb_nil_value();
}

// The protected frame around a run: ScriptType and the mruby number of the
// task index are put back afterwards, so that runs may nest.
template <typename Run>
int protected_run(mrb_state* mrb, int number, int task_index, Run run) {
  const std::int16_t outer_type = ScriptType;
  const int outer_number = valid_task(task_index) ? mrb_numbers[task_index] : 0;
  MrbSlot* const slot = slot_of(mrb);
  // A run nested in a Ruby script's call: the outer script's row keeps the
  // line of that call while this run has the row.
  if (slot != nullptr) row_resolve(*slot);
  const ScriptAtScope at(task_index);
  int result = -1;
  mrb_jmpbuf c_jmp;
  mrb_jmpbuf* prev = mrb->jmp;
  if (slot != nullptr) {
    slot->fetches = 0;
    code_forget(*slot);
  }
  MRB_TRY(&c_jmp) {
    mrb->jmp = &c_jmp;
    const int arena = mrb_gc_arena_save(mrb);
    ScriptType = 1;
    result = run();
    ScriptType = outer_type;
    mrb_gc_arena_restore(mrb, arena);
    outermost_frame_clear(mrb);
    mrb_full_gc(mrb);
    mrb->exc = nullptr;
    mrb->jmp = prev;
  }
  MRB_CATCH(&c_jmp) {
    mrb->jmp = prev;
    escaped(mrb, number, task_index);
  }
  MRB_END_EXC(&c_jmp);
  // The outer run's next fetch names its code again.
  if (slot != nullptr) code_forget(*slot);
  if (valid_task(task_index)) mrb_numbers[task_index] = outer_number;
  return result;
}

// Sets the current numbers of a task index for a run.
void numbers_set(int number, int task_index) {
  script_number_set(number, task_index);
  if (valid_task(task_index)) {
    script_current_number_set(static_cast<std::uint16_t>(number), task_index);
  }
}

}  // namespace

int script_running() { return ScriptType != 0 ? 1 : 0; }

mrb_state* script_mrb_state(int slot) {
  return slot >= 0 && slot < kMrbStateSlots ? slots[slot].mrb : nullptr;
}

int script_state_index(const mrb_state* mrb) {
  if (mrb != nullptr && mrb == slots[0].mrb) return 0;
  if (mrb != nullptr && mrb == slots[1].mrb) return 1;
  return 2;
}

std::size_t script_mrb_memory_used(const mrb_state* mrb) {
  const MrbSlot* s = slot_of(mrb);
  return s != nullptr ? s->heap.live : 0;
}

void script_mrb_refuse_growth(std::uint64_t n, bool and_its_retry) {
  refused_growth = n != 0 ? growths + n : 0;
  refuse_again = and_its_retry;
  refusing_again = false;
}

std::uint64_t script_mrb_growth_count() { return growths; }

const char* script_class_name(mrb_state* mrb, mrb_value v) {
  const char* name = mrb_obj_classname(mrb, v);
  return name != nullptr ? name : "#<no class>";
}

bool script_pending_keep(mrb_state* mrb, RObject* pending) {
  // The exception stays in mrb->exc meanwhile: a collection run by the
  // arena's growth sees it there.
  return raise_caught(mrb, [&] { mrb_gc_protect(mrb, mrb_obj_value(pending)); });
}

int e_mrb_init(int slot, int /*task_index*/) {
  if (slot < 0 || slot >= kMrbStateSlots) return -1;
  MrbSlot& s = slots[slot];
  script_mrb_close(s.mrb);
  // The cap holds from the first allocation: an allocation that fails
  // inside mrb_open makes it give no state, and one that fails in the
  // runtime's own set-up raises; either way the state is one that cannot
  // open.
  s.heap = {0, mrbMemoryCap};
  s.fetches = 0;
  code_forget(s);
  mrb_state* mrb = mrb_open_allocf(capped_alloc, &s);
  if (mrb != nullptr) {
    s.mrb = mrb;
    mrb->ud = &s;
    mrb->code_fetch_hook = fetch_hook;
    const bool made = caught_run(mrb, [&] {
                        no_memory_keep(s);
                        sandbox(mrb);
                        script_modules_register(mrb);
                      });
    if (made) {
      outermost_frame_clear(mrb);
      return 0;
    }
    script_mrb_close(mrb);
  }
  f_printf("%s", "e_mrb_init debug 1-1 mrb_open error\n");
  return -1;
}

void script_mrb_close(mrb_state* mrb) {
  if (mrb == nullptr) return;
  MrbSlot* s = slot_of(mrb);
  mrb_close(mrb);
  if (s != nullptr) {
    code_forget(*s);
    s->mrb = nullptr;
    s->no_memory = nullptr;
    s->no_memory_text[0] = '\0';
  }
}

int script_state_open(int task_index) {
  if (!valid_task(task_index)) return -1;
  for (std::uint8_t*& buffer : state_buffers[task_index]) {
    f_free(buffer);
    buffer = static_cast<std::uint8_t*>(checked_calloc(1, kScriptStateSize));
  }
  return e_mrb_init(slot_of_task(task_index), task_index);
}

void script_state_close(int task_index) {
  if (!valid_task(task_index)) return;
  script_mrb_close(slots[slot_of_task(task_index)].mrb);
  for (std::uint8_t*& buffer : state_buffers[task_index]) {
    f_free(buffer);
    buffer = nullptr;
  }
}

std::uint8_t* script_state_buffer(int number, int task_index) {
  if (!valid_task(task_index)) return nullptr;
  return state_buffers[task_index][number < kFirstMrubyScript ? 0 : 1];
}

int script_number_set(int number, int task_index) {
  if (number < 0) return -1;
  if (valid_task(task_index)) mrb_numbers[task_index] = number;
  return 0;
}

int script_mrb_number(int task_index) { return valid_task(task_index) ? mrb_numbers[task_index] : 0; }

int run_mruby_cached(int number, mrb_state* mrb, int task_index) {
  if (task_index == 2 &&
      script_list_find(kTmScriptList, number - kFirstMrubyScript) != number - kFirstMrubyScript) {
    return 0;
  }
  numbers_set(number, task_index);
  const ScriptCacheNode* node =
      number >= 0 ? script_cache_find(static_cast<std::uint32_t>(number)) : nullptr;
  if (node == nullptr) {
    char line[kErrBoxLineSize];
    std::snprintf(line, sizeof line, "scriptNo[%d]", number - kFirstMrubyScript);
    report_box(line, " Cannot find script.");
    if (task_index == 0) {
      // Shown while ScriptType is still set: the box stays invisible.
      show_error_lines(line, " Cannot find script.");
    } else if (ComParm* parm = com_parm()) {
      parm->script_number = script_id(number);
      parm->flags = kComParmKindNotFound;
    }
    return -1;
  }
  return run_image(mrb, number, node->image, node->length, task_index);
}

int run_mruby_protected(mrb_state* mrb, int number, int task_index) {
  return protected_run(mrb, number, task_index,
                       [&] { return run_mruby_cached(number, mrb, task_index); });
}

int run_mruby_image(mrb_state* mrb, int number, const std::uint8_t* image, std::size_t length,
                    int task_index) {
  if (mrb == nullptr) return -1;
  return protected_run(mrb, number, task_index, [&] {
    numbers_set(number, task_index);
    return run_image(mrb, number, image, length, task_index);
  });
}

int run_mruby_script(int number, int task_index) {
  mrb_state* mrb = slots[slot_of_task(task_index)].mrb;
  if (mrb == nullptr) return -1;
  const ScriptRunPlace place(task_index);
  if (!place.admitted()) {
    // Too deep a nesting: this run is refused, the runs below it go on.
    char line[kErrBoxLineSize];
    std::snprintf(line, sizeof line, "scriptNo[%d]", number - kFirstMrubyScript);
    report_box(line, qvs_error_text(kQvsStackOverflow));
    if (task_index == 0) {
      show_error_lines(line, qvs_error_text(kQvsStackOverflow));
    } else if (ComParm* parm = com_parm()) {
      parm->script_number = script_id(number);
      parm->flags = kQvsStackOverflow;
    }
    return -1;
  }
  return run_mruby_protected(mrb, number, task_index);
}

void mruby_host_reset() {
  for (int task_index = 0; task_index < kScriptTaskIndexes; ++task_index) {
    script_state_close(task_index);
  }
  for (MrbSlot& s : slots) {
    script_mrb_close(s.mrb);
    s.fetches = 0;
    s.heap = {};
  }
  for (int& number : mrb_numbers) number = 0;
  ScriptType = 0;
  mrbMemoryCap = kDefaultMrbMemoryCap;
  script_mrb_refuse_growth(0, false);
}

void QvScriptAtRead(int row, ScriptAt* out) {
  if (out == nullptr) return;
  *out = ScriptAt{-1, 0, 0};
  if (row < 0 || row >= kScriptAtRows) return;
  // Task 1 may be writing the row meanwhile; the host reads it so too.
  const volatile ScriptAt& at = QvScriptAt[row];
  *out = ScriptAt{at.number, at.kind, at.position};
  if (out->number < 0 || (out->kind & ~kScriptAtWaits) != kScriptAtRuby || row >= kMrbStateSlots) return;
  MrbSlot& s = slots[row];
  std::int32_t line = 0;
  {
    const std::lock_guard lock(reader_mu);
    host_reading.store(true);
    line = code_line(s.shared_code.load(), s.pc.load());
    host_reading.store(false);
  }
  if (line > 0) out->position = line;
}
