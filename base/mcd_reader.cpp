// mcd_reader.cpp - reading the ".mcd" member of a screen into its
// switched-text fields, switched-attribute fields and displayed parts.
//
// Each group of rows is built into arrays of its own and handed to the
// screen's tables only when the whole group was read; a bad row frees what
// the group built, so a failed load leaves nothing half-built behind.
#include "base/mcd_reader.h"

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/data_field.h"
#include "base/def_cursor.h"
#include "base/def_tables.h"
#include "base/drawing_records.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/noact_table.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/symbol_parts.h"
#include "base/tsw_records.h"
#include "base/upper_services.h"
#include "datafunc/call_text.h"
#include "datafunc/var_names.h"
#include "parts/button_lamp.h"
#include "parts/part_id.h"
#include "tovi.h"

namespace {

// ---- sizes and texts ----

constexpr int kMcdCounts = 10;
// These four limits count characters without the closing zero; the buffers declared with them are
// one byte longer.
constexpr int kFieldNameMax = 31;
constexpr int kFieldTextMax = 128;
constexpr int kVarNameMax = 16;
constexpr int kSymbolNameMax = 12;

constexpr int kPartPositionsMax = 30;
constexpr int kTagLength = 3;
constexpr int kBitMax = 7;
// Condition slots of one row: state-1 entries of bits 0..7, state-0 entries
// of bits 0..7, then the entry of bit -1.
constexpr int kCondSlots = 17;
// The entry without a bit has the highest index, so it comes after all bit conditions when the
// slots are walked upward.
constexpr int kCondSlotAlways = 16;
// Call option of a part without a call.
constexpr std::uint8_t kNoCallOption = 255;

// Stands in a row for a name, symbol or call that is absent. part_row_defaults also puts it into
// the fields a form does not read, so that later steps treat them as absent.
constexpr char kNullName[] = "NULL";
constexpr char kNoActVarFormat[] = "GetILStatus[%d]";
constexpr char kFieldStrVarMissing[] = "field_str_tbl.var_name is NULL\n";
constexpr char kFieldMissing[] = "fldform is NULL\n";
constexpr char kNoActAllocError[] = "AllocNoDynCheckTbl() error\n";
constexpr char kFieldStrError[] = "field_str_mk() error\n";
constexpr char kFieldAttrError[] = "field_attr_mk() error\n";
constexpr char kDispPartsError[] = "disp_parts_mk() error\n";

// The ten counts of line 1, in order.
struct McdCounts {
  std::int16_t str_rows;
  // The total of condition entries over all switched-text rows, not per row; passing it fails the
  // load.
  std::int16_t str_conds;
  std::int16_t attr_rows;
  std::int16_t attr_conds;
  std::int16_t parts;
  std::int16_t part_conds;
  std::int16_t positions;
  // Tested against 0 only: another value starts conditional_pass, which finds the conditional rows
  // by their tags.
  std::int16_t conditional;
  std::int16_t calls;
  // Used to size the screen's no-action list, in noact_list_size.
  std::int16_t noact_slots;
};

// Conditional kinds of a displayed part.
constexpr int kCondNone = 0;
// The two kinds read a slot bit in opposite senses: on a slot that is not dynamic, an "x" row is
// held when the bit is 1 and an "8" row when it is 0.
constexpr int kCondX = 1;      // "x" / "X" rows
constexpr int kCondEight = 2;  // "8" rows

// Work record of one part while the member is read.
struct PartWork {
  // Taken from the loaded drawing by load_part_symbols; it stays zero for a part without a symbol.
  PartId id;
  std::uint8_t subkind;
  std::uint8_t cond_kind;
  // Set by conditional_part while the rows are built and read by part_role after the symbols are
  // loaded.
  std::uint8_t held;
  std::uint8_t role;
};

bool is_null_name(const char* name) { return std::strcmp(name, kNullName) == 0; }

int mcd_read_line(char* line) {
  return memfile_gets(line, kMcdLineSize) != nullptr ? kMcdOk : kMcdBadRow;
}

// The fields of a row start after its three-character tag.
DefCursor row_fields(const char* line, int skip) {
  // For a line shorter than the tag the length stops at the closing zero, so the cursor then
  // stands on the end of the text and not behind it.
  const std::size_t len = strnlen(line, static_cast<std::size_t>(skip));
  return line + len;
}

// A missing token counts as false just like a bad one, so a required field that is absent fails
// its row.
bool get_word(char* out, DefCursor* c, int max) { return def_get_word(out, c, max) == kDefTokenOk; }
bool get_short(std::int16_t* out, DefCursor* c) { return def_get_short(out, c) == kDefTokenOk; }

// A bit number: -1 or 0..7.
bool get_bit(std::int16_t* out, DefCursor* c) {
  return get_short(out, c) && *out >= -1 && *out <= kBitMax;
}

// A byte field that is a number 0..255 (a negative number is refused).
bool get_ubyte(std::uint8_t* out, DefCursor* c) {
  // Read as a short first, so that the range can be tested before the value is narrowed; 256 cut
  // to a byte would pass as 0.
  std::int16_t v = 0;
  if (!get_short(&v, c) || v < 0 || v > kDefByteMax) return false;
  *out = static_cast<std::uint8_t>(v);
  return true;
}

// An action byte of a condition entry, sign-extended as the rows store it.
bool get_action(std::int16_t* out, DefCursor* c) {
  std::uint8_t b = 0;
  // Values from 128 up turn negative when stored: 255 is kept as -1, while 2 stays 2.
  if (def_get_byte(&b, c) != kDefTokenOk) return false;
  *out = static_cast<std::int8_t>(b);
  return true;
}

// The next token starts a number (and, with pc_stop, is not a digit that
// starts a PMC name).
bool at_number(DefCursor c, bool pc_stop) {
  // The copy is read and the caller's cursor stays where it is. Every result but kDefTokenNone
  // answers true, so a token that is present but unusable still enters the entry loop, where it is
  // read again and judged.
  DefCursor probe = c;
  std::int16_t v = 0;
  const int r = pc_stop ? def_get_short_or_pc(&v, &probe) : def_get_short(&v, &probe);
  return r != kDefTokenNone;
}

// Mask word of an entry: the bit's mask, with kCondOnSet for state 1.
std::uint16_t entry_mask(int bit, int state) {
  // Bit 3 in state 1 gives 8 combined with kCondOnSet, in state 0 it gives 8 alone. Bit -1 has no
  // mask and goes with kCondTestAlways.
  if (bit < 0) return 0;
  return static_cast<std::uint16_t>((1u << bit) | (state == 1 ? kCondOnSet : 0));
}

// Bit 3 goes to slot 3 for state 1 and to slot 11 for state 0. A bit and state pair has a single
// slot, so when a row repeats a pair the later entry replaces the earlier one.
int entry_slot(int bit, int state) {
  if (bit < 0) return kCondSlotAlways;
  return state == 1 ? bit : 8 + bit;
}

// Reads a bit and, for bits 0..7, its state: false for a bad entry.
bool get_bit_state(DefCursor* c, std::int16_t* bit, std::int16_t* state) {
  *state = 0;
  if (!get_bit(bit, c)) return false;
  // No state follows bit -1 in the row; reading one here would take a token that belongs to the
  // entry's contents.
  if (*bit < 0) return true;
  return get_short(state, c) && (*state == 0 || *state == 1);
}

// The byte variable of a no-action slot.
std::uint8_t resolve_noact_var(int slot, SignalLocation* location) {
  // Slot 5 gives the name GetILStatus[5]. With the longest int the text needs 25 bytes, so it is
  // not cut.
  char name[32];
  std::snprintf(name, sizeof name, kNoActVarFormat, slot);
  return resolve_byte_var(name, location);
}

// A variable word: "NULL" leaves the signal empty; any other name must
// resolve.
enum class VarWidth { kByte, kWord, kLong };
bool resolve_var(const char* name, VarWidth width, SignalRef* out) {
  *out = SignalRef{};
  // An absent name succeeds with flags 0. Callers that cannot do without a signal, such as the
  // field rows, must therefore test the flags as well as the result.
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
  // Flags 0 from a lookup mean the name was not found, which is why they cannot also be told apart
  // from an absent name by the flags alone.
  return out->flags != 0;
}

// ---- switched-text and switched-attribute fields ----

// One entry of a field row, by its slot.
struct FieldEntry {
  // Tells an entry that was read from a slot still zeroed, since a number of 0 is legal content
  // too.
  bool given;
  char text[kFieldTextMax + 1];
  // The text number of a switched-text entry, or in a part row the value byte that goes with
  // action 2.
  std::int16_t number;
  std::int16_t action;
  std::uint8_t color;
  std::uint8_t back_color;
};

// Reads the entries of a switched-text row: false for a bad entry.
bool read_str_entries(DefCursor* c, bool text_form, FieldEntry* slots) {
  // The row carries no count of its entries; they end at the first token that does not start a
  // number. Storing them by slot gives the conditions a fixed order whatever order the row has.
  while (at_number(*c, false)) {
    std::int16_t bit = 0;
    std::int16_t state = 0;
    if (!get_bit_state(c, &bit, &state)) return false;
    FieldEntry& e = slots[entry_slot(bit, state)];
    e = FieldEntry{};
    if (text_form) {
      if (def_get_quoted(e.text, c, kFieldTextMax) != kDefTokenOk) return false;
    } else if (!get_short(&e.number, c)) {
      return false;
    }
    e.given = true;
  }
  return true;
}

// Reads the entries of a switched-attribute row: false for a bad entry.
bool read_attr_entries(DefCursor* c, FieldEntry* slots) {
  while (at_number(*c, false)) {
    std::int16_t bit = 0;
    std::int16_t state = 0;
    if (!get_bit_state(c, &bit, &state)) return false;
    FieldEntry& e = slots[entry_slot(bit, state)];
    e = FieldEntry{};
    if (!get_action(&e.action, c)) return false;
    // The two colours stand in the row behind action 2 alone. Reading them for another action
    // would take the bit and state of the next entry for colours.
    if (e.action == 2 && (!get_ubyte(&e.color, c) || !get_ubyte(&e.back_color, c))) return false;
    e.given = true;
  }
  return true;
}

std::int16_t slot_test(int slot) {
  return slot == kCondSlotAlways ? kCondTestAlways : kCondTestBit;
}
// Undoes entry_slot: slot 3 is bit 3 in state 1, mask 8 with kCondOnSet, and slot 11 is bit 3 in
// state 0, mask 8.
std::uint16_t slot_mask(int slot) {
  if (slot == kCondSlotAlways) return 0;
  return slot < 8 ? entry_mask(slot, 1) : entry_mask(slot - 8, 0);
}

// The field of the operated screen's ".crt" member of that name.
DataField* linked_field(const char* name) { return field_link_by_name(name); }

// Copies the default text into the text buffer behind the field's buffer
// slot, cut to its byte size less one; a field without one keeps its cell.
void field_default_text(const DataField* field, const char* text) {
  var_buffer_set_text(field->value_cell, field->size, text);
}

// Frees the texts of the first n conditions and leaves the array to the caller. Conditions of
// number rows have a null text, as the array was allocated zeroed, and are passed over.
void str_conds_free(FieldStrCond* conds, int n) {
  for (int i = 0; conds != nullptr && i < n; ++i) {
    if (conds[i].text != nullptr) f_free(conds[i].text);
  }
}

// Reads the switched-text rows of the member.
int field_str_mk(int rows, int cond_total) {
  if (rows <= 0) return kMcdOk;
  auto* recs = static_cast<FieldStrRec*>(
      checked_calloc(static_cast<std::size_t>(rows), sizeof(FieldStrRec)));
  auto* conds = static_cast<FieldStrCond*>(checked_calloc(
      static_cast<std::size_t>(cond_total > 0 ? cond_total : 1), sizeof(FieldStrCond)));
  // Next free condition over all rows; after a failure it is also the number of conditions
  // searched for texts to free.
  int used = 0;
  int result = kMcdOk;
  char line[kMcdLineSize];
  // Seventeen entries of 136 bytes, over 2 KB in all, taken from the heap once and used again for
  // every row.
  auto* slots = static_cast<FieldEntry*>(checked_calloc(kCondSlots, sizeof(FieldEntry)));
  for (int r = 0; r < rows && result == kMcdOk; ++r) {
    if (mcd_read_line(line) != kMcdOk) {
      result = kMcdBadRow;
      break;
    }
    // A 1 as second tag character means quoted texts, another character means text numbers. The
    // first test keeps an empty line from being looked at behind its closing zero.
    const bool text_form = line[0] != '\0' && line[1] == '1';
    DefCursor c = row_fields(line, kTagLength);
    char field_name[kFieldNameMax + 1];
    char default_text[kFieldTextMax + 1];
    char var_name[kVarNameMax + 1];
    // The slots are shared by the rows; without this, entries of the row before would show up as
    // given in this one.
    std::memset(slots, 0, kCondSlots * sizeof(FieldEntry));
    if (!get_word(field_name, &c, kFieldNameMax) ||
        def_get_quoted(default_text, &c, kFieldTextMax) != kDefTokenOk ||
        !get_word(var_name, &c, kVarNameMax) || !read_str_entries(&c, text_form, slots)) {
      result = kMcdBadRow;
      break;
    }
    FieldStrRec& rec = recs[r];
    // The run starts at the next free condition. Slots are visited upward, so state-1 entries come
    // first, then state-0 entries, then the one without a bit.
    rec.conds = &conds[used];
    for (int s = 0; s < kCondSlots; ++s) {
      if (!slots[s].given) continue;
      // Compared with the announced total and not with the allocated size: with a total of 0 one
      // element exists, but none may be used.
      if (used >= cond_total) {
        result = kMcdBadRow;
        break;
      }
      // Counted before the text is allocated, so that a failure in this or a later row finds the
      // text through used and frees it.
      FieldStrCond& cond = conds[used++];
      cond.test = slot_test(s);
      cond.mask = slot_mask(s);
      if (text_form) {
        const std::size_t n = std::strlen(slots[s].text) + 1;
        cond.text = static_cast<char*>(checked_malloc(n));
        std::memcpy(cond.text, slots[s].text, n);
      } else {
        cond.text_number = slots[s].number;
      }
      ++rec.cond_count;
    }
    // The break for too many conditions leaves the slot loop alone; this one leaves the row loop
    // before a partly filled record is resolved.
    if (result != kMcdOk) break;
    // resolve_var lets "NULL" pass, but the conditions of a field record need a variable to test,
    // so flags 0 are refused too.
    if (!resolve_var(var_name, VarWidth::kByte, &rec.signal) || rec.signal.flags == 0) {
      err_print(kFieldStrVarMissing);
      result = kMcdUnresolved;
      break;
    }
    DataField* field = linked_field(field_name);
    if (field == nullptr) {
      err_print(kFieldMissing);
      result = kMcdUnresolved;
      break;
    }
    // The record is tied to its field by the value cell; the field's name is not kept after
    // loading.
    rec.field_key = field->value_cell;
    rec.form = text_form ? kFieldStrTexts : kFieldStrNumbers;
    field_default_text(field, default_text);
    // A number row leaves this flag of the field as it was.
    if (text_form) field->attr2 |= kFieldSwitchedText;
  }
  f_free(slots);
  if (result != kMcdOk) {
    // The texts go first, because their only pointers are in the condition array freed next.
    str_conds_free(conds, used);
    f_free(conds);
    f_free(recs);
    return result;
  }
  FieldStrList* list = cur_field_str_list();
  list->count = static_cast<std::int16_t>(rows);
  list->records = recs;
  // The conditions are one allocation for all records, so the block's start is stored apart from
  // the records that point into it.
  FldStrBitLst[op_scrn] = conds;
  return kMcdOk;
}

// Reads the switched-attribute rows of the member.
int field_attr_mk(int rows, int cond_total) {
  if (rows <= 0) return kMcdOk;
  auto* recs = static_cast<FieldAttrRec*>(
      checked_calloc(static_cast<std::size_t>(rows), sizeof(FieldAttrRec)));
  auto* conds = static_cast<FieldAttrCond*>(checked_calloc(
      static_cast<std::size_t>(cond_total > 0 ? cond_total : 1), sizeof(FieldAttrCond)));
  auto* slots = static_cast<FieldEntry*>(checked_calloc(kCondSlots, sizeof(FieldEntry)));
  int used = 0;
  int result = kMcdOk;
  char line[kMcdLineSize];
  for (int r = 0; r < rows && result == kMcdOk; ++r) {
    if (mcd_read_line(line) != kMcdOk) {
      result = kMcdBadRow;
      break;
    }
    DefCursor c = row_fields(line, kTagLength);
    char field_name[kFieldNameMax + 1];
    char var_name[kVarNameMax + 1];
    std::memset(slots, 0, kCondSlots * sizeof(FieldEntry));
    if (!get_word(field_name, &c, kFieldNameMax) || !get_word(var_name, &c, kVarNameMax) ||
        !read_attr_entries(&c, slots)) {
      result = kMcdBadRow;
      break;
    }
    FieldAttrRec& rec = recs[r];
    rec.conds = &conds[used];
    for (int s = 0; s < kCondSlots; ++s) {
      if (!slots[s].given) continue;
      if (used >= cond_total) {
        result = kMcdBadRow;
        break;
      }
      FieldAttrCond& cond = conds[used++];
      cond.test = slot_test(s);
      cond.mask = slot_mask(s);
      cond.action = slots[s].action;
      cond.color = slots[s].color;
      cond.back_color = slots[s].back_color;
      ++rec.cond_count;
    }
    if (result != kMcdOk) break;
    DataField* field = nullptr;
    // The field is looked up only after the variable has resolved; either failure ends in the same
    // result.
    if (!resolve_var(var_name, VarWidth::kByte, &rec.signal) || rec.signal.flags == 0 ||
        (field = linked_field(field_name)) == nullptr) {
      result = kMcdUnresolved;
      break;
    }
    rec.field_key = field->value_cell;
  }
  f_free(slots);
  if (result != kMcdOk) {
    f_free(conds);
    f_free(recs);
    return result;
  }
  FieldAttrList* list = cur_field_attr_list();
  list->count = static_cast<std::int16_t>(rows);
  list->records = recs;
  FldAtrBitLst[op_scrn] = conds;
  return kMcdOk;
}

// ---- displayed parts: rows ----

// Forms of a displayed-part row.
enum class PartForm { kBad, kOne, kTwo, kThree, kFour, kFive, kSix, kEight, kConditional };

struct TagInfo {
  PartForm form;
  // The part kind the tag implies. A row of form two overwrites it with the kind written in the
  // row.
  std::int16_t kind;
  int skip;  // characters before the fields
};

TagInfo tag_info(const char* tag) {
  // The first character is not checked. An empty line gives 0 here and so ends as a bad form.
  const char second = tag[0] != '\0' ? tag[1] : '\0';
  switch (second) {
    case '4':
      // The F makes the tag one character longer, so 4 are skipped instead of 3. tag[2] can be
      // read because tag[1] is known not to be the closing zero.
      if (tag[2] == 'F') return {PartForm::kOne, kPartFocusPlain, kTagLength + 1};
      return {PartForm::kOne, kPartPlain, kTagLength};
    case '5':
      return {PartForm::kTwo, 0, kTagLength};
    case '6':
      return {PartForm::kFive, kPartLamp, kTagLength};
    case '7':
      return {PartForm::kSix, kPartRangeLamp, kTagLength};
    case '8':
      return {PartForm::kEight, kPartPlain, kTagLength};
    case '9':
      return {PartForm::kOne, kPartGroup, kTagLength};
    case 'C':
      return {PartForm::kThree, kPartCallButton, kTagLength};
    case 'D':
      return {PartForm::kFour, kPartFocusOnly, kTagLength};
    case 'x':
    case 'X':
      return {PartForm::kConditional, kPartPlain, kTagLength};
    default:
      return {PartForm::kBad, 0, kTagLength};
  }
}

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
  // Becomes the part's group signal, except for a row of form six, where it is the blink signal.
  char second[kVarNameMax + 1];
  std::int16_t second_bit;
  // Read by form two: the invert, enable and inhibit variables, in this order.
  char vars[3][kVarNameMax + 1];
  std::int16_t var_bits[3];
  std::uint8_t option_byte;
  char text[kPartTextMax + 1];
  char short_text[kPartShortTextMax + 1];
  std::int16_t option1, option2;
  // Highlight colour and highlight background of a call button.
  std::uint8_t opt_byte1, opt_byte2;
  std::int16_t var_type;
  // Becomes the range_row of a range lamp.
  std::int16_t value_number;
  char call_text[kPartTextMax + 1];
  std::int16_t call_option;
  // Conditional rows.
  std::uint8_t cond_kind;
  std::int16_t slot;
  std::int16_t slot_bit;
  bool inner_held_tag;  // the inner row is "M4" with the symbol "NULL"
};

bool read_size(PartRow* p, DefCursor* c) {
  return get_short(&p->width, c) && get_short(&p->height, c);
}

bool read_one_position(PartRow* p, DefCursor* c) {
  // These rows give one position without a count, so the count is set here and the later steps
  // need no special case.
  p->pos_count = 1;
  return get_short(&p->pos[0].x, c) && get_short(&p->pos[0].y, c);
}

bool read_positions(PartRow* p, DefCursor* c) {
  // The count is checked before the first position is stored, since pos has room for 30.
  if (!get_short(&p->pos_count, c) || p->pos_count < 0 || p->pos_count > kPartPositionsMax)
    return false;
  for (int i = 0; i < p->pos_count; ++i) {
    if (!get_short(&p->pos[i].x, c) || !get_short(&p->pos[i].y, c)) return false;
  }
  return true;
}

// signal, bit flag, bit, mode number, positions, index variable.
bool read_signal_block(PartRow* p, DefCursor* c) {
  if (!get_word(p->signal, c, kVarNameMax) || def_get_byte(&p->bit_flag, c) != kDefTokenOk)
    return false;
  std::uint8_t bit = 0;
  // The bit is present in the row even when the flag is 0 and has to be read to keep the cursor in
  // step. Flag 0 with bit 5 gives -1, flag 1 with bit 5 gives 5, and flag 1 with bit 8 is refused.
  if (def_get_byte(&bit, c) != kDefTokenOk) return false;
  p->bit = p->bit_flag != 0 ? static_cast<std::int16_t>(bit) : -1;
  if (p->bit_flag != 0 && p->bit > kBitMax) return false;
  return get_short(&p->mode, c) && read_positions(p, c) && get_word(p->index_var, c, kVarNameMax);
}

// Condition entries up to the first token that is not a number.
bool read_part_conds(PartRow* p, DefCursor* c, bool pc_stop) {
  // The field behind the entries is a variable word. When that can be a PMC name beginning with a
  // digit, pc_stop keeps its digit from being taken for the bit of one more entry.
  while (at_number(*c, pc_stop)) {
    std::int16_t bit = 0;
    std::int16_t state = 0;
    if (!get_bit_state(c, &bit, &state)) return false;
    FieldEntry& e = p->conds[entry_slot(bit, state)];
    e = FieldEntry{};
    if (!get_action(&e.action, c)) return false;
    // The value byte follows action 2 alone; for other actions the number stays 0.
    if (e.action == 2) {
      std::uint8_t v = 0;
      if (def_get_byte(&v, c) != kDefTokenOk) return false;
      e.number = v;
    }
    e.given = true;
  }
  return true;
}

// A variable word and its bit (-1 none).
bool read_var_bit(char* name, std::int16_t* bit, DefCursor* c) {
  return get_word(name, c, kVarNameMax) && get_bit(bit, c);
}

// The fixed rows of the single-position forms: bit 0 on shows state 2 with
// value 0, bit 0 off shows state 1.
void fixed_conds(PartRow* p) {
  p->mode = 1;
  p->conds[entry_slot(0, 1)] = FieldEntry{};
  p->conds[entry_slot(0, 1)].given = true;
  p->conds[entry_slot(0, 1)].action = 2;
  p->conds[entry_slot(0, 0)] = FieldEntry{};
  p->conds[entry_slot(0, 0)].given = true;
  p->conds[entry_slot(0, 0)].action = 1;
}

bool read_form_one(PartRow* p, DefCursor* c) {
  // The operands run from left to right, so their order is the field order of the row and the
  // first field that fails ends the reading. The other forms are read the same way.
  if (!get_word(p->symbol, c, kSymbolNameMax) || !read_size(p, c) || !read_signal_block(p, c) ||
      !read_part_conds(p, c, true) || !read_var_bit(p->second, &p->second_bit, c) ||
      !get_word(p->text, c, kPartTextMax) || !get_word(p->short_text, c, kPartShortTextMax) ||
      !get_short(&p->option1, c)) {
    return false;
  }
  if (!at_number(*c, false)) return true;  // option number 2 missing: -1
  return get_short(&p->option2, c);
}

bool read_form_two(PartRow* p, DefCursor* c) {
  if (!get_word(p->symbol, c, kSymbolNameMax) || !get_short(&p->kind, c)) return false;
  // The kind comes from the data here and not from the tag, so its range is checked before it
  // selects anything in resolve_part_signals.
  if (p->kind < kPartPlain || p->kind > kPartFocusPlain) return false;
  for (int v = 0; v < 3; ++v) {
    if (!read_var_bit(p->vars[v], &p->var_bits[v], c)) return false;
  }
  if (!get_ubyte(&p->option_byte, c) || !read_size(p, c) || !read_signal_block(p, c) ||
      !read_part_conds(p, c, true) || !read_var_bit(p->second, &p->second_bit, c)) {
    return false;
  }
  // The row ends without texts and options; the texts keep the "NULL" that part_row_defaults gave
  // them.
  p->option1 = 0;
  p->option2 = -1;
  return true;
}

bool read_form_three(PartRow* p, DefCursor* c) {
  std::int16_t b1 = 0;
  std::int16_t b2 = 0;
  if (!get_word(p->symbol, c, kSymbolNameMax) || !read_size(p, c) ||
      !get_word(p->text, c, kPartTextMax) || !read_one_position(p, c) || !get_short(&b1, c) ||
      !get_short(&b2, c) || !get_short(&p->option2, c) || !get_word(p->signal, c, kVarNameMax) ||
      !get_word(p->short_text, c, kPartShortTextMax) || !get_short(&p->option1, c)) {
    return false;
  }
  // Read as shorts and cut to a byte only now, so -1 ends up as 255.
  p->opt_byte1 = static_cast<std::uint8_t>(b1);
  p->opt_byte2 = static_cast<std::uint8_t>(b2);
  fixed_conds(p);
  return true;
}

bool read_form_four(PartRow* p, DefCursor* c) {
  // Option number 2 is required in this form, while form one accepts a row that ends before it.
  return get_word(p->symbol, c, kSymbolNameMax) && read_size(p, c) && read_signal_block(p, c) &&
         read_part_conds(p, c, false) && read_var_bit(p->second, &p->second_bit, c) &&
         get_word(p->text, c, kPartTextMax) && get_word(p->short_text, c, kPartShortTextMax) &&
         get_short(&p->option1, c) && get_short(&p->option2, c);
}

bool read_form_five(PartRow* p, DefCursor* c) {
  // The call text is just stored here; build_part_call parses it once the part's kind is set.
  if (!get_word(p->symbol, c, kSymbolNameMax) || !read_size(p, c) ||
      !get_word(p->signal, c, kVarNameMax) || !read_one_position(p, c) ||
      !get_word(p->short_text, c, kPartShortTextMax) || !get_short(&p->option1, c) ||
      !get_short(&p->option2, c) || !get_word(p->call_text, c, kPartTextMax) ||
      !get_short(&p->call_option, c)) {
    return false;
  }
  fixed_conds(p);
  return true;
}

bool read_form_six(PartRow* p, DefCursor* c) {
  // The number behind the variable type is read so that the following fields line up, and is then
  // dropped.
  std::int16_t unused = 0;
  if (!get_word(p->symbol, c, kSymbolNameMax) || !read_size(p, c) || !get_short(&p->var_type, c) ||
      !get_short(&unused, c) || !get_word(p->signal, c, kVarNameMax) ||
      !get_short(&p->value_number, c) || !read_var_bit(p->second, &p->second_bit, c) ||
      !read_one_position(p, c) || !get_word(p->short_text, c, kPartShortTextMax) ||
      !get_short(&p->option1, c) || !get_short(&p->option2, c) ||
      !get_word(p->call_text, c, kPartTextMax)) {
    return false;
  }
  fixed_conds(p);
  return true;
}

// One row record and one entry array serve all part rows of a member. Without this start state, a
// form with few fields would inherit names, bits and conditions from the row before.
void part_row_defaults(PartRow* p, FieldEntry* conds) {
  std::memset(p, 0, sizeof(*p));
  // The memset has just cleared this pointer too, so it must be set again before the entries are
  // reached through it.
  p->conds = conds;
  std::memset(conds, 0, kCondSlots * sizeof(FieldEntry));
  // With -1 resolve_part_signal gives an empty signal without looking at the name, so a form that
  // does not read a bit and its variable cannot fail on them.
  p->bit = -1;
  p->second_bit = -1;
  for (std::int16_t& b : p->var_bits) b = -1;
  p->option2 = -1;
  copy_text(p->text, sizeof p->text, kNullName);
  copy_text(p->short_text, sizeof p->short_text, kNullName);
  copy_text(p->call_text, sizeof p->call_text, kNullName);
  copy_text(p->signal, sizeof p->signal, kNullName);
  copy_text(p->index_var, sizeof p->index_var, kNullName);
  copy_text(p->second, sizeof p->second, kNullName);
  for (auto& v : p->vars) copy_text(v, sizeof v, kNullName);
}

// Reads the fields of a row of the given form from the cursor.
bool read_form(PartRow* p, PartForm form, DefCursor* c) {
  p->form = form;
  switch (form) {
    case PartForm::kOne:
      return read_form_one(p, c);
    case PartForm::kTwo:
      return read_form_two(p, c);
    case PartForm::kThree:
      return read_form_three(p, c);
    case PartForm::kFour:
      return read_form_four(p, c);
    case PartForm::kFive:
      return read_form_five(p, c);
    case PartForm::kSix:
      return read_form_six(p, c);
    // Conditional tags are taken apart by parse_part_row, so no fields can be read for them
    // directly.
    default:
      return false;
  }
}

// Reads the slot and bit of a conditional row: false when the table has no
// slots or either is outside its range.
bool read_slot_bit(PartRow* p, DefCursor* c) {
  if (noact_tbl.slot_count == 0) return false;
  if (!get_short(&p->slot, c) || !get_short(&p->slot_bit, c)) return false;
  return p->slot >= 0 && p->slot < noact_tbl.slot_count && p->slot_bit >= 0 &&
         p->slot_bit <= kBitMax;
}

// Parses one displayed-part row: false for a bad row.
bool parse_part_row(const char* line, PartRow* p, FieldEntry* conds) {
  part_row_defaults(p, conds);
  const TagInfo tag = tag_info(line);
  DefCursor c = row_fields(line, tag.skip);
  p->kind = tag.kind;
  switch (tag.form) {
    case PartForm::kBad:
      return false;
    case PartForm::kEight:
      p->cond_kind = kCondEight;
      return read_slot_bit(p, &c) && read_form(p, PartForm::kOne, &c);
    case PartForm::kConditional: {
      p->cond_kind = kCondX;
      if (!read_slot_bit(p, &c)) return false;
      // The inner tag must stand exactly where the reader of the bit stopped, since tag_info looks
      // at fixed positions.
      const char* inner = c;
      const TagInfo in = tag_info(inner);
      // One level of nesting is allowed. A second slot and bit would overwrite the pair just read.
      if (in.form == PartForm::kBad || in.form == PartForm::kEight ||
          in.form == PartForm::kConditional) {
        return false;
      }
      DefCursor ic = row_fields(inner, in.skip);
      p->kind = in.kind;
      if (!read_form(p, in.form, &ic)) return false;
      // Two characters are compared, so the tag with F counts as well. The mark makes
      // conditional_part hold the part whatever its slot bit says.
      p->inner_held_tag = std::strncmp(inner, "M4", 2) == 0 && is_null_name(p->symbol);
      return true;
    }
    default:
      return read_form(p, tag.form, &c);
  }
}

// ---- displayed parts: building ----

struct PartsBuild {
  // Also the length of names, crd, text_slots and work, which run parallel to parts by index.
  int count;
  DispPartRec* parts;
  DispPartCond* conds;
  int cond_total;
  // The three used counters give the next free element of arrays that all parts share; each part
  // points at its own run in them.
  int conds_used;
  PartPos* positions;
  int pos_total;
  int pos_used;
  PartCallRec* calls;
  int call_total;
  int calls_used;
  char (*names)[kSymbolNameSize];
  CrtCrdRow** crd;
  char** text_slots;
  PartWork* work;
};

// Appends the condition rows of a part in slot order (a row of action 0
// makes none): false when they would pass the announced count.
bool append_part_conds(PartsBuild* b, DispPartRec* part, const PartRow& row) {
  part->conds = &b->conds[b->conds_used];
  for (int s = 0; s < kCondSlots; ++s) {
    const FieldEntry& e = row.conds[s];
    if (!e.given || e.action == 0) continue;
    if (b->conds_used >= b->cond_total) return false;
    DispPartCond& cond = b->conds[b->conds_used++];
    cond.test = slot_test(s);
    cond.mask = slot_mask(s);
    cond.action = e.action;
    cond.value = e.number;
    ++part->cond_count;
  }
  return true;
}

bool append_positions(PartsBuild* b, DispPartRec* part, const PartRow& row) {
  // read_positions has limited the count to 0 to 30, so the room left is all that needs testing:
  // with a total of 5 and 3 used, a row with 3 positions is refused.
  if (row.pos_count > b->pos_total - b->pos_used) return false;
  part->positions = &b->positions[b->pos_used];
  part->pos_count = row.pos_count;
  std::memcpy(part->positions, row.pos, static_cast<std::size_t>(row.pos_count) * sizeof(PartPos));
  b->pos_used += row.pos_count;
  return true;
}

// The call of a lamp: kMcdOk, or kMcdBadRow for a call beyond the count or a
// function not in the table.
int build_part_call(PartsBuild* b, DispPartRec* part, const PartRow& row) {
  part->call = nullptr;
  part->call_option = kNoCallOption;
  // The kind must be set before this call, since other kinds leave with a null call even if their
  // row had a call text.
  if (part->kind != kPartLamp && part->kind != kPartRangeLamp) return kMcdOk;
  if (is_null_name(row.call_text)) return kMcdOk;
  if (b->calls_used >= b->call_total) return kMcdBadRow;
  PartCallRec& call = b->calls[b->calls_used];
  QvFuncArgs args = {};
  std::uint8_t flag = 0;
  call_text_parse(row.call_text, &call.function, &args, kPartCallArgs, &flag);
  if (call.function == illegal_qvfunc) return kMcdBadRow;
  std::memcpy(call.args, args.arg, sizeof call.args);
  call.task_index_flag = flag;
  ++b->calls_used;
  part->call = &call;
  // A range lamp's row has no option field, so that kind keeps kNoCallOption.
  if (part->kind == kPartLamp) part->call_option = static_cast<std::uint8_t>(row.call_option);
  return kMcdOk;
}

bool resolve_part_signal(const char* name, std::int8_t bit, VarWidth width, PartSignal* out) {
  out->bit = bit;
  // A negative bit switches the signal off: the name is not looked up, so an unknown name does no
  // harm there.
  if (bit < 0) {
    out->ref = SignalRef{};
    return true;
  }
  return resolve_var(name, width, &out->ref);
}

// The signals of a part by its kind: kMcdOk or kMcdUnresolved.
int resolve_part_signals(DispPartRec* part, const PartRow& row) {
  bool ok = true;
  switch (part->kind) {
    // Only rows of form two fill the three extra variables. For other rows their bits are -1, and
    // the calls below leave the signals empty.
    case 0:
    case 1:
    case 2:
    case 3:
    case 4:
      ok = resolve_var(row.signal, VarWidth::kByte, &part->signal) &&
           resolve_part_signal(row.vars[0], static_cast<std::int8_t>(row.var_bits[0]),
                               VarWidth::kByte, &part->invert_signal) &&
           resolve_part_signal(row.vars[1], static_cast<std::int8_t>(row.var_bits[1]),
                               VarWidth::kByte, &part->enable_signal) &&
           resolve_part_signal(row.vars[2], static_cast<std::int8_t>(row.var_bits[2]),
                               VarWidth::kByte, &part->inhibit_signal);
      part->signal_mode = row.option_byte;
      break;
    case kPartRangeLamp: {
      // Types 0..5: byte, byte, word, word, long, long (second variants odd).
      static const std::int16_t kDataTypes[6] = {1, 4, 2, 5, 3, 6};
      static const VarWidth kWidths[6] = {VarWidth::kByte, VarWidth::kByte, VarWidth::kWord,
                                          VarWidth::kWord, VarWidth::kLong, VarWidth::kLong};
      // Type 2 gives data type 2 and type 3 gives data type 5, both with a word variable. For a
      // type outside 0 to 5 no variable is looked up and data_type keeps its zero.
      if (row.var_type >= 0 && row.var_type < 6) {
        part->data_type = kDataTypes[row.var_type];
        ok = resolve_var(row.signal, kWidths[row.var_type], &part->signal);
      }
      part->range_row = row.value_number;
      // An earlier failure is kept, and the second lookup is then skipped.
      ok = ok && resolve_part_signal(row.second, static_cast<std::int8_t>(row.second_bit),
                                     VarWidth::kByte, &part->blink_signal);
      break;
    }
    case kPartCallButton:
      part->hilite_color = row.opt_byte1;
      part->hilite_back = row.opt_byte2;
      ok = resolve_var(row.signal, VarWidth::kByte, &part->signal);
      break;
    default:
      ok = resolve_var(row.signal, VarWidth::kByte, &part->signal);
      break;
  }
  return ok ? kMcdOk : kMcdUnresolved;
}

// The held flag and no-action condition of a conditional part.
void conditional_part(DispPartRec* part, PartWork* work, const PartRow& row) {
  work->cond_kind = row.cond_kind;
  // Must come before the slot is used: an unconditional row has no slot, and the 0 in its slot
  // field was not checked against the table.
  if (row.cond_kind == kCondNone) return;
  // A slot that is not dynamic is judged once, here, from its present state. For a dynamic slot
  // the bit does not hold the part; the part gets an interlock signal instead.
  const bool dynamic = noact_slot_dynamic(row.slot) != 0;
  // The shift is done before the mask: state 4 with bit 2 gives 1, with bit 1 it gives 0.
  const bool bit_set = (noact_tbl.state[row.slot] >> row.slot_bit & 1) != 0;
  if (row.cond_kind == kCondX) {
    work->held = row.inner_held_tag || (!dynamic && bit_set) ? 1 : 0;
  } else {
    work->held = !dynamic && !bit_set ? 1 : 0;
  }
  if (!dynamic) return;
  part->interlock_slot = row.slot;
  part->interlock_bit = static_cast<std::uint8_t>(row.slot_bit);
  part->interlock.flags = resolve_noact_var(row.slot, &part->interlock.location);
  part->interlock.mask = static_cast<std::uint8_t>(1u << row.slot_bit);
  // By this kind part_role later tells a part on a dynamic slot from one whose fixed slot was
  // settled here.
  if (row.cond_kind == kCondEight) part->kind = kPartInterlocked;
}

// Fills one part from its row: kMcdOk or the failing result.
int build_part(PartsBuild* b, int index, const PartRow& row) {
  DispPartRec* part = &b->parts[index];
  PartWork* work = &b->work[index];
  // Start values that conditional_part may replace, so they must be set before it runs: the bit
  // for a dynamic slot, the kind for an "8" row on one.
  part->kind = row.kind;
  part->interlock_bit = kNoActBitNone;
  conditional_part(part, work, row);
  // Both move the shared counters on. Nothing is taken back on a failure, because the whole build
  // is then thrown away by parts_build_free.
  if (!append_part_conds(b, part, row) || !append_positions(b, part, row)) return kMcdBadRow;
  part->signal_bit = row.bit;
  const int call = build_part_call(b, part, row);
  if (call != kMcdOk) return call;
  if (resolve_part_signals(part, row) != kMcdOk) return kMcdUnresolved;
  if (row.form != PartForm::kSix &&
      !resolve_part_signal(row.second, static_cast<std::int8_t>(row.second_bit), VarWidth::kByte,
                           &part->group_signal)) {
    return kMcdUnresolved;
  }
  // The second variable of this form went into the blink signal, so the group signal is marked as
  // having no bit.
  if (row.form == PartForm::kSix) part->group_signal.bit = -1;
  part->width = row.width;
  part->height = row.height;
  part->cell_mode = row.mode;
  copy_text(part->text, sizeof part->text, row.text);
  copy_text(part->short_text, sizeof part->short_text, row.short_text);
  part->option1 = row.option1;
  part->option2 = row.option2;
  part->saved_color = -1;
  part->saved_back = -1;
  part->hilite_on = 0;
  part->shown_state = 1;
  // The name is only noted here; the drawings are loaded by load_part_symbols after all rows have
  // been read.
  copy_text(b->names[index], kSymbolNameSize, row.symbol);
  if (!resolve_var(row.index_var, VarWidth::kWord, &part->pos_source)) return kMcdUnresolved;
  return kMcdOk;
}

// ---- displayed parts: roles ----

int part_role(int subkind, int cond_kind, bool held, int kind) {
  switch (subkind) {
    case 3:
      return cond_kind == kCondX ? kRoleLive : cond_kind == kCondEight ? kRoleStatic : kRoleNone;
    case 2:
      if (held) return kRoleHidden;
      if (cond_kind == kCondX) return kRoleLive;
      if (cond_kind == kCondEight)
        return kind == kPartInterlocked ? kRoleInterlock : kRoleLookupOnly;
      return kRoleNone;
    case 4:
      return held ? kRoleGroupHidden : kRoleGroupState;
    default:
      return held && kind != kPartInterlocked ? kRoleHidden : kRoleLive;
  }
}

// Writes the role into both drawings so that they agree. An absent drawing, or one whose
// part_class is 0, is passed over.
void lists_set_role(DispPartRec* part, int role) {
  if (part->on_view != nullptr && part->on_view->part.part_class != 0)
    part_id_set_role(&part->on_view->part, role);
  if (part->off_view != nullptr && part->off_view->part.part_class != 0) {
    part_id_set_role(&part->off_view->part, role);
  }
}

// Loads the symbol member of every part and gives each its role.
int load_part_symbols(PartsBuild* b) {
  for (int i = 0; i < b->count; ++i) {
    DispPartRec* part = &b->parts[i];
    PartWork* work = &b->work[i];
    // Such a part has no drawings; its id, sub-kind and role stay zero.
    if (is_null_name(b->names[i])) continue;
    std::int16_t group = 0;
    // The results go straight into the build, so parts_build_free can reach the drawings loaded so
    // far when a later symbol fails.
    const int r = symbol_part_load(b->names[i], &part->on_view, &part->off_view, &b->crd[i],
                                   &b->text_slots[i], &group);
    if (r == kSymbolNotOpened) return kMcdNoSymbol;
    if (r != kSymbolOk) return kMcdBadRow;
    part->radio_group = group;
    if (part->on_view == nullptr) continue;
    // The on view supplies the id, unless its class is 0 and there is an off view to take it from.
    work->id = part->on_view->part.part_class != 0 || part->off_view == nullptr
                   ? part->on_view->part
                   : part->off_view->part;
    work->subkind = static_cast<std::uint8_t>(part_id_subkind(&work->id));
    // Needs the held flag and the final kind, both of which build_part has set for every part
    // before this loop starts.
    work->role = static_cast<std::uint8_t>(
        part_role(work->subkind, work->cond_kind, work->held != 0, part->kind));
    lists_set_role(part, work->role);
    // When two neighbouring parts match, the earlier one loses the role it got one turn before and
    // becomes kRoleInputFirst. Only the part directly before is compared, so the order of the rows
    // matters.
    if (i > 0 && is_same_tqvinput(&b->work[i - 1].id, &work->id) != 0) {
      b->work[i - 1].role = kRoleInputFirst;
      lists_set_role(&b->parts[i - 1], kRoleInputFirst);
    }
  }
  touch_parts_changed = 0;
  return kMcdOk;
}

// A pass of its own after all symbols are loaded, because the role of a part can still be replaced
// while the part after it is handled.
void finish_part_ids(PartsBuild* b) {
  for (int i = 0; i < b->count; ++i) {
    DispPartRec* part = &b->parts[i];
    const PartWork& work = b->work[i];
    part->id = work.id;
    part_id_set_subkind(&part->id, work.subkind);
    part_id_set_role(&part->id, work.role);
    part->prop_row = 0;
    // These two roles show action 2 for every condition, whatever action the row gave. Entries of
    // action 0 made no condition and so are not brought back by this.
    if (work.role == kRoleStatic || work.role == kRoleLookupOnly) {
      for (int k = 0; k < part->cond_count; ++k) part->conds[k].action = 2;
    }
  }
}

// ---- displayed parts: the passes ----

// The first pass over the part rows: the dynamic slots of the conditional
// rows join the screen's no-action list; then the member is rewound to the
// first part row.
int conditional_pass(int parts, int lines_before) {
  char line[kMcdLineSize];
  for (int i = 0; i < parts; ++i) {
    if (mcd_read_line(line) != kMcdOk) return kMcdBadRow;
    const TagInfo tag = tag_info(line);
    // Other rows are just stepped over; their contents are checked when disp_parts_mk reads them
    // again.
    if (tag.form != PartForm::kEight && tag.form != PartForm::kConditional) continue;
    PartRow row{};
    DefCursor c = row_fields(line, tag.skip);
    if (!read_slot_bit(&row, &c)) return kMcdBadRow;
    // A slot that is not dynamic is settled at load time by conditional_part and needs no place in
    // the list.
    if (noact_slot_dynamic(row.slot) != 0 && noact_scrn_add(op_scrn, row.slot) != 0)
      return kMcdNoMemory;
  }
  return memfile_skip_lines(lines_before) == 0 ? kMcdOk : kMcdRewind;
}

void part_drawings_free(DispPartRec* part, CrtCrdRow* crd, char* text_slots);

void parts_build_free(PartsBuild* b) {
  // The drawings go first, since they are reached through the part, crd and text_slots arrays
  // freed below.
  for (int i = 0; b->parts != nullptr && i < b->count; ++i) {
    part_drawings_free(&b->parts[i], b->crd[i], b->text_slots[i]);
  }
  f_free(b->parts);
  f_free(b->conds);
  f_free(b->positions);
  f_free(b->calls);
  f_free(b->names);
  f_free(b->crd);
  f_free(b->text_slots);
  f_free(b->work);
  *b = PartsBuild{};
}

template <typename T>
T* alloc_rows(int n) {
  // The zeroed memory is relied on: counters such as cond_count are raised from 0 and unset
  // pointers must read as null.
  return static_cast<T*>(checked_calloc(static_cast<std::size_t>(n > 0 ? n : 1), sizeof(T)));
}

void parts_build_alloc(PartsBuild* b, const McdCounts& n) {
  b->count = n.parts;
  b->parts = alloc_rows<DispPartRec>(n.parts);
  b->conds = alloc_rows<DispPartCond>(n.part_conds);
  // The limit stays at the announced count, 0 included, although the block then still holds one
  // element.
  b->cond_total = n.part_conds > 0 ? n.part_conds : 0;
  b->positions = alloc_rows<PartPos>(n.positions);
  b->pos_total = n.positions > 0 ? n.positions : 0;
  b->call_total = n.calls > 0 ? n.calls : 0;
  // Null when no calls are announced; build_part_call compares with call_total before it touches
  // the array.
  b->calls = n.calls > 0 ? alloc_rows<PartCallRec>(n.calls) : nullptr;
  // The part count is above 0 here, because disp_parts_mk returns earlier for a member without
  // parts.
  b->names = static_cast<char(*)[kSymbolNameSize]>(
      checked_calloc(static_cast<std::size_t>(n.parts), kSymbolNameSize));
  b->crd = alloc_rows<CrtCrdRow*>(n.parts);
  b->text_slots = alloc_rows<char*>(n.parts);
  b->work = alloc_rows<PartWork>(n.parts);
}

// The slots of the screen's switches that wait on a dynamic no-action slot.
void add_switch_noact_slots() {
  const TswListRow* row = tsw_list != nullptr ? &tsw_list[op_scrn] : nullptr;
  for (int i = 0; row != nullptr && i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    // Must stay the same test as in noact_list_size, which counted the room for these slots.
    if (sw.noact_kind != 0 && noact_slot_dynamic(sw.noact_slot) != 0)
      noact_scrn_add(op_scrn, sw.noact_slot);
  }
}

int noact_lists_finish() {
  add_switch_noact_slots();
  // The collected slots may be cleared only after the merge has succeeded, and the list is cut to
  // size only when nothing more is to be added, so these steps must keep their order.
  const int r = noact_scrn_merge(op_scrn);
  if (r != 0) return r;
  noact_cur_clear();
  noact_scrn_shrink(op_scrn);
  noact_scrn_read(op_scrn);
  return kMcdOk;
}

// Hands the arrays over to the screen's tables. The build record still holds the same pointers
// afterwards, so parts_build_free must not be called on it any more.
void parts_commit(PartsBuild* b) {
  const std::int32_t s = op_scrn;
  DispPartsList* list = get_disp_parts_list(s);
  list->count = static_cast<std::int16_t>(b->count);
  list->parts = b->parts;
  list->calls = b->calls;
  DspPrtBitLst[s] = b->conds;
  DspPrtCrdLst[s] = b->positions;
  PrtCrdLst[s] = b->crd;
  PrtSCmdLst[s] = b->text_slots;
  // An edge array from an earlier load may have another length, so it is replaced by a zeroed one
  // with an element for each part.
  if (disp_parts_edge_p[s] != nullptr) f_free(disp_parts_edge_p[s]);
  disp_parts_edge_p[s] = alloc_rows<PartEdge>(b->count);
  f_free(b->names);
  f_free(b->work);
}

// Reads the displayed-part rows of the member.
int disp_parts_mk(const McdCounts& n) {
  if (n.conditional != 0) {
    const int r = conditional_pass(n.parts, memfile_line_count(1));
    if (r != kMcdOk) return r;
  }
  // Even without parts, the slots of the switches and of the ".crt" member still have to be put
  // into the no-action list.
  if (n.parts <= 0) return noact_lists_finish();
  PartsBuild b{};
  parts_build_alloc(&b, n);
  auto* line = static_cast<char*>(checked_malloc(kMcdLineSize));
  auto* row = static_cast<PartRow*>(checked_calloc(1, sizeof(PartRow)));
  auto* conds = static_cast<FieldEntry*>(checked_calloc(kCondSlots, sizeof(FieldEntry)));
  int result = kMcdOk;
  for (int i = 0; i < n.parts && result == kMcdOk; ++i) {
    if (mcd_read_line(line) != kMcdOk || !parse_part_row(line, row, conds)) {
      result = kMcdBadRow;
    } else {
      result = build_part(&b, i, *row);
    }
  }
  f_free(line);
  f_free(row);
  f_free(conds);
  // Each step runs only if the one before succeeded, so the first error is the one returned and a
  // single place frees the build.
  if (result == kMcdOk) result = noact_lists_finish();
  if (result == kMcdOk) result = load_part_symbols(&b);
  if (result != kMcdOk) {
    parts_build_free(&b);
    return result;
  }
  // Neither of these two steps reports an error, so the tables are first touched when no row or
  // symbol can be refused any more.
  finish_part_ids(&b);
  parts_commit(&b);
  return kMcdOk;
}

// ---- the member ----

// Line 1: the ten counts; false when it is missing or a count is negative.
bool read_counts(McdCounts* n) {
  char line[kMcdLineSize];
  if (memfile_gets(line, kMcdLineSize) == nullptr) return false;
  std::int16_t v[kMcdCounts] = {};
  LineScan scan(line);
  // A line that ends early leaves the remaining counts at 0: with only 3 and 7 on it, the member
  // has three switched-text rows sharing up to 7 conditions and nothing else.
  for (std::int16_t& x : v) {
    if (!scan.number_narrowed(&x)) break;
  }
  // Refusing negative counts here lets the later loops and size casts take every count as 0 or
  // more.
  for (std::int16_t x : v) {
    if (x < 0) return false;
  }
  *n = McdCounts{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9]};
  return true;
}

// The screen's no-action list: room for the slots its parts need, the ones
// collected from its ".crt" member and those of its switches.
int noact_list_size(int slots) {
  // The sum is an upper bound: a slot named both by a part and by a switch is counted twice.
  int n = slots + noact_cur_count();
  const TswListRow* row = tsw_list != nullptr ? &tsw_list[op_scrn] : nullptr;
  for (int i = 0; row != nullptr && i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    if (sw.noact_kind != 0 && noact_slot_dynamic(sw.noact_slot) != 0) ++n;
  }
  return n;
}

int mcd_member_read(const McdCounts& n) {
  // Has to come first, since reading the part rows and finishing the lists both add slots to this
  // table.
  if (AllocNoDynCheckTbl(op_scrn, noact_list_size(n.noact_slots)) != 0) {
    err_print(kNoActAllocError);
    return kMcdNoMemory;
  }
  // Each reader consumes exactly the lines its count announces, so the calls must follow the order
  // of the groups in the member: texts, attributes, parts.
  int r = field_str_mk(n.str_rows, n.str_conds);
  if (r != kMcdOk) {
    err_print(kFieldStrError);
    return r;
  }
  r = field_attr_mk(n.attr_rows, n.attr_conds);
  if (r != kMcdOk) {
    err_print(kFieldAttrError);
    return r;
  }
  r = disp_parts_mk(n);
  if (r != kMcdOk) err_print(kDispPartsError);
  McdFlg[op_scrn] = 1;
  return r;
}

// A screen read afresh starts without records: what an earlier load left is
// released and the counts become 0, so a failed load leaves empty lists.
void mcd_lists_reset() {
  // Must run before the lists are zeroed, as they hold the pointers to the earlier records.
  free_def_tables();
  const std::int32_t s = op_scrn;
  field_str_list[s] = FieldStrList{};
  field_attr_list[s] = FieldAttrList{};
  disp_parts_list[s] = DispPartsList{};
}

void part_drawings_free(DispPartRec* part, CrtCrdRow* crd, char* text_slots) {
  symbol_part_free(part->on_view, part->off_view, crd, text_slots);
  // The part record outlives its drawings here, so it must not keep their addresses.
  part->on_view = nullptr;
  part->off_view = nullptr;
}

}  // namespace

std::int16_t mcd_data_load(const char* member) {
  screen_index_check("McdFlg", op_scrn);
  // A cached screen that was read before keeps its records; just its no-action states are read
  // again, as they may have changed since.
  if (Cache != nullptr && Cache[op_scrn] != 0 && McdFlg[op_scrn] != 0) {
    noact_scrn_read(op_scrn);
    return kMcdOk;
  }
  // Done before the member is opened, so a member that cannot be opened also leaves empty lists.
  mcd_lists_reset();
  McdCounts n{};
  if (memfile_open_counted(member, "r") == 0) return kMcdBadRow;
  int r = kMcdBadRow;
  if (read_counts(&n)) r = mcd_member_read(n);
  memfile_close();
  memfile_line_count(0);
  return static_cast<std::int16_t>(r);
}

void field_str_texts_free(std::int32_t screen) {
  screen_index_check("field_str_list", screen);
  const FieldStrList& list = field_str_list[screen];
  for (int i = 0; list.records != nullptr && i < list.count; ++i) {
    const FieldStrRec& rec = list.records[i];
    // Number records have no texts to free.
    if (rec.form != kFieldStrTexts) continue;
    for (int k = 0; k < rec.cond_count; ++k) {
      if (rec.conds[k].text != nullptr) f_free(rec.conds[k].text);
      // Cleared so that a second call finds nothing to free; the condition and record arrays stay
      // allocated.
      rec.conds[k].text = nullptr;
    }
  }
}

void disp_part_drawings_free(std::int32_t screen) {
  screen_index_check("disp_parts_list", screen);
  const DispPartsList& list = disp_parts_list[screen];
  for (int i = 0; list.parts != nullptr && i < list.count; ++i) {
    // Either table may have no entry for the screen; null is then passed on in its place.
    CrtCrdRow* crd = PrtCrdLst[screen] != nullptr ? PrtCrdLst[screen][i] : nullptr;
    char* slots = PrtSCmdLst[screen] != nullptr ? PrtSCmdLst[screen][i] : nullptr;
    part_drawings_free(&list.parts[i], crd, slots);
  }
}

void disp_parts_drawn_clear(DispPartsList* parts) {
  if (parts == nullptr || disp_parts_list == nullptr || parts < disp_parts_list) return;
  // The argument must point into disp_parts_list: the address of its sixth element gives screen 5.
  // A pointer below the table was refused above, and the index is checked before it is used.
  const std::int32_t s = static_cast<std::int32_t>(parts - disp_parts_list);
  screen_index_check("disp_parts_edge_p", s);
  PartEdge* edges = disp_parts_edge_p[s];
  // The edge array was allocated for the same number of parts in parts_commit, so the list's count
  // bounds it.
  for (int i = 0; edges != nullptr && i < parts->count; ++i) edges[i].action = 0;
}
