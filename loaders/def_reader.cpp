// def_reader.cpp - reading the ".def" member of a screen.
//
// The member is read in up to two passes. When line 2 announces conditional
// switches, a first pass finds the switches whose no-action bit is on (they
// are left out of the screen with their list rows) and lowers the counts of
// line 2 before the arrays are allocated. The second pass reads every record
// into the operated screen's header row and tsw_list row. After the member:
// the combo boxes are tied to their drop-down rows, the item texts of list
// and combo boxes are read per language, and each list box gets its bit group
// and its rows in the row map.
#include "loaders/def_reader.h"

#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/def_tables.h"
#include "base/env_settings.h"
#include "base/graphics.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "base/noact_lists.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "base/signals.h"
#include "base/startup_config.h"
#include "datafunc/var_names.h"
#include "loaders/record_notes_internal.h"
#include "loaders/tsw_defs.h"
#include "parts/tsw_states.h"
#include "tovi.h"

DefScrnHeader* def_scrn_header = nullptr;

namespace {

constexpr int kHeaderLines = 2;
constexpr int kClockKindMax = kClockDateTime;
constexpr int kNoActBitMax = 7;
constexpr std::int32_t kRowMapMax = 32767;  // row-map indexes are 16-bit

// Header defaults.
constexpr std::int32_t kDefaultClockX = 73;
constexpr std::int32_t kDefaultClockY = 1;
constexpr std::int32_t kDefaultClockBackColor = 7;

// What line 2 announces.
struct DefCounts {
  std::int16_t switches = 0;
  std::int16_t conditional = 0;  // only tested for 0
  std::int16_t rows = 0;
};

// State of one reading.
struct DefRead {
  const char* member;
  std::int32_t line_no = kHeaderLines;
  bool error = false;
  DefCounts counts;
  DefSwitchLines switch_lines;
  TouchSwitch* switches = nullptr;
  TswWinElem* rows = nullptr;
  int next_switch = 0;
  int next_row = 0;
  bool left_out = false;  // the last conditional switch was left out
  std::int16_t list_boxes = 0;
  std::int16_t combo_boxes = 0;
  std::int32_t row_map_total = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_switch_tag(char c) { return c == 'K' || c == 'T'; }

// Record kinds of a member line.
enum class LineKind { kComment, kHeader, kConditional, kListRow, kSwitch };

LineKind line_kind(const char* line) {
  if (line[0] == 'D' && is_digit(line[1])) return LineKind::kHeader;
  if (!is_switch_tag(line[0])) return LineKind::kComment;
  if (line[1] == 'x') return LineKind::kConditional;
  if (line[1] == '2') return LineKind::kListRow;
  return LineKind::kSwitch;
}

// Shows a bad line and waits for the operator; the reading goes on.
void report_bad_line(DefRead* r, const char* line) {
  err_print(line);
  err_print(kHitKeyPrompt);
  illegal_data_warning(r->member, r->line_no);
  r->error = true;
}

bool noact_slot_in_table(long slot) { return slot >= 0 && slot < noact_tbl.slot_count; }

// ---- header records ----

void header_defaults(DefScrnHeader* h) {
  *h = DefScrnHeader{};
  h->window_flag = 1;
  h->first_row = 1;
  h->first_col = 1;
  h->last_row = ScreenRow;
  h->last_col = ScreenCol;
  h->clock_x = kDefaultClockX;
  h->clock_y = kDefaultClockY;
  h->clock_back_color = kDefaultClockBackColor;
}

// D1 and D2: a word of at most 16 characters; a missing or longer word
// leaves the name as it was.
int header_name(DefCursor c, char* name) {
  char word[kDefNameSize];
  if (def_get_word(word, &c, kDefNameSize - 1) == kDefTokenOk) {
    std::memcpy(name, word, sizeof word);
  }
  return 0;
}

int header_window(DefCursor c, DefScrnHeader* h) {
  std::uint8_t flag = 0;
  if (def_get_byte(&flag, &c) != kDefTokenOk) return 1;
  if (flag == 0) {
    h->window_flag = 0;
    return 0;
  }
  if (flag != 1) return 1;
  std::int32_t area[4] = {};
  for (std::int32_t& v : area) {
    if (def_get_int(&v, &c) != kDefTokenOk) return 1;
  }
  h->window_flag = 1;
  h->first_row = area[0];
  h->first_col = area[1];
  h->last_row = area[2];
  h->last_col = area[3];
  return 0;
}

int header_clock(DefCursor c, DefScrnHeader* h) {
  std::uint8_t kind = 0;
  if (def_get_byte(&kind, &c) != kDefTokenOk || kind > kClockKindMax) return 1;
  h->clock_kind = kind;
  h->clock_condition = SignalRef{};
  if (kind == kClockNone) return 0;
  std::int32_t* fields[] = {&h->clock_text_kind, &h->clock_x, &h->clock_y, &h->clock_color,
                            &h->clock_back_color};
  for (std::int32_t* f : fields) {
    if (def_get_int(f, &c) != kDefTokenOk) return 1;
  }
  std::int32_t slot = 0;
  std::int32_t bit = -1;
  if (def_get_int(&slot, &c) != kDefTokenOk || def_get_int(&bit, &c) != kDefTokenOk || bit < 0) {
    return 0;  // no condition
  }
  if (bit > kNoActBitMax) return 1;
  h->clock_condition.flags = resolve_noact_var(slot, &h->clock_condition.location);
  h->clock_condition.mask = static_cast<std::uint8_t>(1u << bit);
  return 0;
}

// ---- conditional switches ----

// A conditional line: its slot and bit, and whether the switch is left out.
struct Condition {
  std::int16_t slot = 0;
  std::int16_t bit = 0;
  bool holds = false;
};

// The text after "Kx" and its separator character.
DefCursor conditional_text(const char* line) {
  const std::size_t len = std::strlen(line);
  return len >= 3 ? line + 3 : line + len;
}

// Reads the slot and bit of a conditional line: false for a bad line.
bool read_condition(DefCursor* c, Condition* cond) {
  if (noact_tbl.slot_count == 0) return false;
  if (def_get_short(&cond->slot, c) != kDefTokenOk) return false;
  if (def_get_short(&cond->bit, c) != kDefTokenOk) return false;
  // A slot or bit outside the table is a condition that does not hold.
  cond->holds = noact_slot_in_table(cond->slot) && cond->bit >= 0 && cond->bit <= kNoActBitMax &&
                (noact_tbl.state[cond->slot] >> cond->bit & 1) != 0 &&
                noact_slot_dynamic(cond->slot) == 0;
  return true;
}

// ---- first pass ----

// Counts the switches and list rows left out by their conditions; false when
// the member cannot be rewound.
bool first_pass(DefRead* r) {
  char line[kDefLineSize];
  int left_switches = 0;
  int left_rows = 0;
  bool in_left_out = false;
  DefSwitchLines lines{r->counts.switches};
  while (memfile_gets(line, kDefLineSize) != nullptr) {
    ++r->line_no;
    switch (line_kind(line)) {
      case LineKind::kConditional: {
        DefCursor c = conditional_text(line);
        Condition cond;
        if (!read_condition(&c, &cond)) {
          report_bad_line(r, line);
          in_left_out = false;
        } else {
          in_left_out = cond.holds;
          // One past the count takes no slot: leaving it out frees none.
          if (def_switch_taken(&lines, line) && cond.holds) ++left_switches;
        }
        break;
      }
      case LineKind::kListRow:
        if (in_left_out) ++left_rows;
        break;
      case LineKind::kSwitch:
        in_left_out = false;
        def_switch_taken(&lines, line);
        break;
      default:
        break;
    }
  }
  r->counts.switches = static_cast<std::int16_t>(r->counts.switches - left_switches);
  r->counts.rows = static_cast<std::int16_t>(r->counts.rows - left_rows);
  if (r->counts.switches < 0) r->counts.switches = 0;
  if (r->counts.rows < 0) r->counts.rows = 0;
  r->line_no = kHeaderLines;
  return memfile_skip_lines(kHeaderLines) == 0;
}

// ---- second pass ----

// A list box whose rows would pass the 16-bit row map is a bad record.
bool list_box_fits(const DefRead& r, const ListBoxData& box) {
  return r.row_map_total + box.visible_rows <= kRowMapMax;
}

// What the notes on the records past the counts of line 2 say of them.
constexpr char kPastSwitches[] = "is past the switch count of line 2";
constexpr char kPastListRows[] = "is past the list-row count of line 2";

// True when the switch record on line is within the announced count; one
// past it is skipped and noted for the host.
bool switch_within(DefRead* r, const char* line) {
  if (def_switch_taken(&r->switch_lines, line)) return true;
  record_skip_note(r->member, static_cast<int>(r->line_no), line, kPastSwitches);
  return false;
}

// Reads a switch record into the next slot: 0, or 1 for a bad line.
int read_switch(DefRead* r, DefCursor c, const Condition* cond) {
  if (r->next_switch >= r->counts.switches) return 0;
  TouchSwitch& sw = r->switches[r->next_switch++];
  int result = def_tsw_record(&c, &sw);
  if (cond != nullptr) {
    // A condition outside the table never blocks the switch.
    if (noact_slot_in_table(cond->slot) && cond->bit >= 0 && cond->bit <= kNoActBitMax) {
      sw.noact_slot = cond->slot;
      sw.noact_bit = static_cast<std::uint8_t>(cond->bit);
      sw.noact_kind = resolve_noact_var(cond->slot, &sw.noact_location);
    }
  }
  if (sw.type == kTswListBox && sw.listbox != nullptr && !list_box_fits(*r, *sw.listbox)) {
    f_free(sw.listbox);
    sw.listbox = nullptr;
    sw.type = kTswNone;
    result = 1;
  }
  if (sw.type == kTswListBox) {
    sw.listbox->first_row_map = static_cast<std::int16_t>(r->row_map_total);
    r->row_map_total += sw.listbox->visible_rows;
    ++r->list_boxes;
  } else if (sw.type == kTswComboBox) {
    ++r->combo_boxes;
  }
  return result;
}

int read_list_row(DefRead* r, const char* line) {
  if (r->next_row >= r->counts.rows) {
    record_skip_note(r->member, static_cast<int>(r->line_no), line, kPastListRows);
    return 0;
  }
  DefCursor c = line + 1;
  return def_tsw_list_record(&c, &r->rows[r->next_row++]);
}

void second_pass(DefRead* r, DefScrnHeader* h) {
  char line[kDefLineSize];
  while (memfile_gets(line, kDefLineSize) != nullptr) {
    ++r->line_no;
    int result = 0;
    switch (line_kind(line)) {
      case LineKind::kHeader:
        result = def_header_record(line + 1, h);
        break;
      case LineKind::kConditional: {
        DefCursor c = conditional_text(line);
        Condition cond;
        if (!read_condition(&c, &cond)) {
          r->left_out = false;
          result = 1;
          break;
        }
        r->left_out = cond.holds;
        if (switch_within(r, line) && !cond.holds) {
          if (*c != '\0') ++c;  // the switch record is read from its kind on
          result = read_switch(r, c, &cond);
        }
        break;
      }
      case LineKind::kListRow:
        if (!r->left_out) result = read_list_row(r, line);
        break;
      case LineKind::kSwitch:
        r->left_out = false;
        if (switch_within(r, line)) result = read_switch(r, line + 1, nullptr);
        break;
      case LineKind::kComment:
        break;
    }
    if (result != 0) report_bad_line(r, line);
  }
}

// ---- after the member ----

// Ties every combo box to its drop-down rows: the rows whose owner key is
// the box's watch index, in list-row order, as many as its array holds (the
// rest of the array stays kTswNoElement).
void tsw_combo_map_build(TswListRow* row) {
  int k = 0;
  for (int i = 0; i < row->switch_count; ++i) {
    TouchSwitch& sw = row->switches[i];
    if (sw.type != kTswComboBox || sw.combo == nullptr) continue;
    row->combo_indices[k++] = static_cast<std::int16_t>(i);
    // The record reader refuses a negative row count: size is 3 or more.
    const int size = sw.combo->visible_rows + kTswComboExtraRows;
    sw.combo->row_index = static_cast<std::int16_t*>(
        checked_calloc(static_cast<std::size_t>(size), sizeof(std::int16_t)));
    for (int k = 0; k < size; ++k) sw.combo->row_index[k] = kTswNoElement;
    int n = 0;
    for (int e = 0; e < row->element_count && n < size; ++e) {
      if (row->elements[e].w[kElemOwner] == sw.watch) {
        sw.combo->row_index[n++] = static_cast<std::int16_t>(e);
      }
    }
  }
}

void store_lists(DefRead* r, TswListRow* row) {
  row->switch_count = r->counts.switches;
  row->switches = r->switches;
  row->combo_count = 0;
  row->combo_indices = nullptr;
  if (r->counts.rows == 0) return;
  std::int16_t* combos = nullptr;
  if (r->combo_boxes > 0) {
    combos = static_cast<std::int16_t*>(
        checked_calloc(static_cast<std::size_t>(r->combo_boxes), sizeof(std::int16_t)));
  }
  row->element_count = r->counts.rows;
  row->elements = r->rows;
  row->combo_indices = combos;
  tsw_combo_map_build(row);
  row->combo_count = r->combo_boxes;
}

// Languages of the item texts: those of the multi-language table, one
// without it.
std::int16_t item_languages() {
  const int n = pMltLngMg != nullptr ? mlt_lang_count() : 0;
  return static_cast<std::int16_t>(n > 0 ? n : 1);
}

// languages is 1 or more (item_languages); no arrays for no slots.
TswItemTexts item_arrays_alloc(std::int16_t languages, std::int16_t slots) {
  auto texts = static_cast<TswItemTexts>(
      checked_calloc(static_cast<std::size_t>(languages), sizeof(char**)));
  if (slots > 0) {
    for (int l = 0; l < languages; ++l) {
      texts[l] =
          static_cast<char**>(checked_calloc(static_cast<std::size_t>(slots), sizeof(char*)));
    }
  }
  return texts;
}

void item_arrays_free(TswItemTexts* texts, std::int16_t languages, std::int16_t slots) {
  if (*texts == nullptr) return;
  for (int l = 0; l < languages; ++l) {
    char** items = (*texts)[l];
    if (items == nullptr) continue;
    for (int k = 0; k < slots; ++k) {
      if (items[k] != nullptr) f_free(items[k]);
    }
    f_free(items);
  }
  f_free(*texts);
  *texts = nullptr;
}

// Gives every list and combo box its per-language item arrays and reads its
// items. A box whose items cannot be read keeps empty arrays and no items;
// the other boxes keep theirs. 0, or 1 when a box failed.
int tsw_lang_items_alloc(TswListRow* row) {
  const std::int16_t languages = item_languages();
  int result = 0;
  for (int i = 0; i < row->switch_count; ++i) {
    TouchSwitch& sw = row->switches[i];
    if (sw.type == kTswListBox && sw.listbox != nullptr) {
      sw.listbox->lang_count = languages;
      sw.listbox->item_texts = item_arrays_alloc(languages, sw.listbox->item_slots);
    } else if (sw.type == kTswComboBox && sw.combo != nullptr) {
      sw.combo->lang_count = languages;
      sw.combo->item_texts = item_arrays_alloc(languages, sw.combo->item_slots);
    } else {
      continue;
    }
    if (build_listbox_items(&sw) != 0) {
      if (sw.listbox != nullptr) {
        item_arrays_free(&sw.listbox->item_texts, languages, sw.listbox->item_slots);
        sw.listbox->item_texts = item_arrays_alloc(languages, sw.listbox->item_slots);
        sw.listbox->item_count = 0;
      } else {
        item_arrays_free(&sw.combo->item_texts, languages, sw.combo->item_slots);
        sw.combo->item_texts = item_arrays_alloc(languages, sw.combo->item_slots);
        sw.combo->item_count = 0;
      }
      result = 1;
    }
  }
  return result;
}

void tsw_lang_items_free(TouchSwitch* sw) {
  if (sw->listbox != nullptr) {
    item_arrays_free(&sw->listbox->item_texts, sw->listbox->lang_count, sw->listbox->item_slots);
  }
  if (sw->combo != nullptr) {
    item_arrays_free(&sw->combo->item_texts, sw->combo->lang_count, sw->combo->item_slots);
  }
}

// One bit group per list box and the row map: each list row of a list box
// (sub-kind 1) is entered at its box's first row-map index + its row number
// - 1; a row number outside the box's visible rows is not entered, and an
// entry no row fills stays kTswNoElement.
void list_box_maps_build(DefRead* r, TswListRow* row) {
  if (r->list_boxes == 0) return;
  auto* groups = static_cast<TswBitGroup*>(
      checked_calloc(static_cast<std::size_t>(r->list_boxes), sizeof(TswBitGroup)));
  std::int16_t* map = nullptr;
  if (r->row_map_total > 0) {
    map = static_cast<std::int16_t*>(
        checked_calloc(static_cast<std::size_t>(r->row_map_total), sizeof(std::int16_t)));
    for (int k = 0; k < r->row_map_total; ++k) map[k] = kTswNoElement;
  }
  int g = 0;
  for (int i = 0; i < row->switch_count; ++i) {
    const TouchSwitch& sw = row->switches[i];
    if (sw.type == kTswListBox && sw.listbox != nullptr) groups[g++].key = sw.watch;
  }
  for (int e = 0; e < row->element_count; ++e) {
    const TswWinElem& elem = row->elements[e];
    if (elem.w[kElemSubKind] != kElemListRow) continue;
    for (int i = 0; i < row->switch_count; ++i) {
      const TouchSwitch& sw = row->switches[i];
      if (sw.type != kTswListBox || sw.listbox == nullptr || sw.watch != elem.w[kElemOwner]) {
        continue;
      }
      const int number = elem.w[kElemRowNumber];
      if (number < 1 || number > sw.listbox->visible_rows) continue;
      map[sw.listbox->first_row_map + number - 1] = static_cast<std::int16_t>(e);
    }
  }
  row->bit_group_count = r->list_boxes;
  row->bit_groups = groups;
  row->row_map = map;
}

// Line 1: two characters, then the version and a number not used. Line 2:
// the switch count, the conditional-switch indicator and the list-row count.
// A line 2 with a negative count or a number past 16 bits is a bad line:
// shown with the warning, its counts from that number on taken as 0.
bool read_counts(DefRead* r, std::int16_t* version) {
  char line[kDefLineSize];
  if (memfile_gets(line, kDefLineSize) == nullptr) return false;
  *version = 0;
  LineScan(std::strlen(line) >= 2 ? line + 2 : "").number_narrowed(version);
  if (memfile_gets(line, kDefLineSize) == nullptr) return false;
  LineScan scan(line);
  if (scan.number_narrowed(&r->counts.switches) && scan.number_narrowed(&r->counts.conditional)) {
    scan.number_narrowed(&r->counts.rows);
  }
  if (scan.refused() || r->counts.switches < 0 || r->counts.rows < 0) {
    if (r->counts.switches < 0) r->counts.switches = 0;
    if (r->counts.rows < 0) r->counts.rows = 0;
    report_bad_line(r, line);
  }
  return true;
}

int close_with(int result) {
  memfile_close();
  return result;
}

int def_read_member(DefRead* r, DefScrnHeader* h, TswListRow* row) {
  std::int16_t version = 0;
  if (!read_counts(r, &version)) return close_with(kDefReadNoMemory);
  if (version < kDefMinVersion) return close_with(kDefReadOldVersion);
  if (r->counts.switches > kTswMaxSwitches) return close_with(kDefReadTooManySwitches);
  r->switch_lines.announced = r->counts.switches;
  memfile_line_count(0);
  if (r->counts.conditional != 0 && !first_pass(r)) return close_with(kDefReadRewindFailed);
  if (r->counts.switches > 0) {
    r->switches = static_cast<TouchSwitch*>(
        checked_calloc(static_cast<std::size_t>(r->counts.switches), sizeof(TouchSwitch)));
    // A slot that no record fills (the member has fewer switches than it
    // announces) must not claim watch byte 0 or key 0.
    for (int i = 0; i < r->counts.switches; ++i) {
      r->switches[i].watch = -1;
      r->switches[i].key_number = -1;
      r->switches[i].auto_move = -1;
    }
  }
  if (r->counts.rows > 0) {
    r->rows = static_cast<TswWinElem*>(
        checked_calloc(static_cast<std::size_t>(r->counts.rows), sizeof(TswWinElem)));
  }
  second_pass(r, h);
  store_lists(r, row);
  if (h->data_file_name[0] == '\0') return close_with(kDefReadNoDataFile);
  if (memfile_close() != 0) return kDefReadCloseFailed;
  const int items = tsw_lang_items_alloc(row);
  list_box_maps_build(r, row);
  return r->error || items != 0 ? kDefReadBadLines : kDefReadOk;
}

}  // namespace

std::int16_t def_announced_switches(const char* line2) {
  std::int16_t n = 0;
  LineScan(line2).number_narrowed(&n);
  return n > 0 ? n : 0;
}

bool def_switch_taken(DefSwitchLines* lines, const char* line) {
  const LineKind kind = line_kind(line);
  if (kind == LineKind::kConditional) {
    DefCursor c = conditional_text(line);
    Condition cond;
    if (!read_condition(&c, &cond)) return false;
  } else if (kind != LineKind::kSwitch) {
    return false;
  }
  return ++lines->seen <= lines->announced;
}

int def_header_init() {
  if (def_scrn_header == nullptr) {
    const std::size_t rows = Max_Op_Sc > 0 ? static_cast<std::size_t>(Max_Op_Sc) : 0;
    def_scrn_header = static_cast<DefScrnHeader*>(checked_calloc(rows, sizeof(DefScrnHeader)));
  }
  for (int i = 0; i < Max_Op_Sc; ++i) header_defaults(&def_scrn_header[i]);
  return 0;
}

void def_reader_reset() {
  if (def_scrn_header != nullptr) f_free(def_scrn_header);
  def_scrn_header = nullptr;
}

DefScrnHeader* cur_def_header() {
  screen_index_check("def_scrn_header", op_scrn);
  return &def_scrn_header[op_scrn];
}

DefScrnHeader* cur_def_header_chk() {
  if (def_scrn_header == nullptr) return nullptr;
  return cur_def_header();
}

int def_header_record(DefCursor c, DefScrnHeader* h) {
  std::int32_t kind = 0;
  const int k = def_get_int(&kind, &c);
  if (k == kDefTokenTooLong) return 0;
  if (k != kDefTokenOk) return 1;
  switch (kind) {
    case 1:
      return header_name(c, h->header_name);
    case 2:
      return header_name(c, h->data_file_name);
    case 3:
      return header_window(c, h);
    case 4:
      return def_get_byte(&h->pmc_flag, &c) == kDefTokenOk ? 0 : 1;
    case 5:
    case 6:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
      return 0;
    case 12:
      return header_clock(c, h);
    default:
      return 1;
  }
}

int def_member_read(const char* member) {
  if (memfile_open_counted(member, "r") == 0) return kDefReadNotOpened;
  DefScrnHeader* h = cur_def_header_chk();
  if (h == nullptr || tsw_list == nullptr) return close_with(kDefReadNoMemory);
  // A row left from an earlier reading that did not end in a load is freed
  // before it is filled again.
  tsw_list_release();
  DefRead r;
  r.member = member;
  return def_read_member(&r, h, &tsw_list[op_scrn]);
}

int intdefmk(const char* member) {
  screen_index_check("def_flag", op_scrn);
  if (Cache != nullptr && Cache[op_scrn] != 0 && def_flag[op_scrn] != 0) return 0;
  switch (def_member_read(member)) {
    case kDefReadNoMemory:
      err_print("Insufficient memory 1\n");
      return -1;
    case kDefReadNotOpened:
      err_print("Impossible to open DEF file\n");
      return -7;
    case kDefReadNoDataFile:
      err_print("Intermediate data file name has not been defined  \n");
      return -2;
    case kDefReadOldVersion:
      err_print("Data file is old version\n");
      err_print("Please remake the MEM file with QVWIN of the latest version\n");
      return -3;
    case kDefReadTooManySwitches:
      err_print("200 maximums of the button which can be arranged in one screen are exceeded.\n");
      return -4;
    case kDefReadRewindFailed:
      err_print("The reading pointer was not able to be moved.\n");
      return -4;
    default:
      break;
  }
  const DefScrnHeader* h = cur_def_header();
  sw_time[op_scrn] = h->clock_kind;
  init_tsw_states();
  screen_tbl_from_def(h);
  def_flag[op_scrn] = 1;
  return 0;
}

void tsw_list_release() {
  screen_index_check("tsw_list", op_scrn);
  TswListRow& row = tsw_list[op_scrn];
  for (int i = 0; i < row.switch_count && row.switches != nullptr; ++i) {
    TouchSwitch& sw = row.switches[i];
    tsw_lang_items_free(&sw);
    if (sw.listbox != nullptr) f_free(sw.listbox);
    if (sw.combo != nullptr) {
      if (sw.combo->row_index != nullptr) f_free(sw.combo->row_index);
      f_free(sw.combo);
    }
  }
  void* blocks[] = {row.switches, row.row_map, row.bit_groups, row.elements, row.combo_indices};
  for (void* b : blocks) {
    if (b != nullptr) f_free(b);
  }
  row = TswListRow{};
}

int screen_tbl_from_def(const DefScrnHeader* h) {
  ScreenTblRow* r = cur_screen_tbl();
  if (h->clock_kind >= kClockTime && h->clock_kind <= kClockDateTime) {
    r->clock_x = static_cast<std::int16_t>(h->clock_x);
    r->clock_y = static_cast<std::int16_t>(h->clock_y);
    r->clock_text_kind = static_cast<std::int16_t>(h->clock_text_kind);
    r->clock_color = static_cast<std::int16_t>(h->clock_color);
    r->clock_back_color = static_cast<std::int16_t>(h->clock_back_color);
    r->last_state = 0;
    r->redraw_request = 0;
    r->clock_condition = h->clock_condition;
  } else {
    r->clock_x = 0;
    r->clock_y = 0;
    r->clock_text_kind = 0;
    r->clock_color = 0;
    r->clock_back_color = 0;
  }
  return 0;
}
