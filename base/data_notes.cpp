// data_notes.cpp - the exported notes on the screen data.
#include "base/data_notes.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

char QvDataNoteText[kDataNoteRows][kDataNoteSize] = {};
std::uint32_t QvDataNoteCount = 0;

void data_note(const char* format, ...) {
  char text[kDataNoteSize];
  std::va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  // A note that repeats the last one (a member read again for the next
  // part that names it) is not written again.
  if (QvDataNoteCount > 0 &&
      std::strcmp(text, QvDataNoteText[(QvDataNoteCount - 1) % kDataNoteRows]) == 0) {
    return;
  }
  std::memcpy(QvDataNoteText[QvDataNoteCount % kDataNoteRows], text, sizeof text);
  ++QvDataNoteCount;
}

void data_notes_reset() {
  for (char* row : QvDataNoteText) row[0] = '\0';
  QvDataNoteCount = 0;
}
