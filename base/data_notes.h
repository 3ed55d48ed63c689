// data_notes.h - notes on the screen data for the task host: a member a load
// asked for and did not find, a record that read fewer values than its kind
// has. The runtime's own messages stay as they are; the host prints each
// note, so that a check of new screen data says what to fix.
#ifndef QV_BASE_DATA_NOTES_H
#define QV_BASE_DATA_NOTES_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

constexpr int kDataNoteRows = 64;
constexpr std::size_t kDataNoteSize = 160;

extern "C" {
// The last notes, note n (counted from 0) in row n % kDataNoteRows, each one
// line; QvDataNoteCount counts the notes written since power-on.
QV_EXPORT extern char QvDataNoteText[kDataNoteRows][kDataNoteSize];
QV_EXPORT extern std::uint32_t QvDataNoteCount;
}

// Writes the next note (printf format, cut to kDataNoteSize - 1 bytes),
// unless it repeats the last one.
void data_note(const char* format, ...) __attribute__((format(printf, 1, 2)));

// No notes.
void data_notes_reset();

#endif
