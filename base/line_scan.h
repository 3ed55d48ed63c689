// line_scan.h - bounded field reading of one text line of a member.
//
// The configuration members are written as sscanf formats of words ("%s") and
// decimal numbers ("%hd", "%d", "%ld"). LineScan reads the same fields one
// after the other, with the same skipping of white space, but never writes
// past a destination: a word longer than its field is cut to the field and
// the rest of the word is skipped, so that the next field is read from its own
// place. As with sscanf, the first field that cannot be read ends the scan:
// it and every later field report false.
#ifndef QV_BASE_LINE_SCAN_H
#define QV_BASE_LINE_SCAN_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

class LineScan {
 public:
  explicit LineScan(const char* line) : p_(line != nullptr ? line : "") {}

  // "%s": the next word into out (size bytes with the terminator; size 0
  // reads and drops the word). False at the end of the line.
  bool word(char* out, std::size_t size);

  // A decimal integer with optional sign, as strtol reads it (a value beyond
  // 64 bits saturates). False when no digit follows.
  bool number(std::int64_t* out);

  // number() narrowed to T as scanf's h and l modifiers store it: the low
  // bits of the value.
  template <typename T>
  bool number_as(T* out) {
    static_assert(std::is_integral_v<T>);
    std::int64_t v = 0;
    if (!number(&v)) return false;
    *out = static_cast<T>(v);
    return true;
  }

  // "%x": a hexadecimal integer with optional sign and "0x" prefix, as strtoul
  // reads it (a negative value is negated modulo 2^64, a value beyond 64 bits
  // saturates). False when no hexadecimal digit follows.
  bool hex(std::uint64_t* out);

  // hex() narrowed to T as scanf's h modifier stores it: the low bits.
  template <typename T>
  bool hex_as(T* out) {
    static_assert(std::is_integral_v<T>);
    std::uint64_t v = 0;
    if (!hex(&v)) return false;
    *out = static_cast<T>(v);
    return true;
  }

  // Fields read so far.
  int fields() const { return fields_; }

 private:
  void skip_space();

  const char* p_;
  int fields_ = 0;
  bool failed_ = false;
};

#endif
