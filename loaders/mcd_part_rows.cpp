// mcd_part_rows.cpp - the displayed-part rows of a ".mcd" member: the tag
// of a row picks its form, each form reads its fields into a PartRow.
#include <cstring>

#include "base/helpers.h"
#include "base/noact_table.h"
#include "base/part_records.h"
#include "loaders/def_cursor.h"
#include "loaders/mcd_reader_internal.h"

namespace mcd_detail {

namespace {

// Turns one text row of a displayed part into a PartRow. parse_part_row sets the defaults,
// tag_info maps the tag to a form, a kind and a length to skip, and read_form hands the cursor to
// the reader of that form. The readers share one cursor, so the order of their calls is the order
// of the fields in the row, and the first failed read makes the whole row bad. Conditional rows
// hold a slot and a bit ahead of their other fields.
bool read_size(PartRow* p, DefCursor* c) {
  return get_short(&p->width, c) && get_short(&p->height, c);
}

// Sets the count itself, since these forms carry a bare x and y without a leading number of
// positions.
bool read_one_position(PartRow* p, DefCursor* c) {
  p->pos_count = 1;
  return get_short(&p->pos[0].x, c) && get_short(&p->pos[0].y, c);
}

// The count is checked before any coordinate is stored, which keeps the loop inside pos. A count
// of 0 is accepted and reads no coordinates.
bool read_positions(PartRow* p, DefCursor* c) {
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
  // The bit is read even when the flag is 0, so the cursor stays in step with the fields behind
  // it.
  if (def_get_byte(&bit, c) != kDefTokenOk) return false;
  // Flag 1 with bit 3 gives 3; flag 0 with bit 3 gives -1, which means no bit, and the range check
  // below is then skipped.
  p->bit = p->bit_flag != 0 ? static_cast<std::int16_t>(bit) : -1;
  if (p->bit_flag != 0 && p->bit > kBitMax) return false;
  return get_short(&p->mode, c) && read_positions(p, c) && get_word(p->index_var, c, kVarNameMax);
}

// Condition entries up to the first token that is not a number.
bool read_part_conds(PartRow* p, DefCursor* c, bool pc_stop) {
  return read_entries(c, pc_stop, p->conds, [](FieldEntry* e, DefCursor* cur) {
    if (!get_action(&e->action, cur)) return false;
    // Only action 2 is followed by a value byte; after another action the next token already
    // belongs to the next entry or field.
    if (e->action != 2) return true;
    std::uint8_t v = 0;
    if (def_get_byte(&v, cur) != kDefTokenOk) return false;
    e->number = v;
    return true;
  });
}

// A variable word and its bit (-1 none).
bool read_var_bit(char* name, std::int16_t* bit, DefCursor* c) {
  return get_word(name, c, kVarNameMax) && get_bit(bit, c);
}

// The fixed rows of the single-position forms: bit 0 on shows state 2 with
// value 0, bit 0 off shows state 1.
void fixed_conds(PartRow* p) {
  // The callers run this after their last field has been read, so a bad row returns before it.
  // Each entry is cleared first, which gives it the value 0.
  p->mode = 1;
  p->conds[entry_slot(0, 1)] = FieldEntry{};
  p->conds[entry_slot(0, 1)].given = true;
  p->conds[entry_slot(0, 1)].action = 2;
  p->conds[entry_slot(0, 0)] = FieldEntry{};
  p->conds[entry_slot(0, 0)].given = true;
  p->conds[entry_slot(0, 0)].action = 1;
}

bool read_form_one(PartRow* p, DefCursor* c) {
  if (!get_word(p->symbol, c, kSymbolNameMax) || !read_size(p, c) || !read_signal_block(p, c) ||
      !read_part_conds(p, c, true) || !read_var_bit(p->second, &p->second_bit, c) ||
      !get_word(p->text, c, kPartTextMax) || !get_word(p->short_text, c, kPartShortTextMax) ||
      !get_short(&p->option1, c)) {
    return false;
  }
  // part_row_defaults has already put -1 into option2, so a row that ends here needs no further
  // step.
  if (!at_number(*c, false)) return true;  // option number 2 missing: -1
  return get_short(&p->option2, c);
}

bool read_form_two(PartRow* p, DefCursor* c) {
  if (!get_word(p->symbol, c, kSymbolNameMax) || !get_short(&p->kind, c)) return false;
  // This kind comes from the row and replaces the 0 that tag_info gives for the form, so its range
  // is checked here.
  if (p->kind < kPartPlain || p->kind > kPartFocusPlain) return false;
  for (int v = 0; v < 3; ++v) {
    if (!read_var_bit(p->vars[v], &p->var_bits[v], c)) return false;
  }
  if (!get_ubyte(&p->option_byte, c) || !read_size(p, c) || !read_signal_block(p, c) ||
      !read_part_conds(p, c, true) || !read_var_bit(p->second, &p->second_bit, c)) {
    return false;
  }
  // This form has no option fields, so both are given fixed values.
  p->option1 = 0;
  p->option2 = -1;
  return true;
}

// The two option bytes are the colours the part gives its linked field: a
// number outside 0 to 255 makes the row bad, never its low byte.
bool read_form_three(PartRow* p, DefCursor* c) {
  if (!get_word(p->symbol, c, kSymbolNameMax) || !read_size(p, c) ||
      !get_word(p->text, c, kPartTextMax) || !read_one_position(p, c) ||
      !get_ubyte(&p->opt_byte1, c) || !get_ubyte(&p->opt_byte2, c) || !get_short(&p->option2, c) ||
      !get_word(p->signal, c, kVarNameMax) || !get_word(p->short_text, c, kPartShortTextMax) ||
      !get_short(&p->option1, c)) {
    return false;
  }
  fixed_conds(p);
  return true;
}

// Unlike form one, both option numbers must be present: a row without the second one is bad.
bool read_form_four(PartRow* p, DefCursor* c) {
  return get_word(p->symbol, c, kSymbolNameMax) && read_size(p, c) && read_signal_block(p, c) &&
         read_part_conds(p, c, false) && read_var_bit(p->second, &p->second_bit, c) &&
         get_word(p->text, c, kPartTextMax) && get_word(p->short_text, c, kPartShortTextMax) &&
         get_short(&p->option1, c) && get_short(&p->option2, c);
}

// No signal block is read, so bit keeps its default -1 and index_var its null name.
bool read_form_five(PartRow* p, DefCursor* c) {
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
  // Read only to move the cursor past this field; the value is dropped.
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

// The caller uses one row and one conds array for many lines, so everything left by the line
// before is wiped here. The conds pointer is set after the memset, which would otherwise clear it.
void part_row_defaults(PartRow* p, FieldEntry* conds) {
  std::memset(p, 0, sizeof(*p));
  p->conds = conds;
  std::memset(conds, 0, kCondSlots * sizeof(FieldEntry));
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
  // Kept in the row because build_part treats form six differently.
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
    default:
      return false;
  }
}

}  // namespace

// Decides by the second character; the first is only tested for the end of the text. The third is
// looked at only after a '4', so a short tag is never read past its terminator. "M4F" gives form
// one with kPartFocusPlain and skips one character more than "M4".
TagInfo tag_info(const char* tag) {
  const char second = tag[0] != '\0' ? tag[1] : '\0';
  switch (second) {
    case '4':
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

// Reads the slot and bit of a conditional row: false when the table has no
// slots or either is outside its range.
bool read_slot_bit(PartRow* p, DefCursor* c) {
  if (noact_tbl.slot_count == 0) return false;
  if (!get_short(&p->slot, c) || !get_short(&p->slot_bit, c)) return false;
  // conditional_part indexes noact_tbl.state with this slot and shifts by this bit, so both bounds
  // must hold before the row is used.
  return p->slot >= 0 && p->slot < noact_tbl.slot_count && p->slot_bit >= 0 &&
         p->slot_bit <= kBitMax;
}

// Parses one displayed-part row: false for a bad row.
bool parse_part_row(const char* line, PartRow* p, FieldEntry* conds) {
  part_row_defaults(p, conds);
  const TagInfo tag = tag_info(line);
  DefCursor c = row_fields(line, tag.skip);
  // Set before the form is read, because form two overwrites it with the kind from the row.
  p->kind = tag.kind;
  switch (tag.form) {
    case PartForm::kBad:
      return false;
    case PartForm::kEight:
      p->cond_kind = kCondEight;
      // The slot and bit stand ahead of the usual fields of form one, so they must be read first.
      return read_slot_bit(p, &c) && read_form(p, PartForm::kOne, &c);
    case PartForm::kConditional: {
      p->cond_kind = kCondX;
      if (!read_slot_bit(p, &c)) return false;
      // Behind the slot and bit the cursor stands on a second tag, which picks the form of the
      // remaining fields.
      const char* inner = c;
      const TagInfo in = tag_info(inner);
      // An inner tag that needs a slot and bit of its own is refused, so conditions do not nest.
      if (in.form == PartForm::kBad || in.form == PartForm::kEight ||
          in.form == PartForm::kConditional) {
        return false;
      }
      DefCursor ic = row_fields(inner, in.skip);
      p->kind = in.kind;
      if (!read_form(p, in.form, &ic)) return false;
      // Only two characters are compared, so an inner "M4F" counts as well. With a null symbol
      // name the part is later held whatever its condition bit says.
      p->inner_held_tag = std::strncmp(inner, "M4", 2) == 0 && is_null_name(p->symbol);
      return true;
    }
    default:
      return read_form(p, tag.form, &c);
  }
}

}  // namespace mcd_detail
