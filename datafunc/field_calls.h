// field_calls.h - reading and writing a field value through its reader and
// writer call texts.
#ifndef QV_DATAFUNC_FIELD_CALLS_H
#define QV_DATAFUNC_FIELD_CALLS_H

#include <cstdint>

// Reads a value through a read call text. *decimals holds the field's
// decimal places on entry and the value's (-1 none) on return; *error is set
// to 0 on entry, nonzero on failure.
void field_read_call(const char* text, std::int32_t* value, std::int16_t* decimals, int* error);
// Writes value (with its decimal count; -1 an empty input) through a write
// call text; *error gets a negative code when the text cannot be parsed.
void field_write_call(const char* text, std::int32_t value, std::int16_t decimals, int* error);

#endif
