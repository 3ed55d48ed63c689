// crtconv_names.cpp - the screen-name conversion lists of "CRTCONV.TXT": read
// at power-on, looked up by the messages that name a screen.
#include "executor/crtconv_names_internal.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "base/alloc.h"
#include "base/archive.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "tovi.h"

namespace {

// MakeScreenNameTbl opens this member twice, first to count the lines and then to read them.
constexpr char kCrtConvMember[] = "CRTCONV.TXT";
// Room for 100 characters and the terminator.
constexpr int kCrtConvLineSize = 101;

}  // namespace

CrtConvNames crtconv_names = {nullptr, nullptr, 0};

namespace {

// ---- "CRTCONV.TXT" ----

int crtconv_line_count() {
  // Reads to the end of the member that is open now, so it has to be opened again before the names
  // can be read.
  char line[kCrtConvLineSize];
  int lines = 0;
  while (archive_read_line(line, sizeof line, 0) == 0) ++lines;
  return lines;
}

// A block of the line's length holding the line without its last character.
char* crtconv_name(const char* line) {
  // A line of 5 characters gives a 5-byte block: 4 characters and the terminator. An empty line
  // gives one byte and an empty name, never a null pointer.
  const std::size_t n = std::strlen(line);
  char* name = static_cast<char*>(checked_malloc(n > 0 ? n : 1));
  if (n > 0) std::memcpy(name, line, n - 1);
  name[n > 0 ? n - 1 : 0] = '\0';
  return name;
}

// Frees the names as well as the two arrays; both arrays must have count entries.
void crtconv_lists_free(char** first, char** second, int count) {
  for (int i = 0; i < count; ++i) {
    f_free(first[i]);
    f_free(second[i]);
  }
  f_free(first);
  f_free(second);
}

}  // namespace

int crtconv_lookup(int direction, const char* name, char* out, std::size_t out_size) {
  // Emptied first, so that each return of 0 leaves out empty.
  if (out_size > 0) out[0] = '\0';
  const CrtConvNames& c = crtconv_names;
  if (name == nullptr || c.first == nullptr || c.second == nullptr) return 0;
  char* const* from = direction == 0 ? c.first : c.second;
  char* const* to = direction == 0 ? c.second : c.first;
  for (int i = 0; i < c.count; ++i) {
    if (from[i] == nullptr || std::strcmp(from[i], name) != 0) continue;
    // With duplicate names the first pair wins.
    copy_text(out, out_size, to[i]);
    return 1;
  }
  return 0;
}

void MakeScreenNameTbl() {
  if (archive_open_member(ZelDatFile, kCrtConvMember, 0) != kArchiveOk) return;
  // Two lines make a pair: 7 lines give 3 pairs and the last line is ignored. The cap keeps the
  // count within its 16-bit field.
  const int count = std::min(crtconv_line_count() / 2, INT16_MAX);
  if (count <= 0) {
    archive_close(0);
    return;
  }
  const auto n = static_cast<std::size_t>(count);
  char** first = static_cast<char**>(checked_calloc(n, sizeof(char*)));
  char** second = static_cast<char**>(checked_calloc(n, sizeof(char*)));
  if (archive_open_member(ZelDatFile, kCrtConvMember, 0) != kArchiveOk) {
    crtconv_lists_free(first, second, count);
    archive_close(0);
    return;
  }
  char line[kCrtConvLineSize];
  for (int i = 0; i < count; ++i) {
    // A failed read yields an empty name, so both arrays stay fully filled.
    if (archive_read_line(line, sizeof line, 0) != 0) line[0] = '\0';
    first[i] = crtconv_name(line);
    if (archive_read_line(line, sizeof line, 0) != 0) line[0] = '\0';
    second[i] = crtconv_name(line);
  }
  archive_close(0);
  // Published only after all pairs are read.
  crtconv_names = {first, second, static_cast<std::int16_t>(count)};
}

void crtconv_names_reset() {
  CrtConvNames& c = crtconv_names;
  if (c.first != nullptr) crtconv_lists_free(c.first, c.second, c.count);
  // Null pointers make a second reset harmless and let crtconv_lookup answer 0.
  c = {nullptr, nullptr, 0};
}
