// bytecode.cpp - the bytecode interpreter: value stack, operand decoding,
// opcodes, calls by FuncList code, the run loop and run_qv_bytecode.
#include "script/bytecode.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/error_box.h"
#include "base/heap_containers.h"
#include "base/script_status.h"
#include "base/text_conv.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "script/builtins.h"
#include "script/debug_settings.h"
#include "script/debug_stops.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_values.h"
#include "tovi.h"

namespace {

// Run state of a task index.
struct QvsTask {
  QvsValue* stack;
  std::uint8_t depth;
  bool jump_requested;
  std::int32_t jump_target;
  int last_code;
  std::int64_t failed_at;  // offset of the instruction that failed, -1 none
  std::int64_t step_at;    // offset of the instruction being run
};
QvsTask qvs_tasks[kScriptTaskIndexes] = {};
// Runs in progress per task index: a run started inside another puts the
// outer run's state back when it ends.
int qvs_run_depth[kScriptTaskIndexes] = {};
// Runs of both kinds in progress per task index.
int script_runs_active[kScriptTaskIndexes] = {};

// ComParm kinds of a bytecode run on task index 1 or 2.
constexpr std::uint16_t kComParmNotFound = 12;
constexpr std::uint16_t kComParmNotStarted = 13;

constexpr std::uint8_t kStatementEnd = 0x9E;
constexpr std::uint8_t kStatementEnd2 = 0xDE;
constexpr std::uint8_t kStatementEnd3 = 0xDF;
constexpr std::uint8_t kScaleFlag = 0x80;
constexpr std::uint8_t kScaleNegative = 0x80;
constexpr std::uint8_t kScaleValueBits = 0x70;
constexpr std::uint8_t kScaleExponent = 0x0F;
constexpr int kOperandBytes[4] = {0, 1, 2, 4};
// The powers of ten a scale byte names (exponent 0..15), exact as doubles.
constexpr double kPowersOfTen[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr std::uint32_t kCallHead = 4;

int slot_of(int task_index) {
  return task_index >= 0 && task_index < kScriptTaskIndexes ? task_index : 0;
}

QvsTask& task_of(int task_index) { return qvs_tasks[slot_of(task_index)]; }

ComParm* comparm() { return drmTimerSetting.pComParm; }

// A decoded instruction.
struct QvsInstr {
  const std::uint8_t* bytes;
  std::uint8_t opcode;
  int operand_size;
  bool scaled;
  std::uint32_t operand_at;  // byte of the operand within the instruction
  std::uint32_t length;
};

// An operand of 0, 1, 2 or 4 bytes (kOperandBytes), little-endian.
std::uint64_t read_le(const std::uint8_t* p, int size) {
  switch (size) {
    case 1: return p[0];
    case 2: return le_u16(p);
    case 4: return le_u32(p);
    default: break;
  }
  std::uint64_t u = 0;
  for (int i = size - 1; i >= 0; --i) u = u << 8 | p[i];
  return u;
}

std::int64_t sign_extend(std::uint64_t u, int size) {
  const int shift = 64 - size * 8;
  return static_cast<std::int64_t>(u << shift) >> shift;
}

// Pushes an entry; a full stack shows its box on task index 0: code 2.
int push_entry(const QvsValue& v, int task_index) {
  QvsValue* e = qvs_stack_push(task_index);
  if (e == nullptr) return kQvsStackOverflow;
  *e = v;
  return kQvsOk;
}

int push_value(double value, int task_index) {
  return push_entry(QvsValue{value, 0, kQvsImmediate}, task_index);
}

int pop_value(double* value, int task_index) {
  QvsValue* e = qvs_stack_pop(task_index);
  if (e == nullptr) return kQvsStackEmpty;
  return qvs_entry_get(e, value, task_index);
}

int top_value(double* value, int task_index) {
  const QvsValue* e = qvs_stack_top(task_index);
  if (e == nullptr) return kQvsStackEmpty;
  return qvs_entry_get(e, value, task_index);
}

void set_top(double value, int task_index) {
  *qvs_stack_top(task_index) = QvsValue{value, 0, kQvsImmediate};
}

// The operand of an instruction: an immediate value, or (push form) a
// reference to the variable its scaled value names.
int read_operand(const QvsInstr& in, bool push_form, QvsValue* out, int task_index) {
  if (in.operand_size == 0) {
    double v = 0.0;
    const int rc = pop_value(&v, task_index);
    *out = QvsValue{v, 0, kQvsImmediate};
    return rc;
  }
  const std::uint64_t u = read_le(in.bytes + in.operand_at, in.operand_size);
  if (!in.scaled) {
    *out = QvsValue{static_cast<double>(u), 0, kQvsImmediate};
    return kQvsOk;
  }
  const std::uint8_t scale = in.bytes[in.operand_at + static_cast<std::uint32_t>(in.operand_size)];
  const double power = kPowersOfTen[scale & kScaleExponent];
  const double value = (scale & kScaleNegative) != 0
                           ? -(static_cast<double>(sign_extend(u, in.operand_size)) / power)
                           : static_cast<double>(u) / power;
  if ((scale & kScaleValueBits) != 0) {
    *out = QvsValue{value, 0, kQvsImmediate};
    return kQvsOk;
  }
  const std::uint32_t number = script_to_uint32(value, kNameVarNumber, task_index);
  if (push_form) {
    *out = QvsValue{0.0, number, kQvsReference};
    return kQvsOk;
  }
  double v = 0.0;
  const int rc = script_var_read(number, &v, task_index);
  *out = QvsValue{v, 0, kQvsImmediate};
  return rc;
}

// 1 for a reference to an unsigned script variable.
bool refers_unsigned(const QvsValue& e) {
  if (e.kind != kQvsReference) return false;
  const std::uint32_t kind = e.number / 100;
  return (e.number >= kVarInputU8 && e.number <= kVarInputU32) ||
         (kind >= 9900004 && kind <= 9900006);
}

// A script value as a jump target: NaN 0, the rest cut into the signed
// 32-bit range.
std::int32_t jump_target_of(double v) {
  if (std::isnan(v)) return 0;
  if (v <= -2147483648.0) return INT32_MIN;
  if (v >= 2147483647.0) return INT32_MAX;
  return static_cast<std::int32_t>(v);
}

double mul_values(double a, double b) {
  if (!std::isnan(a) && !std::isnan(b)) return a * b;
  const std::uint64_t bits = std::signbit(a) != std::signbit(b) ? ~std::uint64_t{0}
                                                                 : 0x7FFFFFFFFFFFFFFFull;
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

int op_binary(std::uint8_t opcode, double operand, int task_index) {
  if ((opcode == kOpDiv || opcode == kOpMod) && operand == 0.0) return kQvsDivideByZero;
  const QvsValue* top_entry = qvs_stack_top(task_index);
  double top = 0.0;
  const int rc = top_value(&top, task_index);
  if (rc != kQvsOk) return rc;
  double r = 0.0;
  switch (opcode) {
    case kOpAdd: r = top + operand; break;
    case kOpSub: r = top - operand; break;
    case kOpMul: r = mul_values(top, operand); break;
    case kOpDiv: r = top / operand; break;
    case kOpMod: r = script_fmod(top, operand, task_index); break;
    case kOpOr:
      r = script_to_int32(top, kNameOr, task_index) | script_to_int32(operand, kNameOr, task_index);
      break;
    case kOpAnd:
      r = script_to_int32(top, kNameAnd, task_index) & script_to_int32(operand, kNameAnd, task_index);
      break;
    case kOpXor:
      r = script_to_int32(top, kNameXor, task_index) ^ script_to_int32(operand, kNameXor, task_index);
      break;
    case kOpEq: r = std::memcmp(&top, &operand, sizeof top) == 0 ? 1.0 : 0.0; break;
    case kOpNe: r = top != operand ? 1.0 : 0.0; break;
    case kOpGt: r = top > operand ? 1.0 : 0.0; break;
    case kOpLt: r = top < operand ? 1.0 : 0.0; break;
    case kOpGe: r = top >= operand ? 1.0 : 0.0; break;
    case kOpLe: r = top <= operand ? 1.0 : 0.0; break;
    case kOpLogicalAnd: r = top != 0.0 && operand != 0.0 ? 1.0 : 0.0; break;
    case kOpLogicalOr: r = top != 0.0 || operand != 0.0 ? 1.0 : 0.0; break;
    default: {  // shifts
      const bool right = opcode == kOpShiftRight;
      const std::uint32_t name = right ? kNameShiftRight : kNameShiftLeft;
      const int count = script_to_int32(operand, name, task_index) & 31;
      if (refers_unsigned(*top_entry)) {
        const std::uint32_t u = script_to_uint32(top, name, task_index);
        r = right ? u >> count : u << count;
      } else {
        const std::int32_t s = script_to_int32(top, name, task_index);
        r = right ? s >> count : static_cast<std::int32_t>(static_cast<std::uint32_t>(s) << count);
      }
      break;
    }
  }
  set_top(r, task_index);
  return kQvsOk;
}

int op_assign(double operand, int task_index) {
  QvsValue* top = qvs_stack_top(task_index);
  if (top == nullptr) return kQvsStackEmpty;
  if (top->kind == kQvsImmediate) {
    top->value = operand;
    return kQvsOk;
  }
  return script_var_write(top->number, operand, task_index);
}

int op_store_indirect(double operand, int task_index) {
  const QvsValue* top = qvs_stack_top(task_index);
  if (top == nullptr) return kQvsStackEmpty;
  const double raw = top->kind == kQvsImmediate ? top->value : top->number;
  const std::uint32_t number = script_to_uint32(raw, kNameVarNumber, task_index);
  return script_var_write(number, operand, task_index);
}

// ---- the call instruction ----

// Gathers the row's n arguments: n-1 popped values (the last popped is
// argument 1) and the operand as argument n.
int gather_args(int n, double operand, double* args, int task_index) {
  if (n > kQvsCallArgsMax) return kQvsBadArgCount;
  if (n <= 0) return kQvsOk;
  args[n - 1] = operand;
  for (int i = n - 2; i >= 0; --i) {
    const int rc = pop_value(&args[i], task_index);
    if (rc != kQvsOk) return rc;
  }
  return kQvsOk;
}

// The words of the double-word argument of a PMC real writer (argument 4).
constexpr int kRealWriterDoubleArg = 3;

// The P-code string readers and writers: 32-bit word arguments and the task
// index, whatever the row's double-argument and task-index flags say.
constexpr std::uint32_t kStringRows = kQvStringReader | kQvStringWriter;

bool has(const FuncLinkRow& row, QvRowFlag flag) { return (row.flags & flag) != 0; }

int call_row(const FuncLinkRow& row, int n, double operand, double* result, int task_index) {
  if (has(row, kQvScriptVarWriter)) {
    double number_value = 0.0;
    const int rc = pop_value(&number_value, task_index);
    if (rc != kQvsOk) return rc;
    const std::uint32_t number = script_to_uint32(number_value, kNameVarNumber, task_index);
    *result = script_var_write(number, operand, task_index);
    return kQvsOk;
  }
  double args[kQvsCallArgsMax] = {};
  const int rc = gather_args(n, operand, args, task_index);
  if (rc != kQvsOk) return rc;
  std::int32_t words[kQvsCallArgsMax + 1] = {};
  if (has(row, kQvRealWriter)) {
    // Argument 4 takes two words: the words stay within the 20-word area.
    if (n > kQvsCallArgsMax - 1) return kQvsBadArgCount;
    for (int i = 0, w = 0; i < n; ++i) {
      if (i == kRealWriterDoubleArg) {
        std::memcpy(&words[w], &args[i], sizeof(double));
        w += 2;
      } else {
        words[w++] = script_to_int32(args[i], kNameCallArgs, task_index);
      }
    }
    *result = qvfunc_call_by_row(row, words, task_index);
  } else if (row.double_args == 1 && (row.flags & kStringRows) == 0) {
    *result = qvfunc_call_double(row, args);
  } else {
    for (int i = 0; i < n; ++i) {
      words[i] = static_cast<std::int32_t>(script_to_uint32(args[i], kNameCallArgs, task_index));
    }
    *result = qvfunc_call_by_row(row, words, task_index);
  }
  return kQvsOk;
}

int op_call(const FuncLinkRow* row, double operand, int task_index) {
  if (row == nullptr) return kQvsUnknownFunction;
  double result = 0.0;
  const int rc = call_row(*row, static_cast<std::uint16_t>(row->argc), operand, &result, task_index);
  if (rc != kQvsOk) return rc;
  if (task_index == 1) {
    ComParm* parm = comparm();
    if (parm != nullptr && parm->return_code != 0) {
      parm->function_number = static_cast<std::int16_t>(row->code);
      return kQvsCallFailed;
    }
  }
  return push_value(result, task_index);
}

int qvs_dispatch(const QvsInstr& in, const QvsValue& operand, const FuncLinkRow* row,
                 int task_index) {
  QvsTask& t = task_of(task_index);
  switch (in.opcode) {
    case kOpPush: return push_entry(operand, task_index);
    case kOpAssign: return op_assign(operand.value, task_index);
    case kOpStoreIndirect: return op_store_indirect(operand.value, task_index);
    case kOpPushNot: return push_value(operand.value == 0.0 ? 1.0 : 0.0, task_index);
    case kOpJump:
      t.jump_requested = true;
      t.jump_target = jump_target_of(operand.value);
      return kQvsOk;
    case kOpJumpIfZero: {
      double top = 0.0;
      const int rc = top_value(&top, task_index);
      if (rc != kQvsOk) return rc;
      if (top == 0.0) {
        t.jump_requested = true;
        t.jump_target = jump_target_of(operand.value);
      }
      return kQvsOk;
    }
    case kOpCall: return op_call(row, operand.value, task_index);
    case kOpClear:
    case kOpClear2: t.depth = 0; return kQvsOk;
    case kOpAdd: case kOpSub: case kOpMul: case kOpDiv: case kOpOr: case kOpAnd: case kOpXor:
    case kOpMod: case kOpEq: case kOpNe: case kOpGt: case kOpLt: case kOpGe: case kOpLe:
    case kOpShiftRight: case kOpShiftLeft: case kOpLogicalAnd: case kOpLogicalOr:
      return op_binary(in.opcode, operand.value, task_index);
    default: return kQvsOk;  // 0, 1, 3, 4 (nop), 29
  }
}

// Decodes and runs the instruction at offset: the code; *length its length.
// debug is the running script's debug state (debug_state).
int qvs_step(const std::uint8_t* code, std::uint32_t size, std::uint32_t offset, int task_index,
             const ScriptState* debug, std::uint32_t* length) {
  const std::uint8_t b0 = code[offset];
  QvsInstr in{code + offset, static_cast<std::uint8_t>(b0 & 0x1F), 0, false, 1, 1};
  if (b0 == kStatementEnd || b0 == kStatementEnd2 || b0 == kStatementEnd3) {
    if (b0 == kStatementEnd && debug_state_armed(debug, task_index)) qvs_debug_step(task_index);
    *length = 1;
    return qvs_dispatch(in, QvsValue{}, nullptr, task_index);
  }
  in.operand_size = kOperandBytes[(b0 >> 5) & 3];
  in.scaled = (b0 & kScaleFlag) != 0;
  in.operand_at = in.opcode == kOpCall ? kCallHead : 1;
  in.length = in.operand_at + static_cast<std::uint32_t>(in.operand_size) + (in.scaled ? 1 : 0);
  *length = in.length;
  if (in.length > size - offset) return kQvsDataError;
  FuncLinkRow row_copy;  // filled by the lookup of a call
  const FuncLinkRow* row = nullptr;
  if (in.opcode == kOpCall) {
    const std::int32_t fn = code[offset + 2] << 8 | code[offset + 3];
    if (funclist_find_code(fn, &row_copy, task_index != 0 ? 1 : 0) == 0) row = &row_copy;
    if (row == nullptr || row->argc == 0) {
      return qvs_dispatch(in, QvsValue{0.0, 0, kQvsImmediate}, row, task_index);
    }
  }
  QvsValue operand{};
  const int rc = read_operand(in, in.opcode == kOpPush, &operand, task_index);
  if (rc != kQvsOk) return rc;
  return qvs_dispatch(in, operand, row, task_index);
}

// ---- reports ----

void box_script_line(char* out, std::size_t size, int number) {
  std::snprintf(out, size, "%s[%d]", kQvRowNames[kQvRow_script], number);
}

// The error text of a failed run for the host's log: the script, the
// offset of the instruction that failed (when known) and the box text.
void report_failure(int number, std::int64_t offset, const char* text, int failure) {
  char code[16];
  if (text == nullptr) {
    std::snprintf(code, sizeof code, "code %d", failure);
    text = code;
  }
  while (*text == ' ') ++text;
  char line[kScriptErrorTextSize];
  if (offset >= 0) {
    std::snprintf(line, sizeof line, "%s[%d] at offset %lld: %s", kQvRowNames[kQvRow_script],
                  number, static_cast<long long>(offset), text);
  } else {
    std::snprintf(line, sizeof line, "%s[%d]: %s", kQvRowNames[kQvRow_script], number, text);
  }
  script_error_report(line);
}

// The end of a run with its code: a failure shows its box on task index 0
// (codes without a text none) or goes into ComParm on the others; either way
// it goes to the host's log.
void run_failed(int number, int task_index, int failure) {
  task_of(task_index).last_code = failure;
  if (failure == kQvsOk) return;
  const char* text = qvs_error_text(failure);
  if (task_index == 0 && text == nullptr) return;
  report_failure(number, task_of(task_index).failed_at, text, failure);
  if (task_index == 0) {
    if (const char* text = qvs_error_text(failure)) {
      char l1[32];
      box_script_line(l1, sizeof l1, number);
      show_error_lines(l1, text);
    }
  } else if (ComParm* parm = comparm()) {
    parm->script_number = static_cast<std::int16_t>(number);
    parm->flags = static_cast<std::uint16_t>(failure);
  }
}

// A run that could not start: the box on task index 0, else ComParm; and
// the host's log.
int not_started(int number, int task_index, const char* text, bool with_number,
                std::uint16_t kind) {
  report_failure(number, -1, text, kind);
  if (task_index == 0) {
    char l1[32], l3[32];
    box_script_line(l1, sizeof l1, number);
    std::snprintf(l3, sizeof l3, " script No:%d", number);
    show_error_lines(l1, text, with_number ? l3 : nullptr);
  } else if (ComParm* parm = comparm()) {
    parm->script_number = static_cast<std::int16_t>(number);
    parm->flags = kind;
  }
  return -1;
}

}  // namespace

// ---- nested runs ----

ScriptRunPlace::ScriptRunPlace(int task_index)
    : slot_(slot_of(task_index)), admitted_(script_runs_active[slot_] < kScriptRunsMax) {
  if (admitted_) ++script_runs_active[slot_];
}

ScriptRunPlace::~ScriptRunPlace() {
  if (admitted_) --script_runs_active[slot_];
}

QvsNestedRun::QvsNestedRun(int task_index)
    : task_index_(task_index), nested_(qvs_run_depth[&task_of(task_index) - qvs_tasks] > 0) {
  if (!nested_) return;
  const QvsTask& t = task_of(task_index);
  if (t.stack != nullptr) std::memcpy(stack_, t.stack, sizeof stack_);
  depth_ = t.depth;
  jump_requested_ = t.jump_requested;
  jump_target_ = t.jump_target;
  step_at_ = t.step_at;
  number_ = script_current_number(task_index);
  script_type_ = ScriptType;
}

QvsNestedRun::~QvsNestedRun() {
  if (!nested_) return;
  QvsTask& t = task_of(task_index_);
  if (t.stack != nullptr) std::memcpy(t.stack, stack_, sizeof stack_);
  t.depth = depth_;
  t.jump_requested = jump_requested_;
  t.jump_target = jump_target_;
  t.step_at = step_at_;
  script_current_number_set(number_, task_index_);
  ScriptType = script_type_;
}

// ---- value stack ----

void qvs_stack_alloc(int task_index) {
  QvsTask& t = task_of(task_index);
  if (t.stack == nullptr) {
    t.stack = static_cast<QvsValue*>(checked_calloc(kQvsStackSize, sizeof(QvsValue)));
  }
}

namespace {

// A push on a full stack: the box on task index 0, and its text for the
// host's log, as every box of a failed run goes there. Kept out of line, so
// that the push itself stays small.
[[gnu::noinline, gnu::cold]] void stack_overflow(const QvsTask& t, int task_index) {
  if (task_index != 0) return;
  char l1[32], l3[32];
  box_script_line(l1, sizeof l1, script_shown_number(task_index));
  std::snprintf(l3, sizeof l3, " Stack Count: %d", t.depth);
  char text[48];
  std::snprintf(text, sizeof text, "Stack Overflow.%s", l3);
  report_failure(script_shown_number(task_index), t.step_at, text, kQvsStackOverflow);
  show_error_lines(l1, " Stack Overflow.", l3);
}

}  // namespace

QvsValue* qvs_stack_push(int task_index) {
  QvsTask& t = task_of(task_index);
  if (t.stack == nullptr) qvs_stack_alloc(task_index);
  if (t.depth >= kQvsStackSize) {
    stack_overflow(t, task_index);
    return nullptr;
  }
  QvsValue* e = &t.stack[t.depth++];
  *e = QvsValue{};
  return e;
}

QvsValue* qvs_stack_pop(int task_index) {
  QvsTask& t = task_of(task_index);
  if (t.stack == nullptr || t.depth == 0) return nullptr;
  return &t.stack[--t.depth];
}

QvsValue* qvs_stack_top(int task_index) {
  QvsTask& t = task_of(task_index);
  if (t.stack == nullptr || t.depth == 0) return nullptr;
  return &t.stack[t.depth - 1];
}

int qvs_stack_depth(int task_index) { return task_of(task_index).depth; }

void qvs_stack_set_depth(int depth, int task_index) {
  if (depth >= 0 && depth <= kQvsStackSize) task_of(task_index).depth = static_cast<std::uint8_t>(depth);
}

int qvs_entry_get(const QvsValue* entry, double* value, int task_index) {
  if (entry->kind == kQvsImmediate) {
    *value = entry->value;
    return kQvsOk;
  }
  return script_var_read(entry->number, value, task_index);
}

// ---- calls ----

double qvfunc_call_by_row(const FuncLinkRow& row, std::int32_t* words, int task_index) {
  if (row.function == nullptr) return 0.0;
  const int second = row.task_index_flag == 1 || (row.flags & kStringRows) != 0 ? task_index : 0;
  switch (row.result_kind) {
    case kQvResultU8: return static_cast<std::uint8_t>(row.function(words, second).value);
    case kQvResultU16: return static_cast<std::uint16_t>(row.function(words, second).value);
    case kQvResultI16: return static_cast<std::int16_t>(row.function(words, second).value);
    case kQvResultU32: return static_cast<std::uint32_t>(row.function(words, second).value);
    case kQvResultI32:
    case kQvResultI32Alt: return static_cast<std::int32_t>(row.function(words, second).value);
    case kQvResultText:
      if (!has(row, kQvStringReader)) return 0.0;
      return static_cast<std::int32_t>(row.function(words, task_index).value);
    case kQvResultNone:
      // A script's wrstr takes the string variables as its sources.
      (has(row, kQvStringWriter) ? wrstr_from_script : row.function)(words, second);
      return 0.0;
    case kQvResultDouble: return row.function(words, second).real;
    case kQvResultI32NoTask: return static_cast<std::int32_t>(row.function(words, 0).value);
    default: return 0.0;
  }
}

double qvfunc_call_double(const FuncLinkRow& row, double* args) {
  if (row.function == nullptr) return 0.0;
  if (row.result_kind == kQvResultI32Alt) {
    return static_cast<std::int32_t>(row.function(args, 0).value);
  }
  if (row.result_kind == kQvResultDouble) return row.function(args, 0).real;
  return 0.0;
}

// ---- run loop and entry ----

int qvs_last_code(int task_index) { return task_of(task_index).last_code; }

const char* qvs_error_text(int code) {
  switch (code) {
    case kQvsStackEmpty: return " Stack empty.";
    case kQvsStackOverflow: return "Stack overflow.";
    case kQvsDataError: return "Script data error.";
    case kQvsUnknownFunction: return "Unknown function.";
    case kQvsReadOnly: return "Cannot write data.";
    case kQvsDivideByZero: return "do not divide by zero.";
    case kQvsBadArgCount: return "QVfunc argument is wrong";
    case kQvsNanResult: return "Cannot display value.";
    default: return nullptr;
  }
}

namespace {

int run_loop_body(const std::uint8_t* code, std::uint32_t length, int task_index) {
  QvsTask& t = task_of(task_index);
  // The debug state of the running script, looked up once and again after
  // each call (which may run other scripts); the offset of every instruction
  // goes into its ring while it is armed.
  ScriptState* debug = debug_state(script_current_number(task_index), task_index);
  std::uint32_t offset = 0;
  while (offset < length) {
    debug_ring_record(debug, static_cast<std::uint16_t>(offset));
    t.step_at = offset;
    std::uint32_t step = 1;
    const int rc = qvs_step(code, length, offset, task_index, debug, &step);
    if (rc != kQvsOk) {
      t.failed_at = offset;
      return rc;
    }
    if ((code[offset] & 0x1F) == kOpCall) {
      debug = debug_state(script_current_number(task_index), task_index);
    }
    if (!t.jump_requested) {
      offset += step;
      continue;
    }
    // A taken jump is a sync point of the platform: a looping script lets
    // the clock run, and the tick budget can end it.
    t.jump_requested = false;
    script_at_set(task_index, script_current_number(task_index), kScriptAtBytecode,
                  static_cast<std::int32_t>(offset));
    f_clock();
    if (t.jump_target < 0) {
      t.failed_at = offset;
      return kQvsDataError;
    }
    if (t.jump_target == kQvsEndTarget) break;
    offset = static_cast<std::uint32_t>(t.jump_target);
  }
  return kQvsOk;
}

}  // namespace

int qvs_run_loop(const std::uint8_t* code, std::uint32_t length, int task_index) {
  QvsTask& t = task_of(task_index);
  t.jump_requested = false;
  t.jump_target = 0;
  t.failed_at = -1;
  const ScriptAtScope at(task_index);
  debug_script_start(script_current_number(task_index), task_index);
  const int rc = run_loop_body(code, length, task_index);
  // The end-of-script stop, after the end or an error.
  if (qvs_debug_armed(task_index) != 0) {
    qvs_debug_record(kQvsEndTarget, task_index);
    qvs_debug_step(task_index);
  }
  return rc;
}

int run_qv_bytecode(int number, int task_index) {
  HeapVector<std::uint8_t> data;
  int failure = kQvsOk;
  task_of(task_index).failed_at = -1;
  switch (script_data_find(number, task_index, &data)) {
    case ScriptFind::kNoMember:
      return not_started(number, task_index, "  File open error.", false, kComParmNotStarted);
    case ScriptFind::kEmpty:
      return not_started(number, task_index, " Cannot find script.", true, kComParmNotStarted);
    case ScriptFind::kNotFound:
      // The walk is done: the number becomes current even though nothing runs.
      script_current_number_set(static_cast<std::uint16_t>(number), task_index);
      return not_started(number, task_index, " Cannot find script.", false, kComParmNotFound);
    case ScriptFind::kDamaged: failure = kQvsDataError; break;
    case ScriptFind::kFound: break;
  }
  const ScriptRunPlace place(task_index);
  if (!place.admitted()) {
    // Too deep a nesting: this run is refused, the runs below it go on.
    run_failed(number, task_index, kQvsStackOverflow);
    return -1;
  }
  qvs_stack_alloc(task_index);
  const QvsNestedRun keep(task_index);
  const int slot = slot_of(task_index);
  ++qvs_run_depth[slot];
  script_current_number_set(static_cast<std::uint16_t>(number), task_index);
  script_strings_clear(task_index);
  if (failure == kQvsOk) {
    failure = qvs_run_loop(data.data(), static_cast<std::uint32_t>(data.size()), task_index);
  }
  run_failed(number, task_index, failure);
  --qvs_run_depth[slot];
  return 0;
}

void bytecode_reset() {
  for (QvsTask& t : qvs_tasks) {
    if (t.stack != nullptr) f_free(t.stack);
    t = {};
  }
  for (int& depth : qvs_run_depth) depth = 0;
  for (int& runs : script_runs_active) runs = 0;
}
