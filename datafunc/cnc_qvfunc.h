// cnc_qvfunc.h - what the CNC QV functions offer the other controller data
// functions: the decimal count and the no-value flag of the data field being
// refreshed.
#ifndef QV_DATAFUNC_CNC_QVFUNC_H
#define QV_DATAFUNC_CNC_QVFUNC_H

#include <cstdint>

// With a field being refreshed and n >= -1: its decimal count becomes n and
// kFieldDecimalsSet is set; otherwise nothing.
void set_field_decimal(std::int16_t n);
// The current field's decimal count when there is a field and the count is 0
// or more, else -1.
std::int16_t get_field_decimal();
// Sets (1) or clears (0) the no-value flag of the field being refreshed;
// nothing outside a field refresh.
void set_field_no_value(int on);

#endif
