// func_link.h - the records of a QV function call: the result a row function
// gives back, its argument record, the rows of the QV function table, and the
// function rows that bytecode scripts call by code (the rows of
// "FuncList.Dat" and of the script link table of drmTimerSetting).
#ifndef QV_BASE_FUNC_LINK_H
#define QV_BASE_FUNC_LINK_H

#include <cstddef>
#include <cstdint>
#include <span>

// What a row function gives back; the row's result kind says which member
// holds it (value for the integer kinds, text for kind 7, real for kind 10).
struct QvResult {
  std::int64_t value = 0;
  double real = 0.0;
  const char* text = nullptr;
};

// A row function: args is the row's argument (a QvFuncArgs record; for the
// raw-text rows a text; for the rows that are value sources of parts, the
// part's parameter row), may be null for rows without arguments; second is
// the caller's script task index for rows with the task-index flag, and for
// the others 0 or a value the caller hands on.
using QvFunc = QvResult (*)(void* args, int second);

// Argument record of every call: element n is argument n, unused ones 0. A
// double argument takes two consecutive words, low word first.
constexpr int kQvFuncArgCount = 15;
struct QvFuncArgs {
  std::int32_t arg[kQvFuncArgCount];
};
static_assert(sizeof(QvFuncArgs) == 60);

// What a row function takes as its argument: a QvFuncArgs record, the raw
// argument text of a call text ("usr_", "str_" and "histOpButton" names), or
// the parameter record of the part whose value source the row is.
enum class QvArgKind : std::uint8_t { kRecord, kText, kPart };

// A PMC address among a row's arguments, which sequential addressing
// rewrites in the row's error traces: how the pair is read, and the
// positions of its type, address and bit (counted from 1; bit 0: none).
enum class QvPmcArgKind : std::uint8_t {
  kArea,       // a PMC area code (99: none)
  kKindCode,   // an indirect kind code 100 + area (others left alone)
  kAreaBit,    // a PMC area code with a bit argument
  kAreaNoBit,  // a PMC area code without a bit argument
};
struct QvPmcArg {
  std::uint8_t type_pos;
  std::uint8_t address_pos;
  std::uint8_t bit_pos;
  QvPmcArgKind kind;
};

// Flags of QvRowFacts: what fields, the key-in line, the pads, the parts and
// the script calls do with a row beyond calling it.
enum QvRowFlag : std::uint32_t {
  // The key-in line and the pads rescale the value read by its decimal count.
  kQvScaledReader = 0x0002,
  // Runs a script: the field value is the script's result or input.
  kQvRunsScript = 0x0004,
  // With the BCD display format the value read is BCD-decoded.
  kQvBcdReader = 0x0008,
  // With the BCD display format the value is BCD-encoded before the write.
  kQvBcdWriter = 0x0010,
  // Writes the keyed value even when it equals the present one.
  kQvForcedWriter = 0x0020,
  // A real keyed value is written as a {value, decimals} pair.
  kQvPairWriter = 0x0040,
  // Returns a long text.
  kQvTextReader = 0x0080,
  // A text field reads it once a window of the screen loop.
  kQvWindowedTextReader = 0x0100,
  // Reads through an indirect block: a field waits for the indirect enable
  // signal and the data input for the screen's ready signal.
  kQvIndirectReader = 0x0200,
  // Reads a PMC real (a double result).
  kQvRealReader = 0x0400,
  // Writes a PMC real: its argument 3 is a double in slots 3 and 4.
  kQvRealWriter = 0x0800,
  // The reader of a direct PMC input field that takes a number.
  kQvPmcNumberField = 0x1000,
  // The reader of a direct PMC input field that takes a text.
  kQvPmcTextField = 0x2000,
  // A text field with the fill-shown attribute shows each character of the
  // text read as "*".
  kQvMaskedText = 0x4000,
  // A field of it is read even within the key-in hold.
  kQvAlwaysRead = 0x8000,
  // An image lamp: part property colour 17 is its back colour, 16 its base
  // colour.
  kQvImageLamp = 0x10000,
  // Shows a text message of its FT row: the field's parameter row is an FT
  // row and the part is named by its part number.
  kQvTextMessage = 0x20000,
  // Writes a script variable: a bytecode call writes it itself (the popped
  // variable number, the operand as value) and calls no function.
  kQvScriptVarWriter = 0x40000,
  // Reads a P-code string: a bytecode call passes 32-bit words and its task
  // index and gives the address of the text read.
  kQvStringReader = 0x80000,
  // Writes a P-code string: a bytecode call passes 32-bit words and goes
  // through the unpacker that takes the script's string variables, with its
  // task index.
  kQvStringWriter = 0x100000,
};

// A field reader that gives its value with a decimal count of its own: the
// mantissa and the count through the pointers, the call's result returned.
using QvFieldRead = std::int32_t (*)(const QvFuncArgs* args, std::int32_t* mantissa,
                                     std::int16_t* decimals);
// The text adapter a text field reads a row through: the text read.
using QvFieldTextRead = const char* (*)(const QvFuncArgs* args);

struct QvRowFacts {
  std::uint32_t flags = 0;  // QvRowFlag
  // The row's field reader when the row gives its value with a decimal
  // count of its own (null: none).
  QvFieldRead field_read = nullptr;
  // The adapter a text field (data types 8 and 11) reads the row through
  // instead of calling it (null: none).
  QvFieldTextRead text_read = nullptr;
  // A field writer of fixed slots: the slot that takes the keyed value, the
  // slot of its decimal count and the slot set to 1 so that an indirect
  // writer takes the value from its arguments (-1: none). A row without a
  // value slot is no writer of fixed slots.
  std::int8_t value_slot = -1;
  std::int8_t decimals_slot = -1;
  std::int8_t take_slot = -1;
  // The arguments of the call text that a field of type 7 or a key field
  // rebuilds from its argument block to read the row with its decimal
  // count (0: not rebuilt).
  std::uint8_t rebuilt_argc = 0;
  // The PMC addresses among the arguments, in the order they are rewritten.
  std::span<const QvPmcArg> pmc_args = {};
};

// One row of the QV function table.
struct QvFuncRow {
  const char* name;  // compared case-sensitively, unique
  QvFunc function;
  std::int32_t argc;             // arguments a call text is expected to give
  std::uint8_t result_kind;      // QvResultKind
  std::uint8_t double_args;      // 1: the arguments are doubles
  std::uint8_t task_index_flag;  // 1: second is the caller's task index
  QvArgKind arg_kind;
  QvRowFacts facts = {};
};

// True when the row is given and holds the flag.
inline bool qvfunc_row_has(const QvFuncRow* row, QvRowFlag flag) {
  return row != nullptr && (row->facts.flags & flag) != 0;
}

// Longest name a call text may give; longer names are cut to it.
constexpr std::size_t kQvFuncNameMax = 31;

// Row of the FuncList table and of the script link table (16 bytes on the
// controller; the function field is a native pointer here, and the row
// carries its function's facts).
struct FuncLinkRow {
  std::int32_t code;  // FuncList function code (a 16-bit value)
  QvFunc function;    // null ends the script link table
  std::int16_t argc;
  std::uint8_t result_kind;
  std::uint8_t double_args;
  std::uint8_t task_index_flag;
  // The QvRowFlag facts of the row whose function this is (0: none); the
  // FuncList reader and copy_funclist_kinds fill them.
  std::uint32_t flags = 0;
};

// Rows read from "FuncList.Dat" and their count.
extern FuncLinkRow* funclist_tbl;
extern std::int16_t funclist_count;

// The FuncList rows freed.
void func_link_reset();

#endif
