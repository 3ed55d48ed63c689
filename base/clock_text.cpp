// clock_text.cpp - the order of the date fields and the text of a screen clock.
#include "base/clock_text.h"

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

// A text written piece by piece as snprintf writes one: at most size - 1
// bytes and the NUL after them (nothing at all when size is 0).
class BoundedText {
 public:
  BoundedText(char* out, std::size_t size) : out_(out), size_(size) {}

  void put(char c) {
    if (length_ + 1 < size_) out_[length_++] = c;
  }
  void text(const char* s) {
    for (; *s != '\0'; ++s) put(*s);
  }
  // The value as "%0<width>d" writes it: the sign, zeros up to width, the digits.
  void number(int value, int width) {
    unsigned magnitude =
        value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    char digits[10];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    int zeros = width - count;
    if (value < 0) {
      put('-');
      --zeros;
    }
    for (; zeros > 0; --zeros) put('0');
    while (count > 0) put(digits[--count]);
  }
  void end() {
    if (size_ != 0) out_[length_] = '\0';
  }

 private:
  char* out_;
  std::size_t size_;
  std::size_t length_ = 0;
};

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
  // Written by hand rather than by snprintf: the screen clock writes its text
  // on every refresh.
  BoundedText text(out, size);
  for (std::size_t i = 0; i < kQvDateFormatSize; ++i) {
    if (i != 0) text.put('/');
    const bool year_field = order[i] == kDateFieldYear;
    text.number(year_field ? year : order[i] == kDateFieldMonth ? month : day, year_field ? 4 : 2);
  }
  text.end();
}

void clock_text(char* out, std::size_t size, int kind, const tovi_tm& time) {
  if (size == 0) return;
  char date[kClockTextSize * 2];
  date_text(date, sizeof date, time.tm_year + kTmYearBase, time.tm_mon + 1, time.tm_mday);
  BoundedText text(out, size);
  switch (kind) {
    case kClockTime:
      text.number(time.tm_hour, 2);
      text.put(':');
      text.number(time.tm_min, 2);
      break;
    case kClockDate:
      text.text(date);
      break;
    case kClockDateTime:
      text.text(date);
      text.put(' ');
      text.number(time.tm_hour, 2);
      text.put(':');
      text.number(time.tm_min, 2);
      break;
    default:
      break;
  }
  text.end();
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
