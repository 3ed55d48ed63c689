// line_scan.h - bounded field reading of one text line of a member.
//
// The configuration members are written as sscanf formats of words ("%s"),
// decimal numbers ("%hd", "%d", "%ld") and hexadecimal codes ("%4x"). LineScan
// is the one reader of such fields: it reads them one after the other, with
// the same skipping of white space, but never writes past a destination: a
// word longer than its field is cut to the field and the rest of the word is
// skipped, so that the next field is read from its own place. As with sscanf,
// the first field that cannot be read ends the scan: it and every later field
// report false and leave their destination alone. A number too wide for its
// field is such a field: it is refused, never cut to the field's low bits.
#ifndef QV_BASE_LINE_SCAN_H
#define QV_BASE_LINE_SCAN_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "base/numbers.h"

class LineScan {
 public:
  explicit LineScan(const char* line) : p_(line != nullptr ? line : "") {}

  // "%s": the next word into out (size bytes with the terminator; size 0
  // reads and drops the word). False at the end of the line.
  bool word(char* out, std::size_t size);

  // A decimal integer with optional sign, as strtol reads it (a value beyond
  // 64 bits saturates). False when no digit follows.
  bool number(std::int64_t* out);

  // number() into a field of type T: false, as a field that cannot be read,
  // when the value does not fit T (a record field never takes a number cut to
  // its low bits, which would name another item).
  template <typename T>
  bool number_narrowed(T* out) {
    static_assert(std::is_integral_v<T>);
    std::int64_t v = 0;
    if (!number(&v)) return false;
    if (!fits<T>(v)) return refuse();
    *out = static_cast<T>(v);
    return true;
  }

  // number() clamped to the range of T (3000000000 read as 32 bits is
  // 2147483647).
  template <typename T>
  bool number_saturated(T* out) {
    static_assert(std::is_integral_v<T>);
    std::int64_t v = 0;
    if (!number(&v)) return false;
    constexpr auto kMin = static_cast<std::int64_t>(std::numeric_limits<T>::min());
    constexpr auto kMax = std::numeric_limits<T>::max();
    if (v < kMin) {
      *out = std::numeric_limits<T>::min();
    } else if (v >= 0 && static_cast<std::uint64_t>(v) > kMax) {
      *out = kMax;
    } else {
      *out = static_cast<T>(v);
    }
    return true;
  }

  // A literal character of the format (the "_" of "%d_%s"): true when it is
  // the very next character (no white space is skipped), else the scan ends.
  bool literal(char c);

  // "%lf": a floating value as strtod reads it. False when none is there.
  bool real(double* out);

  // "%x", or "%Nx" for a width N above 0: within width characters an optional
  // sign, an optional "0x" or "0X" and hexadecimal digits, as scanf reads them
  // ("0x" alone reads 0). A minus negates the value modulo 2^64; a value
  // beyond 64 bits saturates. False when neither a digit nor the prefix is
  // there.
  bool hex(std::uint64_t* out, int width = 0);

  // hex() into a field of type T: the value fits when it fits the unsigned
  // range of T's width ("FFFF" into a signed 16-bit field is -1) or, written
  // with a minus, its signed range; else false, as a field that cannot be
  // read.
  template <typename T>
  bool hex_narrowed(T* out, int width = 0) {
    static_assert(std::is_integral_v<T>);
    std::uint64_t v = 0;
    if (!hex(&v, width)) return false;
    const auto negated = static_cast<std::int64_t>(v);
    if (!fits<std::make_unsigned_t<T>>(v) && !(negated < 0 && fits<std::make_signed_t<T>>(negated)))
      return refuse();
    *out = static_cast<T>(v);
    return true;
  }

  // Fields read.
  int fields() const { return fields_; }
  // Whether a field was there but refused (a number too wide for its field),
  // as against a line that ends early.
  bool refused() const { return refused_; }
  // The text not read yet.
  const char* rest() const { return p_; }

 private:
  void skip_space();
  // Ends the scan at a field read but refused; always false.
  bool refuse();

  const char* p_;
  int fields_ = 0;
  bool failed_ = false;
  bool refused_ = false;
};

#endif
