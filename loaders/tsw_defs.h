// tsw_defs.h - the touch-switch records of a ".def" member and the item
// texts of list boxes and combo boxes.
//
// A switch record ("K1 ...") gives the switch's kind, type and then the
// fields its type carries, its rectangle and its watch index; a list-row
// record ("K2 ...") gives one row of a list box or combo box. The ".def"
// reader (loaders/def_reader.h) frames the lines and calls the record
// parsers and, once the member is read, build_listbox_items for every box.
#ifndef QV_LOADERS_TSW_DEFS_H
#define QV_LOADERS_TSW_DEFS_H

#include "base/tsw_records.h"
#include "loaders/def_cursor.h"

// Bytes of an item member line: six characters of numbering, then the text.
constexpr int kTswItemLineSize = 1030;
constexpr int kTswItemNumbering = 6;

// The record after its record number: 0, or 1 for a bad record (the fields
// read before the fault keep their values; a list or combo box whose data
// record could not be read whole becomes type 0).
int parse_tsw_def(DefCursor* cursor, TouchSwitch* sw);
int parse_tsw_list_def(DefCursor* cursor, TswWinElem* elem);

// Reads a switch record into sw (the cursor at its record number 1): 0, or 1
// for a bad record.
int def_tsw_record(DefCursor* cursor, TouchSwitch* sw);
// Reads a list-row record (the cursor at its record number 2): 0 or 1.
int def_tsw_list_record(DefCursor* cursor, TswWinElem* elem);
// Fills the item texts of a list or combo box whose per-language arrays are
// allocated: 0, or -1 when its item member cannot be read.
int build_listbox_items(TouchSwitch* sw);

#endif
