// symbol_parts.cpp - reading part members (".PRT") into display lists: the
// two-state drawings of displayed parts, the shared symbols of text
// messages, part members drawn once and the message-box icons.
//
// Every reader sizes its rows, entries and text slots from the member's
// header row; a record that would pass them fails the member, so no parser
// writes past a block. What a reader built is handed out only when the whole
// member was read; a failed member frees it.
#include "loaders/symbol_parts.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/drawing_rows.h"
#include "base/helpers.h"
#include "base/image_lamp_rows.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/noact_table.h"
#include "base/screen_index.h"
#include "loaders/crt_reader.h"
#include "loaders/drawing_records.h"
#include "loaders/record_notes_internal.h"
#include "parts/display_list.h"
#include "parts/part_redraw.h"
#include "tovi.h"

std::int16_t symbol_count = 0;
SymbolEntry** symbol_list = nullptr;

namespace {

constexpr int kSymbolHeaderCounts = 12;
// Columns of the header (from 0): the groups of record families.
constexpr int kColThreeFirst = 0;  // 3 entries each: columns 0 to 3
constexpr int kColFourFirst = 4;   // 4 entries each: columns 4 to 7
constexpr int kColTexts = 8;       // "S" and "Sd": 1 entry and a text slot
constexpr int kColOneFirst = 9;    // 1 entry each: columns 9 to 11
constexpr int kColNotDrawn = 10;   // left out of the sums of the drawing readers
// The members of the message-box icons, by icon kind 1 to 4.
constexpr const char* kIconMembers[] = {"MBICO000.PRT", "MBICO001.PRT", "MBICO002.PRT",
                                        "MBICO003.PRT"};
constexpr char kOffLine[] = "OFF";
constexpr char kGroupDirective[] = "Grp:";
constexpr char kSymbolReadError[] = "SYMBOL read err  ";
// Role the stamped entries of a symbol get.
constexpr int kSymbolRole = 1;
// Role that leaves a stamped identifier's role alone.
constexpr int kRoleKept = 255;

// The readers and what each accepts.
enum class SymbolReader { kTextMessage, kPart, kDraw, kIcon };

// A "W" record gives two numbers that are read and not used: a member drawn
// once accepts it to no effect, the other readers pass it over.
bool reader_accepts(SymbolReader reader, int kind) {
  if (drawing_kind_common(kind)) return true;
  switch (kind) {
    case kCrtLd:
    case kCrtPd:
    case kCrtAd:
    case kCrtCd:
    case kCrtRd:
    case kCrtSd:
    case kCrtZ:
    case kCrtZd:
    case kCrtSl:
    case kCrtSm:
      return reader == SymbolReader::kTextMessage || reader == SymbolReader::kPart;
    case kCrtW:
      return reader == SymbolReader::kDraw;
    default:
      return false;
  }
}

// The blocks of one state of a member, with the positions of the next free
// row, entry and text slot.
struct SymbolBlock {
  CrtCrdRow* rows;
  int row_cap;
  int row_pos;
  DisplayListEntry* entries;
  int entry_cap;
  char* slots;  // kCrtTextSlotSize bytes each
  int slot_cap;
  int slot_pos;
};

// The header's counts as the capacities of one state.
struct SymbolSizes {
  int records;
  int entries;
  int texts;
};

// False when a count is negative or past 16 bits: such a header sizes
// nothing. A row that ends early leaves its missing counts 0.
bool header_sizes(const char* line, bool count_all, SymbolSizes* sizes) {
  int c[kSymbolHeaderCounts] = {};
  LineScan scan(line);
  for (int& v : c) {
    std::int64_t n = 0;
    if (!scan.number(&n)) break;
    if (n < 0 || n > INT16_MAX) return false;
    v = static_cast<int>(n);
  }
  SymbolSizes s{0, 0, 0};
  for (int i = 0; i < kSymbolHeaderCounts; ++i) {
    const int n = c[i] > 0 ? c[i] : 0;
    if (!count_all && i == kColNotDrawn) continue;
    s.records += n;
    if (i < kColFourFirst) {
      s.entries += 3 * n;
    } else if (i < kColTexts) {
      s.entries += 4 * n;
    } else {
      s.entries += n;
    }
  }
  s.texts = c[kColTexts] > 0 ? c[kColTexts] : 0;
  static_assert(kColThreeFirst == 0 && kColOneFirst == kColTexts + 1);
  *sizes = s;
  return true;
}

// The member being read and the number of its last line read (the header
// is line 1), for the notes on its records.
const char* reading_member = "";
std::int32_t reading_line = 0;

// The member's next line (record_read_line), counted.
int symbol_read_line(char* line) {
  const int r = record_read_line(line, kCrtLineSize);
  if (r == 0) ++reading_line;
  return r;
}

// The records end at line: the host is told of the lines left unread.
void records_end(const char* line) {
  record_section_end_note(reading_member, line, symbol_read_line, &reading_line);
}

// What the note on a record the reader passes over says of it.
const char* not_used_text(SymbolReader reader) {
  switch (reader) {
    case SymbolReader::kDraw:
      return "is of a kind that a part member drawn once does not use";
    case SymbolReader::kIcon:
      return "is of a kind that a message-box icon does not use";
    default:
      return "is of a kind that a part member does not use";
  }
}

// True when the reader takes the record on line; a record it passes over is
// noted for the host.
bool record_taken(SymbolReader reader, int kind, const char* line) {
  if (reader_accepts(reader, kind)) return true;
  record_skip_note(reading_member, static_cast<int>(reading_line), line, not_used_text(reader));
  return false;
}

// Parses one record into the block's next free places: kSymbolOk, or
// kSymbolBadRecord when it does not fit or its parser fails. A record that
// reads fewer values than its kind has is noted for the host.
int parse_symbol_record(SymbolBlock* b, int kind, const char* line) {
  int read = 0;
  int count = 0;
  record_short_take(&read, &count);
  const int needed = drawing_entry_count(kind);
  if (b->row_pos >= b->row_cap || dl_entry_count + needed > b->entry_cap) return kSymbolBadRecord;
  const bool text = drawing_record_takes_slot(kind);
  if (text && b->slot_pos >= b->slot_cap) return kSymbolBadRecord;
  DisplayListEntry* e = &b->entries[dl_entry_count];
  CrtCrdRow* row = &b->rows[b->row_pos++];
  char* slot =
      text ? b->slots + static_cast<std::size_t>(b->slot_pos++) * kCrtTextSlotSize : nullptr;
  const int before = dl_entry_count;
  const int r = drawing_record_parse(kind, line, e, row, slot);
  if (r != 0 || dl_entry_count - before > needed) return kSymbolBadRecord;
  record_short_note(reading_member, static_cast<int>(reading_line), line);
  return kSymbolOk;
}

bool starts_with(const char* line, const char* prefix) {
  return std::strncmp(line, prefix, std::strlen(prefix)) == 0;
}

void block_alloc(SymbolBlock* b, const SymbolSizes& s, std::size_t states) {
  b->row_cap = s.records;
  b->entry_cap = s.entries;
  b->slot_cap = s.texts;
  b->rows = static_cast<CrtCrdRow*>(
      checked_calloc(static_cast<std::size_t>(s.records) * states, sizeof(CrtCrdRow)));
  b->entries = static_cast<DisplayListEntry*>(checked_calloc(
      static_cast<std::size_t>(s.entries > 0 ? s.entries : 1), sizeof(DisplayListEntry)));
  b->slots = s.texts > 0 ? static_cast<char*>(checked_calloc(
                               static_cast<std::size_t>(s.texts) * states, kCrtTextSlotSize))
                         : nullptr;
}

DisplayList* new_list() {
  return static_cast<DisplayList*>(checked_calloc(1, sizeof(DisplayList)));
}

void list_free(DisplayList* list) {
  if (list == nullptr) return;
  f_free(list->entries);
  f_free(list);
}

// Opens the member and reads its header: the sizes, or false. A header
// whose counts do not fit is copied to refused (when given) for its report.
bool open_member(const char* member, bool counted, bool count_all, SymbolSizes* sizes,
                 char* refused = nullptr) {
  dl_entry_count = 0;
  const int opened = counted ? memfile_open_counted(member, "r") : memfile_open(member, "r");
  if (opened == 0) return false;
  reading_member = member;
  reading_line = 0;
  char line[kCrtLineSize];
  if (symbol_read_line(line) != 0) {
    memfile_close();
    return false;
  }
  if (!header_sizes(line, count_all, sizes)) {
    if (refused != nullptr) copy_text(refused, kCrtLineSize, line);
    memfile_close();
    return false;
  }
  return true;
}

// Prints a record the drawing readers could not read.
void report_bad_record(int kind, const char* line) {
  char number[16];
  std::snprintf(number, sizeof number, "%d", kind);
  err_print(kSymbolReadError);
  err_print(number);
  err_print("\n");
  err_print(line);
  running_message_answer();
}

// "Grp:" followed by at least one character.
bool is_group_line(const char* line) {
  const char next = starts_with(line, kGroupDirective) ? line[std::strlen(kGroupDirective)] : '\0';
  return next != '\0' && next != '\n' && next != '\r';
}

// ---- the part reader ----

struct PartRead {
  SymbolBlock state[2];
  DisplayList* lists[2];
  int current;  // 0 before "OFF", 1 after
  bool closed;
  char id_text[kPartIdTextSize];
  int subkind;
};

void part_read_free(PartRead* p) {
  for (int s = 0; s < 2; ++s) {
    if (p->lists[s] != nullptr) {
      p->lists[s]->entries = nullptr;
      f_free(p->lists[s]);
    }
    f_free(p->state[s].entries);
  }
  f_free(p->state[0].rows);
  f_free(p->state[0].slots);
}

// The records after "OFF" go into the second half of the rows and slots and
// into the second entry array.
void part_close_state(PartRead* p) {
  DisplayList* on = p->lists[0];
  part_id_attach(kRoleKept, -1, p->id_text, p->subkind, &on->part, nullptr);
  on->entries = p->state[0].entries;
  on->count = static_cast<std::int16_t>(dl_entry_count);
  p->current = 1;
  p->closed = true;
  dl_entry_count = 0;
}

int part_read_records(PartRead* p, std::int16_t* group) {
  char line[kCrtLineSize];
  while (symbol_read_line(line) == 0) {
    if (starts_with(line, kOffLine)) {
      if (p->current == 0) part_close_state(p);
      continue;
    }
    if (is_group_line(line)) {
      LineScan scan(line + std::strlen(kGroupDirective));
      std::int16_t g = 0;
      if (!scan.number_narrowed(&g)) g = 0;
      *group = g;
      continue;
    }
    const int directive = crt_directive_line(line, p->id_text, &p->subkind, nullptr);
    if (directive < 0) return kSymbolBadRecord;
    if (directive > 0) continue;
    const int kind = crt_record_kind(line);
    if (kind < 0) {
      records_end(line);
      break;
    }
    if (!record_taken(SymbolReader::kPart, kind, line)) continue;
    if (parse_symbol_record(&p->state[p->current], kind, line) != kSymbolOk)
      return kSymbolBadRecord;
  }
  return kSymbolOk;
}

// ---- the drawing readers ----

// Reads the records of a member drawn once into one block: kSymbolOk or
// kSymbolBadRecord (reported).
int draw_read_records(SymbolBlock* b, SymbolReader reader, bool* redraw, PartId* id_entry) {
  char line[kCrtLineSize];
  char id_text[kPartIdTextSize] = {};
  int subkind = 0;
  while (symbol_read_line(line) == 0) {
    const int directive =
        reader == SymbolReader::kDraw ? crt_directive_line(line, id_text, &subkind, nullptr) : 0;
    const int kind = crt_record_kind(line);
    if (directive < 0) {
      report_bad_record(kind, line);
      return kSymbolBadRecord;
    }
    if (directive > 0) continue;
    if (kind < 0) {
      records_end(line);
      break;
    }
    if (!record_taken(reader, kind, line)) continue;
    if (kind == kCrtW) continue;  // its two numbers are not used
    const int first = dl_entry_count;
    if (parse_symbol_record(b, kind, line) != kSymbolOk) {
      report_bad_record(kind, line);
      return kSymbolBadRecord;
    }
    if (kind == kCrtN) *redraw = true;
    if (id_entry != nullptr && id_text[0] != '\0' && dl_entry_count > first) {
      part_id_attach(kSymbolRole, 0, id_text, subkind, &b->entries[first].part, nullptr);
    }
  }
  return kSymbolOk;
}

void block_free(SymbolBlock* b) {
  f_free(b->rows);
  f_free(b->entries);
  f_free(b->slots);
}

// The members drawn at run time whose records failed, with the screen that
// drew them, since that screen was last loaded: each is reported once and
// not read again for that screen.
struct FailedMember {
  char name[kSymbolNameSize];
  std::int32_t screen;
};
constexpr int kFailedMembersMax = 32;
FailedMember failed_members[kFailedMembersMax];
int failed_member_count = 0;

bool member_failed(const char* member) {
  for (int i = 0; i < failed_member_count; ++i) {
    const FailedMember& f = failed_members[i];
    if (f.screen == op_scrn && std::strncmp(f.name, member, kSymbolNameSize - 1) == 0) return true;
  }
  return false;
}

void member_failed_note(const char* member) {
  if (failed_member_count >= kFailedMembersMax || member_failed(member)) return;
  FailedMember& f = failed_members[failed_member_count++];
  copy_text(f.name, sizeof f.name, member);
  f.screen = op_scrn;
}

// Reads a member to draw at (x, y); runs it through run when read.
int draw_member(const char* member, int x, int y, SymbolReader reader,
                void (*run)(DisplayList* list, const int* colors), const int* colors) {
  if (member_failed(member)) return kSymbolBadRecord;
  SymbolSizes sizes{};
  // A header whose counts do not fit fails the member as a bad record does:
  // the drawing would leave it out silently otherwise.
  char refused[kCrtLineSize] = {};
  if (!open_member(member, false, false, &sizes, refused)) {
    if (refused[0] == '\0') return kSymbolNotOpened;
    report_bad_record(crt_record_kind(refused), refused);
    member_failed_note(member);
    return kSymbolBadRecord;
  }
  SymbolBlock b{};
  if (sizes.records > 0) block_alloc(&b, sizes, 1);
  set_draw_origin(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
  const std::int16_t default_color = dl_default_color();
  if (reader == SymbolReader::kDraw) set_dl_default_color(static_cast<std::int16_t>(colors[0]));
  bool redraw = false;
  PartId stamp{};
  int r = kSymbolOk;
  if (sizes.records > 0) r = draw_read_records(&b, reader, &redraw, &stamp);
  if (r == kSymbolOk && sizes.records > 0) {
    DisplayList list{};
    list.entries = b.entries;
    list.count = static_cast<std::int16_t>(dl_entry_count);
    run(&list, colors);
  }
  if (redraw && r == kSymbolOk && reader == SymbolReader::kDraw) request_screen_redraw();
  set_draw_origin(0, 0);
  set_dl_default_color(default_color);
  block_free(&b);
  memfile_close();
  if (r == kSymbolBadRecord) member_failed_note(member);
  return r;
}

// prt_file_draw: the colours substituted, then one run with colour 1.
void run_with_colors(DisplayList* list, const int* colors) {
  char texts[4][kColorTextSize];
  for (int i = 0; i < 4; ++i) {
    std::memset(texts[i], 0, kColorTextSize);
    if (colors[i] >= 0) color_to_hex_text(colors[i], texts[i]);
  }
  patch_display_list_colors(0, list, nullptr, "", texts[0], texts[1], texts[2], texts[3]);
  run_display_list(list, nullptr, nullptr, colors[1], -1, 0);
}

// msgbox_icon_draw: every entry's handler with its argument.
void run_entries(DisplayList* list, const int* /*colors*/) {
  for (int i = 0; i < list->count; ++i) list->entries[i].handler(list->entries[i].argument);
}

}  // namespace

// ---- the symbol list ----

SymbolEntry* symbol_list_find(const char* name) {
  for (int i = 0; i < symbol_count; ++i) {
    if (std::strcmp(symbol_list[i]->name, name) == 0) {
      ++symbol_list[i]->use_count;
      return symbol_list[i];
    }
  }
  return nullptr;
}

void symbol_list_add(const char* name, DisplayList* list, CrtCrdRow* rows, char* slots) {
  auto* entry = static_cast<SymbolEntry*>(checked_calloc(1, sizeof(SymbolEntry)));
  copy_text(entry->name, sizeof entry->name, name);
  entry->list = list;
  entry->rows = rows;
  entry->slots = slots;
  entry->use_count = 1;
  // checked_realloc hands a shortage back as null when there is no list yet.
  const std::size_t size = static_cast<std::size_t>(symbol_count + 1) * sizeof(SymbolEntry*);
  symbol_list = static_cast<SymbolEntry**>(
      symbol_list == nullptr ? checked_malloc(size) : checked_realloc(symbol_list, size));
  symbol_list[symbol_count++] = entry;
}

void symbol_list_free() {
  for (int i = 0; i < symbol_count; ++i) {
    SymbolEntry* e = symbol_list[i];
    f_free(e->rows);
    f_free(e->slots);
    if (e->list != nullptr) {
      f_free(e->list->entries);
      f_free(e->list);
    }
    f_free(e);
  }
  f_free(symbol_list);
  symbol_list = nullptr;
  symbol_count = 0;
}

// ---- the readers ----

int txtmsg_symbol_load(const char* member, DisplayList** list, CrtCrdRow** rows) {
  const SymbolEntry* known = symbol_list_find(member);
  if (known != nullptr) {
    *list = known->list;
    *rows = known->rows;
    return kSymbolOk;
  }
  SymbolSizes sizes{};
  if (!open_member(member, true, true, &sizes)) return kSymbolNotOpened;
  if (sizes.records == 0) {
    memfile_close();
    return kSymbolNotOpened;
  }
  SymbolBlock b{};
  block_alloc(&b, sizes, 1);
  char line[kCrtLineSize];
  char id_text[kPartIdTextSize] = {};
  int subkind = 0;
  int r = kSymbolOk;
  while (r == kSymbolOk && symbol_read_line(line) == 0) {
    const int directive = crt_directive_line(line, id_text, &subkind, nullptr);
    if (directive < 0) {
      r = kSymbolBadRecord;
      break;
    }
    if (directive > 0) continue;
    const int kind = crt_record_kind(line);
    if (kind < 0) {
      records_end(line);
      break;
    }
    if (!record_taken(SymbolReader::kTextMessage, kind, line)) continue;
    const int first = dl_entry_count;
    r = parse_symbol_record(&b, kind, line);
    if (r == kSymbolOk && dl_entry_count > first) {
      part_id_attach(kSymbolRole, 0, id_text, subkind, &b.entries[first].part, nullptr);
    }
  }
  memfile_close();
  if (r != kSymbolOk) {
    block_free(&b);
    return r;
  }
  DisplayList* made = static_cast<DisplayList*>(checked_calloc(2, sizeof(DisplayList)));
  made->entries = b.entries;
  made->count = static_cast<std::int16_t>(dl_entry_count);
  part_id_attach(kRoleKept, -1, id_text, subkind, &made->part, nullptr);
  *list = made;
  *rows = b.rows;
  // The rows of its texts point into the slots: they stay with the entry.
  symbol_list_add(member, made, b.rows, b.slots);
  return kSymbolOk;
}

int symbol_part_load(const char* member, DisplayList** on_view, DisplayList** off_view,
                     CrtCrdRow** rows, char** text_slots, std::int16_t* group) {
  *group = 0;
  *on_view = nullptr;
  *off_view = nullptr;
  *rows = nullptr;
  *text_slots = nullptr;
  SymbolSizes sizes{};
  if (!open_member(member, true, true, &sizes)) return kSymbolNotOpened;
  if (sizes.records == 0) {
    memfile_close();
    return kSymbolOk;
  }
  PartRead p{};
  block_alloc(&p.state[0], sizes, 2);
  p.state[1] = p.state[0];
  p.state[1].entries = static_cast<DisplayListEntry*>(checked_calloc(
      static_cast<std::size_t>(sizes.entries > 0 ? sizes.entries : 1), sizeof(DisplayListEntry)));
  p.state[1].rows = p.state[0].rows + sizes.records;
  if (p.state[0].slots != nullptr) {
    p.state[1].slots = p.state[0].slots + static_cast<std::size_t>(sizes.texts) * kCrtTextSlotSize;
  }
  p.lists[0] = new_list();
  p.lists[1] = new_list();
  const int r = part_read_records(&p, group);
  memfile_close();
  if (r != kSymbolOk || !p.closed) {
    part_read_free(&p);
    if (r != kSymbolOk) *group = 0;
    return r;
  }
  DisplayList* off = p.lists[1];
  if (dl_entry_count > 0) part_id_attach(kRoleKept, -1, p.id_text, p.subkind, &off->part, nullptr);
  off->entries = p.state[1].entries;
  off->count = static_cast<std::int16_t>(dl_entry_count);
  *on_view = p.lists[0];
  *off_view = off;
  *rows = p.state[0].rows;
  *text_slots = p.state[0].slots;
  return kSymbolOk;
}

void symbol_part_free(DisplayList* on_view, DisplayList* off_view, CrtCrdRow* rows,
                      char* text_slots) {
  list_free(on_view);
  list_free(off_view);
  f_free(rows);
  f_free(text_slots);
}

int prt_file_draw(const char* member, int x, int y, int base_color, int color1, int color2,
                  int color3) {
  const int colors[4] = {base_color, color1, color2, color3};
  return draw_member(member, x, y, SymbolReader::kDraw, run_with_colors, colors);
}

int msgbox_icon_draw(int kind, int x, int y) {
  if (kind < 1 || kind > 4) return kSymbolOk;
  const int colors[4] = {-1, -1, -1, -1};
  return draw_member(kIconMembers[kind - 1], x, y, SymbolReader::kIcon, run_entries, colors);
}

static_assert(kSymbolBadRecord == kPartMemberFailed);

void symbol_member_failures_clear(std::int32_t screen) {
  int kept = 0;
  for (int i = 0; i < failed_member_count; ++i) {
    if (failed_members[i].screen != screen) failed_members[kept++] = failed_members[i];
  }
  failed_member_count = kept;
}

void symbol_parts_reset() {
  symbol_list_free();
  failed_member_count = 0;
  reading_member = "";
  reading_line = 0;
}
