// crt_records.h - the field, message and chart records of the ".crt" member
// (data fields, key fields, text messages, histories, image lamps, graphs,
// meters and charts): their readers and the lists they fill.
//
// The ".crt" reader sizes the load from the header row, decodes each line's
// kind and hands the records of these kinds to the readers below; the
// readers keep their own lists in CrtRecordLists and take data fields and
// key links through the helpers of base/crt_reader.h.
#ifndef QV_BASE_CRT_RECORDS_H
#define QV_BASE_CRT_RECORDS_H

#include "base/crt_reader.h"
#include "base/screen_lists.h"

// Allocates the per-screen slots of the record lists for n screens, every
// slot empty.
void crt_record_slots_alloc(int n);
// Allocates the record lists of a fresh load from load->counts (and the
// no-action slots of its image lamps): 0, or nonzero when the no-action list
// cannot be made.
int crt_record_lists_alloc(CrtLoad* load);
// Prepares a reading again of a kept screen (row) for a language change: the
// positions back at the start of the kept lists.
void crt_record_lists_restart(CrtLoad* load, ScreenListRow* row);

// Readers of the record kinds (0, or nonzero for a bad record).
int crt_field_record_read(CrtLoad* load, int kind, const char* line);    // F FF FN FI FJ FK FS
int crt_message_record_read(CrtLoad* load, int kind, const char* line);  // FT FL FH FM
int crt_chart_record_read(CrtLoad* load, int kind, const char* line);    // G MR MA GT ... PD

// After the records: loads the text-message symbols and places their texts:
// 0, -1 when a symbol member gives no drawing, -2 when the texts of the
// screen pass kCrtMaxTextChars characters.
int crt_record_lists_finish(CrtLoad* load);
// Records the lists of a successful load in the screen's row and slots.
void crt_record_lists_keep(CrtLoad* load, ScreenListRow* row);
// Frees the lists of a load that failed.
void crt_record_lists_drop(CrtLoad* load);
// Releases the record lists of the operated screen kept in row (before its
// data fields are freed).
void crt_record_lists_free(ScreenListRow* row);

#endif
