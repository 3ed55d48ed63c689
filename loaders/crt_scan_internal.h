// crt_scan_internal.h - reading the values of one ".crt" record line.
//
// A record is written as one sscanf format of numbers ("%hd", "%hu", "%ld",
// "%lf") and words ("%s"). crt_scan reads them in order through LineScan:
// a word is cut to its destination, and as with sscanf the first value that
// is missing ends the reading and leaves it and every later destination as
// they were.
#ifndef QV_BASE_CRT_SCAN_INTERNAL_H
#define QV_BASE_CRT_SCAN_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "base/line_scan.h"

// Longest record line (the reader's 256-byte buffer).
constexpr std::size_t kCrtRecordLine = 256;

// A word destination: size bytes with the terminator.
struct ScanWord {
  char* out;
  std::size_t size;
};
template <std::size_t N>
ScanWord scan_word(char (&out)[N]) {
  return ScanWord{out, N};
}

// The values of a record: from the third character of a one-letter keyword,
// the fourth of a two-character one (never past the line's end).
inline const char* crt_record_values(const char* line, std::size_t offset) {
  const std::size_t n = std::strlen(line);
  return line + (offset < n ? offset : n);
}

namespace crt_scan_detail {
inline void one(LineScan& s, ScanWord w) { s.word(w.out, w.size); }
inline void one(LineScan& s, double* d) { s.real(d); }
template <typename T>
void one(LineScan& s, T* v) {
  static_assert(std::is_integral_v<T>);
  s.number_narrowed(v);
}
}  // namespace crt_scan_detail

// Reads the values in order: the number of values read.
template <typename... T>
int crt_scan(const char* values, T... targets) {
  LineScan s(values);
  (crt_scan_detail::one(s, targets), ...);
  return s.fields();
}

#endif
