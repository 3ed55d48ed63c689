// helpers.cpp - small character, text and time helpers.
#include "base/helpers.h"

#include <cstring>

// Converts times between milliseconds and one packed byte, and upper-cases, cuts, copies and
// compares text in buffers the caller owns. Every case change goes through char_to_upper, so bytes
// outside a-z pass unchanged.
std::int32_t packed_time_to_ms(std::uint8_t packed) {
  if (packed == kPackedTimeNone) return -1;
  return (packed >> 4) * 1000 + (packed & 0x0F);
}

std::uint8_t ms_to_packed_time(std::int16_t ms) {
  if (ms == -1) return kPackedTimeNone;
  // Only the low 8 bits are kept; the conversion to unsigned wraps modulo 256.
  return static_cast<std::uint8_t>((ms / 1000) * 16 + ms % 1000);
}

void char_to_upper(char* c) {
  if (is_lower_alpha(*c)) *c = static_cast<char>(*c - 'a' + 'A');
}

void text_to_upper(char* text) {
  for (char* p = text; *p != '\0'; ++p) char_to_upper(p);
}

int is_lower_alpha(int c) { return c >= 'a' && c <= 'z' ? 1 : 0; }

char* cut_newline(char* text) {
  char* lf = std::strchr(text, '\n');
  if (lf != nullptr) *lf = '\0';
  return lf;
}

void copy_text(char* out, std::size_t size, const char* text) {
  if (size == 0) return;
  if (text == nullptr) text = "";
  std::size_t n = 0;
  // The bound is tested before text[n] is read, and n + 1 leaves room for the NUL: size 4 with
  // "ABCDE" stores "ABC".
  for (; n + 1 < size && text[n] != '\0'; ++n) out[n] = text[n];
  out[n] = '\0';
}

bool text_equal_nocase(const char* a, const char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    char ca = a[i];
    char cb = b[i];
    char_to_upper(&ca);
    char_to_upper(&cb);
    if (ca != cb) return false;
    // Both characters are equal here, so this one test finds the common end.
    if (ca == '\0') return true;
  }
  return true;
}
