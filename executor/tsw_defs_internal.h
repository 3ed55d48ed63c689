// tsw_defs_internal.h - the touch-switch records of a ".def" member and the item
// texts of list boxes and combo boxes.
//
// A switch record ("K1 ...") gives the switch's kind, type and then the
// fields its type carries, its rectangle and its watch index; a list-row
// record ("K2 ...") gives one row of a list box or combo box. The ".def"
// reader (base/def_reader.h) frames the lines and calls the record parsers
// (def_tsw_record, def_tsw_list_record, declared in base/executor_services.h)
// and, once the member is read, build_listbox_items for every box.
#ifndef QV_EXECUTOR_TSW_DEFS_INTERNAL_H
#define QV_EXECUTOR_TSW_DEFS_INTERNAL_H

#include "base/def_cursor.h"
#include "base/def_reader.h"
#include "base/executor_services.h"
#include "base/tsw_records.h"

// Bytes of an item member line: six characters of numbering, then the text.
constexpr int kTswItemLineSize = 1030;
constexpr int kTswItemNumbering = 6;

// The record after its record number: 0, or 1 for a bad record (the fields
// read before the fault keep their values; a list or combo box whose data
// record could not be read whole becomes type 0).
int parse_tsw_def(DefCursor* cursor, TouchSwitch* sw);
int parse_tsw_list_def(DefCursor* cursor, TswWinElem* elem);

// Unlinks the key-in line from its input switch (the line is emptied when
// it showed the link's input).
void keyin_link_clear();
// Links the key-in line to the input switch.
void keyin_link_set(const TouchSwitch* sw);

#endif
