// datafunc_services.h - what the base services call in the controller data
// functions: declared here, defined in datafunc/.
//
// The screen-definition loaders resolve the variable names of the screen
// data into signal locations, parse the call texts of fields, lamps and
// buttons into QV functions and their arguments, and read a key field's
// value through its reader; the signal refresh and the no-action slots use
// the PMC area image. They reach the controller data functions only through
// these declarations, so that no base file includes a header of datafunc/.
#ifndef QV_BASE_DATAFUNC_SERVICES_H
#define QV_BASE_DATAFUNC_SERVICES_H

#include <cstddef>
#include <cstdint>

#include "base/func_link.h"
#include "base/signals.h"

// ---- variable names ----

// Results of the resolvers; they serve as the flags byte of a SignalRef.
enum VarRefKind : std::uint8_t {
  kVarNone = kSignalNone,        // the name resolves to nothing
  kVarMemory = kSignalMemory,    // a variable of the runtime (or the PMC image)
  kVarPmc = kSignalPmc,          // a PmcAddr
  kVarInverted = kSignalInvert,  // added for a lower-case PMC letter
};

// Resolve a byte (bit), word or long variable name into *location: 1 a
// variable of the runtime or a byte of the PMC image (+4 for a lower-case
// letter of a byte name), 2 a PmcAddr (+4 likewise), 0 nothing. A memory
// location carries the bytes of its area from the variable on. A PMC name
// whose letter is no area, whose area or address the image does not mirror
// (the whole word or long must lie in one range), or whose path-form test
// read fails stops the runtime.
std::uint8_t resolve_byte_var(const char* name, SignalLocation* location);
std::uint8_t resolve_word_var(const char* name, SignalLocation* location);
std::uint8_t resolve_long_var(const char* name, SignalLocation* location);
// The address of the double at byte offset n of a "FVAL[n]" name (read and
// write it with memcpy: offsets need not be aligned), or null.
std::uint8_t* find_fval_var(const char* name);

// A field buffer: its slot stays where it is while the buffer behind it may
// be replaced by a larger one.
struct VarBuffer {
  char* data;
  std::size_t size;
};
// The slot of buffer n of a "CPVAL[n]", "mfld[n]" or "ifld[n]" name with at
// least size bytes, zeroed (a smaller buffer is replaced); null for another
// name, an index beyond the slots or a shortage.
VarBuffer* alloc_var_buffer(const char* name, std::size_t size);
// Copies text into the buffer behind the field-buffer slot cell (the value
// cell of a text field), cut to limit - 1 characters and to the buffer;
// nothing when cell is no slot or its slot holds no buffer.
void var_buffer_set_text(const void* cell, std::size_t limit, const char* text);

// Bit operations of the bit writers.
constexpr int kVarBitReset = 0;
constexpr int kVarBitSet = 1;
constexpr int kVarBitInvert = 2;
// Changes bit 0-7 of a resolved byte variable (kind as the resolvers give
// it): 0 done, -1 failure. With the invert flag reset and set swap and invert
// is refused. Through the image a bit that already has the value gives -1; a
// PMC byte is written back only when it changed; another variable of the
// runtime is changed in memory (unchanged: 0).
int write_var_bit(std::uint8_t kind, int bit, int op, const SignalLocation* location);

// ---- PMC area image ----

// Bytes from the address to the end of its range in the image, with *out set
// to the address's byte; 0 (out untouched) when no row of that area holds it.
std::int32_t pmc_image_ptr(std::int16_t area, std::uint16_t address, std::uint8_t** out);
// The DIO image (one byte per mirrored PMC byte) and the transfer work area.
std::uint8_t* get_pmc_dio_area();
std::uint8_t* get_pmc_work_area();

// ---- QV functions and call texts ----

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
// Stand-in for an unknown name: prints "Function name is illegal !!\n", the
// name and "\n" on the console, then stops the runtime.
[[noreturn]] QvResult illegal_qvfunc(void* args, int second);
// Calls a row function with an argument of the given kind. A function of the
// table whose argument is of another kind is not called: the error box shows
// "QVfunc argument is wrong" and the row's name, qvfunc_err_flag is set and
// the failure value of the row's result kind comes back. A null function is
// not called either (the flag is set). Any other function is called as given.
QvResult qvfunc_call(QvFunc function, QvArgKind kind, void* args, int second);

// Parses a plain call text: *function (illegal_qvfunc for an unknown name),
// up to max slots of args (the caller clears them) and the row's task-index
// flag. Returns the slots filled, or -2 for a syntax error (nothing to call). Fewer
// arguments than the row's count minus one show "QVfunc argument is wrong"
// with the text; the result stands.
int call_text_parse(const char* text, QvFunc* function, QvFuncArgs* args, int max,
                    std::uint8_t* task_index_flag);
// 1 when name is "wrpmcreal" and slot is 3: text is read as a double into
// slots[3] and slots[4]; else 0.
int parse_wrpmcreal_value(const char* name, int slot, const char* text, std::int32_t* slots);
// Reads a value through a read call text. *decimals holds the field's
// decimal places on entry and the value's (-1 none) on return; *error is set
// to 0 on entry, nonzero on failure.
void field_read_call(const char* text, std::int32_t* value, std::int16_t* decimals, int* error);

#endif
