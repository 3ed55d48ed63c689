// record_notes_internal.h - the values a record's reader found missing: the
// readers of ".crt" and part members take a record that ends early as if
// its missing values were 0, and the member's reader notes it for the host
// (member and line) through data_note.
#ifndef QV_LOADERS_RECORD_NOTES_INTERNAL_H
#define QV_LOADERS_RECORD_NOTES_INTERNAL_H

// A reader read `read` of the `count` values its record kind has; the first
// such read since the last record_short_take is kept.
void record_values_short(int read, int count);
// The kept short read, cleared: true with its counts, false when none.
bool record_short_take(int* read, int* count);
// Notes the kept short read of the record on the line of the member, if
// any: "MEMBER line N: the record "KEY ..." read R of its C values; the
// others are taken as 0". Clears it.
void record_short_note(const char* member, int line_number, const char* line);
// No short read kept.
void record_notes_reset();

#endif
