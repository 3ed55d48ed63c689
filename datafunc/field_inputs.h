// field_inputs.h - the script result and the field input values: a field's
// script reader takes the result that the script left, and a field's writer
// leaves the keyed value here in every width before it runs the writer's
// call, where the script reads it as a system variable.
#ifndef QV_DATAFUNC_FIELD_INPUTS_H
#define QV_DATAFUNC_FIELD_INPUTS_H

#include <cstdint>

// The script result 990000000: the value the QV function "script" returns.
extern double script_result_value;

// ---- field input values (990000001..990000007), set by a field write ----
struct FieldInputs {
  std::int8_t i8;
  std::int16_t i16;
  std::int32_t i32;
  std::uint8_t u8;
  std::uint16_t u16;
  std::uint32_t u32;
  double real;
};
// The values as the last field write left them.
const FieldInputs& field_inputs();
void set_field_input_char(std::int8_t value);
void set_field_input_short(std::int16_t value);
void set_field_input_long(std::int32_t value);
void set_field_input_uchar(std::uint8_t value);
void set_field_input_ushort(std::uint16_t value);
void set_field_input_ulong(std::uint32_t value);
void set_field_input_double(double value);

// No script result and the field input values cleared.
void field_inputs_reset();

#endif
