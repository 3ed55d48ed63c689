// record_notes.cpp - short records of the ".crt" and part members, noted for
// the host.
#include "loaders/record_notes_internal.h"

#include "loaders/crt_scan_internal.h"

#include <cstdint>
#include <cstring>

#include "base/data_notes.h"

namespace {

bool short_kept = false;
bool byte_refused = false;
int short_read = 0;
int short_count = 0;

}  // namespace

void record_values_short(int read, int count) {
  if (short_kept) return;
  short_kept = true;
  short_read = read;
  short_count = count;
}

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
  // The record's keyword and what follows it, on one line, cut short.
  const std::size_t length = std::strcspn(line, "\r\n");
  data_note("%s line %d: the record \"%.*s\" reads %d of its %d values; the others are taken as 0",
            member, line_number, static_cast<int>(length < 40 ? length : 40), line, read, count);
}

void record_notes_reset() {
  short_kept = false;
  byte_refused = false;
  short_read = 0;
  short_count = 0;
}

std::uint8_t record_byte(int v) {
  if (v < 0 || v > UINT8_MAX) {
    byte_refused = true;
    return 0;
  }
  return static_cast<std::uint8_t>(v);
}

bool record_byte_refused() {
  const bool refused = byte_refused;
  byte_refused = false;
  return refused;
}
