// record_notes_internal.h - what a member's reader did not take as written:
// the readers of ".crt" and part members take a record that ends early as if
// its missing values were 0, pass over records a screen does not use and
// stop at the first line that is no record; the member's reader notes each
// for the host (member and line) through data_note.
#ifndef QV_LOADERS_RECORD_NOTES_INTERNAL_H
#define QV_LOADERS_RECORD_NOTES_INTERNAL_H

#include <cstdint>

// A reader read `read` of the `count` values its record kind has; the first
// such read since the last record_short_take is kept.
void record_values_short(int read, int count);
// The kept short read, cleared: true with its counts, false when none.
bool record_short_take(int* read, int* count);
// Notes the kept short read of the record on the line of the member, if
// any: "MEMBER line N: the record "KEY ..." read R of its C values; the
// others are taken as 0". Clears it.
void record_short_note(const char* member, int line_number, const char* line);
// A reader passed over its record without reading it (why: what the note
// says of it, a literal); the first since the last record_skip_note is kept.
void record_skipped(const char* why);
// The kept skip, cleared: its text, or null when none.
const char* record_skip_take();
// Notes the skip of the record on the line of the member:
// "MEMBER line N: the record "KEY ..." WHY; it is skipped".
void record_skip_note(const char* member, int line_number, const char* line, const char* why);
// The records of a member end at line, the last line read_line gave (it
// reads the member's next line, 0 when there is one; *lines counts the
// member's lines read): reads the rest of the member, and when line or a
// line after it holds more than blanks notes those lines:
// "MEMBER line N: "TEXT" is no record; the K lines from it on are not read".
void record_section_end_note(const char* member, const char* line, int (*read_line)(char* line),
                             const std::int32_t* lines);
// No short read or skip kept.
void record_notes_reset();

#endif
