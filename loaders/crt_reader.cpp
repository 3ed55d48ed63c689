// crt_reader.cpp - the ".crt" screen member: keyword decoding, directive
// lines, the fresh load into the screen's lists and the reuse of a kept
// screen.
#include "loaders/crt_reader.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/field_param_rows.h"
#include "base/graphics.h"
#include "base/line_scan.h"
#include "base/loop_records.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "base/screen_index.h"
#include "base/text_conv.h"
#include "loaders/crt_kinds.h"
#include "loaders/crt_scan_internal.h"
#include "loaders/cursor_order_internal.h"
#include "loaders/drawing_records.h"
#include "loaders/mcd_reader.h"
#include "loaders/msgbox_areas.h"
#include "loaders/record_notes_internal.h"
#include "parts/clock_part.h"
#include "parts/data_field.h"
#include "parts/part_id.h"
#include "parts/part_redraw.h"
#include "tovi.h"

namespace {

// A keyword of two characters and its kind, tested in table order.
struct Keyword2 {
  char first;
  char second;
  int kind;
};
constexpr Keyword2 kKeywords2[] = {
    {'L', ' ', kCrtL},  {'L', 'd', kCrtLd}, {'P', ' ', kCrtP},   {'P', 'd', kCrtPd},
    {'a', ' ', kCrtFa}, {'a', 'd', kCrtAd}, {'a', '2', kCrtA2f}, {'A', ' ', kCrtA},
    {'A', '2', kCrtA2}, {'c', ' ', kCrtFc}, {'c', 'd', kCrtCd},  {'c', '2', kCrtC2f},
    {'C', ' ', kCrtC},  {'C', '2', kCrtC2}, {'r', ' ', kCrtFr},  {'r', 'd', kCrtRd},
    {'S', ' ', kCrtS},  {'S', 'd', kCrtSd}, {'S', 'l', kCrtSl},  {'S', 'm', kCrtSm},
    {'Z', ' ', kCrtZ},  {'Z', 'd', kCrtZd}, {'M', 'R', kCrtMR},  {'M', 'A', kCrtMA},
    {'F', ' ', kCrtF},  {'F', 'F', kCrtFF}, {'F', 'N', kCrtFN},  {'F', 'I', kCrtFI},
    {'F', 'K', kCrtFK}, {'F', 'S', kCrtFS}, {'F', 'T', kCrtFT},  {'F', 'L', kCrtFL},
    {'F', 'J', kCrtFJ}, {'F', 'H', kCrtFH}, {'F', 'M', kCrtFM},  {'G', ' ', kCrtG},
    {'G', 'R', kCrtGR}, {'G', 'T', kCrtGT}, {'G', 'D', kCrtGD},  {'G', 'C', kCrtGC},
    {'B', 'C', kCrtBC}, {'B', 'D', kCrtBD}, {'P', 'C', kCrtPC},  {'P', 'D', kCrtPD},
};

// A keyword's first letter alone and its kind.
struct Keyword1 {
  char letter;
  int kind;
};
constexpr Keyword1 kKeywords1[] = {
    {'L', kCrtL},  {'B', kCrtB},  {'A', kCrtA},  {'C', kCrtC}, {'R', kCrtR}, {'P', kCrtP},
    {'a', kCrtFa}, {'c', kCrtFc}, {'r', kCrtFr}, {'M', kCrtM}, {'W', kCrtW}, {'S', kCrtS},
    {'F', kCrtF},  {'H', kCrtH},  {'I', kCrtI},  {'G', kCrtG}, {'Z', kCrtZ}, {'N', kCrtN},
};

// Header columns (from 0) of each list the load sizes.
constexpr int kColsThreeEntries[] = {0, 1, 2, 3};
constexpr int kColsFourEntries[] = {4, 5, 6, 7};
constexpr int kColsOneEntry[] = {kColS, kColI, kColSl};
constexpr int kColsFields[] = {kColF,  kColFF, kColFN, kColFI, kColFK, kColFS,
                               kColFT, kColFL, kColFJ, kColFH, kColFM};
constexpr int kColsKeyLinks[] = {kColFN, kColFK, kColFS};

// Directive keywords.
constexpr char kIdDirective[] = "ID:";
constexpr char kGrpDirective[] = "Grp:";
constexpr char kCtrlNumDirective[] = "CtrlNum:";
constexpr char kRadioDirective[] = "MukouRadioGrp:";
// "CtrlNum:" fills all four words only from three numbers on.
constexpr int kCtrlNumLeast = 3;
constexpr int kRadioWordsFirst = kCrtCtrlNumWords;

// The record report: "SYMBOL read err  ", the kind, a line feed, the line.
constexpr char kRecordErrText[] = "SYMBOL read err  ";

// What the note on a record of a kind that screens do not use says of it.
constexpr char kNotOnScreen[] = "is of a kind that a screen member does not use";

constexpr int kLoaded = 0;
constexpr int kNoMember = -1;
constexpr int kBadRecord = -2;

}  // namespace

FieldCtx* load_field_ctx = nullptr;
void** load_field_params = nullptr;
std::int32_t load_field_count = 0;
std::int32_t load_key_link_count = 0;
std::int32_t record_line_no = -1;

CrtArea crt_draw_area = {};

namespace {

// The first piece of the first line of the load that came in pieces.
char long_line[kCrtLineSize];
bool long_line_met = false;
// The last line read filled its buffer without its line feed.
bool piece_pending = false;
// Lines of the member read since member_open (the header is line 1), for the
// notes on its records; a line read in pieces counts once.
std::int32_t member_lines = 0;

bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool starts_with(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

// A directive keyword followed by at least one character.
bool is_directive(const char* line, const char* keyword) {
  return starts_with(line, keyword) && line[std::strlen(keyword)] != '\0';
}

// The decimal digit runs of text (separated by any other characters) into
// out, n at the most (each saturated to 16 bits); the number of runs.
int digit_runs(const char* text, std::int16_t* out, int n) {
  int runs = 0;
  for (const char* p = text; *p != '\0';) {
    if (*p < '0' || *p > '9') {
      ++p;
      continue;
    }
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
      if (value <= INT_MAX / 10) value = value * 10 + (*p - '0');
    }
    if (runs < n) out[runs] = static_cast<std::int16_t>(value > INT16_MAX ? INT16_MAX : value);
    ++runs;
  }
  return runs;
}

void ctrl_num_line(const char* numbers, std::int16_t* ctrl_words) {
  std::int16_t v[kCrtCtrlNumWords] = {};
  const int runs = digit_runs(numbers, v, kCrtCtrlNumWords);
  for (int i = 0; i < kCrtCtrlNumWords; ++i) ctrl_words[i] = runs < kCtrlNumLeast ? 0 : v[i];
}

// The radio group numbers into the words from 4 on: false when there are
// more than the block holds.
bool radio_group_line(const char* numbers, std::int16_t* ctrl_words) {
  constexpr int kRadioWords = kCrtControlWords - kRadioWordsFirst;
  std::int16_t v[kRadioWords] = {};
  const int runs = digit_runs(numbers, v, kRadioWords);
  if (runs > kRadioWords) return false;
  if (ctrl_words != nullptr) {
    ctrl_words[kRadioWordsFirst] = 0;
    for (int i = 0; i < runs; ++i) ctrl_words[kRadioWordsFirst + i] = v[i];
  }
  return true;
}

// The sum of the header's columns (negative counts as 0).
int column_sum(const std::int16_t* counts, const int* columns, std::size_t n) {
  int sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += counts[columns[i]] > 0 ? counts[columns[i]] : 0;
  return sum;
}

template <std::size_t N>
int column_sum(const std::int16_t* counts, const int (&columns)[N]) {
  return column_sum(counts, columns, N);
}

template <typename T>
T* zeroed(int count) {
  return count > 0 ? static_cast<T*>(checked_calloc(static_cast<std::size_t>(count), sizeof(T)))
                   : nullptr;
}

// ---- the header row ----

// False when a count is negative or past 16 bits: such a header sizes no
// list. A row that ends early leaves its missing counts 0.
bool read_header_counts(const char* line, std::int16_t* counts) {
  LineScan scan(line);
  bool counted = true;
  for (int i = 0; i < kCrtHeaderCounts; ++i) {
    counts[i] = 0;
    std::int64_t n = 0;
    if (!counted || !scan.number(&n)) {
      counted = false;
      continue;
    }
    if (n < 0 || n > INT16_MAX) return false;
    counts[i] = static_cast<std::int16_t>(n);
  }
  return true;
}

// The rectangle an "r" record must cover to fill the drawing area: the top
// popup's window while a popup is open, else the screen.
void set_draw_area() {
  if (PopUpCntr > 0) {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t width = 0;
    std::int16_t height = 0;
    popup_rect(PopUpCntr, &x, &y, &width, &height);
    crt_draw_area = {x, y, static_cast<std::int16_t>(x + width - 1),
                     static_cast<std::int16_t>(y + height - 1)};
  } else {
    crt_draw_area = {0, 0, static_cast<std::int16_t>(ScreenWidth - 1),
                     static_cast<std::int16_t>(ScreenHeight - 1)};
  }
}

// ---- load state ----

void load_state_clear() {
  load_key_link_count = 0;
  load_field_count = 0;
  dl_entry_count = 0;
  load_field_params = nullptr;
  load_field_recs = nullptr;
}

// Allocates the lists the header's counts size (each zeroed, none for a
// count of 0): 0, or nonzero when the record lists cannot be made.
int load_lists_alloc(CrtLoad* load) {
  const std::int16_t* c = load->counts;
  const int three = column_sum(c, kColsThreeEntries);
  const int four = column_sum(c, kColsFourEntries);
  const int one = column_sum(c, kColsOneEntry);
  load->row_cap = three + four + one;
  if (load->row_cap > 0) {
    const int entries = 3 * three + 4 * four + one;
    load->entry_cap = entries < kDisplayListMaxEntries ? entries : kDisplayListMaxEntries;
    load->rows = zeroed<CrtCrdRow>(load->row_cap);
    load->entries = zeroed<DisplayListEntry>(load->entry_cap);
    load->list = zeroed<DisplayList>(1);
  }
  load->text_cap = c[kColS] > 0 ? c[kColS] : 0;
  load->text_slots = static_cast<char(*)[kCrtTextSlotSize]>(
      load->text_cap > 0
          ? checked_calloc(static_cast<std::size_t>(load->text_cap), kCrtTextSlotSize)
          : nullptr);
  load->field_cap = column_sum(c, kColsFields);
  if (load->field_cap > 0) {
    load->fields = zeroed<DataField>(load->field_cap + 1);
    load->field_recs = zeroed<CrtFieldRec>(load->field_cap);
    load->part_recs = zeroed<FieldPartRec>(load->field_cap);
    load->field_params = zeroed<void*>(load->field_cap);
  }
  load->key_link_cap = column_sum(c, kColsKeyLinks);
  load->key_links = zeroed<KeyLinkRow>(load->key_link_cap);
  load_field_recs = load->field_recs;
  load_field_params = load->field_params;
  record_line_no = -1;
  return crt_record_lists_alloc(load);
}

// Frees what a load that failed had built.
void load_lists_drop(CrtLoad* load) {
  crt_record_lists_drop(load);
  f_free(load->rows);
  f_free(load->entries);
  f_free(load->list);
  f_free(load->text_slots);
  f_free(load->fields);
  f_free(load->field_recs);
  f_free(load->part_recs);
  f_free(load->field_params);
  f_free(load->key_links);
  load_field_recs = nullptr;
  load_field_params = nullptr;
}

// ---- dispatch ----

// Drawing records: the kind's parser with the next rows and entries; a record
// past the header's room is bad.
int drawing_record_read(CrtLoad* load, int kind, const char* line) {
  const int n = drawing_entry_count(kind);
  const bool text = drawing_record_takes_slot(kind);
  if (load->row_pos >= load->row_cap || load->entry_pos + n > load->entry_cap ||
      (text && load->text_pos >= load->text_cap)) {
    return -1;
  }
  DisplayListEntry* entries = &load->entries[load->entry_pos];
  CrtCrdRow* row = &load->rows[load->row_pos];
  char* slot = text ? load->text_slots[load->text_pos++] : nullptr;
  const int result = drawing_record_parse(kind, line, entries, row, slot);
  if (result == 0) {
    crt_collect_slot(load, &entries[0].part, nullptr, kPartRoleDrawing);
    // The background is the colour of a filled shape read before any part.
    if (n == 4 && !load->id_seen) scrn_bakcol[op_scrn] = load->entries[2].color;
  }
  load->entry_pos += n;
  ++load->row_pos;
  return result;
}

// The reader of each record kind; null: the kind is skipped.
CrtRecordReader record_reader(int kind) {
  if (drawing_kind_common(kind)) return drawing_record_read;
  switch (kind) {
    case kCrtSl:
      return drawing_record_read;
    case kCrtF:
    case kCrtFF:
    case kCrtFN:
    case kCrtFI:
    case kCrtFK:
    case kCrtFS:
    case kCrtFJ:
      return crt_field_record_read;
    case kCrtFT:
    case kCrtFL:
    case kCrtFH:
    case kCrtFM:
      return crt_message_record_read;
    case kCrtG:
    case kCrtMR:
    case kCrtMA:
    case kCrtGT:
    case kCrtGR:
    case kCrtGD:
    case kCrtGC:
    case kCrtBC:
    case kCrtBD:
    case kCrtPC:
    case kCrtPD:
      return crt_chart_record_read;
    default:
      return nullptr;
  }
}

// A directive of the load: 1 when the line was one, -1 when it was a bad
// one.
int load_directive(CrtLoad* load, const char* line) {
  const int taken = crt_directive_line(line, load->part_id, &load->part_subkind, load->ctrl_words);
  if (taken <= 0) return taken;
  if (starts_with(line, kIdDirective)) {
    load->id_seen = true;
    const bool clock = load->part_id[0] == '1' && load->part_id[1] == '8';
    if (clock) scrn_part_id_set(kPartRoleField, 0, load->part_id, load->part_subkind, op_scrn);
  }
  return 1;
}

// Stamps the collected slots with the identifier in force (number -1 leaves
// the companions alone).
void stamp_slots(CrtLoad* load, int number) {
  for (int i = 0; i < load->slot_count; ++i) {
    const CrtStampSlot& s = load->slots[i];
    part_id_attach(s.role, number, load->part_id, load->part_subkind, s.id, s.companion);
  }
  load->slot_count = 0;
}

void record_error_report(int kind, const char* line) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", kind);
  err_print(kRecordErrText);
  err_print(number);
  err_print("\n");
  err_print(line);
  // The first piece of a long line has no line feed of its own.
  const std::size_t n = std::strlen(line);
  if (n == 0 || line[n - 1] != '\n') err_print("\n");
}

// The member's next record line, for the note on the lines after the end of
// its records.
int next_record_line(char* line) { return record_read_line(line, kCrtLineSize); }

// Reads the record lines of a fresh load: 0, or -2 at a bad record.
int records_read(CrtLoad* load) {
  char line[kCrtLineSize];
  record_long_line_clear();
  while (record_read_line(line, sizeof line) == 0) {
    ++record_line_no;
    load->slot_count = 0;
    const int directive = load_directive(load, line);
    if (directive > 0) continue;
    const int kind = crt_record_kind(line);
    if (directive == 0 && kind < 0) {
      record_section_end_note(load->member, line, next_record_line, &member_lines);
      break;
    }
    const CrtRecordReader reader = record_reader(kind);
    int result = directive;
    int read = 0;
    int count = 0;
    record_short_take(&read, &count);
    static_cast<void>(record_skip_take());
    static_cast<void>(record_byte_refused());
    if (result == 0 && reader == nullptr) record_skipped(kNotOnScreen);
    if (result == 0 && reader != nullptr) result = reader(load, kind, line);
    if (record_byte_refused()) result = kBadRecord;
    if (result == 0) record_short_note(load->member, static_cast<int>(member_lines), line);
    const char* skipped = record_skip_take();
    if (result == 0 && skipped != nullptr) {
      record_skip_note(load->member, static_cast<int>(member_lines), line, skipped);
    }
    stamp_slots(load, 0);
    if (result != 0) {
      // After a line that came in pieces, whose pieces were read as records
      // of their own, the error is that line's: it is the one named.
      record_error_report(kind, record_long_line() != nullptr ? record_long_line() : line);
      return kBadRecord;
    }
  }
  return kLoaded;
}

// Reads the language-dependent records of a kept screen again; bad records
// are passed over.
void records_read_again(CrtLoad* load) {
  char line[kCrtLineSize];
  while (record_read_line(line, sizeof line) == 0) {
    load->slot_count = 0;
    if (load_directive(load, line) != 0) continue;  // a bad directive is passed over too
    const int kind = crt_record_kind(line);
    if (kind < 0) break;
    const CrtRecordReader reader = record_reader(kind);
    if (reader == nullptr || reader == drawing_record_read) continue;
    reader(load, kind, line);
    stamp_slots(load, -1);
  }
}

// ---- the fresh load ----

// The field context of the load: its display list and its fields.
FieldCtx* field_ctx_make(CrtLoad* load, CursorOrderRow* cursor_order) {
  auto* ctx = static_cast<FieldCtx*>(checked_calloc(1, sizeof(FieldCtx)));
  ctx->groups = static_cast<DisplayList**>(checked_calloc(2, sizeof(DisplayList*)));
  ctx->groups[0] = load->list;
  ctx->cursor_order = cursor_order;
  ctx->fields = load->fields;
  return ctx;
}

void display_list_close(CrtLoad* load) {
  if (load->list == nullptr) return;
  load->list->entries = load->entries;
  load->list->count = static_cast<std::int16_t>(dl_entry_count);
}

// Makes the new context current, keeping the cursor of a main screen that
// is read again.
void field_ctx_select(FieldCtx* ctx, int mode) {
  if (Cache[op_scrn] == 0 && mode == 1) {
    field_cursor_rebind(get_cur_field_ctx(), ctx);
  } else {
    field_cursor_select(ctx);
  }
}

void screen_record(CrtLoad* load, FieldCtx* ctx) {
  ScreenListRow& row = ScreenList[op_scrn];
  row.field_ctx = ctx;
  row.field_records = load->field_recs;
  row.field_params = load->field_params;
  row.field_count = load_field_count;
  row.key_links = load->key_links;
  row.key_link_count = static_cast<std::int16_t>(load->key_link_pos);
  row.load_language = static_cast<std::uint8_t>(get_now_idx());
  CrtCrdLst[op_scrn] = load->rows;
  CrtSCmdLst[op_scrn] = load->text_slots;
  crt_record_lists_keep(load, &row);
  ScreenFlg[op_scrn] = 1;
}

// A screen left loaded without its lists being released (a fresh load of a
// screen whose data is still recorded) gives its lists back first.
void stale_lists_release(FieldPartRec** part_slot) {
  if (ScreenFlg[op_scrn] != 1) return;
  crt_lists_free(part_slot != nullptr ? *part_slot : nullptr);
  if (part_slot != nullptr) *part_slot = nullptr;
}

// Opens the member and reads its header row into load->counts: 0, or -1
// (the member is closed again when its header cannot be read).
int member_open(CrtLoad* load) {
  if (memfile_open(load->member, "r") == 0) return kNoMember;
  member_lines = 0;
  char header[kCrtLineSize];
  if (record_read_line(header, sizeof header) != 0) {
    memfile_close();
    return kNoMember;
  }
  if (!read_header_counts(header, load->counts)) {
    memfile_close();
    return kNoMember;
  }
  return kLoaded;
}

// Sizes the lists and reads the records; the member is closed afterwards
// and the display list holds the entries built: 0 or -2.
int records_load(CrtLoad* load) {
  set_draw_area();
  int result = load_lists_alloc(load) == 0 ? kLoaded : kBadRecord;
  if (result == kLoaded) {
    prop_rows_release(op_scrn);
    result = records_read(load);
  }
  record_line_no = -1;
  memfile_close();
  display_list_close(load);
  return result;
}

// Builds the screen's cursor order and field context, makes it current,
// records the screen and draws it: the screen is recorded first, so that the
// field colours of its drawing act on its own fields.
void screen_context_build(CrtLoad* load, FieldPartRec** part_slot) {
  load_field_count = load->field_pos;
  load_key_link_count = load->key_link_pos;
  CursorOrderRow* cursor_order = nullptr;
  cursor_order_build(&cursor_order, load->fields);
  FieldCtx* ctx = field_ctx_make(load, cursor_order);
  load_field_ctx = ctx;
  field_ctx_select(ctx, load->mode);
  if (part_slot != nullptr) *part_slot = load->part_recs;
  screen_record(load, ctx);
  if (popup_closed_get() == 0) redraw_changed_parts(2, op_scrn, load_field_ctx);
}

// Reads the message-kind table of the load with its entry count.
std::int16_t load_msg_kinds(CrtLoad* load) {
  const std::int16_t result = msgckind_read(&load->msg_kinds, &load->msg_kind_count);
  return result;
}

std::int16_t fresh_load(CrtLoad* load, FieldPartRec** part_slot) {
  stale_lists_release(part_slot);
  load_state_clear();
  load_msg_kinds(load);
  int result = member_open(load);
  if (result == kLoaded) result = records_load(load);
  f_free(load->msg_kinds);
  load->msg_kinds = nullptr;
  if (result == kNoMember) return kNoMember;
  // The text-message symbols are members of their own, read after this one.
  if (result == kLoaded) result = crt_record_lists_finish(load);
  if (result != kLoaded) {
    load_lists_drop(load);
    return static_cast<std::int16_t>(result);
  }
  screen_context_build(load, part_slot);
  return kLoaded;
}

// ---- reuse of a kept screen ----

void kept_state_select(const ScreenListRow& row) {
  load_field_ctx = row.field_ctx;
  load_field_params = row.field_params;
  load_field_count = row.field_count;
  load_key_link_count = row.key_link_count;
  scrn_lists_select(op_scrn);
}

// Reads the language-dependent records of the kept screen again: 0, or the
// failure of the member or of its text-message symbols.
std::int16_t kept_records_reread(CrtLoad* load, ScreenListRow& row) {
  if (member_open(load) != kLoaded) return kNoMember;
  row.load_language = static_cast<std::uint8_t>(get_now_idx());
  load->fields = row.field_ctx != nullptr ? row.field_ctx->fields : nullptr;
  load->field_recs = row.field_records;
  load->field_params = row.field_params;
  load->field_cap = row.field_count;
  load->key_links = row.key_links;
  load->key_link_cap = row.key_link_count;
  load->part_recs = key_limit != nullptr ? key_limit[op_scrn] : nullptr;
  crt_record_lists_restart(load, &row);
  records_read_again(load);
  memfile_close();
  return static_cast<std::int16_t>(crt_record_lists_finish(load));
}

std::int16_t reuse_load(CrtLoad* load) {
  ScreenListRow& row = ScreenList[op_scrn];
  kept_state_select(row);
  keyin_field_select(&row);
  std::int16_t result = kLoaded;
  if (row.load_language != static_cast<std::uint8_t>(get_now_idx()) &&
      load_msg_kinds(load) != kMsgKindsAbsent) {
    load->reuse = true;
    result = kept_records_reread(load, row);
  }
  f_free(load->msg_kinds);
  load->msg_kinds = nullptr;
  if (result != kLoaded) return result;
  crt_record_lists_reused(&row);
  if (popup_closed_get() == 0) redraw_changed_parts(2, op_scrn, load_field_ctx);
  return kLoaded;
}

}  // namespace

// ---- record kinds and lines ----

int crt_record_kind(const char* line) {
  if (line == nullptr || !is_ascii_letter(line[0])) return -1;
  for (const Keyword2& k : kKeywords2) {
    if (line[0] == k.first && line[1] == k.second) return k.kind;
  }
  for (const Keyword1& k : kKeywords1) {
    if (line[0] == k.letter) return k.kind;
  }
  return -1;
}

int record_read_line(char* buffer, int size) {
  for (;;) {
    if (memfile_gets(buffer, size) == nullptr) {
      piece_pending = false;
      return -1;
    }
    const std::size_t n = std::strlen(buffer);
    // Only the line feed of a line that just filled the buffer: that line
    // is whole, and its line feed is no empty line of its own.
    if (piece_pending && n == 1 && buffer[0] == '\n') {
      piece_pending = false;
      continue;
    }
    if (piece_pending) long_line_met = true;
    if (!piece_pending) ++member_lines;
    const bool full = size > 1 && n + 1 == static_cast<std::size_t>(size) && buffer[n - 1] != '\n';
    if (full && !piece_pending && !long_line_met) {
      std::snprintf(long_line, sizeof long_line, "%s", buffer);
    }
    piece_pending = full;
    return 0;
  }
}

const char* record_long_line() { return long_line_met ? long_line : nullptr; }

void record_long_line_clear() {
  long_line_met = false;
  piece_pending = false;
}

int crt_directive_line(const char* line, char* id_text, int* sub_kind, std::int16_t* ctrl_words) {
  if (is_directive(line, kIdDirective)) {
    LineScan scan(line + std::strlen(kIdDirective));
    char token[kPartIdTextSize] = {};
    scan.word(token, sizeof token);
    std::int64_t number = 0;
    const char* blank = std::strchr(line, ' ');
    if (blank != nullptr) {
      LineScan digits(blank + 1);
      if (!digits.number(&number)) number = 0;
    }
    // The number is the identifier's 16-bit sub-kind: one past 16 bits is
    // refused, never held as another.
    if (!fits<std::int16_t>(number)) return -1;
    std::memcpy(id_text, token, sizeof token);
    *sub_kind = static_cast<int>(number);
    return 1;
  }
  if (is_directive(line, kGrpDirective)) return 1;
  if (is_directive(line, kCtrlNumDirective)) {
    if (ctrl_words != nullptr) ctrl_num_line(line + std::strlen(kCtrlNumDirective), ctrl_words);
    return 1;
  }
  if (is_directive(line, kRadioDirective)) {
    return radio_group_line(line + std::strlen(kRadioDirective), ctrl_words) ? 1 : -1;
  }
  return 0;
}

void part_id_attach(int role, int number, const char* id_text, int sub_kind, PartId* slot,
                    std::uint32_t* companion) {
  if (id_text == nullptr || id_text[0] == '\0' || slot == nullptr) return;
  parse_part_id(slot, id_text, sub_kind);
  part_id_set_role(slot, role);
  if (number != -1 && companion != nullptr) *companion = static_cast<std::uint32_t>(number);
}

// ---- the load ----

std::int16_t crt_file_load(const char* name, FieldPartRec** part_slot, int mode,
                           std::int16_t* ctrl_words) {
  if (ctrl_words != nullptr) std::memset(ctrl_words, 0, kCrtControlWords * sizeof *ctrl_words);
  screen_index_check("ScreenList", op_scrn);
  CrtLoad load = {};
  load.member = name;
  load.ctrl_words = ctrl_words;
  load.mode = mode;
  if (Cache[op_scrn] != 0 && ScreenFlg[op_scrn] == 1) return reuse_load(&load);
  return fresh_load(&load, part_slot);
}

void crt_screen_draw_again() {
  screen_index_check("ScreenList", op_scrn);
  if (ScreenFlg[op_scrn] != 1) return;
  ScreenListRow& row = ScreenList[op_scrn];
  kept_state_select(row);
  keyin_field_select(&row);
  crt_record_lists_reused(&row);
  redraw_changed_parts(2, op_scrn, load_field_ctx);
}

// ---- helpers of the record readers ----

int crt_take_field(CrtLoad* load) {
  if (load->field_pos >= load->field_cap) return -1;
  return load->field_pos++;
}

KeyLinkRow* crt_take_key_link(CrtLoad* load) {
  if (load->key_link_pos >= load->key_link_cap) return nullptr;
  return &load->key_links[load->key_link_pos++];
}

void crt_collect_slot(CrtLoad* load, PartId* id, std::uint32_t* companion, int role) {
  if (load->slot_count >= kCrtStampSlots) return;
  load->slots[load->slot_count++] = {id, companion, role};
}

int field_part_slots(PartId** slots, std::uint32_t** companions, CrtFieldRec* field_recs,
                     FieldPartRec* part_recs, int index) {
  CrtFieldRec& rec = field_recs[index];
  slots[0] = &rec.id;
  companions[0] = &rec.companion;
  slots[1] = &part_recs[index].id;
  companions[1] = nullptr;
  if (rec.field == nullptr) return 2;
  slots[2] = &rec.field->part;
  companions[2] = &rec.field->part_number;
  return 3;
}

void crt_collect_field_slots(CrtLoad* load, int index) {
  PartId* slots[3];
  std::uint32_t* companions[3];
  const int n = field_part_slots(slots, companions, load->field_recs, load->part_recs, index);
  for (int i = 0; i < n; ++i) crt_collect_slot(load, slots[i], companions[i], kPartRoleField);
}

void crt_reader_reset() {
  load_field_ctx = nullptr;
  load_field_params = nullptr;
  load_field_count = 0;
  load_key_link_count = 0;
  record_line_no = -1;
  crt_draw_area = {};
  long_line[0] = '\0';
  long_line_met = false;
  piece_pending = false;
}
