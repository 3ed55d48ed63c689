// crt_messages.cpp - the message records of a ".crt" member.
#include <cstdint>
#include <cstring>

#include "base/date_texts.h"
#include "base/drive_files.h"
#include "base/graphics.h"
#include "base/helpers.h"
#include "base/log_tables.h"
#include "base/noact_lists.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/text_conv.h"
#include "datafunc/qvfunc_table.h"
#include "loaders/crt_kinds.h"
#include "loaders/crt_messages_internal.h"
#include "loaders/crt_scan_internal.h"
#include "parts/text_cells.h"

namespace {

// What the message parts keep in their DataField.
constexpr std::uint8_t kMessageDataType = 8;
constexpr std::uint8_t kMessageAttr = 3;
// Extra byte of both fields of a message history.
constexpr std::uint8_t kHistFieldExtra = 11;
// FT source kind whose number comes from the action call (the last of the
// four: bits, a PMC value, the number, the call).
constexpr int kFtSourceCall = 3;
// FL source kinds: the message slots start empty, or a PMC table.
constexpr int kFlSourceBits = 0;
constexpr int kFlSourceLast = 1;
constexpr std::int32_t kFlSlotEmpty = 0xffff;
// FM mode whose lamp state comes from its call (the last of bits, a PMC
// value and the call).
constexpr int kFmModeCall = 2;
// The version of the screen data from which FT records carry 33 values.
constexpr std::int16_t kFtLongMajor = 2;
constexpr std::int16_t kFtLongMinor = 8;
// History kinds, numbers and logs.
constexpr int kHistKindMax = 4;
constexpr int kHistKindMsgEnable = 4;
constexpr int kHistLogNone = 4;
constexpr std::int32_t kHistLayoutMax = 9999999;
constexpr int kHistMsgRowsMax = 31;
// Column items of a history layout.
constexpr int kItemDate = 1;
constexpr int kItemTime = 2;
constexpr int kItemElapsed = 3;
constexpr int kItemMessage = 4;
constexpr int kFlexibleWidth = 5;
constexpr int kSeparatorOptionMax = 3;  // options below it add a separator
constexpr int kColumnTextMax = 64;

// The values every message part keeps in its DataField.
void message_field(DataField* f, QvFunc reader) {
  f->field_class = kFieldRead;
  f->data_type = kMessageDataType;
  f->decimals = -1;
  f->option = 0;
  f->attr = kMessageAttr;
  f->color = 0;
  f->cursor_pos = -1;
  f->reader = reader;
  f->value_cell = reinterpret_cast<const void*>(reader);
}

// The part's own state words start unset.
void message_field_unshown(DataField* f) {
  for (std::int16_t& w : f->state_words) w = -1;
  f->first_draw = 0;
}

// Takes the next free call row of a list for a call text: its index, or -1
// when the list is full.
int ft_take_call(FtCallRow* calls, int* count, int capacity, const char* text) {
  if (calls == nullptr || *count < 0 || *count >= capacity) return -1;
  FtCallRow* row = &calls[*count];
  char name[kQvFuncNameMax + 1];
  qvfunc_call_parse(text, &row->args, name);
  row->function = find_qvfunc(name, &row->task_index_flag);
  return (*count)++;
}

// Characters that the texts of a text message take in the screen's buffer:
// its box in cells, one per line for the end and two per line for codes.
std::int16_t ft_char_count(const FtParamRow* ft) {
  const int columns = ft->box_width / cell_width(ft->char_kind);
  const int rows = ft->box_height / cell_height(ft->char_kind);
  if (columns <= 0 || rows <= 0) return 0;
  const long count = static_cast<long>(columns) * rows + 1 + 2L * rows;
  // More than a screen may hold is reported by the reader with its total.
  return fitted<std::int16_t>(count > kCrtMaxTextChars ? kCrtMaxTextChars + 1 : count);
}

bool data_has_long_ft() { return data_older_than(kFtLongMajor, kFtLongMinor) == 0; }

// A "TC " line of a message list into its entry: false when it is none.
bool fl_read_entry(const char* line, FlEntry* e) {
  if (std::strncmp(line, "TC ", 3) != 0) return false;
  std::uint16_t color = 0;
  std::uint16_t back_color = 0;
  std::uint16_t flag = 0;
  if (crt_scan(crt_record_values(line, 2), &color, &back_color, scan_word(e->name),
               scan_word(e->name2), &e->number, &e->number32, &flag) == kCrtScanWide ||
      !values_up_to({color, back_color}, kRecordColorLast)) {
    return false;
  }
  e->color = fitted<std::uint8_t>(color);  // tested above
  e->back_color = fitted<std::uint8_t>(back_color);
  e->flag = record_byte(flag);
  return true;
}

// The box of a message list: not negative, its far edges within 16 bits,
// and no more cells wide than the text area its lines are built in.
bool fl_box_fits(const FlParamRow& fl, int kind) {
  const int cw = cell_width(kind);
  return fl.width >= 0 && fl.height >= 0 && fl.x + fl.width <= INT16_MAX &&
         fl.y + fl.height <= INT16_MAX &&
         (cw <= 0 || fl.width / cw < static_cast<int>(sizeof(FlListRow::text)));
}

// Clears the run-time state of a list state; the first slot is current.
void fl_clear_state(FlListRow* list) {
  std::memset(list->slots, 0, sizeof list->slots);
  std::memset(list->text, 0, sizeof list->text);
  list->time_length = 0;
  std::memset(list->text_end, 0, sizeof list->text_end);
  list->text_length = 0;
  list->current_slot = 1;
  std::memset(list->queued, 0, sizeof list->queued);
  list->flowing = 0;
  list->text_x = 0;
  std::memset(list->slot_used, 0, sizeof list->slot_used);
  std::memset(list->slot_time, 0, sizeof list->slot_time);
  list->on_mask = 0;
}

// ---- message texts and flowing lists ----

// The values of an FT record in the order of its format (the file names
// and the symbol name go straight into their rows).
struct FtValues {
  std::int16_t kind = 0;
  std::int16_t x = 0;
  std::int16_t y = 0;
  std::uint16_t size = 0;
  std::uint16_t back_color = 0;
  std::uint16_t source_kind = 0;
  std::uint32_t line_count = 0;
  std::uint16_t value10 = 0;
  std::int16_t value11 = 0;
  std::uint16_t value12 = 0;
  std::int16_t values13_15[3] = {};
  std::int16_t box_width = 0;
  std::int16_t box_height = 0;
  std::uint16_t value18 = 0;
  std::int16_t value19 = 0;
  std::uint16_t value20 = 0;
  char action[kCrtRecordLine] = {};
  std::uint16_t second_value = 0;
  char highlight[kCrtRecordLine] = {};
  std::int16_t value1 = 0;
  std::int16_t value2 = 0;
  std::uint16_t value26 = 0;
  std::uint16_t value27 = 0;
  std::int16_t value28 = 0;
  std::int16_t value29 = 0;
  // The three values after the first thirty, in data of the long form.
  std::int16_t part_number = 0;
  char enable[kCrtRecordLine] = {};
  std::int16_t enable_bit = -1;
};

// False when a number does not fit its field.
bool ft_scan(const char* line, FtValues* v, FtFileRow* file, FtSymbolRow* symbol) {
  const int read = crt_scan(
      crt_record_values(line, 3), &v->kind, &v->x, &v->y, &v->size, &v->back_color,
      scan_word(file->name), scan_word(file->name2), &v->source_kind, &v->line_count, &v->value10,
      &v->value11, &v->value12, &v->values13_15[0], &v->values13_15[1], &v->values13_15[2],
      &v->box_width, &v->box_height, &v->value18, &v->value19, &v->value20, scan_word(v->action),
      &v->second_value, scan_word(v->highlight), &v->value1, &v->value2, &v->value26, &v->value27,
      &v->value28, &v->value29, scan_word(symbol->symbol_name));
  if (read == kCrtScanWide) return false;
  if (!data_has_long_ft()) return true;
  LineScan s(crt_record_values(line, 3));
  for (int i = 0; i < 30; ++i) s.word(nullptr, 0);
  return crt_scan(s.rest(), &v->part_number, scan_word(v->enable), &v->enable_bit) != kCrtScanWide;
}

// The values of an FL record that are not kept as they stand (those go
// straight into the parameter row and the list).
struct FlValues {
  std::int16_t kind = 0;
  std::uint16_t back_color = 0;
  std::uint16_t source_kind = 0;
  std::int16_t pmc[4] = {};
  std::uint16_t entries = 0;
  std::int16_t value14 = 0;
  std::int16_t value17 = 0;
  std::int16_t value20 = 0;
  std::uint16_t value21 = 0;
  std::int16_t value22 = 0;
  std::uint16_t time_color = 0;
  std::uint16_t time_back_color = 0;
  char enable[kCrtRecordLine] = {};
  std::int16_t enable_bit = -1;
};

// False when a number does not fit its field.
bool fl_scan(const char* line, FlValues* v, FlParamRow* fl, FlListRow* list) {
  return crt_scan(crt_record_values(line, 3), &v->kind, &fl->x, &fl->y, &fl->width, &fl->height,
                  &v->back_color, &v->source_kind, &v->pmc[0], &fl->value9, &v->entries,
                  &fl->value11, &v->pmc[1], &fl->value13, &v->value14, &v->pmc[2], &fl->value16,
                  &v->value17, &v->pmc[3], &fl->value19, &v->value20, &v->value21, &v->value22,
                  scan_word(list->time_format), &v->time_color, &v->time_back_color,
                  scan_word(v->enable), &v->enable_bit) != kCrtScanWide;
}

// ---- message histories ----

// The values of an FH record in the order of its format.
struct HistValues {
  std::int16_t date_kind = 0;
  std::int16_t msg_kind = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t date_x_offset = 0;
  std::uint16_t date_y_offset = 0;
  std::uint16_t msg_x_offset = 0;
  std::uint16_t msg_y_offset = 0;
  std::uint16_t date_line_height = 0;
  std::uint16_t msg_line_height = 0;
  std::uint16_t back_color = 0;
  char name1[kCrtRecordLine] = {};
  char name2[kCrtRecordLine] = {};
  std::uint16_t kind = 0;
  std::uint16_t value17 = 0;
  std::int16_t value18_22[5] = {};
  std::uint16_t value23 = 0;
  std::uint16_t value24 = 0;
  std::uint16_t value25 = 0;
  std::uint16_t value26 = 0;
  std::uint16_t value27 = 0;
  std::uint16_t number = 0;
  std::uint16_t value29 = 0;
  std::uint16_t log = 0;
  std::uint16_t value31 = 0;
  std::int32_t layout = 0;
  std::uint16_t value33 = 0;
  std::uint16_t value34 = 0;
  char date_format[kCrtRecordLine] = {};
  char time_format[kCrtRecordLine] = {};
  char elapsed_format[kCrtRecordLine] = {};
  std::int16_t value38 = 0;
  std::uint16_t column_x[4] = {};
  std::uint16_t column_width[4] = {};
  std::uint16_t msg_rows = 0;
  std::int16_t value48 = 0;
  char enable[kCrtRecordLine] = {};
  std::int16_t enable_bit = 0;
};

// False when a number does not fit its field.
bool hist_scan(const char* line, HistValues* v) {
  return crt_scan(crt_record_values(line, 3), &v->date_kind, &v->msg_kind, &v->x, &v->y, &v->width,
                  &v->height, &v->date_x_offset, &v->date_y_offset, &v->msg_x_offset,
                  &v->msg_y_offset, &v->date_line_height, &v->msg_line_height, &v->back_color,
                  scan_word(v->name1), scan_word(v->name2), &v->kind, &v->value17,
                  &v->value18_22[0], &v->value18_22[1], &v->value18_22[2], &v->value18_22[3],
                  &v->value18_22[4], &v->value23, &v->value24, &v->value25, &v->value26,
                  &v->value27, &v->number, &v->value29, &v->log, &v->value31, &v->layout,
                  &v->value33, &v->value34, scan_word(v->date_format), scan_word(v->time_format),
                  scan_word(v->elapsed_format), &v->value38, &v->column_x[0], &v->column_x[1],
                  &v->column_x[2], &v->column_x[3], &v->column_width[0], &v->column_width[1],
                  &v->column_width[2], &v->column_width[3], &v->msg_rows, &v->value48,
                  scan_word(v->enable), &v->enable_bit) != kCrtScanWide;
}

// Field codes and separators written alternately ("1/2/3 4:5:6"): a code is
// a digit (anything else 0), a separator that is a digit becomes a blank.
void hist_format_codes(const char* text, std::uint8_t* codes, int code_count, char* seps,
                       int sep_count) {
  const std::size_t n = std::strlen(text);
  for (int i = 0; i < code_count; ++i) {
    const std::size_t at = static_cast<std::size_t>(2 * i);
    const char c = at < n ? text[at] : '\0';
    codes[i] = fitted<std::uint8_t>(c >= '0' && c <= '9' ? c - '0' : 0);  // a digit
  }
  for (int i = 0; i < sep_count; ++i) {
    const std::size_t at = static_cast<std::size_t>(2 * i + 1);
    const char c = at < n ? text[at] : '\0';
    seps[i] = c >= '0' && c <= '9' ? ' ' : c;
  }
}

// The layout code's seven digits from the highest: item, option, item,
// option, item, option, item.
void hist_layout_digits(std::int32_t code, FhFormatRow* f) {
  std::int32_t divisor = 1000000;
  for (int i = 0; i < 7; ++i) {
    const auto digit = fitted<std::uint8_t>((code / divisor) % 10);  // code is not negative
    if (i % 2 == 0) {
      f->items[i / 2] = digit;
    } else {
      f->options[i / 2] = digit;
    }
    divisor /= 10;
  }
}

// Characters of the text that an item of the layout shows.
int history_column_width(const FhFormatRow* f, int item) {
  char text[kColumnTextMax] = {};
  switch (item) {
    case kItemDate:
      date_time_text(text, f->date_codes, f->date_seps, sizeof text - 1, 0);
      break;
    case kItemTime:
      date_time_text(text, f->time_codes, f->time_seps, sizeof text - 1, 0);
      break;
    case kItemElapsed:
      elapsed_time_text(text, f->elapsed_codes, f->elapsed_seps, sizeof text - 1);
      break;
    default:
      return 0;
  }
  return static_cast<int>(std::strlen(text));
}

// Gives the flexible columns (the message) the room the others leave in fit
// characters: a surplus is shared out first column first; a shortage is
// taken from them the same way, never below 0.
void hist_share_columns(int* widths, const bool* flexible, int total, int fit) {
  int flex = 0;
  for (int c = 0; c < 4; ++c) flex += flexible[c] ? 1 : 0;
  if (flex == 0) return;
  if (total < fit) {
    const int diff = fit - total;
    int rest = diff % flex;
    for (int c = 0; c < 4; ++c) {
      if (!flexible[c]) continue;
      widths[c] += diff / flex + (rest > 0 ? 1 : 0);
      if (rest > 0) --rest;
    }
    return;
  }
  int surplus = total - fit;
  bool took = true;
  while (surplus > 0 && took) {
    took = false;
    for (int c = 0; c < 4 && surplus > 0; ++c) {
      if (flexible[c] && widths[c] > 0) {
        --widths[c];
        --surplus;
        took = true;
      }
    }
  }
}

// Computes the four columns of the message field from the items and the
// widths of their texts: false when a column would start past the 16-bit
// coordinate range.
bool hist_compute_columns(FhFormatRow* f, int x, int msg_x_offset, int fit, int cw) {
  int widths[4] = {};
  bool flexible[4] = {};
  int seps[4] = {};
  int total = 0;
  for (int c = 0; c < 4; ++c) {
    if (f->items[c] == kItemMessage) {
      widths[c] = kFlexibleWidth;
      flexible[c] = true;
    } else {
      widths[c] = history_column_width(f, f->items[c]);
    }
    seps[c] = c < 3 && f->options[c] < kSeparatorOptionMax ? 1 : 0;
    total += widths[c] + seps[c];
  }
  hist_share_columns(widths, flexible, total, fit);
  int at = x + msg_x_offset;
  for (int c = 0; c < 4; ++c) {
    if (!checked_narrow(at, &f->column_x[c])) return false;
    // Below ScreenCol, and no share of the message width is below -32768.
    f->column_width[c] = fitted<std::int16_t>(widths[c] < ScreenCol ? widths[c] : ScreenCol);
    at += (widths[c] + seps[c]) * cw;
  }
  return true;
}

// The log a history of kinds 2 to 4 shows: log number - 1 when that log is
// configured, else none.
int hist_log_index(int log) {
  if (log < 1 || log > kMessageLogs) return kHistLogNone;
  return LogBlockMg[log - 1].blocks != 0 ? log - 1 : kHistLogNone;
}

// Characters a field of the history takes in the width: -1 past a byte.
int hist_field_size(int width, int x_offset, int kind) {
  const int size = (width - 1 - 2 * x_offset) / cell_width(kind);
  if (size > 255) return -1;
  return size < 0 ? 0 : size;
}

// The values both fields of a history take; x and y tested to fit.
void hist_field(DataField* f, int kind, int back_color, int x, int y) {
  message_field(f, nullptr);
  f->char_kind = fitted<std::int16_t>(kind);  // tested against kRecordKindLast
  f->back_color = fitted<std::uint8_t>(back_color);
  f->x = fitted<std::int16_t>(x);
  f->y = fitted<std::int16_t>(y);
  f->extra = kHistFieldExtra;
}

}  // namespace

int crt_read_ft(const char* line, const CrtFieldRows& rows, CrtFtRows* ft_rows,
                const MsgKindTable* kinds) {
  FtFileRow* file = ft_rows->file;
  FtSymbolRow* symbol = ft_rows->symbol;
  FtValues v;
  if (!ft_scan(line, &v, file, symbol)) return -1;
  if (!values_up_to({v.kind}, kRecordKindLast) || !values_up_to({v.source_kind}, kFtSourceCall) ||
      !values_up_to({v.back_color, v.value26, v.value27}, kRecordColorLast)) {
    return -1;
  }
  FtParamRow* ft = ft_rows->ft;
  DataField* f = rows.field;
  message_field(f, qvfunc_row(kQvRow_qv_txtmsg)->function);
  f->char_kind = msg_char_kind(v.kind, kinds);
  f->x = v.x;
  f->y = v.y;
  f->size = record_byte(v.size);
  f->back_color = fitted<std::uint8_t>(v.back_color);  // tested above
  f->saved_back_color = 0xFFFF;
  message_field_unshown(f);
  field_enable_signal(&f->enable, v.enable, v.enable_bit);
  file->shown = -1;
  ft->file = file;
  ft->line_count = static_cast<std::int32_t>(v.line_count);
  ft->values10[0] = record_word(v.value10);
  ft->values10[1] = v.value11;
  ft->values10[2] = record_word(v.value12);
  std::memcpy(&ft->values10[3], v.values13_15, sizeof v.values13_15);
  ft->source_kind = v.source_kind;
  ft->char_kind = f->char_kind;
  ft->box_width = v.box_width;
  ft->box_height = v.box_height;
  ft->field = f;
  ft->x = v.x;
  ft->y = v.y;
  ft->size = record_byte(v.size);
  ft->highlight = record_byte(v.value18);
  ft->value20 = record_byte(v.value20);
  ft->second_value = record_byte(v.second_value);
  ft->value1 = v.value1;
  ft->value2 = v.value2;
  ft->part_number = v.part_number;
  ft->file_flag = drive_file_found('A', file->name) != 0 ? 1 : 0;
  ft->symbol = symbol;
  ft->action_row = -1;
  ft->highlight_row = -1;
  if (v.source_kind == kFtSourceCall) {
    // A row index below the list's capacity, or -1.
    ft->action_row = fitted<std::int16_t>(
        ft_take_call(ft_rows->actions, &ft_rows->action_count, ft_rows->action_capacity, v.action));
    if (ft->action_row < 0) return -1;
  }
  if (v.second_value == 1) {
    ft->highlight_row = fitted<std::int16_t>(ft_take_call(
        ft_rows->highlights, &ft_rows->highlight_count, ft_rows->highlight_capacity, v.highlight));
    if (ft->highlight_row < 0) return -1;
  }
  symbol->value28 = v.value28;
  symbol->value29 = v.value29;
  symbol->x = v.x;
  symbol->y = v.y;
  symbol->char_kind = f->char_kind;
  symbol->value19 = record_byte(v.value19);
  symbol->fill1 = fitted<std::uint8_t>(v.value26);  // colours: tested above
  symbol->color1 = fitted<std::uint8_t>(v.value27);
  symbol->back_color = fitted<std::uint8_t>(v.back_color);
  symbol->char_count = v.second_value == 1 && v.value2 != 0 ? ft_char_count(ft) : 0;
  crt_field_finish_row(rows, kQvRow_qv_txtmsg);
  return 0;
}

int crt_read_fl(const char* line, const CrtFieldRows& rows, FlParamRow* fl, FlListRow* list,
                const MsgKindTable* kinds, CrtLineReader read_line) {
  FlValues v;
  if (!fl_scan(line, &v, fl, list)) return -1;
  if (v.entries > kListEntries || !values_up_to({v.kind}, kRecordKindLast) ||
      !values_up_to({v.source_kind}, kFlSourceLast) ||
      !values_up_to({v.back_color, v.time_color, v.time_back_color}, kRecordColorLast) ||
      !fl_box_fits(*fl, msg_char_kind(v.kind, kinds))) {
    return -1;
  }
  for (int i = 0; i < v.entries; ++i) {
    char next[kCrtRecordLine] = {};
    if (read_line == nullptr || read_line(next, sizeof next) != 0) return -1;
    if (!fl_read_entry(next, &list->entries[i])) return -1;
  }
  DataField* f = rows.field;
  message_field(f, qvfunc_row(kQvRow_qv_flmsg)->function);
  f->char_kind = msg_char_kind(v.kind, kinds);
  f->x = fl->x;
  f->y = fl->y;
  // Colours, source kind and entry count: tested above.
  f->back_color = fitted<std::uint8_t>(v.back_color);
  field_enable_signal(&f->enable, v.enable, v.enable_bit);
  fl->source_kind = fitted<std::uint8_t>(v.source_kind);
  fl->file_count = fitted<std::uint8_t>(v.entries);
  fl->pmc_type_bits = ms_to_packed_time(v.pmc[0]);
  fl->char_kind = f->char_kind;
  fl->pmc_type_slots = ms_to_packed_time(v.pmc[1]);
  fl->value14 = record_byte(v.value14);
  fl->pmc_type_numbers = ms_to_packed_time(v.pmc[2]);
  fl->value17 = record_byte(v.value17);
  fl->pmc_type_extra = ms_to_packed_time(v.pmc[3]);
  fl->value20 = record_byte(v.value20);
  fl->value21 = record_byte(v.value21);
  fl->value22 = record_byte(v.value22);
  fl->field = f;
  fl->list = list;
  list->time_color = fitted<std::uint8_t>(v.time_color);
  list->time_back_color = fitted<std::uint8_t>(v.time_back_color);
  fl_clear_state(list);
  if (v.source_kind == kFlSourceBits) {
    for (auto& slot : list->slots) {
      for (std::int32_t& n : slot) n = kFlSlotEmpty;
    }
    fl->file_count = 1;
  }
  crt_field_finish_row(rows, kQvRow_qv_flmsg);
  return 0;
}

int crt_read_fm(const char* line, const CrtFieldRows& rows, FmParamRow* fm, FmLampRow* lamp) {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint16_t color = 0;
  std::uint16_t mode = 0;
  std::uint32_t number = 0;
  std::int16_t v[6] = {};  // values 9 to 14
  char call[kCrtRecordLine] = {};
  if (crt_scan(crt_record_values(line, 3), &fm->x, &fm->y, &width, &height, &color,
               scan_word(lamp->list_name), &mode, &number, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
               scan_word(call), scan_word(lamp->image), &lamp->noact_slot, &lamp->noact_bit,
               scan_word(lamp->image2)) == kCrtScanWide) {
    return -1;
  }
  if (lamp->noact_slot >= 0 && (lamp->noact_bit < 0 || lamp->noact_bit > 7)) return -1;
  if (!values_up_to({mode}, kFmModeCall) || !values_up_to({color}, kRecordColorLast)) return -1;
  fm->width = record_word(width);
  fm->height = record_word(height);
  fm->color = fitted<std::uint8_t>(color);  // tested above, as the mode
  fm->mode = fitted<std::uint8_t>(mode);
  const std::int16_t values[7] = {v[2], v[3], v[4], v[5], v[0], v[1], v[5]};
  std::memcpy(fm->values, values, sizeof values);
  fm->number = static_cast<std::int32_t>(number);
  fm->lamp = lamp;
  fm->field = rows.field;
  lamp->state = -1;
  lamp->last = -1;
  if (mode == kFmModeCall) {
    char name[kQvFuncNameMax + 1];
    qvfunc_call_parse(call, &lamp->args, name);
    lamp->function = find_qvfunc(name, &lamp->task_index_flag);
  }
  DataField* f = rows.field;
  f->field_class = kFieldRead;
  f->reader = qvfunc_row(kQvRow_qv_imglamp)->function;
  f->value_cell = reinterpret_cast<const void*>(f->reader);
  f->saved_back_color = fitted<std::uint8_t>(color);
  message_field_unshown(f);
  crt_field_finish_row(rows, kQvRow_qv_imglamp);
  if (lamp->noact_slot >= 0 && noact_slot_dynamic(lamp->noact_slot) != 0) {
    return noact_cur_add(lamp->noact_slot);
  }
  return 0;
}

int crt_read_fh(const char* line, const CrtFieldRows& rows, const CrtFhRows& fh,
                const MsgKindTable* kinds) {
  HistValues v;
  if (!hist_scan(line, &v)) return -1;
  if (v.kind > kHistKindMax || v.layout < 0 || v.layout > kHistLayoutMax) return -1;
  const bool computed = v.date_kind < 0 && v.msg_kind < 0;
  const int date_kind = computed ? msg_char_kind(v.date_kind, kinds) : (v.date_kind & 0xFF);
  const int msg_kind = computed ? msg_char_kind(v.msg_kind, kinds) : (v.msg_kind & 0xFF);
  // The back colour, the grid colour (34) and the time columns' text colour
  // (38) are palette indexes, never drawn as the colour of their low byte.
  if (!values_up_to({date_kind, msg_kind}, kRecordKindLast) ||
      !palette_indexes({v.back_color, v.value34, v.value38})) {
    return -1;
  }
  const int width = v.width;
  const int height = v.height;
  const int date_size = hist_field_size(width, v.date_x_offset, date_kind);
  const int msg_size = hist_field_size(width, v.msg_x_offset, msg_kind);
  if (date_size < 0 || msg_size < 0) return -1;

  FhFormatRow* f = fh.format;
  f->x = record_word(v.x);
  f->y = record_word(v.y);
  // The places of both fields, the height, the line heights and the given
  // columns are 16-bit coordinates: one past their range is refused, never
  // held at its end (where another value lands too).
  const int date_x = f->x + v.date_x_offset;
  const int date_y = f->y + v.date_y_offset;
  const int msg_x = f->x + v.msg_x_offset;
  const int msg_y = f->y + v.msg_y_offset;
  const int date_line = v.date_line_height != 0 ? v.date_line_height : cell_height(date_kind);
  const int msg_line =
      v.msg_line_height != 0 ? v.msg_line_height : cell_height(msg_kind) + v.msg_y_offset;
  if (!fits<std::int16_t>(date_x, date_y, msg_x, msg_y, height - 1, date_line, msg_line)) return -1;
  // The width is below the dots of 256 cells (hist_field_size).
  f->width = fitted<std::int16_t>(width - 1);
  f->height = fitted<std::int16_t>(height - 1);
  hist_layout_digits(v.layout, f);
  hist_format_codes(v.date_format, f->date_codes, 6, f->date_seps, 5);
  hist_format_codes(v.time_format, f->time_codes, 6, f->time_seps, 5);
  hist_format_codes(v.elapsed_format, f->elapsed_codes, 3, f->elapsed_seps, 3);
  f->value33 = record_byte(v.value33);
  f->value34 = record_word(v.value34);
  f->value38 = v.value38;
  f->date_line_height = fitted<std::int16_t>(date_line);
  f->msg_line_height = fitted<std::int16_t>(msg_line);
  int msg_rows = v.msg_rows;
  if (computed) {
    if (!hist_compute_columns(f, f->x, v.msg_x_offset, msg_size, cell_width(msg_kind))) return -1;
    msg_rows = (height - 1 - v.msg_y_offset) / msg_line;
    if (msg_rows > kHistMsgRowsMax) msg_rows = kHistMsgRowsMax;
  } else {
    // A given column width is at most the screen's columns: a wider one is
    // refused, never taken as the screen's width.
    for (int c = 0; c < 4; ++c) {
      if (!checked_narrow(f->x + v.column_x[c], &f->column_x[c]) || v.column_width[c] > ScreenCol) {
        return -1;
      }
      f->column_width[c] = fitted<std::int16_t>(v.column_width[c]);
    }
  }
  const int date_rows = (height - 1 - 2 * v.date_y_offset) / date_line;
  if (msg_rows > 255 || date_rows > 255) return -1;
  switch (v.kind) {
    case 0:
      f->kind_params[0] = v.value18_22[2];
      f->kind_params[1] = v.value18_22[3];
      f->kind_params[2] = v.value18_22[4];
      f->kind_params[3] = record_word(v.value26);
      break;
    case 1:
      f->kind_params[0] = v.value18_22[0];
      f->kind_params[1] = v.value18_22[1];
      f->kind_params[2] = record_word(v.value23);
      f->kind_params[3] = record_word(v.value26);
      break;
    default:
      f->kind_params[0] = fitted<std::int16_t>(hist_log_index(v.log));  // 0 to 4
      break;
  }

  FlListRow* list = fh.list;
  copy_text(list->entries[0].name, sizeof list->entries[0].name, v.name1);
  copy_text(list->entries[0].name2, sizeof list->entries[0].name2, v.name2);
  list->entries[0].number = record_word(v.value23);
  list->entries[0].number32 = v.value17;
  list->entries[1].number = record_word(v.value23);

  DataField* date = rows.field;
  DataField* msg = fh.msg_field;
  hist_field(date, date_kind, v.back_color, date_x, date_y);
  hist_field(msg, msg_kind, v.back_color, msg_x, msg_y);
  // Sizes and row counts: 0 to 255, tested above.
  date->size = fitted<std::uint8_t>(date_size);
  msg->size = fitted<std::uint8_t>(msg_size);
  date->row_count = fitted<std::uint8_t>(date_rows < 0 ? 0 : date_rows);
  msg->row_count = fitted<std::uint8_t>(msg_rows < 0 ? 0 : msg_rows);
  date->reader = qvfunc_row(kQvRow_qv_AlarmLog)->function;
  date->value_cell = reinterpret_cast<const void*>(date->reader);
  date->linked = msg;
  field_enable_signal(v.kind == kHistKindMsgEnable ? &msg->enable : &date->enable, v.enable,
                      v.enable_bit);

  HistPartRec* h = fh.hist;
  h->number = record_byte(v.number);
  h->value29 = record_byte(v.value29);
  h->six = 6;
  h->value48 = record_byte(v.value48);
  h->one = 1;
  h->value31 = record_byte(v.value31);
  h->value24 = record_byte(v.value24);
  h->kind = fitted<std::uint8_t>(v.kind);  // tested against kHistKindMax
  h->kind2 = fitted<std::uint8_t>(v.kind);
  h->msg_field = msg;
  h->date_field = date;
  h->list = list;
  h->format = f;
  h->message = fh.message;
  h->state = 0;
  if (v.number >= 1 && v.number <= kHistoryLinks) {
    ALTable[v.number - 1].screen = fitted<std::int16_t>(op_scrn);  // a screen index
    ALTable[v.number - 1].part = h;
  }
  crt_field_finish_row(rows, kQvRow_qv_AlarmLog);
  return 0;
}
