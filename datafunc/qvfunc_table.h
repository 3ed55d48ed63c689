// qvfunc_table.h - the QV function table: the functions that screen data,
// fields, buttons and scripts call by name, and the FuncList rows that
// bytecode scripts call by code.
#ifndef QV_DATAFUNC_QVFUNC_TABLE_H
#define QV_DATAFUNC_QVFUNC_TABLE_H

#include <cstdint>

// Argument record of every call: element n is argument n, unused ones 0. A
// double argument takes two consecutive words, low word first.
struct QvFuncArgs {
  std::int32_t arg[15];
};
static_assert(sizeof(QvFuncArgs) == 60);
constexpr int kQvFuncArgCount = 15;

// Result kinds of the table rows.
enum QvResultKind : std::uint8_t {
  kQvResultU8 = 1,
  kQvResultU16 = 3,
  kQvResultI16 = 4,
  kQvResultU32 = 5,
  kQvResultI32 = 6,
  kQvResultText = 7,
  kQvResultI32Alt = 8,
  kQvResultNone = 9,
  kQvResultDouble = 10,
  kQvResultI32NoTask = 99,
};

// What a row function gives back; the row's result kind says which member
// holds it (value for the integer kinds, text for kind 7, real for kind 10).
struct QvResult {
  std::int64_t value = 0;
  double real = 0.0;
  const char* text = nullptr;
};

// A row function: args is the row's argument record (a QvFuncArgs; for the
// rows that are value sources of parts, the part's parameter row), may be
// null for rows without arguments; task_index is the caller's script task
// index and is read only by rows with the task-index flag.
using QvFunc = QvResult (*)(void* args, int task_index);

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

// The function of that name: the user function list first, then the QV
// function table; *task_index_flag gets the row's flag. A name found nowhere
// gives illegal_qvfunc with flag 0.
QvFunc find_qvfunc(const char* name, std::uint8_t* task_index_flag);
// Argument count of the table row of that name; 0 when there is none.
int qvfunc_argc(const char* name);
// Stand-in for an unknown name: prints "Function name is illegal !!\n" and
// the name, then stops the runtime.
QvResult illegal_qvfunc(void* args, int task_index);

// Builds funclist_tbl from "FuncList.Dat"; a missing member stops the runtime.
void funclist_dat_read();
// Completes argument counts and kinds of the script link table by code.
void copy_funclist_kinds();

// Row "qv_posabs": result 232 and the request 0xF0E8 (function key 232, path
// byte 0xF0) for the CNC screen; reads nothing from the CNC.
QvResult qv_posabs(void* args, int task_index);

#endif
