// record_notes.cpp - what the readers of ".crt", ".def" and part members did
// not take as written, noted for the host.
#include "loaders/record_notes_internal.h"

#include "loaders/crt_scan_internal.h"

#include <cstdint>
#include <cstring>

#include "base/data_notes.h"
#include "loaders/crt_kinds.h"

namespace {

// Tells whether the two counts below hold a kept read; a count of 0 could not, since a record may
// read no value at all.
bool short_kept = false;
bool byte_refused = false;
int short_read = 0;
int short_count = 0;
const char* skip_why = nullptr;

// The record's keyword and what follows it, on one line, cut short.
int shown_length(const char* line) {
  // Stops at the line end or the terminating null, so a line without a newline is measured too.
  const std::size_t length = std::strcspn(line, "\r\n");
  return static_cast<int>(length < 40 ? length : 40);
}

// A line of nothing but blanks (or the end-of-file mark).
bool blank_line(const char* line) { return line[std::strspn(line, " \t\r\n\x1a")] == '\0'; }

}  // namespace

void record_values_short(int read, int count) {
  if (short_kept) return;
  short_kept = true;
  short_read = read;
  short_count = count;
}

// Leaves the caller's counts untouched when nothing is kept. parse_symbol_record calls it before
// parsing, so that a short read left by an earlier record is not noted against the new one.
bool record_short_take(int* read, int* count) {
  const bool kept = short_kept;
  if (kept) {
    *read = short_read;
    *count = short_count;
  }
  short_kept = false;
  return kept;
}

void record_short_note(const char* member, int line_number, const char* line) {
  int read = 0;
  int count = 0;
  if (!record_short_take(&read, &count)) return;
  data_note("%s line %d: the record \"%.*s\" reads %d of its %d values; the others are taken as 0",
            member, line_number, shown_length(line), line, read, count);
}

// Keeps the pointer, not a copy, so the text must stay valid until it is taken.
void record_skipped(const char* why) {
  if (skip_why == nullptr) skip_why = why;
}

const char* record_skip_take() {
  const char* why = skip_why;
  skip_why = nullptr;
  return why;
}

void record_skip_note(const char* member, int line_number, const char* line, const char* why) {
  data_note("%s line %d: the record \"%.*s\" %s; it is skipped", member, line_number,
            shown_length(line), line, why);
}

void record_section_end_note(const char* member, const char* line, int (*read_line)(char* line),
                             const std::int32_t* lines) {
  // Taken before the loop, because read_line advances the counter behind lines.
  const std::int32_t first = *lines;
  bool content = !blank_line(line);
  char rest[kCrtLineSize];
  while (read_line(rest) == 0) content = content || !blank_line(rest);
  // Blank trailing lines give no note, but the member has still been read to its end.
  if (!content) return;
  if (*lines == first) {
    data_note("%s line %d: \"%.*s\" is no record; it is not read", member, static_cast<int>(first),
              shown_length(line), line);
    return;
  }
  data_note("%s line %d: \"%.*s\" is no record; the %d lines from it on are not read", member,
            static_cast<int>(first), shown_length(line), line,
            static_cast<int>(*lines - first + 1));
}

void record_notes_reset() {
  short_kept = false;
  byte_refused = false;
  short_read = 0;
  short_count = 0;
  skip_why = nullptr;
}

// 255 passes unchanged, while 256 or -1 gives 0 and sets the flag. As 0 is also a valid value,
// only record_byte_refused tells the two apart.
std::uint8_t record_byte(int v) {
  if (v < 0 || v > UINT8_MAX) {
    byte_refused = true;
    return 0;
  }
  return static_cast<std::uint8_t>(v);
}

// Clears the flag on reading, so one answer covers all conversions since the previous call.
bool record_byte_refused() {
  const bool refused = byte_refused;
  byte_refused = false;
  return refused;
}
