// runners.h - running scripts by number and the mruby interpreter states.
#ifndef QV_SCRIPT_RUNNERS_H
#define QV_SCRIPT_RUNNERS_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

struct mrb_state;
struct mrb_value;
struct RObject;

// Scripts numbered from here on are compiled mruby scripts; below, bytecode.
constexpr int kFirstMrubyScript = 1000;

// Interpreter state slots: 0 for task index 0, 1 for task index 1, 2 for any
// other. Only slot 0 is opened at power-on.
constexpr int kMrbStateSlots = 3;
// Per-script debugger state of a task index, one for each kind of script.
constexpr std::size_t kScriptStateSize = 264;
// Live bytes an interpreter state may hold unless the machine says otherwise.
constexpr std::uint32_t kDefaultMrbMemoryCap = 16u << 20;

// ComParm kinds written by the runners (with kComParmErrorBit).
constexpr std::uint16_t kComParmKindNotFound = 12;
constexpr std::uint16_t kComParmKindMrubyError = 16;

// Runs the mruby script once, to its end, on the interpreter of the task
// index: 0, or -1 when its image is missing or the state is not open.
int run_mruby_script(int number, int task_index);
// 1 while an mruby script runs (ScriptType set), else 0.
int script_running();
// Opens the mruby interpreter of a task index (a state already open there is
// closed first) and its two script state buffers: 0, or -1 when the state
// cannot be opened.
int script_state_open(int task_index);
// Closes the interpreter of a task index and frees its buffers.
void script_state_close(int task_index);

// Opens the interpreter of a state slot with the capped allocator, the fetch
// hook and every script module; saves its GC arena index. 0, or -1 (printed on
// the console) when the state cannot be opened.
int e_mrb_init(int slot, int task_index);
// Closes one state (null: nothing).
void script_mrb_close(mrb_state* mrb);
// The state of a slot, or null.
mrb_state* script_mrb_state(int slot);
// 0 for the state of slot 0, 1 for slot 1, else 2.
int script_state_index(const mrb_state* mrb);
// Bytes the state's capped allocator holds now (0 for null).
std::size_t script_mrb_memory_used(const mrb_state* mrb);
// For tests: the n-th request for more memory (a new block or a larger one)
// that any interpreter state makes from now on is refused as one past the cap
// is (0: none). mruby then collects and asks again: with and_its_retry that
// request is refused too (mruby raises NoMemoryError), else it is given.
void script_mrb_refuse_growth(std::uint64_t n, bool and_its_retry);
// Requests for more memory the interpreter states have made so far.
std::uint64_t script_mrb_growth_count();
// Puts an exception taken out of mrb->exc (a pending one that C code sets
// aside while it calls into the interpreter) into the state's GC arena, where
// the collector sees it until the caller restores the arena: false when
// memory is too short to grow the arena (nothing is kept then).
bool script_pending_keep(mrb_state* mrb, RObject* pending);
// The name of v's class as mruby gives it ("#<Class:0x...>" for a class
// without a name), or "#<no class>" for a value mruby keeps without a class
// (for which mrb_obj_classname gives null). Valid until the next allocation.
const char* script_class_name(mrb_state* mrb, mrb_value v);

// The protected run of script number on a state: ScriptType set for its
// length, the GC arena and pending exception cleared after it, an exception
// that escapes the interpreter caught here. The result of run_mruby_cached.
int run_mruby_protected(mrb_state* mrb, int number, int task_index);
// Finds the cached image of number and runs it: 0, or -1 when none.
int run_mruby_cached(int number, mrb_state* mrb, int task_index);
// The protected run of the image given as bytes: 0 after the run whatever
// its outcome (an image that cannot be loaded is a script error).
int run_mruby_image(mrb_state* mrb, int number, const std::uint8_t* image, std::size_t length,
                    int task_index);

// The debugger's state buffer of a task index for that kind of script (null
// before script_state_open).
std::uint8_t* script_state_buffer(int number, int task_index);
// Makes number the current mruby script number of the task index: 0, or -1
// for a negative number.
int script_number_set(int number, int task_index);
// The current mruby script number of a task index (0 before any).
int script_mrb_number(int task_index);

// A request of the asynchronous script queue (56 bytes): the script number
// (1000 or more) and 13 words passed on.
struct ScriptAsyncRequest {
  std::int32_t number;
  std::int32_t words[13];
};
static_assert(sizeof(ScriptAsyncRequest) == 56);

// A queue node: the request, a zero word and the next node. The receiving
// task takes nodes off and frees them.
struct ScriptAsyncNode {
  ScriptAsyncRequest request;
  std::int32_t zero;
  ScriptAsyncNode* next;
};

// The asynchronous script queue, guarded by semaphore 251.
struct ScriptAsyncQueue {
  ScriptAsyncNode* first;
  ScriptAsyncNode* last;
};

extern "C" {
// 1 while an mruby script runs on any task index.
QV_EXPORT extern std::int16_t ScriptType;
// The most live bytes each interpreter state may hold, set by the machine
// before power-on; read when a state is opened.
QV_EXPORT extern std::uint32_t mrbMemoryCap;
// The asynchronous script request queue, emptied outside the system.
QV_EXPORT extern ScriptAsyncQueue task2_param_inf;
}

// Queues the request's script: 0 queued, -1 when its number is below 1000;
// 0 without a request.
int qv_scriptasync(const ScriptAsyncRequest* request, int task_index);

// The queue of scriptasync requests emptied, its nodes freed.
void runners_reset();

// Every interpreter state closed and its debugger buffers freed, no script
// running, the memory cap back at its default and no failing request set.
void mruby_host_reset();

#endif
