// field_calls_internal.h - writing a field value through its writer call text.
#ifndef QV_DATAFUNC_FIELD_CALLS_INTERNAL_H
#define QV_DATAFUNC_FIELD_CALLS_INTERNAL_H

#include <cstdint>

#include "base/datafunc_services.h"

// field_read_call, the reader's counterpart, is declared in
// base/datafunc_services.h.

// Writes value (with its decimal count; -1 an empty input) through a write
// call text; *error gets a negative code when the text cannot be parsed.
void field_write_call(const char* text, std::int32_t value, std::int16_t decimals, int* error);

#endif
