// decimal_reference.h - exact decimal arithmetic on digit strings, written
// apart from the runtime's decimal type, for the property tests that compare
// the runtime's sums, cuts and roundings with it; and the random operands
// those tests draw.
#ifndef QV_TESTS_SUPPORT_DECIMAL_REFERENCE_H
#define QV_TESTS_SUPPORT_DECIMAL_REFERENCE_H

#include <cstdint>
#include <random>
#include <string>

namespace decimal_reference {

// sign, magnitude digits (no leading zeros, "0" for zero), digits after the point
struct Number {
  bool negative = false;
  std::string digits = "0";
  int scale = 0;
};

inline std::string strip_zeros(const std::string& s) {
  std::size_t i = 0;
  while (i + 1 < s.size() && s[i] == '0') ++i;
  return s.substr(i);
}

inline Number normal(Number n) {
  n.digits = strip_zeros(n.digits);
  if (n.digits == "0") n.negative = false;
  return n;
}

// "-12.340", "+.5", "7.": a sign, digits and at most one point.
inline Number from_text(const std::string& text) {
  Number n;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) n.negative = text[i++] == '-';
  std::string digits;
  for (; i < text.size(); ++i) {
    if (text[i] == '.') {
      n.scale = static_cast<int>(text.size() - i - 1);
      continue;
    }
    digits += text[i];
  }
  n.digits = digits.empty() ? "0" : digits;
  return normal(n);
}

inline Number at_scale(Number n, int scale) {
  while (n.scale < scale) {
    n.digits += '0';
    ++n.scale;
  }
  return normal(n);
}

inline int compare_digits(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

inline std::string add_digits(const std::string& a, const std::string& b) {
  std::string out;
  int carry = 0;
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry != 0; ++i) {
    const int x = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    const int s = x + y + carry;
    out.insert(out.begin(), static_cast<char>('0' + s % 10));
    carry = s / 10;
  }
  return strip_zeros(out);
}

// a - b for a >= b.
inline std::string sub_digits(const std::string& a, const std::string& b) {
  std::string out;
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    int x = a[a.size() - 1 - i] - '0' - borrow;
    const int y = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
    borrow = x < y ? 1 : 0;
    x += borrow * 10;
    out.insert(out.begin(), static_cast<char>('0' + x - y));
  }
  return strip_zeros(out);
}

inline Number add(Number a, Number b) {
  const int s = a.scale > b.scale ? a.scale : b.scale;
  a = at_scale(a, s);
  b = at_scale(b, s);
  Number r;
  r.scale = s;
  if (a.negative == b.negative) {
    r.negative = a.negative;
    r.digits = add_digits(a.digits, b.digits);
  } else if (compare_digits(a.digits, b.digits) >= 0) {
    r.negative = a.negative;
    r.digits = sub_digits(a.digits, b.digits);
  } else {
    r.negative = b.negative;
    r.digits = sub_digits(b.digits, a.digits);
  }
  return normal(r);
}

inline Number negate(Number a) {
  a.negative = !a.negative;
  return normal(a);
}

inline int compare(Number a, Number b) {
  const Number d = add(a, negate(b));
  if (d.digits == "0") return 0;
  return d.negative ? -1 : 1;
}

// a at scale decimals, further digits cut toward zero, or rounded half away
// from zero (the first digit cut is 5 or more).
inline Number rescale(Number a, int scale, bool half_away) {
  if (scale >= a.scale) return at_scale(a, scale);
  const std::size_t cut = static_cast<std::size_t>(a.scale - scale);
  std::string digits = a.digits;
  while (digits.size() < cut + 1) digits.insert(digits.begin(), '0');
  std::string kept = digits.substr(0, digits.size() - cut);
  const char first_cut = digits[digits.size() - cut];
  if (half_away && first_cut >= '5') kept = add_digits(kept, "1");
  Number r{a.negative, strip_zeros(kept), scale};
  return normal(r);
}

// a x 10^power (power below 0 divides): the point moved.
inline Number times_power(Number a, int power) {
  if (power <= a.scale) {
    a.scale -= power;
    if (a.scale >= 0) return normal(a);
    const int pad = -a.scale;
    a.scale = 0;
    a.digits.append(static_cast<std::size_t>(pad), '0');
    return normal(a);
  }
  a.digits.append(static_cast<std::size_t>(power - a.scale), '0');
  a.scale = 0;
  return normal(a);
}

// "-12.340" for {true, "12340", 3}: the scale's decimals all written.
inline std::string text(const Number& a) {
  std::string d = a.digits;
  while (static_cast<int>(d.size()) <= a.scale) d.insert(d.begin(), '0');
  if (a.scale > 0) d.insert(d.end() - a.scale, '.');
  return (a.negative ? "-" : "") + d;
}

// Whether |a| < 10^digits.
inline bool below_power(const Number& a, int digits) {
  return static_cast<int>(a.digits.size()) - a.scale <= digits || a.digits == "0";
}

// Random operands: 0 to 8 decimals, a sign, and magnitudes near the limits
// of the writers (2^31 - 1 units, 10^9, a byte and a word), small ones and
// wide ones.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : rng_(seed) {}
  std::uint64_t below(std::uint64_t n) { return rng_() % n; }
  std::int64_t units() {
    const std::int64_t near = static_cast<std::int64_t>(below(1000));
    std::int64_t m = 0;
    switch (below(7)) {
      case 0: m = static_cast<std::int64_t>(below(2147483648u)); break;
      case 1: m = 2147483647 - near; break;
      case 2: m = 1000000000 + near - 500; break;
      case 3: m = near; break;
      case 4: m = (below(2) == 0 ? 255 : 65535) + near % 5 - 2; break;
      case 5: m = 2147483648 + near; break;
      default: m = static_cast<std::int64_t>(below(1000000000000000000)); break;
    }
    return below(2) == 0 ? -m : m;
  }
  int decimals() { return static_cast<int>(below(9)); }
  // The text of units at decimals: "-21474836.47".
  static std::string text_of(std::int64_t units, int decimals) {
    const bool negative = units < 0;
    std::string d = std::to_string(negative ? -static_cast<std::uint64_t>(units)
                                            : static_cast<std::uint64_t>(units));
    while (static_cast<int>(d.size()) <= decimals) d.insert(d.begin(), '0');
    if (decimals > 0) d.insert(d.end() - decimals, '.');
    return (negative ? "-" : "") + d;
  }
  std::string text() { return text_of(units(), decimals()); }
  // A text of 1 to 40 digits with a point anywhere or none, and a sign.
  std::string long_text() {
    const int n = 1 + static_cast<int>(below(40));
    std::string d;
    for (int i = 0; i < n; ++i) d += static_cast<char>('0' + below(10));
    // Runs of nines and zeros make the cuts and roundings that carry.
    if (below(3) == 0) {
      for (int i = static_cast<int>(below(static_cast<std::uint64_t>(n))); i < n; ++i) {
        d[static_cast<std::size_t>(i)] = below(2) == 0 ? '9' : '0';
      }
    }
    const int point = static_cast<int>(below(static_cast<std::uint64_t>(n) + 1));
    if (point < n) d.insert(d.begin() + point, '.');
    return (below(2) == 0 ? "-" : "") + d;
  }

 private:
  std::mt19937_64 rng_;
};

}  // namespace decimal_reference

#endif
