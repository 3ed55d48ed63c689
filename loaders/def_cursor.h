// def_cursor.h - the record tokenizer of the screen-definition members.
//
// A record of a ".def" or ".mcd" member is one NUL-terminated line that may
// still hold its line feed. A DefCursor is the position of the next character
// to read; every reader takes the address of the caller's cursor, moves it
// over its token and then over the blanks (spaces and tabs) after it.
// Numbers are decimal with an optional sign and a magnitude of at most 32767
// (255 for bytes); words end at a blank, a line feed or the end of the text.
#ifndef QV_BASE_DEF_CURSOR_H
#define QV_BASE_DEF_CURSOR_H

#include <cstdint>

using DefCursor = const char*;

// Results of the readers.
enum DefTokenResult : int {
  kDefTokenOk = 0,
  kDefTokenNone = 1,     // nothing of the kind at the position
  kDefTokenTooLong = 2,  // a word or text longer than its field, a number too large,
                         // or a quoted text not closed on its line
};

// Largest magnitude of a number and of a byte.
constexpr std::int32_t kDefIntMax = 32767;
constexpr std::int32_t kDefByteMax = 255;

// Moves over blanks and tabs.
void def_skip_blanks(DefCursor* cursor);

// Copies the characters up to the next blank, line feed or end of text into
// out (max + 1 bytes); a tab belongs to the word. kDefTokenOk (blanks after
// it skipped); kDefTokenNone with out empty; kDefTokenTooLong with the first
// max characters in out and the cursor left inside the word.
int def_get_word(char* out, DefCursor* cursor, int max);

// Reads a text in double quotes into out (max + 1 bytes). Inside it a
// backslash takes the next character as it is, and a Shift-JIS lead byte
// takes its second byte as it is. kDefTokenOk with the cursor past the
// closing quote and the blanks after it; kDefTokenNone when the cursor is not
// at a double quote; kDefTokenTooLong when the text is not closed before the
// line feed or the end of the text, or holds more than max characters.
int def_get_quoted(char* out, DefCursor* cursor, int max);

// Reads a number into out. kDefTokenOk; kDefTokenNone when no digit follows
// (a sign alone is consumed); kDefTokenTooLong when the magnitude passes
// 32767 (every digit consumed). out changes only on kDefTokenOk; the number
// ends at the first character that is not a digit, and the blanks after it
// are skipped in every case.
int def_get_int(std::int32_t* out, DefCursor* cursor);
// The same into a 16-bit field.
int def_get_short(std::int16_t* out, DefCursor* cursor);
// The same for a byte: magnitude at most 255, stored in its low 8 bits (so
// -1 and 255 store the same byte).
int def_get_byte(std::uint8_t* out, DefCursor* cursor);
// kDefTokenNone without consuming anything when the text at the cursor is a
// digit followed by "PC_" (a PMC signal name); otherwise def_get_short.
int def_get_short_or_pc(std::int16_t* out, DefCursor* cursor);

#endif
