// qvfunc_table.h - the QV function table: the functions that screen data,
// fields, buttons and scripts call by name, the FuncList rows that bytecode
// scripts call by code, and the dispatch that hands a row its argument.
#ifndef QV_DATAFUNC_QVFUNC_TABLE_H
#define QV_DATAFUNC_QVFUNC_TABLE_H

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/func_link.h"
#include "datafunc/qvfunc_row_list.h"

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

// Failure values of the function bodies by the width of their result.
constexpr std::int32_t kQvFail32 = -2147483647;
constexpr std::int32_t kQvFail16 = -32767;
constexpr char kQvFailText[] = "**";

// The id of each row: its place in the table, named kQvRow_ and the row's
// name. Code that means one row uses its id, never its name.
#define QV_ROW_ID(name, ...) kQvRow_##name,
enum QvRowId : std::uint8_t { QV_FUNC_ROWS(QV_ROW_ID) kQvRowEnd };
#undef QV_ROW_ID

// Every row names its function; the rows whose bodies stand above datafunc
// (the script services, the parts' value sources and commands) hold a null
// function until qvfunc_bind binds theirs, and a null function is never
// called (qvfunc_call).
constexpr int kQvFuncRows = kQvRowEnd;
extern QvFuncRow qvfunc_tbl[kQvFuncRows];

// The names of the rows by id, known at compile time (the method tables of
// the script modules take them).
inline constexpr const char* kQvRowNames[kQvFuncRows] = {
#define QV_ROW_NAME(name, ...) #name,
    QV_FUNC_ROWS(QV_ROW_NAME)
#undef QV_ROW_NAME
};

// The row of an id.
inline QvFuncRow* qvfunc_row(QvRowId id) { return &qvfunc_tbl[id]; }

// A function of a floor above datafunc for the row of that id.
struct QvFuncBinding {
  QvRowId row;
  QvFunc function;
};
// Binds each function to the row of its id; binding a row again to the
// same function changes nothing. An id past the table, a null function, or a
// row that already holds another function is refused and leaves the table
// as it was. The count of refused bindings (0 when all are bound).
int qvfunc_bind(std::span<const QvFuncBinding> bindings);

// The last unknown name looked up (cut to kQvFuncNameMax characters).
extern char illegal_func_name[kQvFuncNameMax + 1];

// ---- lookups --------------------------------------------------------------------

// Argument count of the QV function table row of that name; 0 when there is
// none.
int qvfunc_argc(const char* name);
// The function of that name and its task-index flag; an unknown name gives
// illegal_qvfunc with flag 0 and is noted in illegal_func_name.
QvFunc find_qvfunc(const char* name, std::uint8_t* task_index_flag);
// The same without the flag.
QvFunc find_qvfunc_noflag(const char* name);
// The row whose function this is, or null.
const QvFuncRow* qvfunc_row_of(QvFunc function);
// The name of that row ("" when none): the name a body's trace gives a
// direct call it makes in another row's stead.
const char* qvfunc_name_of(QvFunc function);
// The length of the function name a call text begins with: the bytes before
// its first "(", or the whole text. "rdpmacro[500_0]" and "rdpmc (1)" are
// names of no row. The one reader of a call text's name: the call, the row
// facts and the loaders all take the name from here.
std::size_t qvfunc_name_length(const char* text);
// That name cut to kQvFuncNameMax characters into name; gives the position
// after the whole name in text.
const char* qvfunc_name_read(const char* text, char (&name)[kQvFuncNameMax + 1]);
// The row of a call text's function: its name (qvfunc_name_read) compared
// whole with the row names, so that "idwrpmcb(...)" is the row "idwrpmcb" and
// never "idwrpmc": the row whose function the call text calls. Null when no
// row has that name (nothing is noted); text may be null.
const QvFuncRow* qvfunc_row_named(const char* text);
// Stand-in for an unknown name: prints "Function name is illegal !!\n", the
// name and "\n" on the console, then stops the runtime.
[[noreturn]] QvResult illegal_qvfunc(void* args, int second);
// Calls a row function with an argument of the given kind. A function of the
// table whose argument is of another kind is not called: the error box shows
// "QVfunc argument is wrong" and the row's name, qvfunc_err_flag is set and
// the failure value of the row's result kind comes back. A null function is
// not called either (the flag is set). Any other function is called as given.
QvResult qvfunc_call(QvFunc function, QvArgKind kind, void* args, int second);

// Copies the row of that name into *out: 0. An unknown name: -1, and *out is
// the stand-in row {illegal_func_name (now a copy of the name),
// illegal_qvfunc, 0 arguments, result kind 9, no flags}.
int get_qvfunc_row(const char* name, QvFuncRow* out);

// ---- FuncList rows ------------------------------------------------------------------

// Builds funclist_tbl from "FuncList.Dat"; a missing member stops the runtime.
void funclist_dat_read();
// Completes argument counts and kinds of the script link table by code.
void copy_funclist_kinds();
// Code of the first FuncList row with this function; -1 for a null function
// or when no row has it.
int funclist_code_of(QvFunc function);
// 1 for the functions of the rows that return long texts (kQvTextReader);
// else 0.
int is_text_reader_func(QvFunc function);

// ---- calling ------------------------------------------------------------------------

// The record a record row reads: args, or 15 zero words when args is null.
const QvFuncArgs* qvfunc_args_or_zero(const void* args);
// The failure value of a result kind: -2147483647 for 32-bit, -32767 for
// 16-bit integers, "**" for texts, a NaN for doubles, nothing for kind 9.
QvResult qvfunc_failure(std::uint8_t result_kind);

// No illegal function name noted. The rows bound at task entry stay bound:
// binding them again binds the same functions.
void qvfunc_table_reset();

#endif
