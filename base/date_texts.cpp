// date_texts.cpp - date, time and duration texts of the message histories.
#include "base/date_texts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "base/sram.h"
#include "tovi.h"

// ---- exported words ----

LogDateLayout LogDateFormat = {};

namespace {

constexpr int kTmYearBase = 1900;
constexpr int kSecondsPerMinute = 60;
constexpr int kMinutesPerHour = 60;
constexpr int kHoursPerDay = 24;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerDay = 86400;
constexpr int kElapsedHoursMax = 1000;  // a duration of this many hours overflows
// Room for the longest text: six fields of four digits and their separators.
constexpr int kDateTextMax = 64;

// The fields of the last elapsed_time.
struct ElapsedKept {
  int hours;
  int minutes;
  int seconds;
};
ElapsedKept elapsed_kept = {};

// A text under construction, bounded by its buffer.
struct DateTextBuf {
  char text[kDateTextMax] = {};
  int length = 0;

  void append(const char* s) {
    for (; *s != '\0' && length < kDateTextMax - 1; ++s) text[length++] = *s;
  }
  void append_char(char c) {
    if (c != '\0' && length < kDateTextMax - 1) text[length++] = c;
  }
};

// Copies the text into out: at most size bytes, terminated when there is
// room for the terminator.
void date_text_copy(const DateTextBuf& b, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  const int n = std::min(b.length, size);
  std::memcpy(out, b.text, static_cast<std::size_t>(n));
  if (n < size) out[n] = '\0';
}

bool date_code_is_date(std::uint8_t code) { return code >= kDateCodeYear && code <= kDateCodeDay; }

// Puts the system's date order over the first run of three date codes; a
// two-digit year stays two-digit.
void date_order_apply(std::uint8_t* codes) {
  if (QV_dateformat[0] == 0) return;
  int i = 0;
  while (i <= kDateCodeCount - 3 && !date_code_is_date(codes[i])) ++i;
  if (i > kDateCodeCount - 3) return;
  if (!date_code_is_date(codes[i + 1]) || !date_code_is_date(codes[i + 2])) return;
  const bool short_year = codes[i] == kDateCodeShortYear || codes[i + 1] == kDateCodeShortYear ||
                          codes[i + 2] == kDateCodeShortYear;
  for (int k = 0; k < 3; ++k) codes[i + k] = QV_dateformat[k];
  if (!short_year) return;
  for (int k = 0; k < 3; ++k) {
    if (codes[i + k] == kDateCodeYear) {
      codes[i + k] = kDateCodeShortYear;
      return;
    }
  }
}

// The text of one field of a date text; false for a code that names none. A
// time without its broken-down fields (time 0) gives stars.
bool date_field_text(std::uint8_t code, const tovi_tm* tm, char* out, std::size_t size) {
  int value = 0;
  const char* format = "%02d";
  const char* stars = "**";
  switch (code) {
    case kDateCodeYear:
      value = tm != nullptr ? tm->tm_year + kTmYearBase : 0;
      format = "%04d";
      stars = "****";
      break;
    case kDateCodeShortYear:
      value = tm != nullptr ? (tm->tm_year + kTmYearBase) % 100 : 0;
      break;
    case kDateCodeMonth:
      value = tm != nullptr ? tm->tm_mon + 1 : 0;
      break;
    case kDateCodeDay:
      value = tm != nullptr ? tm->tm_mday : 0;
      break;
    case kDateCodeHour:
      value = tm != nullptr ? tm->tm_hour : 0;
      break;
    case kDateCodeMinute:
      value = tm != nullptr ? tm->tm_min : 0;
      break;
    case kDateCodeSecond:
      value = tm != nullptr ? tm->tm_sec : 0;
      break;
    default:
      return false;
  }
  if (tm == nullptr) {
    std::snprintf(out, size, "%s", stars);
  } else {
    std::snprintf(out, size, format, value);
  }
  return true;
}

// The local time of t, false when it has none.
bool date_local_time(ClockTime t, tovi_tm* out) {
  const tovi_time_t time = t;
  const tovi_tm* tm = f_localtime(&time);
  if (tm == nullptr) return false;
  *out = *tm;
  return true;
}

int date_year_days(int year) {
  const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
  return leap ? 366 : 365;
}

}  // namespace

ClockTime clock_now() { return f_time(nullptr); }

void date_time_text(char* out, const std::uint8_t codes[6], const char separators[6], int size,
                    ClockTime time) {
  std::uint8_t c[kDateCodeCount];
  std::memcpy(c, codes, sizeof c);
  date_order_apply(c);
  tovi_tm tm{};
  const tovi_tm* fields = time != 0 && date_local_time(time, &tm) ? &tm : nullptr;
  DateTextBuf b;
  for (int k = 0; k < kDateCodeCount && c[k] != 0; ++k) {
    char field[16];
    if (!date_field_text(c[k], fields, field, sizeof field)) continue;
    b.append(field);
    if (k + 1 < kDateCodeCount && c[k + 1] != 0) b.append_char(separators[k]);
  }
  date_text_copy(b, out, size);
}

std::int64_t elapsed_time(ClockTime later, ClockTime earlier) {
  tovi_tm a{};
  tovi_tm b{};
  const bool broken = date_local_time(later, &a) && date_local_time(earlier, &b);
  int seconds = a.tm_sec - b.tm_sec;
  int minutes = a.tm_min - b.tm_min;
  int hours = a.tm_hour - b.tm_hour;
  int days = a.tm_yday - b.tm_yday;
  int years = a.tm_year - b.tm_year;
  if (seconds < 0) {
    seconds += kSecondsPerMinute;
    --minutes;
  }
  if (minutes < 0) {
    minutes += kMinutesPerHour;
    --hours;
  }
  if (hours < 0) {
    hours += kHoursPerDay;
    --days;
  }
  if (days < 0) {
    days += date_year_days(b.tm_year + kTmYearBase);
    --years;
  }
  if (!broken || years != 0 || days < 0 || days * kHoursPerDay + hours >= kElapsedHoursMax) {
    elapsed_kept = {kElapsedHoursMax, 0, 0};
    return kElapsedOverflow;
  }
  elapsed_kept = {days * kHoursPerDay + hours, minutes, seconds};
  return seconds + kSecondsPerMinute * minutes + kSecondsPerHour * hours + kSecondsPerDay * days;
}

void elapsed_time_text(char* out, const std::uint8_t codes[3], const char separators[3], int size) {
  const bool overflow = elapsed_kept.hours >= kElapsedHoursMax;
  DateTextBuf b;
  for (int k = 0; k < kElapsedCodeCount && codes[k] != 0; ++k) {
    int value = 0;
    const char* format = "%02d";
    const char* stars = "**";
    switch (codes[k]) {
      case kDateCodeHours:
        // The hours with blanks in place of their leading zeros.
        value = elapsed_kept.hours;
        format = "%3d";
        stars = "***";
        break;
      case kDateCodeMinute:
        value = elapsed_kept.minutes;
        break;
      case kDateCodeSecond:
        value = elapsed_kept.seconds;
        break;
      default:
        continue;
    }
    char field[16];
    if (overflow) {
      std::snprintf(field, sizeof field, "%s", stars);
    } else {
      std::snprintf(field, sizeof field, format, value);
    }
    b.append(field);
    b.append_char(separators[k]);
  }
  date_text_copy(b, out, size);
}

void date_texts_reset() {
  LogDateFormat = {};
  elapsed_kept = {};
}
