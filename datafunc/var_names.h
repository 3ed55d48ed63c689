// var_names.h - variable names of the screen data and the locations they
// resolve to.
//
// Switches, lamps, fields and screen groups name the bytes, words and longs
// they read and write: PMC addresses ("PC_BX[12]", "PC_WD[100]", "PC_LR[8]",
// a lower-case letter of a byte name meaning inverted logic), the same with a
// path digit in front ("1PC_BX[12]": PMC unit 1, read directly), and named
// areas of the runtime (user variables, soft-key words, watch bytes, the
// no-action states, buffers for field values). The index in brackets is a
// byte offset. Names are resolved once, when the screen data is loaded.
#ifndef QV_DATAFUNC_VAR_NAMES_H
#define QV_DATAFUNC_VAR_NAMES_H

#include <cstddef>
#include <cstdint>

#include "base/signals.h"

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
// resolve_byte_var of the state byte of no-action slot n, "GetILStatus[n]".
std::uint8_t resolve_noact_var(long slot, SignalLocation* location);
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

// Sizes of the named areas in bytes.
constexpr std::uint32_t kBvalBytes = 50;
constexpr std::uint32_t kWvalBytes = 200;
constexpr std::uint32_t kLvalBytes = 200;
constexpr std::uint32_t kFvalBytes = 200;
// Watch bytes per screen of the "SWwatch" buffer.
constexpr int kSwWatchBytes = 100;
// Field buffers by name: "CPVAL", "mfld" and "ifld" with their slot counts.
constexpr int kCpvalBuffers = 50;
constexpr int kMfldBuffers = 100;
constexpr int kIfldBuffers = 100;

// The byte variable "BSignal": the low byte of blink state 0, which the
// screen loop samples once a refresh pass.
extern std::uint8_t blink_state0;

// The memory address of a byte, word or long name; null for a path-form
// name or a name that resolves to nothing.
std::uint8_t* find_byte_var(const char* name);
std::uint8_t* find_word_var(const char* name);
std::uint8_t* find_long_var(const char* name);
// Frees every field buffer allocated so far.
void free_var_buffers();

// Points the byte variable "SWwatch" at the watch buffer (kSwWatchBytes per
// screen for the given number of screens); offsets count from the row of the
// screen whose index *current_screen holds when a name is resolved.
void set_swwatch_addr(std::uint8_t* buffer, std::int32_t screens,
                      const std::int32_t* current_screen);

// The PmcAddr of a path-form name ("dPC_Bx[n]", "dPC_Wx[n]", "dPC_Lx[n]" for
// size 0, 1, 2) after a test read of the item: 0, or -1 when the name is not
// of that form. A failed test read stops the runtime.
int parse_path_pmc_name(const char* name, int size, PmcAddr* out);
// 1 when the name begins with a digit 1 to 9 (a path-form PMC name), else 0.
int is_path_pmc_name(const char* name);
// Area code of the letter at position 4 of a "PC_" name; -1 for none.
int pmc_letter_index(const char* name);

// The user variables, the soft-key word and the blink state cleared, the
// field buffers freed; the executor's watch buffer forgotten (it is the executor's).
void var_names_reset();

#endif
