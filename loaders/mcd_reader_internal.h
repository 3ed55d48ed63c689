// mcd_reader_internal.h - what the parts of the ".mcd" reader share: the
// sizes of a row, the token readers of its fields, the condition slots and
// the groups' entry points. Used only by the reader's own files.
#ifndef QV_BASE_MCD_READER_INTERNAL_H
#define QV_BASE_MCD_READER_INTERNAL_H

#include <cstddef>
#include <cstdint>

#include "base/alloc.h"
#include "base/part_records.h"
#include "base/signals.h"
#include "loaders/def_cursor.h"

struct CrtCrdRow;

namespace mcd_detail {

// ---- sizes and texts ----

constexpr int kFieldNameMax = 31;
constexpr int kFieldTextMax = 128;
constexpr int kVarNameMax = 16;
constexpr int kSymbolNameMax = 12;
constexpr int kTagLength = 3;
constexpr int kBitMax = 7;
// Condition slots of one row: state-1 entries of bits 0..7, state-0 entries
// of bits 0..7, then the entry of bit -1.
constexpr int kCondSlots = 17;
constexpr int kCondSlotAlways = 16;

constexpr int kPartPositionsMax = 30;

constexpr char kNullName[] = "NULL";

// Conditional kinds of a displayed part.
constexpr int kCondNone = 0;
constexpr int kCondX = 1;      // "x" / "X" rows
constexpr int kCondEight = 2;  // "8" rows

// The ten counts of line 1, in order.
struct McdCounts {
  std::int16_t str_rows;
  std::int16_t str_conds;
  std::int16_t attr_rows;
  std::int16_t attr_conds;
  std::int16_t parts;
  std::int16_t part_conds;
  std::int16_t positions;
  std::int16_t conditional;
  std::int16_t calls;
  std::int16_t noact_slots;
};

// One condition entry of a row, by its slot.
struct FieldEntry {
  bool given;
  char text[kFieldTextMax + 1];
  std::int16_t number;
  std::int16_t action;
  std::uint8_t color;
  std::uint8_t back_color;
};

// n zeroed rows (at least one, so that a count of 0 still gives a block).
template <typename T>
T* alloc_rows(int n) {
  return static_cast<T*>(checked_calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
}

// ---- the token readers of a row (mcd_row_scan.cpp) ----

bool is_null_name(const char* name);
// The member's next line: kMcdOk or kMcdBadRow.
int mcd_read_line(char* line);
// The fields of a row start after its tag of skip characters.
DefCursor row_fields(const char* line, int skip);
bool get_word(char* out, DefCursor* c, int max);
bool get_short(std::int16_t* out, DefCursor* c);
// A bit number: -1 or 0..7.
bool get_bit(std::int16_t* out, DefCursor* c);
// A byte field that is a number 0..255 (a negative number is refused).
bool get_ubyte(std::uint8_t* out, DefCursor* c);
// An action byte of a condition entry, sign-extended as the rows store it.
bool get_action(std::int16_t* out, DefCursor* c);
// The next token starts a number (and, with pc_stop, is not a digit that
// starts a PMC name).
bool at_number(DefCursor c, bool pc_stop);
// Reads a bit and, for bits 0..7, its state: false for a bad entry.
bool get_bit_state(DefCursor* c, std::int16_t* bit, std::int16_t* state);
// The slot of an entry of that bit and state.
int entry_slot(int bit, int state);
// Reads the condition entries of a row into slots (kCondSlots of them) up to
// the first token that is not a number (pc_stop as for at_number); read_value
// reads what follows the bit and state: false for a bad entry.
template <typename ReadValue>
bool read_entries(DefCursor* c, bool pc_stop, FieldEntry* slots, ReadValue read_value) {
  while (at_number(*c, pc_stop)) {
    std::int16_t bit = 0;
    std::int16_t state = 0;
    if (!get_bit_state(c, &bit, &state)) return false;
    FieldEntry& e = slots[entry_slot(bit, state)];
    e = FieldEntry{};
    if (!read_value(&e, c)) return false;
    e.given = true;
  }
  return true;
}
// The test and mask words of the condition row of a slot.
std::int16_t slot_test(int slot);
std::uint16_t slot_mask(int slot);
// A variable word: "NULL" leaves the signal empty; any other name must
// resolve.
enum class VarWidth { kByte, kWord, kLong };
bool resolve_var(const char* name, VarWidth width, SignalRef* out);

// ---- the displayed-part rows (mcd_part_rows.cpp) ----

// Forms of a displayed-part row.
enum class PartForm { kBad, kOne, kTwo, kThree, kFour, kFive, kSix, kEight, kConditional };

struct TagInfo {
  PartForm form;
  std::int16_t kind;
  int skip;  // characters before the fields
};

// What one part row gives before its signals are resolved.
struct PartRow {
  char symbol[kSymbolNameMax + 1];
  std::int16_t kind;
  PartForm form;
  std::int16_t width, height;
  char signal[kVarNameMax + 1];
  std::uint8_t bit_flag;
  std::int16_t bit;
  std::int16_t mode;
  std::int16_t pos_count;
  PartPos pos[kPartPositionsMax];
  char index_var[kVarNameMax + 1];
  FieldEntry* conds;  // kCondSlots entries (action and value)
  char second[kVarNameMax + 1];
  std::int16_t second_bit;
  char vars[3][kVarNameMax + 1];
  std::int16_t var_bits[3];
  std::uint8_t option_byte;
  char text[kPartTextMax + 1];
  char short_text[kPartShortTextMax + 1];
  std::int16_t option1, option2;
  std::uint8_t opt_byte1, opt_byte2;
  std::int16_t var_type;
  std::int16_t value_number;
  char call_text[kPartTextMax + 1];
  std::int16_t call_option;
  // Conditional rows.
  std::uint8_t cond_kind;
  std::int16_t slot;
  std::int16_t slot_bit;
  bool inner_held_tag;  // the inner row is "M4" with the symbol "NULL"
};

// The form, kind and field start of a row by its tag.
TagInfo tag_info(const char* tag);
// Reads the slot and bit of a conditional row: false when the table has no
// slots or either is outside its range.
bool read_slot_bit(PartRow* p, DefCursor* c);
// Parses one displayed-part row into *p, its entries into conds
// (kCondSlots of them): false for a bad row.
bool parse_part_row(const char* line, PartRow* p, FieldEntry* conds);

// ---- the groups of rows ----

// The switched-text rows (mcd_field_rows.cpp): kMcdOk or the failing result.
int field_str_mk(int rows, int cond_total);
// Frees the texts of n switched-text conditions and clears their pointers.
void str_cond_texts_free(FieldStrCond* conds, int n);
// The switched-attribute rows (mcd_field_rows.cpp).
int field_attr_mk(int rows, int cond_total);
// The displayed-part rows (mcd_parts.cpp).
int disp_parts_mk(const McdCounts& n, const char* member);
// The switches of the screen that wait on a dynamic no-action slot: their
// count; with add, their slots also join the screen's no-action list.
int switch_noact_slots(bool add);
// Frees the drawings a displayed part loaded from its symbol member.
void part_drawings_free(DispPartRec* part, CrtCrdRow* crd, char* text_slots);

}  // namespace mcd_detail

#endif
