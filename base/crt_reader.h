// crt_reader.h - the ".crt" screen member reader.
#ifndef QV_BASE_CRT_READER_H
#define QV_BASE_CRT_READER_H

#include <cstdint>

struct FieldPartRec;

// Reads the operated screen's ".crt" member (name), or makes its kept lists
// current when its Cache byte is set and it is loaded. 0 loaded; -1 the
// member cannot be opened or its header read, or a text-message symbol is
// missing; -2 a bad record, too many characters or no room for the no-action
// slots. The screen's part records go to *part_slot.
std::int16_t crt_file_load(const char* name, FieldPartRec** part_slot, int mode,
                           std::int16_t* ctrl_words);

#endif
