// mcd_reader.h - the ".mcd" member of a screen: its switched-text fields,
// switched-attribute fields and displayed parts.
//
// The member of the operated screen is read after its ".def" and ".crt"
// members. Line 1 holds ten counts; the rows of each group follow. The
// counts bound every array the reader fills: a row that would pass one is a
// bad row. The records are kept in the screen's rows of field_str_list,
// field_attr_list and disp_parts_list with their companion tables
// (base/def_tables.h) until the screen is released.
#ifndef QV_LOADERS_MCD_READER_H
#define QV_LOADERS_MCD_READER_H

#include <cstdint>

#include "base/def_tables.h"

// Bytes of the member's line buffer.
constexpr int kMcdLineSize = 2560;

// Results of the readers.
enum McdResult : int {
  kMcdOk = 0,
  kMcdNoMemory = -1,    // also: the screen's no-action list is full
  kMcdUnresolved = -2,  // a variable or field name that does not resolve
  kMcdNoSymbol = -3,    // a symbol member that cannot be opened
  kMcdBadRow = -5,      // member missing, a row missing or bad, a count passed
  kMcdRewind = -6,      // the rewind after the first pass failed
};

// Loads the ".mcd" member of the operated screen: 0, or the result of the
// step that failed, with the step's text on the console. A screen whose
// Cache byte and McdFlg byte are both set is not read again: only its
// no-action signals are.
std::int16_t mcd_data_load(const char* member);

// ---- the release of a screen's records ----

// Releases the ".mcd" records of the operated screen (switched texts and
// attributes, displayed parts with their drawings, property rows). Counts
// and loaded flags stay: the next load overwrites them.
void free_def_tables();

// Frees the screen's property rows (both lists), after its drawing has been
// given back the texts the rows lent it.
void prop_rows_release(std::int32_t screen);

// The parts of that release: the texts of the condition rows of the
// screen's text-form switched-text fields, and the drawings of its displayed
// parts with their symbol-file records.
void field_str_texts_free(std::int32_t screen);
void disp_part_drawings_free(std::int32_t screen);
// Clears the drawn flag of every displayed part, so that the next update
// draws each part again.
void disp_parts_drawn_clear(DispPartsList* parts);

#endif
