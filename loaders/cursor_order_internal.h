// cursor_order_internal.h - the order in which the cursor keys visit the text input
// fields of a screen: rows of fields by y, left to right by x, each field
// linked to its neighbours above and below.
#ifndef QV_BASE_CURSOR_ORDER_INTERNAL_H
#define QV_BASE_CURSOR_ORDER_INTERNAL_H

#include <cstdint>

#include "base/data_field_record.h"
#include "base/screen_lists.h"

// Fields that take part: class kFieldInput, data type kFieldTypeText
// (base/data_field_record.h).
constexpr std::uint8_t kFieldClassInput = kFieldInput;

// CursorOrderRow, which the field cursor walks, is defined in
// base/screen_lists.h.

// Builds the cursor order table of the data fields (ended by a row whose
// value cell is null) into *table: nothing when there are no fields or the
// load has no field count, else a table of n + 1 rows (one zero row when no
// field takes part). 0.
int cursor_order_build(CursorOrderRow** table, DataField* fields);

#endif
