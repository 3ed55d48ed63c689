// line_scan.cpp - bounded field reading of one text line of a member.
#include "base/line_scan.h"

#include <cstdlib>
#include <limits>

namespace {

// Reads the fields of one text line in order through the cursor p_. The word and number readers
// skip white space, parse from there, and on success move p_ past the field and count it. The
// first failure sets failed_, which makes each later reader return false and leave its destination
// alone.
bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

void LineScan::skip_space() {
  while (is_space(*p_)) ++p_;
}

// The value was already parsed and counted by number or hex, so the count is taken back while p_
// stays behind the field.
bool LineScan::refuse() {
  failed_ = true;
  refused_ = true;
  --fields_;
  return false;
}

bool LineScan::word(char* out, std::size_t size) {
  if (failed_) return false;
  skip_space();
  if (*p_ == '\0') {
    failed_ = true;
    return false;
  }
  std::size_t n = 0;
  for (; *p_ != '\0' && !is_space(*p_); ++p_) {
    // The loop runs on when out is full: size 3 with "ABCD" stores "AB" and still leaves p_ after
    // the D.
    if (n + 1 < size) out[n++] = *p_;
  }
  if (size > 0) out[n] = '\0';
  ++fields_;
  return true;
}

bool LineScan::literal(char c) {
  if (failed_ || *p_ != c) {
    failed_ = true;
    return false;
  }
  ++p_;
  return true;
}

bool LineScan::number(std::int64_t* out) {
  if (failed_) return false;
  skip_space();
  const char* p = p_;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') {
    failed_ = true;
    return false;
  }
  // Accumulate as a negative number so that the lowest value fits; saturate
  // at the 64-bit limits as strtol does for long.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t v = 0;
  bool saturated = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    const int d = *p - '0';
    if (saturated) continue;
    // Tests v * 10 - d < kMin without overflowing, as the division truncates towards zero. With v
    // at -922337203685477580, a digit 8 still fits and a 9 saturates.
    if (v < (kMin + d) / 10) {
      saturated = true;
      continue;
    }
    v = v * 10 - d;
  }
  // The lowest value has no positive counterpart, so 9223372036854775808 without a minus gives the
  // maximum.
  if (negative) {
    *out = saturated ? kMin : v;
  } else {
    *out = saturated || v == kMin ? std::numeric_limits<std::int64_t>::max() : -v;
  }
  p_ = p;
  ++fields_;
  return true;
}

bool LineScan::real(double* out) {
  if (failed_) return false;
  skip_space();
  char* end = nullptr;
  const double v = std::strtod(p_, &end);
  if (end == p_) {
    failed_ = true;
    return false;
  }
  *out = v;
  p_ = end;
  ++fields_;
  return true;
}

bool LineScan::hex(std::uint64_t* out, int width) {
  if (failed_) return false;
  skip_space();
  const char* p = p_;
  // Characters the field may still take; without a width, any number.
  std::size_t left = width > 0 ? static_cast<std::size_t>(width) : SIZE_MAX;
  bool negative = false;
  if (left > 0 && (*p == '+' || *p == '-')) {
    negative = *p++ == '-';
    --left;
  }
  bool read = false;
  if (left > 0 && *p == '0') {
    ++p;
    --left;
    // The zero counts as a digit, so "0x" with nothing after it succeeds with 0. The prefix also
    // uses up width.
    read = true;
    if (left > 0 && (*p == 'x' || *p == 'X')) {
      ++p;
      --left;
    }
  }
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  std::uint64_t v = 0;
  bool saturated = false;
  for (; left > 0 && hex_digit(*p) >= 0; ++p, --left) {
    read = true;
    // Above this limit the top four bits are in use and the shift would lose them.
    if (v > (kMax >> 4)) saturated = true;
    if (!saturated) v = v << 4 | static_cast<std::uint64_t>(hex_digit(*p));
  }
  if (!read) {
    failed_ = true;
    return false;
  }
  if (saturated) v = kMax;
  *out = negative && !saturated ? 0 - v : v;
  p_ = p;
  ++fields_;
  return true;
}
