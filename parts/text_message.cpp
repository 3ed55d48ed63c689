// text_message.cpp - the text-message part: a message number taken from PMC
// bits, a PMC byte or word, a constant or a screen function chooses a row of
// a text-message file; its text is wrapped into the part's box and drawn
// over the part's own drawing. The part is drawn again only when what it
// shows changes (number, state, first draw of the screen, property change).
#include "parts/text_message_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/crt_records.h"
#include "base/drive_files.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/screen_lists.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "parts/display_list.h"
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

// Columns of a text-message file row.
constexpr int kNumberColumn = 0;
constexpr int kBitNumberColumn = 6;
constexpr int kNumberWidth = 5;
constexpr int kColorColumn = 20;
constexpr int kBackColumn = 24;
constexpr int kColorWidth = 3;
constexpr int kTextColumn = 28;
constexpr int kRowMax = 2028;

// Alignments of the symbol row.
constexpr int kAlignRight = 1;
constexpr int kAlignCentre = 4;
constexpr std::int16_t kNoBack = -32768;
constexpr int kLinesMax = 64;

std::int32_t field_number(const char* row, int column) {
  char digits[kNumberWidth + 1] = {};
  std::memcpy(digits, row + column, kNumberWidth);
  for (char c : digits) {
    if (c != '\0' && (c < '0' || c > '9')) return -1;
  }
  return std::atoi(digits);
}

int colour_field(const char* row, int column) {
  char digits[kColorWidth + 1] = {};
  std::memcpy(digits, row + column, kColorWidth);
  return std::atoi(digits);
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
      *out = ft.number;
      return true;
    case kSourceCall: {
      const FtTable* table = cur_ft_table();
      if (table == nullptr || table->actions == nullptr || ft.action_row < 0) {
        *out = 0;
        return true;
      }
      FtCallRow& call = table->actions[ft.action_row];
      *out = call.function != nullptr
                 ? static_cast<std::int32_t>(call.function(&call.args, task).value)
                 : 0;
      return true;
    }
    default:
      *out = 0;
      return true;
  }
}

}  // namespace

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

// Reads the row of the number: its text into text (size bytes), its colours.
bool txtmsg_read_row(const FtParamRow& ft, std::int32_t number, char* text, int size, int* colour,
                  int* back) {
  char name[kMltMemberNameSize + 8] = {};
  int source = kSourceMember;
  if (ft.file_flag == 1) {
    std::snprintf(name, sizeof name, "A:\\%s", ft.file->name);
    source = kSourceFile;
  } else if (MltLangFlag == 1) {
    mlt_file_name(ft.file->name, name);
  } else {
    std::snprintf(name, sizeof name, "%s", ft.file->name);
  }
  void* h = src_file_open(source, name, "r");
  if (h == nullptr) return false;
  char* row = static_cast<char*>(f_malloc(kRowMax + 1));
  bool found = false;
  while (row != nullptr && !found && src_file_gets(source, row, kRowMax + 1, h) != nullptr) {
    const std::size_t n = std::strlen(row);
    if (n < static_cast<std::size_t>(kTextColumn)) continue;
    const bool matches = ft.source_kind == kSourceBits
                             ? field_number(row, kBitNumberColumn) == number
                             : row[kNumberWidth] == ' ' && field_number(row, kNumberColumn) == number;
    if (!matches) continue;
    found = true;
    *colour = colour_field(row, kColorColumn);
    *back = colour_field(row, kBackColumn);
    const char* t = row + kTextColumn;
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
    if (list->entries[i].handler == qv_pcolr && list->entries[i].border == 0) filled = true;
  }
  if (!filled && scrn_bakcol != nullptr && op_scrn >= 0 && op_scrn < Max_Op_Sc) {
    fill_box(ft.x, ft.y, ft.x + ft.box_width - 1, ft.y + ft.box_height - 1, scrn_bakcol[op_scrn]);
  }
  if (list != nullptr) {
    // The fill of the state replaces the drawing's fill colours; without
    // one the drawing's own fill is drawn.
    for (int i = 0; i < list->count; ++i) {
      DisplayListEntry& e = list->entries[i];
      if (e.handler != qv_pcolr || e.border != 0) continue;
      e.color = static_cast<std::int16_t>(fill >= 0 ? fill
                                                    : *static_cast<std::uint8_t*>(e.argument));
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

}  // namespace

QvResult qv_txtmsg(void* part, int task_index) {
  QvResult result;
  result.text = "";
  auto* row = static_cast<FieldParamRow*>(part);
  if (row == nullptr || row->ft.file == nullptr) return result;
  FtParamRow& ft = row->ft;
  std::int32_t number = 0;
  if (!message_number(ft, task_index, &number)) return result;
  const bool first_draw = DynFlg != nullptr && op_scrn >= 0 && DynFlg[op_scrn] == 0;
  TxtMsgScrollNode* node = row->scroll;
  const bool renumbered = number != ft.file->shown;
  // A scrolled part draws again when a scroll request waits; a new number
  // starts its text at the first line, a first draw keeps its position.
  const bool scroll_waits = node != nullptr && node->pending != 0;
  if (!renumbered && !first_draw && !scroll_waits) return result;
  ft.file->shown = number;
  char text[kTxtMsgScrollText] = {};
  int colour = 7;
  int back = -1;
  bool found = false;
  if (!txtmsg_no_message(ft, number)) found = txtmsg_read_row(ft, number, text, sizeof text, &colour, &back);
  const char* shown = text;
  if (node != nullptr) {
    if (renumbered || node->text == nullptr) txtmsg_scroll_setup(node, ft, found ? text : "");
    txtmsg_scroll_serve(node);
    shown = node->text != nullptr ? node->text + node->first_line_pos : "";
  }
  const bool highlight = ft.value18 == 1 && found;
  draw_message(ft, shown, colour, highlight ? back : -1);
  return result;
}
