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

#include "base/datafunc_services.h"
#include "base/signals.h"

// The result kinds of the resolvers (VarRefKind), the resolvers, the field
// buffers and the "FVAL" lookup, which the screen loaders call, are declared
// in base/datafunc_services.h.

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
// var_buffer_set_text, which the ".mcd" loader calls, is declared in
// base/datafunc_services.h.

// Points the byte variable "SWwatch" at the watch buffer (kSwWatchBytes per
// screen for the given number of screens); offsets count from the row of the
// screen whose index *current_screen holds when a name is resolved.
void set_swwatch_addr(std::uint8_t* buffer, std::int32_t screens,
                      const std::int32_t* current_screen);

// The image byte n of a "PC_Bx", "PC_Wx" or "PC_Lx" name (width bytes from
// it must lie in one mirrored range); stops the runtime when there is none.
std::uint8_t* pmc_var_image_ptr(const char* name, std::int32_t n, int width);
// The PmcAddr of a path-form name ("dPC_Bx[n]", "dPC_Wx[n]", "dPC_Lx[n]" for
// size 0, 1, 2) after a test read of the item: 0, or -1 when the name is not
// of that form. A failed test read stops the runtime.
int parse_path_pmc_name(const char* name, int size, PmcAddr* out);
// 1 when the name begins with a digit 1 to 9 (a path-form PMC name), else 0.
int is_path_pmc_name(const char* name);
// Area code of the letter at position 4 of a "PC_" name; -1 for none.
int pmc_letter_index(const char* name);

#endif
