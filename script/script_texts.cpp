// script_texts.cpp - the object-id lists ("Obid%04X.lst", "Objectid.lst")
// of the property methods and the multi-language text ids ("MLT00000.txt" and
// its language files) of LangCaption.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/mlt_lang.h"
#include "base/text_conv.h"
#include "script/script_data.h"
#include "tovi.h"

namespace {

constexpr std::size_t kSectionLineMax = 264;
constexpr std::size_t kEntryLineMax = 263;
constexpr std::size_t kTextIdLineSize = 152;
constexpr std::size_t kTextIdCountDigits = 5;
constexpr std::size_t kTextIdLengthDigits = 3;
constexpr char kTextIdIndexMember[] = "MLT00000.txt";
constexpr char kTextIdFirstMember[] = "MLT00001.txt";
constexpr char kTextIdLangBase[] = "MLT000.txt";
constexpr char kTextIdNotFound[] = "textid not found";

// Reads a line of at most max characters (the line feed dropped, commas
// read as blanks): 0, 1 for a longer line, or the reader's -1 at the end.
int objectid_line(char* buf, std::size_t max, int channel) {
  char line[kSectionLineMax + 3];
  if (archive_read_line(line, static_cast<std::int32_t>(max + 2), channel) != 0) return -1;
  std::size_t len = std::strlen(line);
  const bool ended = len > 0 && line[len - 1] == '\n';
  if (ended) line[--len] = '\0';
  if (len > max) return 1;
  for (char* c = line; *c != '\0'; ++c) {
    if (*c == ',') *c = ' ';
  }
  std::memcpy(buf, line, len + 1);
  return 0;
}

// Reads a line into buf (size bytes with the terminator) and skips the rest
// of a longer line: false at the end of the member.
bool textid_line(char* buf, std::size_t size, int channel) {
  if (archive_read_line(buf, static_cast<std::int32_t>(size), channel) != 0) return false;
  const std::size_t len = std::strlen(buf);
  if (len == 0 || buf[len - 1] != '\n') {
    for (int c = archive_getc(channel); c != '\n' && c != 255; c = archive_getc(channel)) {
    }
  }
  return true;
}

char* text_copy(const char* text) {
  auto* out = static_cast<char*>(checked_calloc(kTextIdSize, 1));
  copy_text(out, kTextIdSize, text);
  return out;
}

// The id count of "MLT00000.txt", or -1 when it cannot be opened.
int textid_count(int channel) {
  if (!script_member_open(kTextIdIndexMember, channel)) return -1;
  char line[kTextIdLineSize];
  int count = 0;
  if (textid_line(line, sizeof line, channel)) {
    line[kTextIdCountDigits < sizeof line ? kTextIdCountDigits : sizeof line - 1] = '\0';
    count = std::atoi(line);
  }
  archive_close(channel);
  return count;
}

// The text of id on a text-id line, or null when the line holds another id.
const char* textid_match(const char* line, const char* id) {
  const char* blank = std::strchr(line, ' ');
  if (blank == nullptr || blank == line ||
      static_cast<std::size_t>(blank - line) > kTextIdLengthDigits) {
    return nullptr;
  }
  char digits[kTextIdLengthDigits + 1] = {};
  std::memcpy(digits, line, static_cast<std::size_t>(blank - line));
  const std::size_t length = static_cast<std::size_t>(std::atoi(digits));
  const char* at = blank + 1;
  if (std::strlen(id) != length || strnlen(at, length) < length) return nullptr;
  if (std::memcmp(at, id, length) != 0) return nullptr;
  at += length;
  return *at != '\0' ? at + 1 : at;
}

}  // namespace

int objectid_list_read(int object, const char* name, std::size_t name_length, char* value,
                       std::size_t value_size, int channel) {
  if (name == nullptr || value == nullptr || value_size == 0) return -9;
  // Object numbers are 16-bit (signed or not, compared as signed): a number
  // too wide for that has no list, never the list of its low 16 bits.
  if (!fits<std::int16_t>(object) && !fits<std::uint16_t>(object)) return -2;
  char member[16];
  std::snprintf(member, sizeof member, "Obid%04X.lst", static_cast<unsigned>(object) & 0xFFFF);
  if (archive_open_member(ZelDatFile, member, channel) != kArchiveOk &&
      !script_member_open("Objectid.lst", channel)) {
    return -2;
  }
  int result = 0;
  char line[kSectionLineMax + 1];
  for (;;) {
    int rc = objectid_line(line, kSectionLineMax, channel);
    if (rc != 0) {
      result = rc < 0 ? 0 : -2;
      break;
    }
    LineScan scan(line);
    char number_text[16] = {}, count_text[16] = {};
    if (!scan.word(nullptr, 0) || !scan.word(number_text, sizeof number_text) ||
        !scan.word(count_text, sizeof count_text)) {
      continue;
    }
    // A count too wide for int makes the member bad; a section number too
    // wide for 16 bits names no object (it is never its low 16 bits).
    std::int64_t count_wide = 0;
    std::int64_t number = 0;
    if (LineScan(count_text).number(&count_wide) && !fits<int>(count_wide)) {
      result = -2;
      break;
    }
    const int count = static_cast<int>(count_wide);
    static_cast<void>(LineScan(number_text).number(&number));
    const bool match = (fits<std::int16_t>(number) || fits<std::uint16_t>(number)) &&
                       static_cast<std::int16_t>(number) == static_cast<std::int16_t>(object);
    bool done = false;
    for (int i = 0; i < count && !done; ++i) {
      rc = objectid_line(line, kEntryLineMax, channel);
      if (rc != 0) {
        result = rc < 0 ? (match ? rc : 0) : -2;
        done = true;
        break;
      }
      if (!match) continue;
      LineScan entry(line);
      char entry_name[kEntryLineMax + 1] = {};
      char entry_value[kEntryLineMax + 1] = {};
      if (!entry.word(entry_name, sizeof entry_name)) continue;
      entry.word(entry_value, sizeof entry_value);
      if (std::strlen(entry_name) == name_length &&
          std::memcmp(entry_name, name, name_length) == 0) {
        const std::size_t n = std::strlen(entry_value);
        std::memcpy(value, entry_value, n < value_size - 1 ? n : value_size - 1);
        result = 0;
        done = true;
      }
    }
    if (done) break;
  }
  archive_close(channel);
  return result;
}

char* textid_find(const char* id, int current_language, int channel) {
  const int count = textid_count(channel);
  if (count < 0) return text_copy(kTextIdNotFound);
  char member[kTextIdSize];
  if (current_language != 0) {
    char code[kMltLangCodeMax + 1] = {};
    mlt_get_lang_code(NowIdx != -1 ? NowIdx : mlt_default_lang_index(), code);
    std::snprintf(member, sizeof member, "%.6s%s%s", kTextIdLangBase, code, kTextIdLangBase + 6);
  } else {
    copy_text(member, sizeof member, kTextIdFirstMember);
  }
  if (!script_member_open(member, channel)) return text_copy(kTextIdNotFound);
  char* result = nullptr;
  char line[kTextIdLineSize];
  for (int i = 0; i < count && result == nullptr; ++i) {
    if (!textid_line(line, sizeof line, channel)) break;
    const std::size_t len = std::strlen(line);
    if (len > 0 && line[len - 1] == '\n') line[len - 1] = '\0';
    const char* text = textid_match(line, id);
    if (text != nullptr) result = text_copy(text);
  }
  archive_close(channel);
  return result != nullptr ? result : text_copy(kTextIdNotFound);
}

char* lang_caption(const char* id, int current_language, int channel) {
  if (id != nullptr && (current_language == 0 || current_language == 1) &&
      get_mlt_lang_flag() == 1) {
    return textid_find(id, current_language, channel);
  }
  return text_copy(" ");
}

void script_text_free(char* text) {
  if (text != nullptr) f_free(text);
}
