// field_calls_internal.h - writing a field value through its writer call text,
// and the scaling of a key field's value.
#ifndef QV_DATAFUNC_FIELD_CALLS_INTERNAL_H
#define QV_DATAFUNC_FIELD_CALLS_INTERNAL_H

#include <cstdint>

#include "base/field_param_rows.h"
#include "base/func_link.h"
#include "datafunc/call_text.h"

// field_read_call, the reader's counterpart, and field_write_call are
// declared in datafunc/call_text.h.

// The call of a writer of fixed slots (row, the row text names, with a value
// slot): *function and *args parsed from text with the keyed value (and its
// decimals, and 1 in the take-the-value slot of the indirect writers) in the
// row's slots. 1 for such a writer, 0 for any other row (or null), or the
// negative parse code.
int field_write_args(const QvFuncRow* row, const char* text, std::int32_t value,
                     std::int16_t decimals, QvFunc* function, QvFuncArgs* args);

// A script result r as a field value: r scaled by 10^*decimals (a count of 0
// or less becomes 0), rounded when the settings ask for it, cut toward zero;
// the all-ones value gives 0 with *decimals -1. Outside the signed 32-bit
// range *error := -1 and 2147483647 comes back.
std::int32_t script_field_value(double r, std::int16_t* decimals, int* error);

// The value that the rebuilt call of an FK row's reader gave (with its
// decimal count and error flag) in the decimal places the field was designed
// with; a failed read or an overflow marks the field. A script's value is
// taken as it stands unless the field is of the real type.
std::int32_t fk_read_scaled(const FkParamRow* r, const QvFuncRow& reader, std::int32_t value,
                            std::int16_t decimals, int error);

#endif
