// text_message.cpp - the text-message part: a message number taken from PMC
// bits, a PMC byte or word, a constant or a screen function chooses a row of
// a text-message file; its text is wrapped into the part's box and drawn
// over the part's own drawing, filled and coloured by the part's display
// state (normal, highlighted, or the state a second value chooses, which may
// blink with blink signal 0). The part is drawn again only when what it
// shows changes (number, state, first draw of the screen, scrolling).
#include "base/field_param_rows.h"
#include "base/screen_record_lists.h"
#include "base/text_message_rows.h"
#include "parts/text_message_internal.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/drive_files.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/sram.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "base/def_tables.h"
#include "parts/display_list.h"
#include "parts/prop_rows_internal.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

// Source kinds of the message number.
constexpr std::uint16_t kSourceBits = 0;
constexpr std::uint16_t kSourcePmc = 1;
constexpr std::uint16_t kSourceConstant = 2;
constexpr std::uint16_t kSourceCall = 3;
// The number of a bit source when no bit is set.
constexpr std::int32_t kNoBit = 0xFFFF;
// The record's value 20 (FtParamRow::value20) when the file's member name
// is language-specific.
constexpr std::uint8_t kFtMultiLanguage = 1;

// Columns of a text-message file row.
constexpr int kNumberColumn = 0;
constexpr int kBitNumberColumn = 6;
constexpr int kNumberWidth = 5;
constexpr int kColorColumn = 20;
constexpr int kBackColumn = 24;
constexpr int kColorWidth = 3;
constexpr int kTextColumn = 28;

// Alignments of the symbol row.
constexpr int kAlignRight = 1;
constexpr int kAlignCentre = 4;
constexpr std::int16_t kNoBack = -32768;
constexpr int kLinesMax = 64;

// The width characters of a row from column on; a short row gives fewer
// (none past its end).
void row_columns(const char* row, std::size_t length, int column, int width, char* out) {
  const auto from = static_cast<std::size_t>(column);
  std::size_t n = length > from ? length - from : 0;
  if (n > static_cast<std::size_t>(width)) n = static_cast<std::size_t>(width);
  if (n > 0) std::memcpy(out, row + from, n);
  out[n] = '\0';
}

std::int32_t field_number(const char* row, std::size_t length, int column) {
  char digits[kNumberWidth + 1] = {};
  row_columns(row, length, column, kNumberWidth, digits);
  if (digits[0] == '\0') return -1;
  for (char c : digits) {
    if (c != '\0' && (c < '0' || c > '9')) return -1;
  }
  return std::atoi(digits);
}

int colour_field(const char* row, std::size_t length, int column) {
  char digits[kColorWidth + 1] = {};
  row_columns(row, length, column, kColorWidth, digits);
  return std::atoi(digits);
}

// The value of the call at index of rows (the action or the second-value
// calls of the screen's text messages); 0 without a call.
std::int32_t ft_call_value(FtCallRow* rows, int index, int task) {
  if (rows == nullptr || index < 0) return 0;
  FtCallRow& call = rows[index];
  return call.function != nullptr ? static_cast<std::int32_t>(call.function(&call.args, task).value)
                                  : 0;
}

// The message number by the part's source; false when a PMC read failed.
bool message_number(const FtParamRow& ft, int task, std::int32_t* out) {
  switch (ft.source_kind) {
    case kSourceBits: {
      // values10: PMC type, byte address, -, start bit, bit count.
      const int start = ft.values10[3];
      const int count = ft.values10[4];
      *out = kNoBit;
      for (int i = 0; i < count; ++i) {
        const int bit = start + i;
        PmcSignalDesc d{ft.values10[0], ft.values10[1] + bit / 8, bit % 8};
        const int on = pmc_bit_test(&d);
        if (on < 0) return false;
        if (on == 1) {
          *out = i;
          return true;
        }
      }
      return true;
    }
    case kSourcePmc: {
      // values10: PMC type, byte address, data type (0 byte, 1 word).
      PmcSignalDesc d{ft.values10[0], ft.values10[1], 0};
      const std::uint16_t word = pmc_read_word(&d);
      if (pmc_last_result != 0) return false;
      *out = ft.values10[2] == 0 ? (word & 0xFF) : ft.values10[2] == 1 ? word : 0;
      return true;
    }
    case kSourceConstant:
      *out = ft.values10[kFtConstantValue];
      return true;
    case kSourceCall:
      *out = ft_call_value(cur_ft_table() != nullptr ? cur_ft_table()->actions : nullptr,
                           ft.action_row, task);
      return true;
    default:
      *out = 0;
      return true;
  }
}

}  // namespace

int txtmsg_line_count(const FtParamRow& ft) {
  // The record's count is unsigned: one past the signed range reads
  // negative here and still means more rows than any file holds.
  const int count = ft.line_count;
  return count >= 0 ? count : INT32_MAX;
}

bool txtmsg_no_message(const FtParamRow& ft, std::int32_t number) {
  return (ft.source_kind == kSourceBits && number == kNoBit) ||
         (ft.source_kind != kSourceBits && number == 0);
}

int txtmsg_line_end(const char* text, int pos, int n, int* length) {
  const int total = static_cast<int>(std::strlen(text));
  int i = pos;
  int len = 0;
  while (i < total && len < n) {
    if (text[i] == '\\' && text[i + 1] == 'n') break;
    const int step = mb_is_lead_byte(static_cast<std::uint8_t>(text[i])) != 0 ? 2 : 1;
    if (len + step > n) break;
    i += step;
    len += step;
  }
  if (length != nullptr) *length = len;
  // A "\n" ends the line; after a full line it is skipped too, so that it
  // gives no empty line.
  if (i < total && text[i] == '\\' && text[i + 1] == 'n') i += 2;
  return i;
}

const char* txtmsg_row_text(const char* row, bool bit_row, std::int32_t number, int* colour,
                            int* back) {
  const std::size_t n = std::strlen(row);
  const bool matches = bit_row ? field_number(row, n, kBitNumberColumn) == number
                               : n > static_cast<std::size_t>(kNumberWidth) &&
                                     row[kNumberWidth] == ' ' &&
                                     field_number(row, n, kNumberColumn) == number;
  if (!matches) return nullptr;
  if (colour != nullptr) *colour = colour_field(row, n, kColorColumn);
  if (back != nullptr) *back = colour_field(row, n, kBackColumn);
  // A row too short for its text has an empty one.
  return n > static_cast<std::size_t>(kTextColumn) ? row + kTextColumn : "";
}

char* txtmsg_row_gets(int source, char* row, void* handle) {
  while (src_file_line(source, row, kTxtMsgRowMax + 1, handle) != nullptr) {
    if (row[0] != '\0') return row;  // else a row too long, skipped
  }
  return nullptr;
}

// Reads the row of the number: its text into text (size bytes), its colours.
void* txtmsg_source_open(const FtParamRow& ft, int* source) {
  char name[kMltMemberNameSize + 8] = {};
  *source = kSourceMember;
  if ((ft.file_flag & kFtSourceMask) == 1) {
    std::snprintf(name, sizeof name, "A:\\%s", ft.file->name);
    *source = kSourceFile;
  } else if (MltLangFlag == 1 && ft.value20 == kFtMultiLanguage) {
    mlt_file_name(ft.file->name, name);
  } else {
    std::snprintf(name, sizeof name, "%s", ft.file->name);
  }
  return src_file_open(*source, name, "r");
}

bool txtmsg_read_row(const FtParamRow& ft, std::int32_t number, char* text, int size, int* colour,
                  int* back) {
  int source = kSourceMember;
  void* h = txtmsg_source_open(ft, &source);
  if (h == nullptr) return false;
  char* row = static_cast<char*>(heap_malloc(kTxtMsgRowMax + 1));
  bool found = false;
  int lines = txtmsg_line_count(ft);
  while (row != nullptr && !found && lines-- > 0 && txtmsg_row_gets(source, row, h) != nullptr) {
    const char* t = txtmsg_row_text(row, ft.source_kind == kSourceBits, number, colour, back);
    if (t == nullptr) continue;
    found = true;
    std::size_t len = std::strcspn(t, "\r\n");
    if (len >= static_cast<std::size_t>(size)) len = static_cast<std::size_t>(size) - 1;
    std::memcpy(text, t, len);
    text[len] = '\0';
  }
  f_free(row);
  src_file_close(source, h);
  return found;
}

namespace {

struct Line {
  int start;
  int length;
};

// Lines of at most n characters; "\n" escapes end a line.
int wrap_lines(const char* text, int n, int max, Line* lines) {
  int count = 0;
  int i = 0;
  const int total = static_cast<int>(std::strlen(text));
  while (i < total && count < max) {
    int len = 0;
    const int next = txtmsg_line_end(text, i, n, &len);
    lines[count++] = Line{i, len};
    i = next;
  }
  return count;
}

void draw_message(const FtParamRow& ft, const char* text, int colour, int fill) {
  const FtSymbolRow* sym = ft.symbol;
  const int kind = ft.char_kind;
  const int cw = cell_width(kind);
  const int ch = cell_height(kind);
  const int cols = cw > 0 ? ft.box_width / cw : 0;
  const int rows = ch > 0 ? ft.box_height / ch : 0;
  // A drawing without a fill of its own does not cover the text shown
  // before: the box is cleared in the screen's background colour first.
  bool filled = false;
  DisplayList* list = sym != nullptr && sym->display_row != nullptr ? sym->display_row->list : nullptr;
  for (int i = 0; list != nullptr && i < list->count; ++i) {
    if (list->entries[i].handler == qv_pcolr && list->entries[i].border == kSlotFill) filled = true;
  }
  if (!filled && scrn_bakcol != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc) {
    fill_box(ft.x, ft.y, ft.x + ft.box_width - 1, ft.y + ft.box_height - 1, scrn_bakcol[op_scrn]);
  }
  if (list != nullptr) {
    // The fill of the display state replaces the drawing's fill colours;
    // border colours that property changes gave the part replace the
    // colours of its border entries.
    const DataField* f = ft.field;
    for (int i = 0; i < list->count; ++i) {
      DisplayListEntry& e = list->entries[i];
      if (e.handler == qv_pcolr && e.border == kSlotFill) e.color = static_cast<std::int16_t>(fill);
      const bool border = e.border == kSlotBorder1 || e.border == kSlotBorder2;
      if (border && f != nullptr && (e.handler == qv_pcolr || e.handler == qv_lcolr) &&
          (f->border_set & (1u << (e.border - 1))) != 0) {
        e.color = f->border_color[e.border - 1];
      }
    }
    run_display_list_at(ft.x, ft.y, list, nullptr, nullptr, -1, -1);
  }
  if (cols <= 0 || rows <= 0 || text[0] == '\0') return;
  Line lines[kLinesMax];
  const int n = wrap_lines(text, cols, rows < kLinesMax ? rows : kLinesMax, lines);
  const int align = sym != nullptr ? sym->value19 : 0;
  int y = ft.y;
  if (align == kAlignCentre) y += (ft.box_height - n * ch) / 2;
  char line[kTxtMsgScrollText];
  for (int r = 0; r < n; ++r) {
    std::memcpy(line, text + lines[r].start, static_cast<std::size_t>(lines[r].length));
    line[lines[r].length] = '\0';
    int x = ft.x;
    const int width = lines[r].length * cw;
    if (align == kAlignRight) x = ft.x + ft.box_width - width;
    if (align == kAlignCentre) x = ft.x + (ft.box_width - width) / 2;
    const TextItem item{static_cast<std::int16_t>(kind), static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), line, nullptr,
                        static_cast<std::int16_t>(colour), kNoBack};
    draw_text_item(&item);
    y += ch;
  }
}

// Display states of a text-message part.
constexpr std::int8_t kStateNormal = 0;
constexpr std::int8_t kStateSecond = 1;  // the second value matched, or blinking
constexpr std::int8_t kStateFound = 2;   // a found message with highlight on

// The second value of the part: true when it equals value 1 (not 0); the
// blink flag is set while it equals value 2 (not 0) instead. Without the
// second value, or with both values 0, nothing changes.
bool second_value_matched(const FtParamRow& ft, FtSymbolRow* sym, int task) {
  if (ft.second_value != 1 || (ft.value1 == 0 && ft.value2 == 0)) return false;
  const FtTable* table = cur_ft_table();
  const std::int32_t value =
      ft_call_value(table != nullptr ? table->highlights : nullptr, ft.highlight_row, task);
  const bool matched = ft.value1 != 0 && value == ft.value1;
  sym->blink = !matched && ft.value2 != 0 && value == ft.value2 ? 1 : 0;
  return matched;
}

// The display state of the part: the second value (or blinking), else a
// found message with highlight on, else normal.
std::int8_t display_state(const FtParamRow& ft, const FtSymbolRow& sym, bool second) {
  if (second || (sym.blink != 0 && blink_sig_get(0) == 1)) return kStateSecond;
  return ft.highlight == 1 && ft.file->found != 0 ? kStateFound : kStateNormal;
}

// The row of the shown number as the part draws it.
struct MessageRow {
  char text[kTxtMsgScrollText];
  int colour;
  int back;
};

void read_message(FtParamRow& ft, std::int32_t number, MessageRow* row) {
  ft.file->shown = number;
  row->text[0] = '\0';
  row->colour = 7;
  row->back = 0;
  const bool found = !txtmsg_no_message(ft, number) &&
                     txtmsg_read_row(ft, number, row->text, sizeof row->text, &row->colour,
                                     &row->back);
  ft.file->found = found ? 1 : 0;
}

// Takes a property change of the part: its row's changed bit or its field's
// redraw request. The field's back colour, which a base colour change sets,
// becomes the fill of state 0 (its border colours are taken when the part
// is drawn). True when a change was taken.
bool take_property_change(FtParamRow& ft, FtSymbolRow* sym) {
  DataField* f = ft.field;
  if (f == nullptr) return false;
  bool changed = false;
  if (prop_chg_crt != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc) {
    std::uint16_t r = 0;
    prop_row_find(op_scrn, &f->part, &r);
    PropRow* row = r != 0 ? &prop_chg_crt[op_scrn].rows[r - 1] : nullptr;
    if (row != nullptr && prop_row_changed(row) != 0) {
      prop_row_clear_changed(row);
      changed = true;
    }
  }
  if (f->redraw != 0 || f->force_draw != 0) {
    f->redraw = 0;
    f->force_draw = 0;
    changed = true;
  }
  if (changed) sym->back_color = f->back_color;
  return changed;
}

// Before the shown row is read again: the reload request is taken, and the
// file is read from drive A: while a copy of it lies there (unless the
// screen data's container index is used).
void take_file_source(FtParamRow& ft) {
  ft.file_flag = static_cast<std::uint8_t>(ft.file_flag & ~kFtReload);
  if (Qvprmcntl[kQvprmNoCache] != 0) return;
  const std::uint8_t source = drive_file_found('A', ft.file->name) != 0 ? 1 : 0;
  ft.file_flag = static_cast<std::uint8_t>((ft.file_flag & ~kFtSourceMask) | source);
}

}  // namespace

QvResult qv_txtmsg(void* part, int task_index) {
  QvResult result;
  result.text = "";
  auto* row = static_cast<FieldParamRow*>(part);
  if (row == nullptr || row->ft.file == nullptr) return result;
  FtParamRow& ft = row->ft;
  // A part without a symbol row keeps no state: it stays in state 0.
  FtSymbolRow no_symbol{};
  FtSymbolRow* sym = ft.symbol != nullptr ? ft.symbol : &no_symbol;
  const bool property_changed = take_property_change(ft, sym);
  std::int32_t number = 0;
  if (!message_number(ft, task_index, &number)) return result;
  const bool second = second_value_matched(ft, sym, task_index);
  const bool first_draw = DynFlg != nullptr && op_scrn >= 0 && DynFlg[op_scrn] == 0;
  TxtMsgScrollNode* node = row->scroll;
  const bool renumbered = number != ft.file->shown;
  // A scrolled part draws again when a scroll request waits; a new number
  // starts its text at the first line, a first draw keeps its position.
  const bool scroll_waits = node != nullptr && node->pending != 0;
  if (ft.reload_countdown > 0) {
    ft.file_flag |= kFtReload;
    --ft.reload_countdown;
  }
  const bool reload = (ft.file_flag & kFtReload) != 0;
  MessageRow message;
  const bool read = renumbered || first_draw || reload || property_changed;
  // A scrolled part keeps its text and first shown line over a change of
  // its display state and over a first draw in the language its screen was
  // last drawn in; a new number, a reload, a property change on the drawn
  // screen or a new language reads and counts its text again.
  bool recount = renumbered || reload;
  if (node != nullptr && read && !recount) {
    const bool new_language =
        ScreenList != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc &&
        ScreenList[op_scrn].load_language != static_cast<std::uint8_t>(get_now_idx());
    recount = display_state(ft, *sym, second) == sym->shown_state && (!first_draw || new_language);
  }
  if (read) {
    take_file_source(ft);
    read_message(ft, number, &message);
  }
  const std::int8_t state = display_state(ft, *sym, second);
  if (!read && !scroll_waits && state == sym->shown_state) return result;
  // A new state draws the same row in its colours.
  if (!read) read_message(ft, number, &message);
  const bool found = ft.file->found != 0;
  const char* shown = message.text;
  if (node != nullptr) {
    if (recount || node->text == nullptr) txtmsg_scroll_setup(node, ft, found ? message.text : "");
    txtmsg_scroll_serve(node);
    shown = node->text != nullptr ? node->text + node->first_line_pos : "";
  }
  sym->shown_state = state;
  const int fill = state == kStateSecond  ? sym->fill1
                   : state == kStateFound ? message.back
                                          : sym->back_color;
  draw_message(ft, shown, state == kStateSecond ? sym->color1 : message.colour, fill);
  return result;
}
