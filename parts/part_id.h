// part_id.h - part identifiers: the class and number of a part, written as
// six digits in the screen data, with a role and a sub-kind.
#ifndef QV_PARTS_PART_ID_H
#define QV_PARTS_PART_ID_H

#include <cstdint>

#include "base/part_records.h"

// Part classes named by the code.
constexpr std::uint8_t kPartClassLabel = 6;
constexpr std::uint8_t kPartClassTqvInput = 11;
constexpr std::uint8_t kPartClassRadio = 32;
constexpr std::uint8_t kPartClassLast = 37;
// Largest part number.
constexpr int kPartNumberMax = 9999;
// Role that leaves the flags byte as it is (also the sub-kind that does).
constexpr int kPartRoleKeep = 255;
// Bits of the flags byte.
constexpr std::uint8_t kPartRoleMask = 0x0F;
constexpr std::uint8_t kPartSubkindMask = 0x70;
constexpr int kPartSubkindShift = 4;
constexpr std::uint8_t kPartChanged = 0x80;

// Roles a loader gives a part.
enum PartRole : int {
  kRoleNone = 0,
  kRoleLive = 1,         // found by the lookups; its properties can be changed
  kRoleStatic = 2,       // getters answer -10
  kRoleHidden = 3,       // no property row; not drawn by the state machine
  kRoleLookupOnly = 4,   // found by the lookups; getters answer -10
  kRoleGroupState = 5,   // keeps a group state
  kRoleGroupHidden = 6,  // as kRoleHidden
  kRoleInputFirst = 8,   // the earlier piece of a two-part TQVInput
  kRoleInterlock = 9,    // locks property changes while its interlock is on
};

// 0, or -1 when id or text is null, the text is not exactly six digits or its
// class is outside 1 to 37: sets class, number and flags 0, then the sub-kind
// unless negative.
int parse_part_id(PartId* id, const char* text, int subkind);
// The role nibble (0 for null).
int part_id_role(const PartId* id);
// Writes role & 15 into the low four bits of the flags (255 keeps them).
void part_id_set_role(PartId* id, int role);
// Writes the sub-kind & 7 into bits 4 to 6 of the flags (255 keeps them);
// the flags byte (0 for null).
int part_id_set_subkind(PartId* id, int subkind);
// Bits 4 to 6 of the flags (0 for null).
int part_id_subkind(const PartId* id);
// 1 when class and number are equal (the flags are not compared).
int part_id_equal(const PartId* a, const PartId* b);
// 1 when a is of class 11 and a and b have the same class and number.
int is_same_tqvinput(const PartId* a, const PartId* b);

// Index of the position a displayed part stands at, with the position in
// *out: the value of its position source (0 without one); -1 when that index
// is not one of its positions.
int part_position(const DispPartRec* part, PartPos* out);

#endif
