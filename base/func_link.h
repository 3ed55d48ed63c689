// func_link.h - the function rows that bytecode scripts call by code: the
// rows of "FuncList.Dat" and of the script link table of drmTimerSetting,
// and the result a row function gives back.
#ifndef QV_BASE_FUNC_LINK_H
#define QV_BASE_FUNC_LINK_H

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
