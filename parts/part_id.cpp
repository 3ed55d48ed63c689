// part_id.cpp - part identifiers and the position of a displayed part.
#include "parts/part_id.h"

#include "base/signals.h"

namespace {

// Characters of an identifier text: two of class, four of number.
constexpr int kPartIdDigits = 6;
constexpr int kPartIdClassDigits = 2;

// Writes value only after all n characters proved to be digits; a terminator inside the range
// fails the same test.
bool part_id_digits(const char* text, int* value, int from, int n) {
  int v = 0;
  for (int i = from; i < from + n; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    v = v * 10 + (text[i] - '0');
  }
  *value = v;
  return true;
}

}  // namespace

int parse_part_id(PartId* id, const char* text, int subkind) {
  if (id == nullptr || text == nullptr) return -1;
  // Stops at the first terminator, so text[kPartIdDigits] is read only when six characters precede
  // it: "0112" already fails at i = 4.
  for (int i = 0; i < kPartIdDigits; ++i) {
    if (text[i] == '\0') return -1;
  }
  if (text[kPartIdDigits] != '\0') return -1;
  int part_class = 0;
  int number = 0;
  // "110023" gives class 11 and number 23.
  if (!part_id_digits(text, &part_class, 0, kPartIdClassDigits) ||
      !part_id_digits(text, &number, kPartIdClassDigits, kPartIdDigits - kPartIdClassDigits)) {
    return -1;
  }
  if (part_class < 1 || part_class > kPartClassLast) return -1;
  // The record is written only once every check has passed, so a failed parse leaves it as it was.
  // The flags are cleared first because the sub-kind is merged into them.
  id->flags = 0;
  id->part_class = static_cast<std::uint8_t>(part_class);
  id->number = static_cast<std::int16_t>(number);
  if (subkind >= 0) part_id_set_subkind(id, subkind);
  return 0;
}

int part_id_role(const PartId* id) { return id != nullptr ? id->flags & kPartRoleMask : 0; }

void part_id_set_role(PartId* id, int role) {
  if (id == nullptr || role == kPartRoleKeep) return;
  id->flags = static_cast<std::uint8_t>((id->flags & ~kPartRoleMask) | (role & kPartRoleMask));
}

int part_id_set_subkind(PartId* id, int subkind) {
  if (id == nullptr) return 0;
  if (subkind != kPartRoleKeep) {
    // Only the sub-kind bits change: flags 0x81 with sub-kind 3 become 0xB1.
    id->flags = static_cast<std::uint8_t>((id->flags & ~kPartSubkindMask) |
                                          ((subkind << kPartSubkindShift) & kPartSubkindMask));
  }
  return id->flags;
}

int part_id_subkind(const PartId* id) {
  return id != nullptr ? (id->flags & kPartSubkindMask) >> kPartSubkindShift : 0;
}

int part_id_equal(const PartId* a, const PartId* b) {
  if (a == nullptr || b == nullptr) return 0;
  return a->part_class == b->part_class && a->number == b->number ? 1 : 0;
}

int is_same_tqvinput(const PartId* a, const PartId* b) {
  // Testing a alone is enough, since part_id_equal also requires equal classes.
  if (a == nullptr || a->part_class != kPartClassTqvInput) return 0;
  return part_id_equal(a, b);
}

int part_position(const DispPartRec* part, PartPos* out) {
  int index = 0;
  if (part->pos_source.flags != 0) {
    index = read_signal_word(part->pos_source.flags, &part->pos_source.location);
  }
  // A part with one position accepts only index 0, and a count of 0 always fails. *out is not
  // written on failure.
  if (part->positions == nullptr || index < 0 || index > part->pos_count - 1) return -1;
  *out = part->positions[part->pos_count > 1 ? index : 0];
  return index;
}
