// func_link.h - the records of a QV function call: the result a row function
// gives back, its argument record, the rows of the QV function table, and the
// function rows that bytecode scripts call by code (the rows of
// "FuncList.Dat" and of the script link table of drmTimerSetting).
#ifndef QV_BASE_FUNC_LINK_H
#define QV_BASE_FUNC_LINK_H

#include <cstddef>
#include <cstdint>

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

// One row of the QV function table.
struct QvFuncRow {
  const char* name;  // compared case-sensitively, unique
  QvFunc function;
  std::int32_t argc;             // arguments a call text is expected to give
  std::uint8_t result_kind;      // QvResultKind
  std::uint8_t double_args;      // 1: the arguments are doubles
  std::uint8_t task_index_flag;  // 1: second is the caller's task index
  QvArgKind arg_kind;
};

// Longest name a call text may give; longer names are cut to it.
constexpr std::size_t kQvFuncNameMax = 31;

// Row of the FuncList table and of the script link table (16 bytes on the
// controller; the function field is a native pointer here).
struct FuncLinkRow {
  std::int32_t code;  // FuncList function code (a 16-bit value)
  QvFunc function;    // null ends the script link table
  std::int16_t argc;
  std::uint8_t result_kind;
  std::uint8_t double_args;
  std::uint8_t task_index_flag;
};

// Rows read from "FuncList.Dat" and their count.
extern FuncLinkRow* funclist_tbl;
extern std::int16_t funclist_count;

#endif
