// decimal.cpp - exact arithmetic on decimal values held as integer units.
#include "base/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The largest magnitude the units hold: 10^38 - 1 keeps every product by ten
// of a value below it inside the 128-bit range.
constexpr int kUnitDigitsMax = 38;

constexpr DecimalUnits pow10_units(int n) {
  DecimalUnits p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}

constexpr DecimalUnits kUnitsLimit = pow10_units(kUnitDigitsMax) - 1;

bool units_fit(DecimalUnits u) { return u >= -kUnitsLimit && u <= kUnitsLimit; }

DecimalUnits abs_units(DecimalUnits u) { return u < 0 ? -u : u; }

// u * 10^n within the units' range.
bool scale_up(DecimalUnits u, int n, DecimalUnits* out) {
  for (int i = 0; i < n && u != 0; ++i) {
    if (abs_units(u) > kUnitsLimit / 10) return false;
    u *= 10;
  }
  *out = u;
  return true;
}

// u / 10^n cut or rounded half away from zero.
DecimalUnits scale_down(DecimalUnits u, int n, DecimalRounding rounding) {
  if (n <= 0) return u;
  if (n > kUnitDigitsMax) return 0;
  const DecimalUnits p = pow10_units(n);
  const DecimalUnits q = u / p;
  const DecimalUnits r = abs_units(u % p);
  if (rounding == DecimalRounding::kHalfAway && r * 2 >= p) return u < 0 ? q - 1 : q + 1;
  return q;
}

// u / 10^n with the rest kept as a last digit 1 when it is not 0 (n >= 1):
// the quotient at one decimal more, "rounded to odd".
DecimalUnits sticky_down(DecimalUnits u, int n) {
  const DecimalUnits kept = scale_down(u, n - 1, DecimalRounding::kCut);
  const bool rest = n - 1 > kUnitDigitsMax ? u != 0 : kept * pow10_units(n - 1) != u;
  // A last digit other than 0 already keeps the value apart from a cut
  // point and from a half.
  if (rest && kept % 10 == 0) return kept + (u < 0 ? -1 : 1);
  return kept;
}

int digit_count(DecimalUnits u) {
  u = abs_units(u);
  int n = 0;
  for (; u != 0; u /= 10) ++n;
  return n;
}

}  // namespace

bool decimal_add(Decimal a, Decimal b, Decimal* out) {
  const int d = a.decimals > b.decimals ? a.decimals : b.decimals;
  DecimalUnits x = 0;
  DecimalUnits y = 0;
  if (!scale_up(a.units, d - a.decimals, &x) || !scale_up(b.units, d - b.decimals, &y)) {
    return false;
  }
  DecimalUnits s = 0;
  if (__builtin_add_overflow(x, y, &s) || !units_fit(s)) return false;
  *out = Decimal{s, d};
  return true;
}

bool decimal_sub(Decimal a, Decimal b, Decimal* out) {
  return decimal_add(a, Decimal{-b.units, b.decimals}, out);
}

int decimal_compare(Decimal a, Decimal b) {
  // Whole parts first, then the fractions at the larger decimals (each below
  // 10^kDecimalsKept there).
  const DecimalUnits pa = pow10_units(a.decimals);
  const DecimalUnits pb = pow10_units(b.decimals);
  const DecimalUnits wa = a.units / pa;
  const DecimalUnits wb = b.units / pb;
  if (wa != wb) return wa < wb ? -1 : 1;
  const int d = a.decimals > b.decimals ? a.decimals : b.decimals;
  const DecimalUnits fa = a.units % pa * pow10_units(d - a.decimals);
  const DecimalUnits fb = b.units % pb * pow10_units(d - b.decimals);
  if (fa != fb) return fa < fb ? -1 : 1;
  return 0;
}

bool decimal_rescale(Decimal a, int decimals, DecimalRounding rounding, Decimal* out) {
  if (decimals < 0 || decimals > kDecimalsKept) return false;
  DecimalUnits u = 0;
  if (decimals >= a.decimals) {
    if (!scale_up(a.units, decimals - a.decimals, &u)) return false;
  } else {
    u = scale_down(a.units, a.decimals - decimals, rounding);
  }
  *out = Decimal{u, decimals};
  return true;
}

bool decimal_shift(Decimal a, int shift, Decimal* out) {
  // The point moves right by shift: fewer decimals, or more.
  const long d = static_cast<long>(a.decimals) - shift;
  if (d < 0) {
    DecimalUnits u = 0;
    if (-d > kUnitDigitsMax || !scale_up(a.units, static_cast<int>(-d), &u)) return false;
    *out = Decimal{u, 0};
    return true;
  }
  if (d > kDecimalsKept) {
    const long drop = d - kDecimalsKept + 1;
    *out = Decimal{sticky_down(a.units, drop > kUnitDigitsMax + 2 ? kUnitDigitsMax + 2
                                                                  : static_cast<int>(drop)),
                   kDecimalsKept};
    return true;
  }
  *out = Decimal{a.units, static_cast<int>(d)};
  return true;
}

bool decimal_units_at(Decimal a, int decimals, DecimalRounding rounding, std::int64_t limit,
                      std::int64_t* out) {
  Decimal r;
  if (!decimal_rescale(a, decimals, rounding, &r)) return false;
  if (r.units < -static_cast<DecimalUnits>(limit) || r.units > limit) return false;
  *out = static_cast<std::int64_t>(r.units);
  return true;
}

DecimalParse decimal_parse(const char* text, bool exponent, Decimal* out) {
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  const char* p = text;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The digits as one integer (leading zeros skipped, the digits past the
  // units' width counted and their rest remembered), the fraction's count.
  DecimalUnits units = 0;
  int kept = 0;
  long dropped = 0;
  bool dropped_rest = false;
  long fraction = 0;
  int digits = 0;
  bool point = false;
  for (;; ++p) {
    if (*p == '.' && !point) {
      point = true;
      continue;
    }
    if (!digit(*p)) break;
    ++digits;
    if (point) ++fraction;
    if (units == 0 && *p == '0') continue;
    if (kept < kUnitDigitsMax) {
      units = units * 10 + (*p - '0');
      ++kept;
    } else {
      ++dropped;
      if (*p != '0') dropped_rest = true;
    }
  }
  if (digits == 0) return DecimalParse::kSyntax;
  long exp = 0;
  if (exponent && (*p == 'e' || *p == 'E')) {
    ++p;
    bool exp_negative = false;
    if (*p == '+' || *p == '-') exp_negative = *p++ == '-';
    if (!digit(*p)) return DecimalParse::kSyntax;
    for (; digit(*p); ++p) {
      if (exp < 100000) exp = exp * 10 + (*p - '0');
    }
    if (exp_negative) exp = -exp;
  }
  if (*p != '\0') return DecimalParse::kSyntax;
  // The value is units x 10^(dropped + exp - fraction); a digit dropped
  // from the whole part leaves more digits than the units hold.
  long shift = dropped + exp - fraction;
  if (dropped > 0 && shift > 0 && units != 0) return DecimalParse::kTooLarge;
  if (dropped_rest) {
    // A digit 1 in place of the rest keeps it apart from 0 and from a half.
    // With all 38 digits kept it takes the place of the last one, which must
    // then lie past the decimals kept (the shift below drops it again).
    if (units > kUnitsLimit / 10) {
      if (shift >= -kDecimalsKept) return DecimalParse::kTooLarge;
      units = units / 10 * 10 + 1;
    } else {
      units = units * 10 + 1;
      --shift;
    }
  }
  if (negative) units = -units;
  if (units == 0) {
    // Zero keeps the decimals written ("0.00" has 2).
    *out = Decimal{0, shift >= 0 ? 0 : shift < -kDecimalsKept ? kDecimalsKept : static_cast<int>(-shift)};
    return DecimalParse::kOk;
  }
  if (shift > kUnitDigitsMax) return DecimalParse::kTooLarge;
  if (shift < -100000) shift = -100000;
  Decimal r;
  if (!decimal_shift(Decimal{units, 0}, static_cast<int>(shift), &r)) return DecimalParse::kTooLarge;
  *out = r;
  return DecimalParse::kOk;
}

bool decimal_from_double(double v, Decimal* out) {
  if (!std::isfinite(v)) return false;
  char text[40];
  const std::to_chars_result r =
      std::to_chars(text, text + sizeof text - 1, v, std::chars_format::scientific);
  *r.ptr = '\0';
  return decimal_parse(text, true, out) == DecimalParse::kOk;
}

bool decimal_from_pair(std::int32_t value, std::int32_t decimals, Decimal* out) {
  if (value == 0) {
    *out = Decimal{};
    return true;
  }
  if (decimals < -kUnitDigitsMax) return false;
  // Past the units' width every digit lies below the decimals kept alike.
  const int d = decimals > 1000 ? 1000 : decimals;
  return decimal_shift(Decimal{value, 0}, -d, out);
}

double decimal_to_double(Decimal a) {
  // The text of the decimal read back: the nearest double to it.
  char text[64];
  decimal_text(a, text, sizeof text);
  return std::strtod(text, nullptr);
}

void decimal_to_pair(Decimal a, std::int32_t* value, std::int16_t* decimals) {
  if (a.units == 0) {
    *value = 0;
    *decimals = 0;
    return;
  }
  // |a| lies in [10^(k-1), 10^k) with k = digits - decimals; 10^9 bounds the
  // value at 9 - k decimals.
  int t = 9 - (digit_count(a.units) - a.decimals);
  if (t > 127) t = 127;
  DecimalUnits u = a.units;
  if (t >= a.decimals) {
    // At most 9 digits: the product stays in range.
    static_cast<void>(scale_up(a.units, t - a.decimals, &u));
  } else {
    u = scale_down(a.units, a.decimals - t, DecimalRounding::kHalfAway);
  }
  *value = static_cast<std::int32_t>(u);
  *decimals = static_cast<std::int16_t>(t);
}

int decimal_compare_double(Decimal a, double b) {
  if (std::isnan(b)) return 2;
  Decimal db;
  if (decimal_from_double(b, &db)) return decimal_compare(a, db);
  // Beyond the units' range: larger in magnitude than any decimal.
  return b > 0 ? -1 : 1;
}

void decimal_text(Decimal a, char* out, std::size_t size) {
  char digits[48];
  int n = 0;
  DecimalUnits u = abs_units(a.units);
  do {
    digits[n++] = static_cast<char>('0' + static_cast<int>(u % 10));
    u /= 10;
  } while (u != 0);
  while (n <= a.decimals) digits[n++] = '0';
  std::size_t k = 0;
  const auto put = [&](char c) {
    if (k + 1 < size) out[k++] = c;
  };
  if (a.units < 0) put('-');
  for (int i = n - 1; i >= 0; --i) {
    put(digits[i]);
    if (i == a.decimals && i != 0) put('.');
  }
  if (size > 0) out[k] = '\0';
}
