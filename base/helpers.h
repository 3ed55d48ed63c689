// helpers.h - small character, text and time helpers used across the loaders.
#ifndef QV_BASE_HELPERS_H
#define QV_BASE_HELPERS_H

#include <cstddef>
#include <cstdint>

// Packed time byte: 255 is "none"; otherwise bits 4-7 whole seconds and bits
// 0-3 a remainder added to the milliseconds as it is.
constexpr std::uint8_t kPackedTimeNone = 255;

// 255 gives -1; otherwise (bits 4-7) x 1000 + (bits 0-3).
std::int32_t packed_time_to_ms(std::uint8_t packed);
// -1 gives 255; otherwise the low 8 bits of (ms div 1000) x 16 + (ms mod 1000).
// Exact for s x 1000 + r with s, r in 0..15; other values lose their high
// bits (500 becomes 244, which reads back as 15004).
std::uint8_t ms_to_packed_time(std::int16_t ms);

// Changes a character a-z to A-Z in place; others stay.
void char_to_upper(char* c);
// Changes every a-z of a NUL-terminated text to A-Z in place.
void text_to_upper(char* text);
// 1 for a-z, else 0.
int is_lower_alpha(int c);
// True when the first n characters of a and b (or both up to a common NUL)
// are equal without regard to the case of a-z.
bool text_equal_nocase(const char* a, const char* b, std::size_t n);
// Replaces the first LF of text by NUL and returns its position; null when
// the text holds none (the text is then unchanged).
char* cut_newline(char* text);

// The bounded text copy: at most size - 1 characters of text into out, then
// a NUL. Stops at the text's NUL and never reads past size - 1 characters, so
// a fixed field without a terminator copies safely. A null text copies as "";
// size 0 writes nothing.
void copy_text(char* out, std::size_t size, const char* text);

// Equality of two texts ignoring the case of a-z, over at most n characters
// (a NUL in both ends the comparison).
bool text_equal_nocase(const char* a, const char* b, std::size_t n = SIZE_MAX);

#endif
