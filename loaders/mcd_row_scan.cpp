// mcd_row_scan.cpp - the token readers of a ".mcd" row: words, numbers,
// bits and condition entries, and the variables its names resolve to.
#include <cstring>

#include "base/memfile.h"
#include "datafunc/var_names.h"
#include "loaders/def_cursor.h"
#include "loaders/mcd_reader.h"
#include "loaders/mcd_reader_internal.h"

namespace mcd_detail {

namespace {

// Mask word of an entry: the bit's mask, with kCondOnSet for state 1.
std::uint16_t entry_mask(int bit, int state) {
  if (bit < 0) return 0;
  return static_cast<std::uint16_t>((1u << bit) | (state == 1 ? kCondOnSet : 0));
}

}  // namespace

bool is_null_name(const char* name) { return std::strcmp(name, kNullName) == 0; }

int mcd_read_line(char* line) {
  return memfile_gets(line, kMcdLineSize) != nullptr ? kMcdOk : kMcdBadRow;
}

// The fields of a row start after its three-character tag.
DefCursor row_fields(const char* line, int skip) {
  const std::size_t len = strnlen(line, static_cast<std::size_t>(skip));
  return line + len;
}

bool get_word(char* out, DefCursor* c, int max) { return def_get_word(out, c, max) == kDefTokenOk; }
bool get_short(std::int16_t* out, DefCursor* c) { return def_get_short(out, c) == kDefTokenOk; }

// A bit number: -1 or 0..7.
bool get_bit(std::int16_t* out, DefCursor* c) {
  return get_short(out, c) && *out >= -1 && *out <= kBitMax;
}

// A byte field that is a number 0..255 (a negative number is refused).
bool get_ubyte(std::uint8_t* out, DefCursor* c) {
  std::int16_t v = 0;
  if (!get_short(&v, c) || v < 0 || v > kDefByteMax) return false;
  *out = static_cast<std::uint8_t>(v);
  return true;
}

// An action byte of a condition entry, sign-extended as the rows store it.
bool get_action(std::int16_t* out, DefCursor* c) {
  std::uint8_t b = 0;
  if (def_get_byte(&b, c) != kDefTokenOk) return false;
  *out = static_cast<std::int8_t>(b);
  return true;
}

// The next token starts a number (and, with pc_stop, is not a digit that
// starts a PMC name).
bool at_number(DefCursor c, bool pc_stop) {
  DefCursor probe = c;
  std::int16_t v = 0;
  const int r = pc_stop ? def_get_short_or_pc(&v, &probe) : def_get_short(&v, &probe);
  return r != kDefTokenNone;
}

int entry_slot(int bit, int state) {
  if (bit < 0) return kCondSlotAlways;
  return state == 1 ? bit : 8 + bit;
}

std::int16_t slot_test(int slot) {
  return slot == kCondSlotAlways ? kCondTestAlways : kCondTestBit;
}

std::uint16_t slot_mask(int slot) {
  if (slot == kCondSlotAlways) return 0;
  return slot < 8 ? entry_mask(slot, 1) : entry_mask(slot - 8, 0);
}

// Reads a bit and, for bits 0..7, its state: false for a bad entry.
bool get_bit_state(DefCursor* c, std::int16_t* bit, std::int16_t* state) {
  *state = 0;
  if (!get_bit(bit, c)) return false;
  if (*bit < 0) return true;
  return get_short(state, c) && (*state == 0 || *state == 1);
}

// A variable word: "NULL" leaves the signal empty; any other name must
// resolve.
bool resolve_var(const char* name, VarWidth width, SignalRef* out) {
  *out = SignalRef{};
  if (is_null_name(name) || name[0] == '\0') return true;
  switch (width) {
    case VarWidth::kByte:
      out->flags = resolve_byte_var(name, &out->location);
      break;
    case VarWidth::kWord:
      out->flags = resolve_word_var(name, &out->location);
      break;
    case VarWidth::kLong:
      out->flags = resolve_long_var(name, &out->location);
      break;
  }
  return out->flags != 0;
}

}  // namespace mcd_detail
