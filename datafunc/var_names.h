// var_names.h - variable names of the screen data and the locations they
// resolve to.
#ifndef QV_DATAFUNC_VAR_NAMES_H
#define QV_DATAFUNC_VAR_NAMES_H

#include <cstddef>
#include <cstdint>

#include "base/signals.h"

// Results of the resolvers; they serve as the flags byte of a SignalRef.
enum VarRefKind : std::uint8_t {
  kVarNone = 0,      // the name resolves to nothing
  kVarMemory = 1,    // a variable of the runtime
  kVarPmc = 2,       // a PmcAddr
  kVarInverted = 4,  // added for a lower-case PMC letter
};

// Resolve a byte (bit), word or long variable name into *location.
std::uint8_t resolve_byte_var(const char* name, SignalLocation* location);
std::uint8_t resolve_word_var(const char* name, SignalLocation* location);
std::uint8_t resolve_long_var(const char* name, SignalLocation* location);
// Text buffer n of a "CPVAL[n]", "mfld[n]" or "ifld[n]" name, allocated and
// zeroed on first use; null for another name or on a shortage.
char* alloc_var_buffer(const char* name, std::size_t size);
// The address of FVAL variable n of a "FVAL[n]" name, or null.
double* find_fval_var(const char* name);
// Points the byte variable "SWwatch" at the SWwatch buffer.
void set_swwatch_addr();
// 1 when the name begins with a digit 1 to 9, else 0.
int is_path_pmc_name(const char* name);

#endif
