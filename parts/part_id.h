// part_id.h - part identifiers: the class and number of a part, written as
// six digits in the screen data, with a role and a sub-kind.
#ifndef QV_PARTS_PART_ID_H
#define QV_PARTS_PART_ID_H

#include <cstdint>

#include "base/part_records.h"

// Part class of a TQVInput part.
constexpr std::uint8_t kPartClassTqvInput = 11;
// Role that leaves the flags byte as it is.
constexpr int kPartRoleKeep = 255;

// 0, or -1 when the text is not exactly six digits or its class is outside 1
// to 37: sets class, number and flags 0, then the sub-kind unless negative.
int parse_part_id(PartId* id, const char* text, int subkind);
// Writes role & 15 into the low four bits of the flags (255 keeps them).
void part_id_set_role(PartId* id, int role);
// Writes the sub-kind into bits 4 to 6 of the flags.
void part_id_set_subkind(PartId* id, int subkind);
// Bits 4 to 6 of the flags.
int part_id_subkind(const PartId* id);
// 1 when a is of class 11 and a and b have the same class and number.
int is_same_tqvinput(const PartId* a, const PartId* b);

#endif
