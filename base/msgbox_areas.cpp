// msgbox_areas.cpp - the message-kind table "MSGCKIND.txt": the text kind of
// each indirectly given data-field text kind, for the current language.
#include "base/msgbox_areas.h"

#include <cstring>

#include "base/alloc.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"

namespace {

constexpr char kMsgKindsMember[] = "MSGCKIND.txt";
// Bytes of the line buffer of the member (41 characters and the NUL).
constexpr int kMsgKindLineSize = 42;
// The digits of the languages stand this many columns apart.
constexpr int kMsgKindLanguageColumns = 2;

// The kind of the current language on an entry line: the digit at its
// column (column 0 before any language); any other character gives 0.
std::uint8_t msgckind_digit(const char* line) {
  const int column = NowIdx > 0 ? kMsgKindLanguageColumns * NowIdx : 0;
  if (column >= static_cast<int>(std::strlen(line))) return 0;
  const char c = line[column];
  return c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0;
}

}  // namespace

std::int16_t msgckind_read(std::uint8_t** table, std::int32_t* count) {
  *table = nullptr;
  *count = 0;
  if (memfile_open(kMsgKindsMember, "r") == 0) return kMsgKindsAbsent;
  char line[kMsgKindLineSize] = {};
  std::int32_t n = 0;
  std::int16_t result = 0;
  if (memfile_gets(line, sizeof line) == nullptr) {
    result = -1;
  } else if (!LineScan(line).number_saturated(&n) || n < 0) {
    n = 0;
  }
  *table = static_cast<std::uint8_t*>(checked_calloc(n > 0 ? static_cast<std::size_t>(n) : 1, 1));
  *count = n;
  for (std::int32_t k = 0; k < n && result == 0; ++k) {
    std::memset(line, 0, sizeof line);
    if (memfile_gets(line, sizeof line) == nullptr) {
      result = -1;
    } else {
      (*table)[k] = msgckind_digit(line);
    }
  }
  memfile_close();
  return result;
}
