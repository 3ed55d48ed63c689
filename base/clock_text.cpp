// clock_text.cpp - the order of the date fields and the text of a screen clock.
#include "base/clock_text.h"

#include <cstdio>
#include <cstring>

#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/screen_index.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_output.h"

namespace {

constexpr int kTmYearBase = 1900;

// The stored code of an argument code: 2 (month) is stored as 3, 3 (day) as
// 4; 0 for a code outside 1..4.
std::uint8_t date_field_code(std::int32_t code) {
  switch (code) {
    case 1:
      return kDateFieldYear;
    case 2:
      return kDateFieldMonth;
    case 3:
    case 4:
      return kDateFieldDay;
    default:
      return 0;
  }
}

// True when the stored order names each field once.
bool date_order_valid(const std::uint8_t* order) {
  unsigned seen = 0;
  for (std::size_t i = 0; i < kQvDateFormatSize; ++i) {
    const std::uint8_t c = order[i];
    if (c != kDateFieldYear && c != kDateFieldMonth && c != kDateFieldDay) return false;
    seen |= 1u << c;
  }
  return seen == (1u << kDateFieldYear | 1u << kDateFieldMonth | 1u << kDateFieldDay);
}

}  // namespace

int set_date_format(std::int32_t /*unused1*/, std::int32_t /*unused2*/, std::int32_t first,
                    std::int32_t second, std::int32_t third) {
  const std::uint8_t a = date_field_code(first);
  const std::uint8_t b = date_field_code(second);
  const std::uint8_t c = date_field_code(third);
  int result = 0;
  if (a == 0 || a == b || a == c) {
    result = kDateFormatBadFirst;
  } else if (b == 0 || b == c) {
    result = kDateFormatBadSecond;
  } else if (c == 0) {
    result = kDateFormatBadThird;
  }
  QV_dateformat[0] = result == 0 ? a : 0;
  QV_dateformat[1] = result == 0 ? b : 0;
  QV_dateformat[2] = result == 0 ? c : 0;
  return result;
}

void date_text(char* out, std::size_t size, int year, int month, int day) {
  static constexpr std::uint8_t kDefaultOrder[kQvDateFormatSize] = {kDateFieldYear, kDateFieldMonth,
                                                                    kDateFieldDay};
  const std::uint8_t* order =
      QV_dateformat[0] != 0 && date_order_valid(QV_dateformat) ? QV_dateformat : kDefaultOrder;
  int value[kQvDateFormatSize];
  const char* format[kQvDateFormatSize];
  for (std::size_t i = 0; i < kQvDateFormatSize; ++i) {
    value[i] = order[i] == kDateFieldYear ? year : order[i] == kDateFieldMonth ? month : day;
    format[i] = order[i] == kDateFieldYear ? "%04d" : "%02d";
  }
  char field[kQvDateFormatSize][12];
  for (std::size_t i = 0; i < kQvDateFormatSize; ++i) {
    std::snprintf(field[i], sizeof field[i], format[i], value[i]);
  }
  std::snprintf(out, size, "%s/%s/%s", field[0], field[1], field[2]);
}

void clock_text(char* out, std::size_t size, int kind, const tovi_tm& time) {
  if (size == 0) return;
  char date[kClockTextSize * 2];
  date_text(date, sizeof date, time.tm_year + kTmYearBase, time.tm_mon + 1, time.tm_mday);
  switch (kind) {
    case kClockTime:
      std::snprintf(out, size, "%02d:%02d", time.tm_hour, time.tm_min);
      break;
    case kClockDate:
      std::snprintf(out, size, "%s", date);
      break;
    case kClockDateTime:
      std::snprintf(out, size, "%s %02d:%02d", date, time.tm_hour, time.tm_min);
      break;
    default:
      out[0] = '\0';
  }
}

void clock_text_now(char* out, std::size_t size, int kind) {
  const tovi_time_t now = f_time(nullptr);
  const tovi_tm* time = f_localtime(&now);
  if (time == nullptr) {
    if (size != 0) out[0] = '\0';
    return;
  }
  clock_text(out, size, kind, *time);
}
