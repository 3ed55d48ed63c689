// date_texts.h - the controller's clock times, and the date, time and duration
// texts built from field codes and separators, with the year, month and day in
// the system's date order.
#ifndef QV_BASE_DATE_TEXTS_H
#define QV_BASE_DATE_TEXTS_H

#include <cstdint>

#include "base/export.h"

// Field codes of a layout (a list ends at the first 0).
enum DateFieldCode : std::uint8_t {
  kDateCodeYear = 1,       // "%04d"
  kDateCodeShortYear = 2,  // year % 100, "%02d"
  kDateCodeMonth = 3,
  kDateCodeDay = 4,
  kDateCodeHour = 5,
  kDateCodeHours = 6,  // hours of a duration, "%03d" with blanks for leading zeros
  kDateCodeMinute = 7,
  kDateCodeSecond = 8,
};

constexpr int kDateCodeCount = 6;
constexpr int kElapsedCodeCount = 3;
// The result of elapsed_time when the duration reaches 1000 hours, or the
// earlier time lies after the later one.
constexpr std::int32_t kElapsedOverflow = 3600000;

// Times of the controller's clock: seconds since 1970-01-01 00:00:00. Every
// time the runtime keeps, and every difference of two, is 64-bit. A time kept
// in a 32-bit field (the message logs, the history requests, the message
// slots) is an unsigned count of seconds, 1970 to 2106: it is widened without
// its sign (time_of_field) before it becomes a date.
using ClockTime = std::int64_t;
// The controller's clock now.
ClockTime clock_now();
// The time a 32-bit time field holds.
constexpr ClockTime time_of_field(std::uint32_t field) { return field; }

// Date layout of the message-history texts, written by another task of the
// application: six field codes, then six separator characters.
struct LogDateLayout {
  std::uint8_t codes[kDateCodeCount];
  char separators[kDateCodeCount];
};
static_assert(sizeof(LogDateLayout) == 12);
extern "C" QV_EXPORT LogDateLayout LogDateFormat;

// A date and time text of time by six field codes and separators; at most
// size bytes are written (not terminated when it fills them).
void date_time_text(char* out, const std::uint8_t codes[6], const char separators[6], int size,
                    ClockTime time);
// Seconds from earlier to later, or 3600000 when the duration reaches 1000
// hours; keeps the hours, minutes and seconds for elapsed_time_text.
std::int64_t elapsed_time(ClockTime later, ClockTime earlier);
// The text of the last elapsed time by three field codes and separators.
void elapsed_time_text(char* out, const std::uint8_t codes[3], const char separators[3], int size);

// The log's date layout cleared and no elapsed time kept.
void date_texts_reset();

#endif
