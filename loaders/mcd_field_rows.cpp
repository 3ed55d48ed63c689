// mcd_field_rows.cpp - the switched-text and switched-attribute rows of a
// ".mcd" member. Both kinds are read in one shape: a field name, a byte
// variable and condition entries by slot; what differs (the row's leading
// words, what an entry holds, how the record links to its field and where
// the lists go) is the kind's own.
#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/data_field_record.h"
#include "base/def_tables.h"
#include "base/helpers.h"
#include "base/part_records.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "datafunc/var_names.h"
#include "loaders/mcd_reader.h"
#include "loaders/mcd_reader_internal.h"
#include "tovi.h"

namespace mcd_detail {

namespace {

constexpr char kFieldStrVarMissing[] = "field_str_tbl.var_name is NULL\n";
constexpr char kFieldMissing[] = "fldform is NULL\n";

// One switched row as read, before its entries become condition rows.
struct FieldRow {
  bool text_form;  // a switched-text row of texts (tag "?1")
  char field_name[kFieldNameMax + 1];
  char default_text[kFieldTextMax + 1];
  char var_name[kVarNameMax + 1];
  FieldEntry slots[kCondSlots];
};

// The field of the operated screen's ".crt" member of that name.
DataField* linked_field(const char* name) { return field_link_by_name(name); }

// The switched-text rows: a field name, its default text, the variable,
// then entries of a text (tag "?1") or a text number.
struct StrKind {
  using Rec = FieldStrRec;
  using Cond = FieldStrCond;

  static bool read(const char* line, DefCursor* c, FieldRow* row) {
    row->text_form = line[0] != '\0' && line[1] == '1';
    const bool text_form = row->text_form;
    return get_word(row->field_name, c, kFieldNameMax) &&
           def_get_quoted(row->default_text, c, kFieldTextMax) == kDefTokenOk &&
           get_word(row->var_name, c, kVarNameMax) &&
           read_entries(c, false, row->slots, [text_form](FieldEntry* e, DefCursor* cur) {
             if (text_form) return def_get_quoted(e->text, cur, kFieldTextMax) == kDefTokenOk;
             return get_short(&e->number, cur);
           });
  }

  static void fill(Cond* cond, const FieldEntry& e, const FieldRow& row) {
    if (row.text_form) {
      const std::size_t n = std::strlen(e.text) + 1;
      cond->text = static_cast<char*>(checked_malloc(n));
      std::memcpy(cond->text, e.text, n);
    } else {
      cond->text_number = e.number;
    }
  }

  // Resolves the variable and the field; the default text goes into the
  // text buffer behind the field's buffer slot, cut to its byte size less
  // one (a field without one keeps its cell).
  static int link(Rec* rec, const FieldRow& row) {
    if (!resolve_var(row.var_name, VarWidth::kByte, &rec->signal) || rec->signal.flags == 0) {
      err_print(kFieldStrVarMissing);
      return kMcdUnresolved;
    }
    DataField* field = linked_field(row.field_name);
    if (field == nullptr) {
      err_print(kFieldMissing);
      return kMcdUnresolved;
    }
    rec->field_key = field->value_cell;
    rec->form = row.text_form ? kFieldStrTexts : kFieldStrNumbers;
    var_buffer_set_text(field->value_cell, field->size, row.default_text);
    if (row.text_form) field->attr2 |= kFieldSwitchedText;
    return kMcdOk;
  }

  static void conds_free(Cond* conds, int n) { str_cond_texts_free(conds, n); }

  static void commit(Rec* recs, Cond* conds, int rows) {
    FieldStrList* list = cur_field_str_list();
    list->count = static_cast<std::int16_t>(rows);
    list->records = recs;
    FldStrBitLst[op_scrn] = conds;
  }
};

// The switched-attribute rows: a field name, the variable, then entries of
// an action (2 with a colour and a back colour).
struct AttrKind {
  using Rec = FieldAttrRec;
  using Cond = FieldAttrCond;

  static bool read(const char* /*line*/, DefCursor* c, FieldRow* row) {
    return get_word(row->field_name, c, kFieldNameMax) && get_word(row->var_name, c, kVarNameMax) &&
           read_entries(c, false, row->slots, [](FieldEntry* e, DefCursor* cur) {
             if (!get_action(&e->action, cur)) return false;
             return e->action != 2 || (get_ubyte(&e->color, cur) && get_ubyte(&e->back_color, cur));
           });
  }

  static void fill(Cond* cond, const FieldEntry& e, const FieldRow& /*row*/) {
    cond->action = e.action;
    cond->color = e.color;
    cond->back_color = e.back_color;
  }

  static int link(Rec* rec, const FieldRow& row) {
    DataField* field = nullptr;
    if (!resolve_var(row.var_name, VarWidth::kByte, &rec->signal) || rec->signal.flags == 0 ||
        (field = linked_field(row.field_name)) == nullptr) {
      return kMcdUnresolved;
    }
    rec->field_key = field->value_cell;
    return kMcdOk;
  }

  static void conds_free(Cond* /*conds*/, int /*n*/) {}

  static void commit(Rec* recs, Cond* conds, int rows) {
    FieldAttrList* list = cur_field_attr_list();
    list->count = static_cast<std::int16_t>(rows);
    list->records = recs;
    FldAtrBitLst[op_scrn] = conds;
  }
};

// Reads the member's next row of a kind into *row: false for a missing or
// bad row.
template <typename Kind>
bool read_row(char* line, FieldRow* row) {
  if (mcd_read_line(line) != kMcdOk) return false;
  DefCursor c = row_fields(line, kTagLength);
  return Kind::read(line, &c, row);
}

// Reads the rows of one kind: kMcdOk, or the failing result with nothing
// of the group kept.
template <typename Kind>
int field_rows_mk(int rows, int cond_total) {
  using Rec = typename Kind::Rec;
  using Cond = typename Kind::Cond;
  if (rows <= 0) return kMcdOk;
  auto* recs = alloc_rows<Rec>(rows);
  auto* conds = alloc_rows<Cond>(cond_total);
  auto* row = alloc_rows<FieldRow>(1);
  int used = 0;
  int result = kMcdOk;
  char line[kMcdLineSize];
  for (int r = 0; r < rows && result == kMcdOk; ++r) {
    std::memset(row, 0, sizeof *row);
    if (!read_row<Kind>(line, row)) {
      result = kMcdBadRow;
      break;
    }
    Rec& rec = recs[r];
    rec.conds = &conds[used];
    for (int s = 0; s < kCondSlots && result == kMcdOk; ++s) {
      if (!row->slots[s].given) continue;
      if (used >= cond_total) {
        result = kMcdBadRow;
        break;
      }
      Cond& cond = conds[used++];
      cond.test = slot_test(s);
      cond.mask = slot_mask(s);
      Kind::fill(&cond, row->slots[s], *row);
      ++rec.cond_count;
    }
    if (result == kMcdOk) result = Kind::link(&rec, *row);
  }
  f_free(row);
  if (result != kMcdOk) {
    Kind::conds_free(conds, used);
    f_free(conds);
    f_free(recs);
    return result;
  }
  Kind::commit(recs, conds, rows);
  return kMcdOk;
}

}  // namespace

void str_cond_texts_free(FieldStrCond* conds, int n) {
  for (int i = 0; i < n; ++i) {
    if (conds[i].text != nullptr) f_free(conds[i].text);
    conds[i].text = nullptr;
  }
}

int field_str_mk(int rows, int cond_total) { return field_rows_mk<StrKind>(rows, cond_total); }

int field_attr_mk(int rows, int cond_total) { return field_rows_mk<AttrKind>(rows, cond_total); }

}  // namespace mcd_detail
