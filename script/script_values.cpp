// script_values.cpp - script variables by number, their conversions, the
// string slots and the bodies of getmacval and setmacval.
#include "script/script_values.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/error_box.h"
#include "base/helpers.h"
#include "base/script_status.h"
#include "base/sram.h"
#include "base/text_conv.h"
#include "datafunc/qvfunc_rows.h"
#include "script/script_qvfuncs.h"
#include "datafunc/reader_frame.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "tovi.h"

// Resolves a variable number in a fixed order: system variables, then the work block of the task
// index, then CNC macro or P-code variables through the platform calls. script_var_read and
// script_var_write follow this order for numbers, while macro_var_read_str and SetMacroValueStr
// deal with texts. A text sits in a slot shared by all task indexes and is passed around as a
// numeric handle, which resolves only after script_strings_alloc has run. Range errors and failed
// CNC writes show a box on task index 0 and are recorded in ComParm on the others.
// script_values_reset frees the blocks and the slots.
std::int16_t script_var_error = 0;

namespace {

// script_work_set stores these pointers without freeing the one it replaces; script_values_reset
// frees whatever is still set here.
ScriptWork* work_blocks[kScriptTaskIndexes] = {};
std::uint16_t current_numbers[kScriptTaskIndexes] = {};

// The answer of the last message box.
std::uint8_t msgbox_answer = 0;
// Backs system variable 990000099, which accepts any double, NaN included, and is one value for
// all task indexes.
double scratch_value = 0.0;

// The string slots (null until first needed).
char (*string_slots)[kScriptStringSize] = nullptr;
// Slot handles are small numbers above this base: a script sees them as
// plain numbers and the runtime maps them back to its own slots.
constexpr std::int32_t kStringHandleBase = 0x51000000;

constexpr std::uint32_t kSystemVarFirst = 990000000;
constexpr std::uint32_t kWorkKindFirst = 9900001;
constexpr std::uint32_t kWorkKindLast = 9900009;
constexpr std::uint32_t kMacroPathDivisor = 10000000;
// Both bounds are inclusive and apply to the number left after the path prefix is removed.
constexpr std::uint32_t kPcodeFirst = 8500;
constexpr std::uint32_t kPcodeLast = 89999;
constexpr std::uint32_t kVarComParmFlags = 990000015;

// ScriptWork kinds (number / 100 - 9900000).
enum WorkKind { kBval = 1, kWval, kLval, kUbval, kUwval, kUlval, kDval, kArgs, kStrResult };
// Indexed by WorkKind, which starts at 1. The list ends at ULVAL, so script_range_error has to
// check the kind before it indexes.
constexpr const char* kWorkNames[] = {"", "BVAL", "WVAL", "LVAL", "UBVAL", "UWVAL", "ULVAL"};

// Japanese box texts (Shift-JIS).
constexpr char kJaVarCannotRead[] = "\x83}\x83N\x83\x8D\x95\xCF\x90\x94#[%u]\x82\xAA";
// The literal is split before the B because a hex escape takes every hex digit that follows;
// unsplit, \x81B would be read as one escape.
constexpr char kJaCannotRead[] = " \x93\xC7\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "B";
constexpr char kJaVarCannotSet[] = "\x83}\x83N\x83\x8D\x95\xCF\x90\x94#[%u]\x82\xC9";
constexpr char kJaCannotWrite[] =
    " \x8F\x91\x8D\x9E\x82\xDD\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "B";
constexpr char kJaCannotSet[] =
    " \x92l\x82\xF0\x90\xDD\x92\xE8\x8Fo\x97\x88\x82\xDC\x82\xB9\x82\xF1\x81" "B";
constexpr char kJaVarError[] = "\x83}\x83N\x83\x8D\x95\xCF\x90\x94#[%u]\x82\xC5\x83G\x83\x89\x81[";
constexpr char kJaErrorCode[] = " \x83G\x83\x89\x81[\x83R\x81[\x83h=%d";
constexpr char kJaOutRange[] = "\x91\xE3\x93\xFC\x8C\xB3\x82\xCC\x92l\x82\xAA\x94\xCD\x88\xCD\x8AO";

// An index out of range falls back to entry 0, so such a caller shares the state of task index 0
// instead of reaching outside the arrays.
int task_slot(int task_index) {
  return task_index >= 0 && task_index < kScriptTaskIndexes ? task_index : 0;
}

// The pointer may be null, so each user in this file tests it before touching a field.
ComParm* comparm() { return drmTimerSetting.pComParm; }

// One parameter bit governs two places: whether a vacant macro variable keeps its vacant value on
// a read instead of becoming 0, and whether the script result accepts NaN.
bool nan_allowed() { return (Qvprmcntl[kQvprmStartupTrace] & kQvprmBlankUnsetValue) != 0; }

// Copying the bytes keeps the exact bit pattern and avoids reading an integer object through a
// double pointer, which is undefined.
double bits_to_double(std::uint64_t bits) {
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

// Shows a box of up to three lines of the task index 0.
void box3(const char* l1, const char* l2, const char* l3) { show_error_lines(l1, l2, l3); }

void script_line(char* out, std::size_t size, int task_index) {
  std::snprintf(out, size, "%s[%d]", kQvRowNames[kQvRow_script], script_shown_number(task_index));
}

// The path prefix of a macro variable number (0 none): it selects a CNC path
// for the access, which a CncPathScope selects and gives back after it. A
// path that cannot be selected fails the access with the switch's code, so
// that no variable of another path is read or written in its place.
std::int32_t macro_path(std::uint32_t number) {
  // 20000500 gives path 2 here, and the callers take variable 500 from the remainder.
  return static_cast<std::int32_t>(number / kMacroPathDivisor);
}

// Expects the number without its path prefix: 10008500 must arrive as 8500 to be recognized, since
// the full number lies above the range.
bool is_pcode(std::uint32_t variable) { return variable >= kPcodeFirst && variable <= kPcodeLast; }

// Runs after successful accesses too, so a code of 0 replaces the error of an earlier access on
// task index 1.
void note_task1_code(int code, int task_index) {
  if (task_index != 1) return;
  if (ComParm* parm = comparm()) parm->return_code = static_cast<std::int16_t>(code);
  script_var_error = static_cast<std::int16_t>(code);
}

// Reads a system variable: true when number is one.
bool system_var_read(std::uint32_t number, double* value) {
  const ComParm* parm = comparm();
  const ComParm none = {};
  if (parm == nullptr) parm = &none;
  switch (number) {
    case kVarResult: *value = script_result_value; return true;
    case kVarInputI8: *value = field_inputs().i8; return true;
    case kVarInputI16: *value = field_inputs().i16; return true;
    case kVarInputI32: *value = field_inputs().i32; return true;
    case kVarInputU8: *value = field_inputs().u8; return true;
    case kVarInputU16: *value = field_inputs().u16; return true;
    case kVarInputU32: *value = field_inputs().u32; return true;
    case kVarInputDouble: *value = field_inputs().real; return true;
    case kVarMsgBoxAnswer: *value = msgbox_answer; return true;
    case 990000010: *value = 3.141592653589793; return true;
    // An exponent of all ones with a nonzero fraction makes this a NaN.
    case 990000011: *value = bits_to_double(0x7FFFFFFFFFFFFFFFull); return true;
    case 990000012: *value = HUGE_VAL; return true;
    case 990000013: *value = 33.0; return true;
    case 990000014: *value = 34.0; return true;
    // The mask hides bit 15 from scripts: stored flags of 0x8001 read as 1.
    case kVarComParmFlags: *value = parm->flags & 0x7FFF; return true;
    case 990000016: *value = parm->script_number; return true;
    case 990000017: *value = parm->function_number; return true;
    case 990000018: *value = parm->return_code; return true;
    case 990000019: *value = parm->detail; return true;
    case 990000020: *value = parm->event_value1; return true;
    case 990000021: *value = parm->event_value2; return true;
    case kVarScratch: *value = scratch_value; return true;
    default: return false;
  }
}

// Writes a system variable: -1 when number is none, else the code.
int system_var_write(std::uint32_t number, double value, int task_index) {
  switch (number) {
    case kVarResult:
      // A refused NaN leaves the previous result in place.
      if (std::isnan(value) && !nan_allowed()) return kVarNanResult;
      script_result_value = value;
      return kVarOk;
    case kVarMsgBoxAnswer: return kVarWriteFailed;
    case kVarComParmFlags: {
      const std::int32_t flags = script_to_int32(value, number, task_index);
      if (ComParm* parm = comparm()) {
        parm->flags = static_cast<std::uint16_t>(flags);
        // Writing 0 is how a script acknowledges an error: the error fields go back to their
        // cleared state together with the flags.
        if (flags == 0) comparm_clear_error();
      }
      return kVarOk;
    }
    case kVarScratch: scratch_value = value; return kVarOk;
    default: {
      double ignored;
      // A trial read tells the two remaining cases apart: 990000010 can be read and so is
      // read-only, while 500 is no system variable and gives -1, which sends the caller on to the
      // next kind.
      return system_var_read(number, &ignored) ? kVarReadOnly : -1;
    }
  }
}

// Dividing by 100 drops the element index: 990000304 gives kind number 9900003, the LVAL group,
// and leaves element 4.
bool is_work_number(std::uint32_t number) {
  const std::uint32_t kind = number / 100;
  return kind >= kWorkKindFirst && kind <= kWorkKindLast;
}

// A missing block or an element past the end reads as 0 without an error. The limit depends on the
// kind: 14 elements for arguments and string results, 10 for the others.
double work_read(const ScriptWork* w, int kind, unsigned nn) {
  if (w == nullptr) return 0.0;
  if (kind == kArgs || kind == kStrResult) {
    if (nn >= static_cast<unsigned>(kScriptWorkArgs)) return 0.0;
    return kind == kArgs ? w->args[nn] : w->str_results[nn];
  }
  if (nn >= static_cast<unsigned>(kScriptWorkValues)) return 0.0;
  switch (kind) {
    case kBval: return w->bval[nn];
    case kWval: return w->wval[nn];
    case kLval: return w->lval[nn];
    case kUbval: return w->ubval[nn];
    case kUwval: return w->uwval[nn];
    case kUlval: return w->ulval[nn];
    default: return w->dval[nn];
  }
}

// Copies a text into string slot nn and records the slot's handle in string
// result word nn.
int string_var_store(ScriptWork* w, unsigned nn, const char* text) {
  // The slot and the result word share the index nn, so string variable 2 always owns slot 2.
  // Callers must keep nn below 10, because slot 10 belongs to rdstr.
  script_string_set(static_cast<int>(nn), text);
  w->str_results[nn] = script_string_handle(static_cast<int>(nn));
  return kVarOk;
}

int work_write(std::uint32_t number, double value, int task_index) {
  ScriptWork* w = script_work_get(task_index);
  const int kind = static_cast<int>(number / 100 - 9900000);
  const unsigned nn = number % 100;
  // Arguments are read-only for scripts; this is refused even when the task index has no block.
  if (kind == kArgs) return kVarWriteFailed;
  // A write to a missing block or past element 9 is dropped and still reports success, matching
  // the reads, which give 0 there.
  if (w == nullptr || nn >= static_cast<unsigned>(kScriptWorkValues)) return kVarOk;
  switch (kind) {
    // The range check covers 32 bits only, and the cast then keeps the low bits: 300 is 0x12C, so
    // BVAL stores 0x2C, which is 44, with no range error.
    case kBval: w->bval[nn] = static_cast<std::int8_t>(script_to_int32(value, number, task_index)); break;
    case kWval: w->wval[nn] = static_cast<std::int16_t>(script_to_int32(value, number, task_index)); break;
    case kLval: w->lval[nn] = script_to_int32(value, number, task_index); break;
    case kUbval: w->ubval[nn] = static_cast<std::uint8_t>(script_to_uint32(value, number, task_index)); break;
    case kUwval: w->uwval[nn] = static_cast<std::uint16_t>(script_to_uint32(value, number, task_index)); break;
    case kUlval: w->ulval[nn] = script_to_uint32(value, number, task_index); break;
    case kDval: w->dval[nn] = value; break;
    default: {  // string variable: the value is the handle of the text to copy
      if (string_slots == nullptr) return kVarOk;
      // Writing the handle of slot 3 to 990000902 copies that text into slot 2 and records the
      // handle of slot 2, so later changes to slot 3 do not show through.
      const char* text = script_text_of_handle(script_to_int32(value, number, task_index));
      if (text == nullptr) return kVarWriteFailed;
      return string_var_store(w, nn, text);
    }
  }
  return kVarOk;
}

// The box of a variable that cannot be read (task index 0).
void cannot_read_box(std::uint32_t number, int task_index) {
  char l1[32], l2[40], l3[40];
  script_line(l1, sizeof l1, task_index);
  // The Japanese format carries the number in the second line, the English one in the third, so
  // each language fills its lines separately.
  if (cnc_lang_index() == 1) {
    std::snprintf(l2, sizeof l2, kJaVarCannotRead, static_cast<unsigned>(number));
    copy_text(l3, sizeof l3, kJaCannotRead);
  } else {
    std::snprintf(l2, sizeof l2, "Cannot be read");
    std::snprintf(l3, sizeof l3, " at #[%u].", static_cast<unsigned>(number));
  }
  box3(l1, l2, l3);
}

// A failed read or text read of task index 1 or 2 in ComParm: code 5.
int record_read_failure(std::uint32_t number, int task_index) {
  if (ComParm* parm = comparm()) {
    // A current number of 1005 is recorded as 5.
    parm->script_number = static_cast<std::int16_t>(script_current_number(task_index) - 1000);
    parm->detail = static_cast<std::int32_t>(number);
  }
  return kVarReadFailed;
}

}  // namespace

// ---- work blocks and current numbers ----

ScriptWork* script_work_get(int task_index) { return work_blocks[task_slot(task_index)]; }
void script_work_set(ScriptWork* block, int task_index) { work_blocks[task_slot(task_index)] = block; }

std::uint16_t script_current_number(int task_index) { return current_numbers[task_slot(task_index)]; }
void script_current_number_set(std::uint16_t number, int task_index) {
  current_numbers[task_slot(task_index)] = number;
}
int script_shown_number(int task_index) {
  const int n = script_current_number(task_index);
  return n < kFirstMrubyScript ? n : n - kFirstMrubyScript;
}

void comparm_clear_error() {
  if (ComParm* parm = comparm()) {
    parm->script_number = -1;
    parm->function_number = 0;
    parm->return_code = 0;
    parm->detail = 0;
  }
}

// ---- conversions ----

void script_range_error(std::uint32_t name_code, double value, int uint_format, int task_index) {
  // Only task index 0 may show a box; the other indexes leave the name code in ComParm and return
  // without any display.
  if (task_index != 0) {
    if (ComParm* parm = comparm()) {
      parm->script_number = static_cast<std::int16_t>(script_shown_number(task_index));
      parm->flags = 15;
      parm->detail = static_cast<std::int32_t>(name_code);
    }
    return;
  }
  char l1[48], l3[48];
  const std::uint32_t kind = name_code / 100;
  // Covers the six integer kinds: 990000304 is shown as LVAL[4], while a conversion code such as
  // 201 is shown as OTHER[201].
  if (kind >= kWorkKindFirst && kind < kWorkKindFirst + 6) {
    std::snprintf(l1, sizeof l1, "%s[%d] %s[%d]", kQvRowNames[kQvRow_script],
                  script_shown_number(task_index), kWorkNames[kind - 9900000],
                  static_cast<int>(name_code % 100));
  } else {
    std::snprintf(l1, sizeof l1, "%s[%d] %s[%d]", kQvRowNames[kQvRow_script],
                  script_shown_number(task_index), "OTHER", static_cast<int>(name_code));
  }
  std::snprintf(l3, sizeof l3, uint_format != 0 ? "%.0f" : "%.0f.", value);
  box3(l1, cnc_lang_index() == 1 ? kJaOutRange : "Out-range at source value", l3);
}

std::int32_t script_to_int32(double value, std::uint32_t name_code, int task_index) {
  // NaN must be caught first: it compares false with both limits and would reach the cast, which
  // is undefined for it.
  if (std::isnan(value)) return 0;
  if (value < -2147483648.0 || value > 2147483647.0) {
    script_range_error(name_code, value, 0, task_index);
    return 0;
  }
  return static_cast<std::int32_t>(value);
}

std::uint32_t script_to_uint32(double value, std::uint32_t name_code, int task_index) {
  if (std::isnan(value)) return 0;
  if (value < -2147483648.0 || value > 4294967295.0) {
    script_range_error(name_code, value, 1, task_index);
    return 0;
  }
  // Going through int64 keeps negative values defined, since casting a negative double straight to
  // an unsigned type is not. -2 becomes 0xFFFFFFFE.
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(value));
}

// ---- the box answer ----

void msgbox_answer_set(std::int32_t answer) { msgbox_answer = static_cast<std::uint8_t>(answer); }

// ---- string slots ----

void script_strings_alloc() {
  // Repeated calls keep the existing slots and their texts.
  if (string_slots != nullptr) return;
  string_slots = static_cast<char(*)[kScriptStringSize]>(
      checked_calloc(kScriptStringSlots, kScriptStringSize));
}

std::int32_t script_string_handle(int slot) { return kStringHandleBase + slot; }

// Takes a double because handles travel through script values. Until the slots are allocated, no
// value counts as a handle.
int script_string_slot_of(double value) {
  if (string_slots == nullptr) return -1;
  const double first = kStringHandleBase;
  // Written as a negated test so that NaN, which fails every comparison, is rejected as well.
  if (!(value >= first && value < first + kScriptStringSlots)) return -1;
  const double slot = value - first;
  // A fraction is not rounded to a slot: the base plus 2.5 gives -1, the base plus 2 gives slot 2.
  return slot == std::floor(slot) ? static_cast<int>(slot) : -1;
}

// The pointer leads into the slot itself, so its text changes with the next store to that slot and
// the pointer dies when script_values_reset frees the slots.
const char* script_text_of_handle(std::int32_t handle) {
  const int slot = script_string_slot_of(handle);
  return slot < 0 ? nullptr : string_slots[slot];
}

void script_string_set(int slot, const char* text) {
  if (string_slots == nullptr || slot < 0 || slot >= kScriptStringSlots) return;
  // Building the text in a local buffer first allows the source to be the target slot itself, and
  // the zeroed buffer wipes what a longer old text left behind. A null text empties the slot.
  char copy[kScriptStringSize] = {};
  if (text != nullptr) copy_text(copy, sizeof copy, text);
  std::memcpy(string_slots[slot], copy, kScriptStringSize);
}

void script_strings_clear(int task_index) {
  if (string_slots == nullptr) return;
  // A result still holding a handle would otherwise name a slot whose text is gone; an ordinary
  // numeric result is kept.
  if (script_string_slot_of(script_result_value) >= 0) script_result_value = 0.0;
  if (ScriptWork* w = script_work_get(task_index)) {
    std::memset(w->str_results, 0, sizeof w->str_results);
  }
  // The texts of every task index go, because the slots are shared, although only the given index
  // has its handle words cleared.
  std::memset(string_slots, 0, kScriptStringSlots * kScriptStringSize);
}

// ---- macro variables ----

int macro_var_read(double* value, std::uint32_t number, int task_index) {
  // The scope object has to live until the platform call is done, as its end gives the path back.
  // Prefix 0 asks for no switch.
  const CncPathScope path(macro_path(number), macro_path(number) != 0);
  const std::int32_t variable = static_cast<std::int32_t>(number % kMacroPathDivisor);
  std::int32_t count = 1;
  double d = 0.0;
  int code = path.code();
  if (code == 0) {
    code = is_pcode(static_cast<std::uint32_t>(variable))
               ? f_cnc_rdpmacror2(variable, &count, 0, &d)
               : f_cnc_rdmacror2(variable, &count, &d);
  }
  // Without the permission for NaN, a vacant variable reads as plain 0, so scripts cannot tell it
  // from a stored 0.
  if (code == 0 && macro_is_vacant(d) && !nan_allowed()) d = 0.0;
  *value = d;
  note_task1_code(code, task_index);
  return code;
}

int macro_var_write(double value, std::uint32_t number, int task_index) {
  const CncPathScope path(macro_path(number), macro_path(number) != 0);
  const std::int32_t variable = static_cast<std::int32_t>(number % kMacroPathDivisor);
  std::int32_t count = 1;
  int code = path.code();
  if (code == 0) {
    code = is_pcode(static_cast<std::uint32_t>(variable))
               ? f_cnc_wrpmacror2(variable, &count, 0, &value)
               : f_cnc_wrmacror2(variable, &count, &value);
  }
  // A refused path switch is noted here too, since code then holds the switch's code and the write
  // was skipped.
  note_task1_code(code, task_index);
  return code;
}

// ---- reads and writes by number ----

int script_var_read(std::uint32_t number, double* value, int task_index) {
  // System numbers must be tested before the CNC access, which would take their leading digits for
  // a path.
  if (system_var_read(number, value)) return kVarOk;
  if (is_work_number(number)) {
    *value = work_read(script_work_get(task_index), static_cast<int>(number / 100 - 9900000),
                       number % 100);
    return kVarOk;
  }
  double d = 0.0;
  const int code = macro_var_read(&d, number, task_index);
  // Code 3 on task index 0 still returns success with 0 after the box, so the script goes on; the
  // other indexes get code 5.
  if (code == 3) {
    *value = 0.0;
    if (task_index != 0) return record_read_failure(number, task_index);
    cannot_read_box(number, task_index);
    return kVarOk;
  }
  *value = d;
  return kVarOk;
}

int script_var_write(std::uint32_t number, double value, int task_index) {
  const int sys = system_var_write(number, value, task_index);
  // Any code from 0 up means the number was a system variable and is settled, even when the write
  // was refused.
  if (sys >= 0) return sys;
  if (is_work_number(number)) return work_write(number, value, task_index);
  // Numbers with prefix 99 that matched neither group, such as 990000050, stop here instead of
  // being tried as path 99.
  if (number / kMacroPathDivisor == 99) return kVarWriteFailed;
  const int code = macro_var_write(value, number, task_index);
  if (code == 0) return kVarOk;
  if (task_index != 0) {
    if (ComParm* parm = comparm()) parm->detail = static_cast<std::int32_t>(number);
    return kVarWriteFailed;
  }
  char l1[32], l2[48], l3[48];
  script_line(l1, sizeof l1, task_index);
  const unsigned n = static_cast<unsigned>(number);
  const bool ja = cnc_lang_index() == 1;
  if (code == 3 || code == 5) {
    // Some of these formats have no placeholder for n; printf functions ignore surplus arguments,
    // so one call can serve them all.
    std::snprintf(l2, sizeof l2, ja ? kJaVarCannotSet : (code == 3 ? "Cannot set a data" : "Cannot set data"), n);
    std::snprintf(l3, sizeof l3, ja ? (code == 3 ? kJaCannotWrite : kJaCannotSet) : " in #[%u].", n);
  } else if (ja) {
    std::snprintf(l2, sizeof l2, kJaVarError, n);
    std::snprintf(l3, sizeof l3, kJaErrorCode, code);
  } else {
    std::snprintf(l2, sizeof l2, "Error detect in #[%u]", n);
    std::snprintf(l3, sizeof l3, "Error code=%d", code);
  }
  box3(l1, l2, l3);
  return kVarWriteFailed;
}

// ---- texts by number ----

int macro_var_read_str(std::uint32_t number, const char** text, int task_index) {
  *text = nullptr;
  double ignored;
  // A system variable is known but has no text: success with a null text. Numeric work variables
  // answer the same way.
  if (system_var_read(number, &ignored)) return kVarOk;
  if (is_work_number(number)) {
    const ScriptWork* w = script_work_get(task_index);
    const unsigned nn = number % 100;
    if (number / 100 == 9900009 && w != nullptr && nn < static_cast<unsigned>(kScriptWorkArgs)) {
      *text = script_text_of_handle(w->str_results[nn]);
    }
    return kVarOk;
  }
  // CNC variables hold numbers only, so asking one for a text fails without calling the platform.
  if (task_index != 0) return record_read_failure(number, task_index);
  cannot_read_box(number, task_index);
  return kVarOk;
}

int SetMacroValueStr(std::uint32_t number, const char* text, int task_index) {
  // The gap leaves out 990000008, which falls through to the prefix test below and returns the
  // write failure code, as a numeric write to it does.
  if ((number >= kSystemVarFirst && number <= 990000007) ||
      (number >= 990000010 && number <= 990000021) || number == kVarScratch) {
    return kVarReadOnly;
  }
  if (number / 100 == 9900009) {
    // Storing a text creates the slots on demand, unlike the numeric write of a handle, which
    // needs a slot to exist already.
    script_strings_alloc();
    ScriptWork* w = script_work_get(task_index);
    const unsigned nn = number % 100;
    if (w == nullptr || nn >= static_cast<unsigned>(kScriptWorkValues)) return kVarOk;
    return string_var_store(w, nn, text);
  }
  if (number / kMacroPathDivisor == 99) return kVarWriteFailed;
  if (task_index != 0) {
    if (ComParm* parm = comparm()) {
      parm->script_number = static_cast<std::int16_t>(script_current_number(task_index) - 1000);
      parm->detail = static_cast<std::int32_t>(number);
    }
    return kVarWriteFailed;
  }
  char l1[32], l2[48], l3[48];
  script_line(l1, sizeof l1, task_index);
  const unsigned n = static_cast<unsigned>(number);
  if (cnc_lang_index() == 1) {
    std::snprintf(l2, sizeof l2, kJaVarCannotSet, n);
    copy_text(l3, sizeof l3, kJaCannotSet);
  } else {
    std::snprintf(l2, sizeof l2, "Cannot set data");
    std::snprintf(l3, sizeof l3, " in #[%u].", n);
  }
  box3(l1, l2, l3);
  return kVarWriteFailed;
}

// The result code is dropped, so a failed read looks like 0; on a nonzero task index the failure
// shows only in ComParm.
double macro_var_get(std::uint32_t number, int task_index) {
  double value = 0.0;
  script_var_read(number, &value, task_index);
  return value;
}

// ---- QV function rows ----

QvResult qv_getmacval(void* args, int second) {
  const QvFuncArgs* a = qvfunc_args_or_zero(args);
  QvResult r;
  // The second parameter of the row is the task index and selects the work block and the way
  // errors are reported.
  r.real = macro_var_get(static_cast<std::uint32_t>(a->arg[0]), second);
  return r;
}

// The bytecode call instruction does the write itself; the row does nothing.
QvResult qv_setmacval(void* /*args*/, int /*second*/) { return QvResult{}; }

void script_values_reset() {
  script_var_error = 0;
  for (ScriptWork*& block : work_blocks) free_and_clear(block);
  for (std::uint16_t& number : current_numbers) number = 0;
  msgbox_answer = 0;
  scratch_value = 0.0;
  // Clearing the pointer makes old handles resolve to nothing until the slots are allocated again.
  free_and_clear(string_slots);
}
