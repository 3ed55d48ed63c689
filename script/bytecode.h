// bytecode.h - the interpreter of the system's own bytecode scripts
// (numbers below 1000).
//
// An instruction: byte 0 holds the opcode (bits 0-4), the operand size code
// (bits 5-6: none, 1, 2 or 4 bytes) and the scale flag (bit 7). The operand
// starts at byte 1 (byte 4 in a call, whose bytes 2-3 hold the FuncList code,
// big-endian) and is little-endian; a scale byte follows it when bit 7 is set:
// bits 0-3 a decimal exponent, bits 4-6 zero for a variable number, bit 7 the
// sign. The bytes 0x9E, 0xDE and 0xDF are one-byte statement ends.
#ifndef QV_SCRIPT_BYTECODE_H
#define QV_SCRIPT_BYTECODE_H

#include <cstdint>

#include "base/func_link.h"

// Value stack depth of a task index.
constexpr int kQvsStackSize = 20;
// Arguments a call instruction gathers at most.
constexpr int kQvsCallArgsMax = 20;
// Jump target that ends a script.
constexpr std::int32_t kQvsEndTarget = 0xFFFF;

// One entry of the value stack: an immediate value, or a reference to the
// variable with that number.
struct QvsValue {
  double value;
  std::uint32_t number;
  std::uint8_t kind;  // kQvsImmediate or kQvsReference
};
constexpr std::uint8_t kQvsReference = 0;
constexpr std::uint8_t kQvsImmediate = 1;

// Error codes of an instruction (0: go on).
enum QvsCode : int {
  kQvsOk = 0,
  kQvsStackEmpty = 1,
  kQvsStackOverflow = 2,
  kQvsDataError = 3,  // an instruction or jump outside the script
  kQvsUnknownFunction = 4,
  kQvsReadFailed = 5,
  kQvsWriteFailed = 6,
  kQvsReadOnly = 7,
  kQvsDivideByZero = 8,
  kQvsBadArgCount = 9,
  kQvsNanResult = 10,
  kQvsCallFailed = 11,
};

// Opcodes (bits 0-4 of byte 0).
enum QvsOpcode : std::uint8_t {
  kOpPush = 2,
  kOpNop = 4,
  kOpAssign = 5,
  kOpStoreIndirect = 6,
  kOpPushNot = 7,
  kOpAdd = 8,
  kOpSub = 9,
  kOpMul = 10,
  kOpDiv = 11,
  kOpOr = 12,
  kOpAnd = 13,
  kOpXor = 14,
  kOpMod = 15,
  kOpJump = 16,
  kOpEq = 17,
  kOpNe = 18,
  kOpGt = 19,
  kOpLt = 20,
  kOpGe = 21,
  kOpLe = 22,
  kOpJumpIfZero = 23,
  kOpCall = 24,
  kOpShiftRight = 25,
  kOpShiftLeft = 26,
  kOpLogicalAnd = 27,
  kOpLogicalOr = 28,
  kOpClear = 30,
  kOpClear2 = 31,
};

// Runs a bytecode script once, to its end: 0 after a run (whatever its
// outcome), -1 when it was not started.
int run_qv_bytecode(int number, int task_index);
// Allocates the 20-entry value stack of a task index (once).
void qvs_stack_alloc(int task_index);

// Runs code of length bytes on a task index: the code that ended the run.
int qvs_run_loop(const std::uint8_t* code, std::uint32_t length, int task_index);
// The code that ended the last run of a task index (0: ran to its end).
int qvs_last_code(int task_index);

// Runs that may be active at once on one task index, bytecode and mruby
// scripts together (a script that starts scripts, itself included); a run
// started beyond them is refused with kQvsStackOverflow.
constexpr int kScriptRunsMax = 8;

// Holds a place among the active runs of a task index while it lives;
// admitted() is false when kScriptRunsMax runs were active already: that run
// must not start, and it holds no place.
class ScriptRunPlace {
 public:
  explicit ScriptRunPlace(int task_index);
  ~ScriptRunPlace();
  ScriptRunPlace(const ScriptRunPlace&) = delete;
  ScriptRunPlace& operator=(const ScriptRunPlace&) = delete;
  bool admitted() const { return admitted_; }

 private:
  int slot_;
  bool admitted_;
};

// Keeps the run state of a task index (value stack, jump state, the offset
// of the instruction being run, current number, ScriptType) while a script starts inside another script's run, and
// puts it back when it ends; outside a run it keeps nothing.
class QvsNestedRun {
 public:
  explicit QvsNestedRun(int task_index);
  ~QvsNestedRun();
  QvsNestedRun(const QvsNestedRun&) = delete;
  QvsNestedRun& operator=(const QvsNestedRun&) = delete;

 private:
  int task_index_;
  bool nested_;
  QvsValue stack_[kQvsStackSize] = {};
  std::uint8_t depth_ = 0;
  bool jump_requested_ = false;
  std::int32_t jump_target_ = 0;
  std::int64_t step_at_ = -1;
  std::uint16_t number_ = 0;
  std::int16_t script_type_ = 0;
};

// ---- value stack of a task index ----
QvsValue* qvs_stack_push(int task_index);  // the new top entry, null when full
QvsValue* qvs_stack_pop(int task_index);   // the removed top, null when empty
QvsValue* qvs_stack_top(int task_index);   // null when empty
int qvs_stack_depth(int task_index);
void qvs_stack_set_depth(int depth, int task_index);  // accepts 0..20
// The value of an entry (a reference is read): the read's code.
int qvs_entry_get(const QvsValue* entry, double* value, int task_index);

// ---- calls by FuncList row ----
// Calls the row with 32-bit argument words and converts the result by the
// row's result kind.
double qvfunc_call_by_row(const FuncLinkRow& row, std::int32_t* words, int task_index);
// Calls the row with double arguments: kind 8 the 32-bit result, kind 10 the
// double, other kinds 0 without a call.
double qvfunc_call_double(const FuncLinkRow& row, double* args);

// The line 2 text of the error box of a code (null when it has none).
const char* qvs_error_text(int code);

// No run in progress on any task index and the value stacks freed.
void bytecode_reset();

#endif
