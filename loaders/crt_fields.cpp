// crt_fields.cpp - the data-field records of a ".crt" member.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/error_box.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "datafunc/call_text.h"
#include "datafunc/var_names.h"
#include "loaders/crt_fields_internal.h"
#include "loaders/crt_scan_internal.h"
#include "loaders/msgbox_areas.h"
#include "parts/text_cells.h"

namespace {

constexpr char kArgumentWrong[] = "QVfunc argument is wrong";
constexpr char kFkFuncName[] = "FKfunc";
constexpr char kFkFuncDoubleName[] = "FKfuncDouble";
// Data types of key fields read as doubles.
constexpr int kFkDoubleTypeA = 12;
constexpr int kFkDoubleTypeB = 13;
// The ranges of the values that name one of a fixed set. A field's class is
// 0 to 3 (0, 1 read from its variable, 2, 3 read through its function); the
// records of function fields give 0 or 1 and store it plus 2. Data types run
// to 13, display formats to 5.
constexpr int kFieldClassLast = 3;
constexpr int kFieldTypeLast = 13;
constexpr int kFieldFormatLast = 5;
// First attribute byte of the text fields of FS records.
constexpr std::uint8_t kTextFieldAttr = 3;
constexpr std::uint8_t kTextDataType = 0;

// The values that every data-field record gives, in the names of its format.
struct FieldValues {
  std::int16_t kind = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t size_flag = 0;
  std::uint16_t color = 0;
  std::uint16_t back_color = 0;
  std::uint16_t color2 = 0;
  std::uint16_t back_color2 = 0;
  char name[kCrtRecordLine] = {};
  std::uint16_t field_class = 0;
  std::uint16_t data_type = 0;
  std::int16_t decimals = 0;
  std::uint16_t option = 0;
  std::uint16_t attr = 0;
  double lower = 0;
  double upper = 0;
  std::int16_t key = 0;
  char short_text[kCrtRecordLine] = {};
  std::int16_t field_number = 0;
  char enable[kCrtRecordLine] = {};
  std::int16_t enable_bit = 0;
  FieldBox box{};
};

// The bytes of the value: columns x cell width / 8, or / 16 for a wide size
// flag with a kind other than 2 and 4. -1 when it passes a byte.
int field_byte_size(const FieldPlace& place, int kind, int size_flag) {
  const int d = (size_flag == 0 || kind == 2 || kind == 4) ? 8 : 16;
  const int size = place.columns * cell_width(kind) / d;
  return size <= 255 ? size : -1;
}

// True when the record's class (plus class_add), data type, display format,
// text kind and colours lie in their ranges.
bool field_values_in_range(const FieldValues& v, int class_add) {
  return values_up_to({v.color, v.back_color, v.color2, v.back_color2}, kRecordColorLast) &&
         values_up_to({v.field_class + class_add}, kFieldClassLast) &&
         values_up_to({v.data_type}, kFieldTypeLast) && values_up_to({v.option}, kFieldFormatLast) &&
         values_up_to({v.kind}, kRecordKindLast);
}

// The values shared by every data field: character kind, position, byte
// size, colours, class, type, decimals, option, attribute and enable signal.
// -1 when one of them lies outside its range, or the byte size or the row
// count does not fit its byte.
int field_common(DataField* f, const FieldValues& v, const MsgKindTable* kinds, int class_add,
                 FieldPlace* place) {
  if (!field_values_in_range(v, class_add)) return -1;
  // A box of negative width or height holds nothing: refused rather than
  // laid out as one of no columns or rows, which a width or height of 0 is.
  if (v.box.width < 0 || v.box.height < 0) return -1;
  f->char_kind = msg_char_kind(v.kind, kinds);
  *place = field_layout(v.x, v.y, v.box, f->char_kind);
  const int size = field_byte_size(*place, f->char_kind, v.size_flag);
  if (size < 0 || place->rows > 255) return -1;
  f->x = place->x;
  f->y = place->y;
  // The byte size and the values that name one of a range were tested above.
  f->size = fitted<std::uint8_t>(size);
  f->color = fitted<std::uint8_t>(v.color);
  f->back_color = fitted<std::uint8_t>(v.back_color);
  f->field_class = fitted<std::uint8_t>(v.field_class + class_add);
  f->data_type = fitted<std::uint8_t>(v.data_type);
  f->decimals = v.decimals;
  f->option = fitted<std::uint8_t>(v.option);
  f->attr = record_byte(v.attr);
  f->cursor_pos = -1;
  field_enable_signal(&f->enable, v.enable, v.enable_bit);
  return 0;
}

// The field's value source is a function: its identity word is the function.
void field_set_reader(DataField* f, QvFunc reader) {
  f->reader = reader;
  f->value_cell = reinterpret_cast<const void*>(reader);
}

// Ends a field record: the name, the field, the part record's source.
void field_finish(const CrtFieldRows& rows, const char* name) {
  copy_text(rows.rec->name, sizeof rows.rec->name, name);
  rows.rec->row = qvfunc_row_named(rows.rec->name);
  rows.rec->field = rows.field;
  rows.part->value_source = rows.field->value_cell;
}

// The text buffer of a text field: byte size + 1 bytes behind the slot the
// name gives. False when the name gives none.
bool field_text_buffer(DataField* f, const char* name) {
  VarBuffer* buffer = alloc_var_buffer(name, static_cast<std::size_t>(f->size) + 1);
  if (buffer == nullptr) return false;
  f->var_kind = kVarMemory;
  f->value_cell = buffer;
  return true;
}

// Resolves the variable of an F record by its data type into the field's
// value cell: false when nothing resolves.
bool field_resolve_var(DataField* f, const char* name) {
  SignalLocation loc;
  std::uint8_t kind = kVarNone;
  switch (f->data_type) {
    case 1:
    case 2:
    case 3:
    case 4:
      kind = resolve_word_var(name, &loc);
      break;
    case 5:
    case 6:
      kind = resolve_long_var(name, &loc);
      break;
    case 7: {
      std::uint8_t* cell = find_fval_var(name);
      if (cell == nullptr) return false;
      f->var = SignalLocation::memory(cell, sizeof(double));
      f->var_kind = kVarMemory;
      f->value_cell = cell;
      return true;
    }
    case 8:
      return field_text_buffer(f, name);
    case 9:
    case 10:
      kind = resolve_byte_var(name, &loc);
      break;
    default:
      return false;
  }
  if ((kind & kSignalKindMask) == kSignalNone) return false;
  f->var = loc;
  f->var_kind = kind;
  // A memory variable is named by its address; a PMC one by its location.
  f->value_cell = loc.tag == SignalLocation::Tag::kMemory ? static_cast<const void*>(loc.mem)
                                                          : static_cast<const void*>(&f->var);
  return true;
}

// The QV function of a call text with its arguments and task-index flag.
QvFunc field_call(const char* text, QvFuncArgs* args, std::uint8_t* flag) {
  char name[kQvFuncNameMax + 1];
  qvfunc_call_parse(text, args, name);
  return find_qvfunc(name, flag);
}

// The key link of FN, FK and FS fields.
void field_key_link(KeyLinkRow* link, DataField* f, const FieldValues& v) {
  link->key = v.key;
  // Colours: tested against kRecordColorLast by field_values_in_range.
  link->text_color = fitted<std::uint8_t>(v.color);
  if (f->back_color == 0) {
    f->back_color = fitted<std::uint8_t>(v.back_color);
    link->back_color = fitted<std::uint8_t>(v.back_color);
  }
  link->pressed_text_color = fitted<std::uint8_t>(v.color2);
  link->pressed_back_color = fitted<std::uint8_t>(v.back_color2);
  f->key_link = link;
}

// Values of the key fields FN and FK kept in the field.
void field_key_values(DataField* f, const FieldValues& v, const FieldPlace& place,
                      const CrtFieldRows& rows) {
  rows.part->lower = v.lower;
  rows.part->upper = v.upper;
  copy_text(f->short_text, sizeof f->short_text, v.short_text);
  f->field_number = v.field_number;
  f->row_count = fitted<std::uint8_t>(place.rows);  // field_common refuses more than 255
  f->part_record = rows.part;
}

// The label of an FI record: the text between the first two double quotes,
// which are blanked with it so that the values around them scan in place.
void keyin_take_label(char* line, char* label, std::size_t size) {
  label[0] = '\0';
  char* open = std::strchr(line, '"');
  if (open == nullptr) return;
  char* close = std::strchr(open + 1, '"');
  if (close == nullptr) return;
  const std::size_t n = static_cast<std::size_t>(close - open - 1);
  std::size_t limit = size - 1;
  if (ScreenCol >= 0 && static_cast<std::size_t>(ScreenCol) < limit) {
    limit = static_cast<std::size_t>(ScreenCol);
  }
  const std::size_t kept = n < limit ? n : limit;
  std::memcpy(label, open + 1, kept);
  label[kept] = '\0';
  std::memset(open, ' ', static_cast<std::size_t>(close - open + 1));
}

// The key-in buffer field record of FI and FJ.
void keyin_fill(KeyInFieldRec* k, const DataField* f, const char* word, std::uint16_t number,
                std::uint16_t option, std::int16_t kind2, DataField* field) {
  copy_text(k->word, sizeof k->word, word);
  k->number = record_word(number);
  k->option = record_byte(option);
  k->color = f->color;
  k->char_kind2 = kind2;
  k->char_kind = f->char_kind;
  k->field = field;
}

}  // namespace

void crt_field_finish_row(const CrtFieldRows& rows, QvRowId row) {
  field_finish(rows, qvfunc_row(row)->name);
}

bool values_up_to(std::initializer_list<int> values, int last) {
  for (const int v : values) {
    if (v > last) return false;
  }
  return true;
}

bool palette_indexes(std::initializer_list<int> values) {
  for (const int v : values) {
    if (v < 0 || v > kRecordColorLast) return false;
  }
  return true;
}

std::int16_t msg_char_kind(std::int16_t kind, const MsgKindTable* table) {
  if (kind >= 0) return kind;
  if (table == nullptr) return 0;
  return msgckind_kind(table->kinds, table->count, -kind);
}

FieldPlace field_layout(int x, int y, const FieldBox& box, int kind) {
  const int w = cell_width(kind);
  const int h = cell_height(kind);
  FieldPlace p{};
  int columns;
  int rows;
  int px;
  int py;
  if (box.centring == 0) {
    px = x + box.x_offset;
    py = y + box.y_offset;
    columns = (box.width - box.x_offset) / w;
    rows = (box.height - box.y_offset) / h;
  } else {
    columns = box.width / w;
  }
  if (columns < 0) columns = 0;
  if (box.limit != 0 && box.max_chars <= columns) columns = box.max_chars < 0 ? 0 : box.max_chars;
  if (box.centring != 0) {
    px = x + (box.width - columns * w) / 2;
    rows = box.height / h;
    py = box.vertical == 8 ? y + (box.height - rows * h) / 2 : y + (box.height - h) / 2;
  }
  // The place is a screen position; the columns and rows of a 16-bit box
  // over cells of at least 8 dots, or a 16-bit maximum, fit 16 bits.
  p.x = screen_coord(px);
  p.y = screen_coord(py);
  p.columns = fitted<std::int16_t>(columns);
  p.rows = fitted<std::int16_t>(rows < 0 ? 0 : rows);
  return p;
}

void field_enable_signal(SignalRef* signal, const char* name, int bit) {
  *signal = SignalRef{};
  if (bit < 0 || bit > 7 || name == nullptr || std::strcmp(name, "NULL") == 0) return;
  if (std::strncmp(name, "GetILStatus", 11) != 0 && std::strncmp(name, "PC_B", 4) != 0) return;
  signal->flags = resolve_byte_var(name, &signal->location);
  signal->mask = fitted<std::uint8_t>(1 << bit);  // bit 0 to 7
}

int qvfunc_call_parse(const char* text, QvFuncArgs* args, char (&name)[kQvFuncNameMax + 1]) {
  if (text == nullptr) text = "";
  const char* after = qvfunc_name_read(text, name);
  const char* open = *after == '(' ? after : nullptr;
  int slots = 0;
  const char* close = open != nullptr ? std::strchr(open + 1, ')') : nullptr;
  if (close != nullptr && close > open + 1) {
    const char* p = open + 1;
    while (p < close && slots < kQvFuncArgCount) {
      const char* end = p;
      while (end < close && *end != ',') ++end;
      char arg[kCrtRecordLine];
      const std::size_t n = static_cast<std::size_t>(end - p) < sizeof arg - 1
                                ? static_cast<std::size_t>(end - p)
                                : sizeof arg - 1;
      std::memcpy(arg, p, n);
      arg[n] = '\0';
      if (slots + 1 < kQvFuncArgCount && parse_real_write_value(name, slots, arg, args->arg) == 1) {
        slots += 2;
      } else {
        const long long v = std::strtoll(arg, nullptr, 10);
        args->arg[slots++] = v > INT32_MAX   ? INT32_MAX
                             : v < INT32_MIN ? INT32_MIN
                                             : static_cast<std::int32_t>(v);
      }
      p = end < close ? end + 1 : close;
    }
  }
  if (slots < qvfunc_argc(name)) {
    char shown[kQvFuncNameMax + 1];
    copy_text(shown, sizeof shown, text);
    show_error_lines(kArgumentWrong, shown);
  }
  return slots;
}

int crt_read_f(const char* line, const CrtFieldRows& rows, const MsgKindTable* kinds) {
  FieldValues v;
  if (crt_scan(crt_record_values(line, 2), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, scan_word(v.name), &v.field_class, &v.data_type, &v.decimals,
               &v.option, &v.attr, &v.lower, &v.upper, scan_word(v.enable), &v.enable_bit,
               &v.box.centring, &v.box.limit, &v.box.max_chars, &v.box.x_offset, &v.box.y_offset,
               &v.box.width, &v.box.height) == kCrtScanWide)
    return -1;
  DataField* f = rows.field;
  FieldPlace place;
  if (field_common(f, v, kinds, 0, &place) != 0) return -1;
  if (!field_resolve_var(f, v.name)) return -1;
  rows.part->lower = v.lower;
  rows.part->upper = v.upper;
  field_finish(rows, v.name);
  return 0;
}

int crt_read_ff(const char* line, const CrtFieldRows& rows, QvFuncArgs* params,
                const MsgKindTable* kinds) {
  FieldValues v;
  double unused_real[2];
  std::uint16_t unused = 0;
  std::int16_t cleared = 0;
  if (crt_scan(crt_record_values(line, 3), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, scan_word(v.name), &v.field_class, &v.data_type, &v.decimals,
               &v.option, &v.attr, &unused_real[0], &unused_real[1], &unused, scan_word(v.enable),
               &v.enable_bit, &cleared, &v.box.centring, &v.box.limit, &v.box.max_chars,
               &v.box.x_offset, &v.box.y_offset, &v.box.width, &v.box.height) == kCrtScanWide)
    return -1;
  DataField* f = rows.field;
  FieldPlace place;
  if (field_common(f, v, kinds, 2, &place) != 0) return -1;
  field_set_reader(f, field_call(v.name, params, &f->call_form));
  f->row_count = fitted<std::uint8_t>(place.rows);  // field_common refuses more than 255
  f->saved_back_color = f->back_color;
  f->first_draw = 0;
  field_finish(rows, v.name);
  return 0;
}

int crt_read_fn(const char* line, const CrtFieldRows& rows, QvFuncArgs* params, KeyLinkRow* link,
                const MsgKindTable* kinds) {
  FieldValues v;
  std::int16_t unused = 0;
  if (crt_scan(crt_record_values(line, 3), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, &v.color2, &v.back_color2, scan_word(v.name), &v.field_class,
               &v.data_type, &v.decimals, &v.option, &v.attr, &v.lower, &v.upper, &v.key,
               scan_word(v.short_text), &v.field_number, &unused, scan_word(v.enable),
               &v.enable_bit, &v.box.centring, &v.box.limit, &v.box.max_chars, &v.box.vertical,
               &v.box.x_offset, &v.box.y_offset, &v.box.width, &v.box.height) == kCrtScanWide)
    return -1;
  DataField* f = rows.field;
  const std::uint16_t back_color = v.back_color;
  v.back_color = 0;  // the key link decides the field's back colour
  FieldPlace place;
  // The key link's back colour is tested here, as field_common tests the others.
  if (!values_up_to({back_color}, kRecordColorLast) || field_common(f, v, kinds, 2, &place) != 0) {
    return -1;
  }
  v.back_color = back_color;
  field_set_reader(f, field_call(v.name, params, &f->call_form));
  field_key_link(link, f, v);
  field_key_values(f, v, place, rows);
  field_finish(rows, v.name);
  return 0;
}

int crt_read_fi(const char* line, const CrtFieldRows& rows, KeyInFieldRec* keyin,
                const MsgKindTable* kinds) {
  char copy[kCrtRecordLine];
  copy_text(copy, sizeof copy, line);
  keyin_take_label(copy, keyin->label, sizeof keyin->label);
  FieldValues v;
  char word[kCrtRecordLine] = {};
  std::uint16_t number = 0;
  std::uint16_t option = 0;
  std::int16_t kind2 = 0;
  if (crt_scan(crt_record_values(copy, 3), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, scan_word(v.name), &v.field_class, &v.data_type, &v.decimals,
               &v.option, &v.attr, scan_word(word), &number, &option, scan_word(v.enable),
               &v.enable_bit, &v.box.centring, &v.box.limit, &v.box.max_chars, &v.box.x_offset,
               &v.box.y_offset, &v.box.width, &v.box.height, &kind2) == kCrtScanWide)
    return -1;
  DataField* f = rows.field;
  FieldPlace place;
  if (field_common(f, v, kinds, 0, &place) != 0 || !field_text_buffer(f, v.name)) return -1;
  keyin_fill(keyin, f, word, number, option, msg_char_kind(kind2, kinds), f);
  // Keyed text and messages are shown where the field is (the record gives
  // no second place).
  keyin->x = f->x;
  keyin->y = f->y;
  keyin->x2 = f->x;
  keyin->y2 = f->y;
  keyin->columns = place.columns;
  keyin->columns2 = place.columns;
  keyin->index = -1;
  field_finish(rows, v.name);
  return 0;
}

int crt_read_fj(const char* line, const CrtFieldRows& rows, KeyInFieldRec* keyin,
                const MsgKindTable* kinds) {
  FieldValues v;
  char word[kCrtRecordLine] = {};
  std::uint16_t number = 0;
  std::int16_t index = 0;
  std::uint16_t option = 0;
  std::int16_t kind2 = 0;
  if (crt_scan(crt_record_values(line, 3), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, scan_word(v.name), &v.field_class, &v.data_type, &v.decimals,
               &v.option, &v.attr, scan_word(word), &number, &index, &option, scan_word(v.enable),
               &v.enable_bit, &v.box.centring, &v.box.limit, &v.box.max_chars, &v.box.x_offset,
               &v.box.y_offset, &v.box.width, &v.box.height, &kind2) == kCrtScanWide)
    return -1;
  DataField* f = rows.field;
  FieldPlace place;
  if (field_common(f, v, kinds, 0, &place) != 0 || !field_text_buffer(f, v.name)) return -1;
  keyin->label[0] = '\0';
  keyin_fill(keyin, f, word, number, option, msg_char_kind(kind2, kinds), f);
  // The second place: the box laid out for the second character kind, its
  // rows centred by one cell height.
  FieldBox box2 = v.box;
  box2.vertical = 0;
  const FieldPlace place2 = field_layout(v.x, v.y, box2, keyin->char_kind2);
  keyin->columns = place.columns;
  keyin->columns2 = place2.columns;
  keyin->x2 = place2.x;
  keyin->y2 = place2.y;
  keyin->x = f->x;
  keyin->y = f->y;
  keyin->index = index;
  field_finish(rows, v.name);
  return 0;
}

int crt_read_fk(const char* line, const CrtFieldRows& rows, FkParamRow* fk, QvFuncArgs* args,
                KeyLinkRow* link, const MsgKindTable* kinds) {
  FieldValues v;
  std::uint16_t extra = 0;
  std::int16_t unused = 0;
  if (crt_scan(crt_record_values(line, 3), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, &v.color2, &v.back_color2, scan_word(v.name), &v.field_class,
               &v.data_type, &v.decimals, &v.option, &v.attr, &v.lower, &v.upper, &v.key, &extra,
               scan_word(v.short_text), &v.field_number, scan_word(v.enable), &v.enable_bit,
               &v.box.centring, &v.box.limit, &v.box.max_chars, &v.box.vertical, &v.box.x_offset,
               &v.box.y_offset, &v.box.width, &v.box.height, &unused) == kCrtScanWide)
    return -1;
  DataField* f = rows.field;
  const std::uint16_t back_color = v.back_color;
  v.back_color = 0;
  FieldPlace place;
  // The key link's back colour is tested here, as field_common tests the others.
  if (!values_up_to({back_color}, kRecordColorLast) || field_common(f, v, kinds, 2, &place) != 0) {
    return -1;
  }
  v.back_color = back_color;
  const bool real = v.data_type == kFkDoubleTypeA || v.data_type == kFkDoubleTypeB;
  fk->function = field_call(v.name, args, &fk->task_index_flag);
  fk->args = args;
  fk->key_link = link;
  fk->data_type = fitted<std::uint8_t>(v.data_type);  // tested by field_common
  fk->field = f;
  field_set_reader(f, real ? FKfuncDouble : FKfunc);
  field_key_link(link, f, v);
  field_key_values(f, v, place, rows);
  f->extra = record_byte(extra);
  field_finish(rows, real ? kFkFuncDoubleName : kFkFuncName);
  return 0;
}

int crt_read_fs(const char* line, const CrtFieldRows& rows, FsParamRow* fs, KeyLinkRow* link,
                const MsgKindTable* kinds) {
  FieldValues v;
  std::int16_t readers[10] = {};
  char var[kCrtRecordLine] = {};
  std::int16_t var_bit = 0;
  if (crt_scan(crt_record_values(line, 3), &v.kind, &v.x, &v.y, &v.size_flag, &v.color,
               &v.back_color, &v.color2, &v.back_color2, &readers[0], &readers[1], &readers[3],
               &readers[2], &readers[4], &readers[5], &readers[6], &readers[7], &readers[8],
               &readers[9], &v.key, scan_word(var), &var_bit, &v.field_number, scan_word(v.enable),
               &v.enable_bit) == kCrtScanWide)
    return -1;
  // The text kind, colours and byte size name one of their values; the class,
  // type and format are the reader's own.
  v.data_type = kTextDataType;
  if (!field_values_in_range(v, kFieldRead) || v.size_flag > UINT8_MAX) return -1;
  // A byte variable is read bit by bit: its bit must lie in the byte. A
  // name that resolves to nothing (an index past its area, an unknown name)
  // is refused; only "NULL" (or no name) means none.
  fs->var_kind = resolve_byte_var(var, &fs->var);
  if (fs->var_kind == kVarNone && var[0] != '\0' && std::strcmp(var, "NULL") != 0) return -1;
  if (fs->var_kind != kVarNone && (var_bit < 0 || var_bit > 7)) return -1;
  DataField* f = rows.field;
  f->char_kind = msg_char_kind(v.kind, kinds);
  f->x = v.x;
  f->y = v.y;
  // Tested above: the byte size fits its byte, the colours their range.
  f->size = fitted<std::uint8_t>(v.size_flag);
  f->color = fitted<std::uint8_t>(v.color);
  f->field_class = kFieldRead;
  f->data_type = kTextDataType;
  f->decimals = -1;
  f->option = 0;
  f->attr = kTextFieldAttr;
  f->cursor_pos = -1;
  f->field_number = v.field_number;
  field_enable_signal(&f->enable, v.enable, v.enable_bit);
  fs->char_kind = record_byte(f->char_kind);
  fs->x = v.x;
  fs->y = v.y;
  fs->size = f->size;
  fs->color = fitted<std::uint8_t>(v.color);
  fs->back_color = fitted<std::uint8_t>(v.back_color);
  std::memcpy(fs->readers, readers, sizeof fs->readers);
  fs->field = f;
  // Tested to lie in the byte whenever the variable resolved; without one the
  // bit is never read (a "NULL" variable's bit is written -1).
  fs->var_bit = fs->var_kind != kVarNone ? fitted<std::uint8_t>(var_bit) : static_cast<std::uint8_t>(var_bit);
  field_set_reader(f, qvfunc_row(kQvRow_qv_rdpmcstring)->function);
  field_key_link(link, f, v);
  crt_field_finish_row(rows, kQvRow_qv_rdpmcstring);
  return 0;
}
