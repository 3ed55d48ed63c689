// decimal.h - decimal values as integers: a count of 10^-decimals units.
// Every sum, difference and rescale of decimal values (a field's present
// value and the keyed number, a macro variable's pair and an operand, a
// copied pair brought to other decimals) is made on these, never on binary
// reals: 0.7 + 0.1 is 8 tenths, not 0.7999999999999999.
#ifndef QV_BASE_DECIMAL_H
#define QV_BASE_DECIMAL_H

#include <cstddef>
#include <cstdint>

// The units' integer: wide enough for a 32-bit value at the most decimals
// kept and for the sum of two of them.
using DecimalUnits = __int128;

// Decimals a value keeps. Typed text with more is kept to one decimal fewer
// and a last digit 1 when any digit dropped is not 0, so that every cut or
// rounding to fewer decimals, alone or after a sum with a value of fewer
// decimals, comes out as the whole text would give it.
constexpr int kDecimalsKept = 24;

struct Decimal {
  DecimalUnits units = 0;
  int decimals = 0;  // 0..kDecimalsKept
};

// How a value loses decimals: cut toward zero, or rounded half away from zero.
enum class DecimalRounding { kCut, kHalfAway };

// a + b and a - b at the larger of their decimals: false, *out untouched,
// when the sum does not fit.
[[nodiscard]] bool decimal_add(Decimal a, Decimal b, Decimal* out);
[[nodiscard]] bool decimal_sub(Decimal a, Decimal b, Decimal* out);
// -1, 0 or 1 as a is below, equal to or above b; exact at any decimals.
int decimal_compare(Decimal a, Decimal b);
// a at the given decimals (0..kDecimalsKept): more are exact, fewer are cut
// or rounded. False when the result does not fit.
[[nodiscard]] bool decimal_rescale(Decimal a, int decimals, DecimalRounding rounding, Decimal* out);
// a * 10^shift (shift may be negative: a / 10^-shift, exact while the
// decimals stay within kDecimalsKept, else rounded to odd as parsed text is).
// False when the result does not fit.
[[nodiscard]] bool decimal_shift(Decimal a, int shift, Decimal* out);
// The units of a at the given decimals as a 64-bit integer within +-limit:
// false when outside.
[[nodiscard]] bool decimal_units_at(Decimal a, int decimals, DecimalRounding rounding,
                                    std::int64_t limit, std::int64_t* out);

// Results of decimal_parse.
enum class DecimalParse { kOk, kSyntax, kTooLarge };
// Decimal text, read from its digits at any length: an optional sign, digits
// with at most one point (at least one digit), and with exponent an optional
// "e" or "E", a sign and digits. kTooLarge when its whole part does not fit.
DecimalParse decimal_parse(const char* text, bool exponent, Decimal* out);
// The decimal of a double's shortest text (the digits it was read from):
// false for NaN, an infinity and a magnitude too large.
[[nodiscard]] bool decimal_from_double(double v, Decimal* out);
// A {value, decimals} pair (decimals below 0 multiply): false when it does
// not fit. The caller tells the vacant pair apart.
[[nodiscard]] bool decimal_from_pair(std::int32_t value, std::int32_t decimals, Decimal* out);
// The nearest double to a's decimal value (the value divided by 10^d, never
// multiplied by a binary 10^-d).
double decimal_to_double(Decimal a);
// The CNC's pair of a: the most decimals (up to 127) that keep the value
// below 10^9 in magnitude, rounded half away from zero (1.5 is 150000000
// with 8 decimals).
void decimal_to_pair(Decimal a, std::int32_t* value, std::int16_t* decimals);
// a compared with a double: -1, 0, 1, or 2 when the double is NaN.
int decimal_compare_double(Decimal a, double b);
// a as text: "-12.340" for {-12340, 3}; size at least 48 holds any value.
void decimal_text(Decimal a, char* out, std::size_t size);

#endif
