// field_inputs.cpp - the script result and the field input values.
#include "datafunc/field_inputs.h"

// The number type hides that this can also hold the vacant double, which script_field_value turns
// into 0 with a decimal count of -1.
double script_result_value = 0.0;

namespace {

// A single shared set: set_script_inputs overwrites all seven members on each write, so nothing of
// an earlier value remains.
FieldInputs inputs = {};

}  // namespace

const FieldInputs& field_inputs() { return inputs; }

void set_field_input_char(std::int8_t value) { inputs.i8 = value; }
void set_field_input_short(std::int16_t value) { inputs.i16 = value; }
void set_field_input_long(std::int32_t value) { inputs.i32 = value; }
void set_field_input_uchar(std::uint8_t value) { inputs.u8 = value; }
void set_field_input_ushort(std::uint16_t value) { inputs.u16 = value; }
void set_field_input_ulong(std::uint32_t value) { inputs.u32 = value; }
void set_field_input_double(double value) { inputs.real = value; }

void field_inputs_reset() {
  script_result_value = 0.0;
  inputs = {};
}
