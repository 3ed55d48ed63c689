// cnc_qvfunc.h - what the CNC QV functions offer the other controller data
// functions: the decimal count and the no-value flag of the data field being
// refreshed.
#ifndef QV_DATAFUNC_CNC_QVFUNC_H
#define QV_DATAFUNC_CNC_QVFUNC_H

#include <cstdint>

// With a field being refreshed and n from -1 to 32767: its decimal count
// becomes n and kFieldDecimalsSet is set; otherwise nothing (a count past
// 16 bits is no count, never the count of its low 16 bits).
void set_field_decimal(std::int32_t n);
// The current field's decimal count when there is a field and the count is 0
// or more, else -1.
std::int16_t get_field_decimal();
// Sets (1) or clears (0) the no-value flag of the field being refreshed;
// nothing outside a field refresh.
void set_field_no_value(int on);

#endif
