// history_part.cpp - the history part: a list of messages with up to four
// columns (start time, end time, duration, text) that either PMC signals
// raise right now or one of the four message logs holds (all entries or the
// active ones, newest or oldest first, page by page), and in a second area
// the full text of one selected message. Message texts come from "TMG"
// members of the screen data.
//
// The fields of the part record (HistPartRec) as the part uses them: number
// the link, value29 the reference link, six the command byte, value48
// "colour from text", words[] the command argument, the TMG number, the line
// and the TMG line count of a detail command, value31 the order (0 newest
// first), value24 the multi-language flag, kind the type, kind2 the state.
// The message field is the list area, the date field the detail area; the
// list state's first entry names the part's own TMG member and its line
// count. In the layout, value33 is the line style of the row separators,
// value34 the grid colour and value38 the text colour of the time columns.
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/data_field_record.h"
#include "base/date_texts.h"
#include "base/drive_files.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/loop_records.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/text_conv.h"
#include "base/text_output.h"
#include "parts/history_internal.h"
#include "parts/message_log.h"
#include "parts/pmc_texts.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

constexpr int kNoLog = 4;
constexpr int kTmgLineMax = 2028;
constexpr int kTmgTextColumn = 28;
constexpr int kPmcBitsMax = 2048;

// The columns a log row has: start time, end time, duration, message text.
enum HistColumn : std::uint8_t { kColStart = 1, kColEnd = 2, kColDuration = 3, kColText = 4 };

DataField& list_area(HistPartRec* h) { return *h->msg_field; }
DataField& detail_area(HistPartRec* h) { return *h->date_field; }
std::uint8_t& state_of(HistPartRec* h) { return h->kind2; }

bool screen_drawn() { return DynFlg != nullptr && op_scrn >= 0 && DynFlg[op_scrn] != 0; }

int row_height(HistPartRec* h) {
  const int given = h->format->msg_line_height;
  return given > 0 ? given : cell_height(list_area(h).char_kind);
}

// The value of a row cache slot that holds no message.
std::uint16_t no_message(HistPartRec* h) {
  const int state = state_of(h);
  if (state == kHistPmcBits) return 0xFFFF;
  if (state == kHistPmcValues) return 0;
  return history_part_numbering(h) == 0 ? 0xFFFF : 0;
}

void reset_row_cache(HistPartRec* h, HistRunState* s) {
  const std::uint16_t none = no_message(h);
  for (int i = 0; i < kHistRows; ++i) {
    s->row_numbers[i] = none;
    s->row_texts[i][0] = '\0';
  }
}

// The own TMG member of the part, language-specific when asked.
void own_member(HistPartRec* h, char* out) {
  const char* name = h->list->entries[0].name;
  if (h->value24 == 1 && MltLangFlag == 1) {
    mlt_file_name(name, out);
  } else {
    std::snprintf(out, kTmgMemberSize, "%s", name);
  }
}

// The lines of the own TMG member searched for a message: the line count of
// the list state's first entry (its 16-bit word is the PMC data type).
int own_member_lines(const HistPartRec* h) { return h->list->entries[0].number32; }

// Fills the rectangle of an area from its corner to the frame's mirrored
// edges.
void clear_area(HistPartRec* h, const DataField& a, int color) {
  const FhFormatRow& f = *h->format;
  fill_box(a.x, a.y, 2 * f.x + f.width - a.x, 2 * f.y + f.height - a.y, color);
}

void draw_cut(const char* text, int chars, int x, int y, int color, int back) {
  char buf[kHistRowText + 1];
  int n = chars < 0 ? 0 : (chars > kHistRowText ? kHistRowText : chars);
  std::snprintf(buf, sizeof buf, "%.*s", n, text);
  draw_text_plain(buf, screen_coord(x), screen_coord(y), platform_colour(color),
                  platform_colour(back));
}

void line(int x1, int y1, int x2, int y2) {
  f__moveto(screen_coord(x1), screen_coord(y1));
  f__lineto(screen_coord(x2), screen_coord(y2));
}

void draw_separators(HistPartRec* h, bool columns) {
  const FhFormatRow& f = *h->format;
  const DataField& a = list_area(h);
  const int rows = history_rows(h);
  const int step = row_height(h);
  const int right = 2 * f.x + f.width - a.x;
  f__setcolor(f.value34 & 0xFF);
  if (f.value33 == 1 || f.value33 == 2) {
    for (int i = 1; i <= rows; ++i) {
      const int y = f.y + i * step;
      line(a.x, y, right, y);
      if (f.value33 == 2) line(a.x, y - 1, right, y - 1);
    }
  }
  if (!columns) return;
  const int bottom = f.y + rows * step;
  for (int c = 1; c < 4; ++c) {
    const int style = f.options[c - 1];
    if (f.items[c] == 0 || (style != 1 && style != 2)) continue;
    const int x = f.column_x[c] - cell_width(0) / 2;
    line(x, a.y, x, bottom);
    if (style == 2) line(x - 1, a.y, x - 1, bottom);
  }
}

// Clamps the first row to the last page of n rows.
void clamp_page(HistRunState* s, int n, int rows) {
  if (n <= 0) {
    s->first_row = 0;
    return;
  }
  if (s->first_row + 1 > n) {
    int pages = n / rows;
    if (pages != 0 && n % rows == 0) --pages;
    s->first_row = static_cast<std::uint16_t>(rows * pages);
  }
}

// ---- states 0 and 1: messages raised by PMC signals --------------------------------------------

int pmc_numbers(HistPartRec* h, std::int32_t* out) {
  const std::int16_t* k = h->format->kind_params;
  int n = 0;
  if (state_of(h) == kHistPmcBits) {
    if (pmc_bit_list(k[0], k[1], k[2], k[3], kPmcBitsMax, out, &n) == 0) return 0;
    return n;
  }
  const int count = k[3] < 0 ? 0 : k[3];
  const bool words = k[2] == 1;
  for (int i = 0; i < count && n < kHistRows; ++i) {
    PmcSignalDesc d{k[0], k[1] + (words ? 2 * i : i), 0};
    const std::uint16_t raw = pmc_read_word(&d);
    const std::int32_t v = words ? raw : (raw & 0xFF);
    if (v == 0) continue;
    bool seen = false;
    for (int j = 0; j < n && !seen; ++j) seen = out[j] == v;
    if (!seen) out[n++] = v;
  }
  return n;
}

// The bit numbers of the PMC rows being drawn.
std::int32_t pmc_row_numbers[kPmcBitsMax];

void draw_pmc_rows(HistPartRec* h, HistRunState* s) {
  auto& numbers = pmc_row_numbers;
  const int n = pmc_numbers(h, numbers);
  const int rows = history_rows(h);
  clamp_page(s, n, rows);
  DataField& a = list_area(h);
  const int numbering = state_of(h) == kHistPmcBits ? 0 : 1;
  bool same = screen_drawn();
  for (int i = 0; i < rows && same; ++i) {
    const int k = s->first_row + i;
    const std::uint16_t want = k < n ? static_cast<std::uint16_t>(numbers[k]) : no_message(h);
    same = s->row_numbers[i] == want;
  }
  if (same) {
    if (s->redraw_texts == 1) {
      for (int i = 0; i < rows; ++i) {
        draw_cut(s->row_texts[i], a.size, a.x, a.y + i * row_height(h), s->row_color,
                 a.back_color);
      }
      s->redraw_texts = 0;
    }
    return;
  }
  s->shown_total = static_cast<std::uint16_t>(n);
  reset_row_cache(h, s);
  char member[kTmgMemberSize];
  own_member(h, member);
  for (int i = 0; i < rows; ++i) {
    const int k = s->first_row + i;
    char text[kHistRowText + 1] = "";
    int color = a.color;
    int back = a.back_color;
    if (k < n) {
      int tmg_back = back;
      const bool found = tmg_text(text, &color, &tmg_back, a.size < kHistRowText ? a.size
                                                                               : kHistRowText,
                                  numbers[k], member, own_member_lines(h), numbering) == 1;
      if (found && h->value48 == 1) back = tmg_back;
      s->row_numbers[i] = static_cast<std::uint16_t>(numbers[k]);
    }
    char padded[kHistRowText + 1];
    std::snprintf(padded, sizeof padded, "%-*s", a.size < kHistRowText ? a.size : kHistRowText,
                  text);
    draw_cut(padded, a.size, a.x, a.y + i * row_height(h), color, back);
    std::snprintf(s->row_texts[i], sizeof s->row_texts[i], "%s", padded);
    s->row_color = static_cast<std::uint8_t>(color);
  }
}

// ---- states 2 and 3: entries of a log ----------------------------------------------------------

std::int16_t step_entry(HistPartRec* h, int log, int j) {
  const bool active = state_of(h) == kHistActiveEntries;
  if (h->value31 == 0) return active ? log_prev_active(log, j) : log_prev(log, j);
  return active ? log_next_active(log, j) : log_next(log, j);
}

// The entry of the first shown row, -1 when none.
int page_start(HistPartRec* h, HistRunState* s, int log, int total) {
  clamp_page(s, total, history_rows(h));
  int j = h->value31 == 0 ? log_newest(log) : log_oldest(log);
  if (log_newest(log) == -1) return -1;
  if (state_of(h) == kHistActiveEntries && !log_entry_active(log, j)) j = step_entry(h, log, j);
  for (int i = 0; i < s->first_row && j != -1; ++i) j = step_entry(h, log, j);
  return j;
}

void duration_text(HistPartRec* h, int log, int j, char* out, int size) {
  log_entry_duration(log, j);
  elapsed_time_text(out, h->format->elapsed_codes, h->format->elapsed_seps, size);
  out[size - 1] = '\0';
}

void draw_log_row(HistPartRec* h, HistRunState* s, int log, int j, int row) {
  const FhFormatRow& f = *h->format;
  DataField& a = list_area(h);
  const int y = a.y + row * row_height(h);
  const int time_color = f.value38 & 0xFF;
  for (int c = 0; c < 4; ++c) {
    char text[kHistRowText + 1] = "";
    int color = time_color;
    int back = a.back_color;
    const int width = f.column_width[c];
    switch (f.items[c]) {
      case kColStart:
      case kColEnd: {
        const bool end = f.items[c] == kColEnd;
        if (end && log_entry_active(log, j)) continue;
        char seps[6] = {};
        std::memcpy(seps, end ? f.time_seps : f.date_seps, 5);
        date_time_text(text, end ? f.time_codes : f.date_codes, seps, kHistRowText,
                       end ? log_entry_end(log, j) : log_entry_start(log, j));
        break;
      }
      case kColDuration:
        duration_text(h, log, j, text, kHistDurationText + 1);
        std::memcpy(s->durations[row], text, kHistDurationText + 1);
        break;
      case kColText: {
        char member[kTmgMemberSize];
        own_member(h, member);
        int tmg_back = back;
        color = a.color;
        const int n = width < kHistRowText ? (width < 0 ? 0 : width) : kHistRowText;
        if (tmg_text(text, &color, &tmg_back, n, log_entry_message(log, j), member,
                     own_member_lines(h), history_part_numbering(h)) == 1 &&
            h->value48 == 1) {
          back = tmg_back;
        }
        std::snprintf(s->row_texts[row], sizeof s->row_texts[row], "%s", text);
        s->row_color = static_cast<std::uint8_t>(color);
        break;
      }
      default:
        continue;
    }
    draw_cut(text, width, f.column_x[c], y, color, back);
  }
}

void draw_log_rows(HistPartRec* h, HistRunState* s) {
  const int log = history_log_of_part(h);
  if (log == kNoLog) return;
  const bool active = state_of(h) == kHistActiveEntries;
  const int total = active ? log_active_count(log) : log_entry_count(log);
  int j = page_start(h, s, log, total);
  reset_row_cache(h, s);
  if (active) std::memset(s->durations, 0, sizeof s->durations);
  DataField& a = list_area(h);
  const int rows = history_rows(h);
  const int blanks = a.size < ScreenCol ? a.size : ScreenCol;
  char blank[kHistRowText + 1];
  std::snprintf(blank, sizeof blank, "%*s", blanks < kHistRowText ? blanks : kHistRowText, "");
  for (int i = 0; i < rows; ++i) {
    draw_cut(blank, blanks, a.x, a.y + i * row_height(h), a.back_color, a.back_color);
    if (j == -1) continue;
    draw_log_row(h, s, log, j, i);
    s->row_numbers[i] = log_entry_message(log, j);
    j = step_entry(h, log, j);
  }
  s->shown_total = static_cast<std::uint16_t>(total);
}

// Command 99 in states 2 and 3: the durations of the active entries shown.
void refresh_durations(HistPartRec* h, HistRunState* s) {
  const int log = history_log_of_part(h);
  if (log == kNoLog) return;
  const bool active = state_of(h) == kHistActiveEntries;
  const int total = active ? log_active_count(log) : log_entry_count(log);
  const std::uint16_t first = s->first_row;
  int j = page_start(h, s, log, total);
  s->first_row = first;
  const FhFormatRow& f = *h->format;
  const int y0 = list_area(h).y;
  bool drawn = false;
  for (int i = 0; i < history_rows(h) && j != -1; ++i, j = step_entry(h, log, j)) {
    if (!log_entry_active(log, j)) continue;
    for (int c = 0; c < 4; ++c) {
      if (f.items[c] != kColDuration) continue;
      char text[kHistDurationText + 1];
      duration_text(h, log, j, text, sizeof text);
      if (std::strcmp(text, s->durations[i]) == 0) continue;
      std::snprintf(s->durations[i], sizeof s->durations[i], "%s", text);
      draw_cut(text, f.column_width[c], f.column_x[c], y0 + i * row_height(h), f.value38 & 0xFF,
               list_area(h).back_color);
      drawn = true;
    }
  }
  if (drawn) draw_separators(h, true);
}

// ---- state 4: the detail text ------------------------------------------------------------------

// The detail line being drawn.
char detail_text[kTmgLineMax + 1];

void show_detail(HistPartRec* h, HistRunState* s) {
  const std::uint16_t line_no = static_cast<std::uint16_t>(h->words[2]);
  if (line_no == 0) {
    const bool in_detail = state_of(h) == kHistDetail;
    clear_area(h, in_detail ? detail_area(h) : list_area(h),
               in_detail ? detail_area(h).back_color : list_area(h).back_color);
    if (!in_detail) s->saved_state = static_cast<std::int8_t>(state_of(h));
    state_of(h) = kHistDetail;
    s->detail_pos = 0;
    s->detail_shown = 0;
    return;
  }
  HistPartRec* ref = history_part_of_link(h->value29);
  const int numbering = ref != nullptr ? history_part_numbering(ref) : 1;
  const std::uint16_t message = static_cast<std::uint16_t>(h->words[0]);
  const bool exists = numbering == 0 ? message != 0xFFFF : message != 0;
  DataField& d = detail_area(h);
  const int columns = d.size;
  const int rows = d.row_count;
  auto& text = detail_text;
  text[0] = '\0';
  int color = d.color;
  int back = d.back_color;
  bool found = false;
  if (exists) {
    char member[kTmgMemberSize];
    tmg_member_name(member, h->words[1], h->value24);
    int tmg_back = back;
    const int n = columns * rows < kTmgLineMax ? columns * rows : kTmgLineMax;
    found = tmg_text(text, &color, &tmg_back, n, message, member, h->words[3], numbering) == 1;
    if (found && h->value48 == 1) back = tmg_back;
    if (ref != nullptr) {
      HistRunState* rs = hist_state(ref);
      s->detail_total = rs->shown_total;
      s->detail_pos = static_cast<std::uint16_t>(rs->first_row + line_no);
    }
    s->detail_shown = 1;
  }
  if (state_of(h) != kHistDetail) {
    clear_area(h, list_area(h), list_area(h).back_color);
    s->saved_state = static_cast<std::int8_t>(state_of(h));
    state_of(h) = kHistDetail;
  }
  clear_area(h, d, back);
  TextItem item{d.char_kind, d.x, d.y, text, nullptr, static_cast<std::int16_t>(color),
                static_cast<std::int16_t>(back)};
  const int step = h->format->date_line_height > 0 ? h->format->date_line_height
                                                   : cell_height(d.char_kind);
  draw_text_block(&item, columns, rows, step);
}

// ---- the pass ----------------------------------------------------------------------------------

void full_redraw(HistPartRec* h, HistRunState* s) {
  switch (state_of(h)) {
    case kHistPmcBits:
    case kHistPmcValues:
      draw_pmc_rows(h, s);
      draw_separators(h, false);
      break;
    case kHistAllEntries:
    case kHistActiveEntries:
      if (history_log_of_part(h) == kNoLog) return;
      draw_log_rows(h, s);
      draw_separators(h, true);
      break;
    default:
      if (!screen_drawn()) s->detail_pos = 0;
      break;
  }
}

// Commands 0 and 1: to a log state.
void to_log_state(HistPartRec* h, HistRunState* s, std::uint8_t target) {
  if (history_log_of_part(h) == kNoLog || state_of(h) == target) return;
  if (state_of(h) == kHistDetail) {
    clear_area(h, detail_area(h), detail_area(h).back_color);
    s->detail_shown = 0;
  } else {
    s->first_row = 0;
  }
  state_of(h) = target;
  full_redraw(h, s);
}

// Commands 2 and 3: to a PMC state, for a part of that type only.
void to_pmc_state(HistPartRec* h, HistRunState* s, std::uint8_t target) {
  if (h->kind != target) return;
  if (state_of(h) != target) {
    if (state_of(h) == kHistDetail) {
      clear_area(h, detail_area(h), detail_area(h).back_color);
      s->detail_shown = 0;
    }
    reset_row_cache(h, s);
    state_of(h) = target;
  }
  full_redraw(h, s);
}

void page(HistPartRec* h, HistRunState* s) {
  const int rows = history_rows(h);
  if (state_of(h) == kHistDetail) return;
  if (h->words[0] == 0) {
    s->first_row = static_cast<std::uint16_t>(s->first_row < rows ? 0 : s->first_row - rows);
  } else if (h->words[0] == 1) {
    s->first_row = static_cast<std::uint16_t>(s->first_row + rows);
  } else {
    return;
  }
  full_redraw(h, s);
}

void hist_pass(HistPartRec* h, HistRunState* s) {
  int cmd = static_cast<std::int8_t>(h->six);
  bool made_redraw = false;
  if (cmd == kHistCmdRefresh && (list_area(h).redraw != 0 || detail_area(h).redraw != 0)) {
    list_area(h).redraw = 0;
    detail_area(h).redraw = 0;
    cmd = kHistCmdRedraw;
    made_redraw = true;
  }
  std::uint8_t on = 0;
  if (signal_is_on(&list_area(h).enable, &on) == 1 ||
      signal_is_on(&detail_area(h).enable, &on) == 1) {
    return;
  }
  const int state = state_of(h);
  const int log = history_log_of_part(h);
  if (detail_area(h).force_draw != 0) {
    // The detail area's force flag is the part's text-changed flag (a
    // property change of its colours sets it): the rows are drawn again
    // from the cache.
    detail_area(h).force_draw = 0;
    s->redraw_texts = 1;
    cmd = kHistCmdRedraw;
  } else if (cmd == kHistCmdRedraw || made_redraw) {
    if (state == kHistPmcBits || state == kHistPmcValues) reset_row_cache(h, s);
  } else if (cmd == kHistCmdRefresh) {
    const bool quiet = screen_drawn() && log_redraw_request(log) == 0 && state >= kHistAllEntries;
    if (!quiet) cmd = kHistCmdRedraw;
  }
  switch (cmd) {
    case kHistCmdActive: to_log_state(h, s, kHistActiveEntries); break;
    case kHistCmdAll: to_log_state(h, s, kHistAllEntries); break;
    case kHistCmdPmcBits: to_pmc_state(h, s, kHistPmcBits); break;
    case kHistCmdPmcValues: to_pmc_state(h, s, kHistPmcValues); break;
    case kHistCmdRedraw: full_redraw(h, s); break;
    case kHistCmdDetail: show_detail(h, s); break;
    case kHistCmdPage: page(h, s); break;
    case kHistCmdRefresh:
      if (state == kHistAllEntries || state == kHistActiveEntries) refresh_durations(h, s);
      break;
    default: break;
  }
  h->six = static_cast<std::uint8_t>(kHistCmdRefresh);
  h->words[0] = 0;
  h->words[1] = 0;
  h->words[2] = 0;
}

}  // namespace

// ---- the part's state and links ----------------------------------------------------------------

HistRunState* hist_state(HistPartRec* part) {
  if (part->list->history == nullptr) {
    auto* s = static_cast<HistRunState*>(checked_calloc(1, sizeof(HistRunState)));
    s->saved_state = -1;
    part->list->history = s;
    reset_row_cache(part, s);
  }
  return part->list->history;
}

int history_log_of_part(const HistPartRec* part) {
  if (part == nullptr || part->kind <= kHistPmcValues || part->format == nullptr) return kNoLog;
  const int log = part->format->kind_params[0];
  if (log < 0 || log >= kMessageLogs || LogBlockMg[log].blocks <= 0) return kNoLog;
  return log;
}

int history_part_numbering(const HistPartRec* part) {
  if (part == nullptr) return 1;
  if (part->kind2 == kHistPmcBits || part->kind2 == kHistPmcValues) return part->kind2;
  if (part->kind2 == kHistDetail && part->kind <= kHistPmcValues) return part->kind;
  return log_numbering_kind(history_log_of_part(part));
}

void history_redraw_by_link(int n) {
  for (const ALTableRow& row : ALTable) {
    if (row.part != nullptr && row.part->number == n && history_part_of_link(n) == row.part) {
      row.part->six = static_cast<std::uint8_t>(kHistCmdRedraw);
    }
  }
}

int history_rows(const HistPartRec* part) {
  const int rows = part->msg_field != nullptr ? part->msg_field->row_count : 0;
  return rows > kHistRows ? kHistRows : rows;
}

QvResult qv_AlarmLog(void* part, int /*task_index*/) {
  QvResult result;
  result.text = "";
  auto* row = static_cast<FieldParamRow*>(part);
  if (row == nullptr) return result;
  HistPartRec* h = &row->hist;
  if (h->format == nullptr || h->msg_field == nullptr || h->date_field == nullptr ||
      h->list == nullptr) {
    return result;
  }
  hist_pass(h, hist_state(h));
  return result;
}

// ---- TMG members -------------------------------------------------------------------------------

void tmg_member_name(char* out, int number, int multi_language) {
  char name[kTmgMemberSize];
  std::snprintf(name, sizeof name, "TMG%03d.txt", number);
  if (multi_language == 1 && MltLangFlag == 1) {
    mlt_file_name(name, out);
  } else {
    std::snprintf(out, kTmgMemberSize, "%s", name);
  }
}

namespace {

// The member line being read.
char tmg_row[kTmgLineMax + 1];

}  // namespace

int tmg_text(char* out, int* color, int* back_color, int n, int message, const char* member,
             int lines, int numbering) {
  out[0] = '\0';
  void* h = src_file_open(kSourceMember, member, "r");
  if (h == nullptr) return 0;
  auto& row = tmg_row;
  int found = 0;
  for (int i = 0; i < lines && found == 0; ++i) {
    // An over-long line reads as empty: it is skipped.
    if (src_file_line(kSourceMember, row, sizeof row, h) == nullptr) break;
    const std::size_t len = std::strlen(row);
    long first = 0;
    long second = 0;
    unsigned long u1 = 0;
    unsigned long u2 = 0;
    long text_color = 0;
    long back = 0;
    // A colour that is no palette index (0 to 255; the row's colours are
    // drawn through the palette, which would take their low byte), or a
    // message number past the 32 bits of the member's long, makes the line
    // bad, as a missing one.
    if (std::sscanf(row, "%ld %ld %lu %lu %ld %ld", &first, &second, &u1, &u2, &text_color,
                    &back) != 6 ||
        !fits<std::uint8_t>(text_color, back) || !fits<std::int32_t>(first, second)) {
      continue;
    }
    *color = static_cast<int>(text_color);  // a palette index, checked above
    if ((numbering == 1 ? first : second) != message) continue;
    *back_color = static_cast<int>(back);
    const char* text = len > static_cast<std::size_t>(kTmgTextColumn) ? row + kTmgTextColumn : "";
    std::size_t take = std::strcspn(text, "\r\n");
    if (take > static_cast<std::size_t>(n)) take = static_cast<std::size_t>(n < 0 ? 0 : n);
    std::memcpy(out, text, take);
    out[take] = '\0';
    // Drop a last lead byte whose partner was cut off.
    if (take == static_cast<std::size_t>(n) && take > 0 && mb_cut_inside(out, static_cast<int>(take)) == 1) {
      out[take - 1] = '\0';
    }
    found = 1;
  }
  src_file_close(kSourceMember, h);
  return found;
}

void history_part_reset() {
  for (std::int32_t& n : pmc_row_numbers) n = 0;
  detail_text[0] = '\0';
  tmg_row[0] = '\0';
}
