// script_services.h - what the controller data functions call in scripting
// The script result and the field input values live with the script
// variables; a field's script reader and writer reach them through this
// header, so that datafunc/ includes nothing of script/.
#ifndef QV_BASE_SCRIPT_SERVICES_H
#define QV_BASE_SCRIPT_SERVICES_H

#include <cstdint>

// The script result 990000000: the value the QV function "script" returns.
extern double script_result_value;

// ---- field input values (990000001..990000007), set by a field write ----
void set_field_input_char(std::int8_t value);
void set_field_input_short(std::int16_t value);
void set_field_input_long(std::int32_t value);
void set_field_input_uchar(std::uint8_t value);
void set_field_input_ushort(std::uint16_t value);
void set_field_input_ulong(std::uint32_t value);
void set_field_input_double(double value);

#endif
