// qvfunc_table.h - the QV function table: the functions that screen data,
// fields, buttons and scripts call by name, and the FuncList rows that
// bytecode scripts call by code.
#ifndef QV_DATAFUNC_QVFUNC_TABLE_H
#define QV_DATAFUNC_QVFUNC_TABLE_H

#include <cstdint>

#include "base/func_link.h"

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

// The function of that name: the user function list first, then the QV
// function table; *task_index_flag gets the row's flag. A name found nowhere
// gives illegal_qvfunc with flag 0.
QvFunc find_qvfunc(const char* name, std::uint8_t* task_index_flag);
// Argument count of the table row of that name; 0 when there is none.
int qvfunc_argc(const char* name);
// The last name that no row has, as find_qvfunc copied it (at most 31
// characters).
constexpr int kQvFuncNameSize = 32;
extern char illegal_func_name[kQvFuncNameSize];
// The function of a name that no row has: prints "Function name is illegal
// !!\n" and illegal_func_name, then stops the runtime.
[[noreturn]] QvResult illegal_qvfunc(void* args, int task_index);

// Builds funclist_tbl from "FuncList.Dat"; a missing member stops the runtime.
void funclist_dat_read();
// Completes argument counts and kinds of the script link table by code.
void copy_funclist_kinds();

// Row "qv_posabs": result 232 and the request 0xF0E8 (function key 232, path
// byte 0xF0) for the CNC screen; reads nothing from the CNC.
QvResult qv_posabs(void* args, int task_index);

#endif
