// def_cursor.cpp - the record tokenizer of the screen-definition members.
#include "loaders/def_cursor.h"

#include <cstring>

namespace {

constexpr char kPmcNameTag[] = "PC_";

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Shift-JIS lead bytes of a double-byte character in a quoted text.
bool is_sjis_lead(char c) {
  const auto b = static_cast<unsigned char>(c);
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEA);
}

// Reads a signed decimal number of magnitude at most limit into *out.
int def_number(std::int32_t* out, DefCursor* cursor, std::int32_t limit) {
  const char* p = *cursor;
  bool negative = false;
  if (*p == '-' || *p == '+') negative = *p++ == '-';
  int result = kDefTokenNone;
  std::int32_t value = 0;
  for (; is_digit(*p); ++p) {
    if (result == kDefTokenTooLong) continue;  // the rest of the digits is consumed
    result = kDefTokenOk;
    const int digit = *p - '0';
    if (value > limit / 10 || value * 10 + digit > limit) {
      result = kDefTokenTooLong;
      continue;
    }
    value = value * 10 + digit;
  }
  *cursor = p;
  def_skip_blanks(cursor);
  if (result == kDefTokenOk) *out = negative ? -value : value;
  return result;
}

}  // namespace

void def_skip_blanks(DefCursor* cursor) {
  while (is_blank(**cursor)) ++*cursor;
}

int def_get_word(char* out, DefCursor* cursor, int max) {
  const char* p = *cursor;
  int n = 0;
  for (; *p != '\0' && *p != ' ' && *p != '\n'; ++p) {
    if (n == max) {
      out[n] = '\0';
      *cursor = p;
      return kDefTokenTooLong;
    }
    out[n++] = *p;
  }
  out[n] = '\0';
  *cursor = p;
  if (n == 0) return kDefTokenNone;
  def_skip_blanks(cursor);
  return kDefTokenOk;
}

int def_get_quoted(char* out, DefCursor* cursor, int max) {
  const char* p = *cursor;
  out[0] = '\0';
  if (*p != '"') return kDefTokenNone;
  ++p;
  int n = 0;
  for (;;) {
    char c = *p;
    if (c == '"') break;
    if (c == '\0' || c == '\n') {
      out[n] = '\0';
      *cursor = p;
      return kDefTokenTooLong;
    }
    if (is_sjis_lead(c)) {
      // The second byte is taken as it is, even a quote or a backslash; a
      // character that does not fit whole ends the text as too long.
      if (p[1] == '\0' || n + 2 > max) {
        out[n] = '\0';
        *cursor = p;
        return kDefTokenTooLong;
      }
      out[n++] = c;
      out[n++] = p[1];
      p += 2;
      continue;
    }
    if (c == '\\') {
      c = p[1];
      if (c == '\0' || c == '\n') {  // a backslash at the end of the line
        out[n] = '\0';
        *cursor = p + 1;
        return kDefTokenTooLong;
      }
      ++p;
    }
    if (n == max) {
      out[n] = '\0';
      *cursor = p;
      return kDefTokenTooLong;
    }
    out[n++] = c;
    ++p;
  }
  out[n] = '\0';
  *cursor = p + 1;
  def_skip_blanks(cursor);
  return kDefTokenOk;
}

int def_get_int(std::int32_t* out, DefCursor* cursor) {
  return def_number(out, cursor, kDefIntMax);
}

int def_get_short(std::int16_t* out, DefCursor* cursor) {
  std::int32_t v = 0;
  const int result = def_number(&v, cursor, kDefIntMax);
  if (result == kDefTokenOk) *out = static_cast<std::int16_t>(v);
  return result;
}

int def_get_byte(std::uint8_t* out, DefCursor* cursor) {
  std::int32_t v = 0;
  const int result = def_number(&v, cursor, kDefByteMax);
  if (result == kDefTokenOk) *out = static_cast<std::uint8_t>(v);
  return result;
}

int def_get_short_or_pc(std::int16_t* out, DefCursor* cursor) {
  const char* p = *cursor;
  if (is_digit(p[0]) && std::strncmp(p + 1, kPmcNameTag, sizeof kPmcNameTag - 1) == 0) {
    return kDefTokenNone;
  }
  return def_get_short(out, cursor);
}
