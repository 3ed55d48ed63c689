// call_text.h - QV function calls stored as text: a name and its arguments
// in parentheses ("rdpmc(9,100,0)") or in brackets ("rdpmc[9_100_0]").
#ifndef QV_DATAFUNC_CALL_TEXT_H
#define QV_DATAFUNC_CALL_TEXT_H

#include <cstdint>

#include "datafunc/qvfunc_table.h"

// Result codes of the call-text functions (0 or more: success).
constexpr int kCallTextNoFunction = -1;
constexpr int kCallTextSyntax = -2;
constexpr int kCallTextFailed = -3;
constexpr int kCallTextOtherFunction = -4;

// Set to 1 by a failing QV function; the readers of call texts read and
// clear it.
extern std::int32_t qvfunc_err_flag;

// Evaluates a call text and returns the function's result; on failure
// *error gets -1, -2 or -3 (the caller sets it to 0 first).
std::int32_t call_text_exec(const char* text, int* error);
// Evaluates a "rdpmcreal" call text into *value: *error -4 for another
// function, a negative parse code, -3 when the function failed, else
// unchanged; 0.
int call_text_rdpmcreal(const char* text, double* value, int* error);
// The same for a "wrpmcreal" call text with the value to write.
void call_text_wrpmcreal(const char* text, double value, int* error);
// 1 when name is "wrpmcreal" and slot is 3: text is read as a double into
// slots[3] and slots[4]; else 0.
int parse_wrpmcreal_value(const char* name, int slot, const char* text, std::int32_t* slots);

#endif
