// crt_scan_internal.h - reading the values of one ".crt" record line.
//
// A record is written as one sscanf format of numbers ("%hd", "%hu", "%ld",
// "%lf") and words ("%s"). crt_scan reads them in order through LineScan:
// a word is cut to its destination, and as with sscanf the first value that
// is missing ends the reading and leaves it and every later destination as
// they were. A number that its field does not hold (outside -32768 to 32767
// for "%hd", 0 to 65535 for "%hu") is never cut to fit nor read as the other
// form's 16 bits (65535 as -1): the scan reports it.
#ifndef QV_BASE_CRT_SCAN_INTERNAL_H
#define QV_BASE_CRT_SCAN_INTERNAL_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>
#include <utility>

#include "base/line_scan.h"
#include "loaders/record_notes_internal.h"

// Longest record line (the reader's 256-byte buffer).
constexpr std::size_t kCrtRecordLine = 256;

// A value scanned for a field the record format gives one byte, with no
// named range (a flag, an option, a number the part only keeps): the row
// keeps it when it lies in 0 to 255. A value outside would land on another
// value's low 8 bits: the record is refused instead, as a record whose
// parser fails (record_byte_refused). Values that name one of a range are
// tested first and stored with fitted.
std::uint8_t record_byte(int v);
// Whether a record_byte value was outside its byte since the last call
// (cleared by the call).
bool record_byte_refused();
// A 16-bit word scanned unsigned ("%hu") for a field that holds it signed:
// the same 16 bits.
constexpr std::int16_t record_word(std::uint16_t v) { return static_cast<std::int16_t>(v); }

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
// True when T holds v as it is; any other value would land on another
// value of the field ("%hd" of 65535 on -1, "%hu" of -1 on 65535).
template <typename T>
bool fits(std::int64_t v) {
  return std::in_range<T>(v);
}
inline void one(LineScan& s, bool*, ScanWord w) { s.word(w.out, w.size); }
inline void one(LineScan& s, bool*, double* d) { s.real(d); }
template <typename T>
void one(LineScan& s, bool* wide, T* v) {
  static_assert(std::is_integral_v<T>);
  std::int64_t x = 0;
  if (!s.number(&x)) return;
  if (!fits<T>(x)) *wide = true;
  *v = static_cast<T>(x);
}
}  // namespace crt_scan_detail

// A number of a record wider than its field: the record is refused.
constexpr int kCrtScanWide = -1;

// Reads the values in order: the number of values read, or kCrtScanWide
// when a number does not fit its field. A record that ends early (or whose
// next value is no number) keeps its other fields as they were; the short
// read is kept for the member's note (record_notes_internal.h).
template <typename... T>
int crt_scan(const char* values, T... targets) {
  LineScan s(values);
  bool wide = false;
  (crt_scan_detail::one(s, &wide, targets), ...);
  if (wide) return kCrtScanWide;
  constexpr int kCount = static_cast<int>(sizeof...(T));
  if (s.fields() < kCount) record_values_short(s.fields(), kCount);
  return s.fields();
}

#endif
