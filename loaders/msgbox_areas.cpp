// msgbox_areas.cpp - the message-kind table and the message-box area members.
#include "loaders/msgbox_areas.h"

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/console.h"
#include "base/data_notes.h"
#include "base/drawing_rows.h"
#include "base/env_settings.h"
#include "base/helpers.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "loaders/crt_reader.h"
#include "loaders/drawing_records.h"
#include "parts/display_list.h"
#include "tovi.h"

namespace {

constexpr const char* kMsgKindMember = "MSGCKIND.txt";
// Line buffers: the message-kind lines, the icon line, the text rows.
constexpr int kMsgKindLineSize = 42;
constexpr int kIconLineSize = 16;
constexpr int kAreaLineSize = 256;
constexpr int kRecordSize = 256;
// Room for the text in a record, with the keyword, quotes and four numbers.
constexpr std::size_t kRecordTextSize = 200;
constexpr std::int32_t kMsgKindMaxEntries = 32767;
// Alignments of a text row; any other value is left-aligned.
constexpr std::int16_t kAlignCentre = 1;
constexpr std::int16_t kAlignRight = 2;

// The area member of a box: "M00AREA.DAT" .. "M11AREA.DAT".
void area_member_name(int box, char* out, std::size_t size) {
  std::snprintf(out, size, "M%02dAREA.DAT", box);
}

// The box number of a message-box screen "M00" .. "M11", or -1.
int msgbox_screen_number(const char* screen) {
  for (int box = 0; box < kMsgBoxCount; ++box) {
    char name[16];
    std::snprintf(name, sizeof name, "M%02d", box);
    if (std::strcmp(screen, name) == 0) return box;
  }
  return -1;
}

// The kind digit of a message-kind line for language `language`: the
// character two columns per language; a missing column or no digit gives 0.
std::uint8_t kind_digit(const char* line, int language) {
  const std::size_t column = language < 0 ? 0 : static_cast<std::size_t>(language) * 2;
  if (column >= std::strlen(line)) return 0;
  const char c = line[column];
  return c >= '0' && c <= '9' ? static_cast<std::uint8_t>(c - '0') : 0;
}

// One text record, parsed and drawn: what the text parser needs, freed at the
// end whatever happens.
struct TextRecordBuffers {
  DisplayListEntry* entries;
  char (*slots)[kCrtTextSlotSize];
  CrtCrdRow* rows;

  explicit TextRecordBuffers(std::size_t n)
      : entries(static_cast<DisplayListEntry*>(checked_calloc(n, sizeof(DisplayListEntry)))),
        slots(static_cast<char (*)[kCrtTextSlotSize]>(checked_calloc(n, kCrtTextSlotSize))),
        rows(static_cast<CrtCrdRow*>(checked_calloc(n, sizeof(CrtCrdRow)))) {}
  ~TextRecordBuffers() {
    f_free(entries);
    f_free(slots);
    f_free(rows);
  }
  TextRecordBuffers(const TextRecordBuffers&) = delete;
  TextRecordBuffers& operator=(const TextRecordBuffers&) = delete;
};

// The text record "S 0 "<text>" x y colour back"; a text longer than the
// record has room for is cut.
void build_text_record(char* out, const char* text, std::size_t text_max, int x, int y, int color,
                       int back_color) {
  char cut[kRecordTextSize];
  copy_text(cut, text_max + 1 < sizeof cut ? text_max + 1 : sizeof cut, text);
  std::snprintf(out, kRecordSize, "S 0 \"%s\" %hd %hd %hd %hd", cut,
                static_cast<std::int16_t>(x), static_cast<std::int16_t>(y),
                static_cast<std::int16_t>(color), static_cast<std::int16_t>(back_color));
}

// Parses a text record into entry/slot/row i: false (after printing it) when
// the record is no text record.
bool parse_text_record(const char* record, TextRecordBuffers& buf, int i) {
  const int kind = crt_record_kind(record);
  if (kind == kCrtS && parse_text_rec(record, &buf.entries[i], &buf.rows[i], buf.slots[i]) == 0) {
    return true;
  }
  char report[kRecordSize + 32];
  std::snprintf(report, sizeof report, "SYMBOL read err  %d\n%s", kind, record);
  err_print(report);
  running_message_answer();
  return false;
}

void run_entries(const DisplayListEntry* entries, int count) {
  for (int i = 0; i < count; ++i) entries[i].handler(entries[i].argument);
}

// Character width of the text rows: 16 dots in the large layout, else 8.
int row_char_width() { return intenv_opt.opt2 == 1 ? 16 : 8; }

// The x of a row's text of len characters between x1 and x2.
int aligned_x(std::int16_t align, int x1, int x2, int len) {
  const int width = len * row_char_width();
  if (align == kAlignCentre) return x1 + ((x2 - x1) - width) / 2;
  if (align == kAlignRight) return x2 - width;
  return x1;
}

// A number of an area member's line past its 16-bit field ends the line's
// reading (the values from it on are 0 or stay as they were): the host is
// told the member and the line.
void note_refused(const LineScan& scan, const char* member, int line_no) {
  if (scan.refused()) {
    data_note("%s line %d: a number does not fit 16 bits; the values from it on are not read", member, line_no);
  }
}

// Reads and parses the text rows of an open area member (line 1 skipped).
int parse_area_rows(TextRecordBuffers& buf, const char* member, const std::int16_t* len,
                    const char (*texts)[kMsgBoxTextSize]) {
  char line[kAreaLineSize];
  if (memfile_gets(line, sizeof line) == nullptr) return 0;
  for (int i = 0; i < kMsgBoxRows; ++i) {
    if (memfile_gets(line, sizeof line) == nullptr) break;
    std::int16_t v[6] = {0, 0, 0, 0, 0, 0};
    LineScan scan(line);
    for (std::int16_t& value : v) {
      if (!scan.number_narrowed(&value)) break;
    }
    note_refused(scan, member, i + 2);
    const int text_len = len[i] < 0 ? 0 : len[i];
    const int x = aligned_x(v[0], v[1], v[3], text_len);
    char record[kRecordSize];
    build_text_record(record, texts[i], kMsgBoxTextSize - 1, x, v[2], v[4], v[5]);
    if (!parse_text_record(record, buf, i)) return -2;
  }
  return 0;
}

}  // namespace

std::int16_t msgckind_read(std::uint8_t** table, std::int32_t* count) {
  *table = nullptr;
  *count = 0;
  if (memfile_open(kMsgKindMember, "r") == 0) return kMsgKindsAbsent;
  char line[kMsgKindLineSize] = {};
  std::int32_t n = 0;
  std::int16_t result = 0;
  if (memfile_gets(line, sizeof line) == nullptr) {
    result = -1;
  } else if (!LineScan(line).number_saturated(&n) || n < 0) {
    n = 0;
  }
  if (n > kMsgKindMaxEntries) n = kMsgKindMaxEntries;
  *table = static_cast<std::uint8_t*>(checked_calloc(n > 0 ? static_cast<std::size_t>(n) : 1, 1));
  *count = n;
  for (std::int32_t k = 0; k < n && result == 0; ++k) {
    std::memset(line, 0, sizeof line);
    if (memfile_gets(line, sizeof line) == nullptr) {
      result = -1;
    } else {
      (*table)[k] = kind_digit(line, NowIdx);
    }
  }
  memfile_close();
  return result;
}

std::uint8_t msgckind_kind(const std::uint8_t* table, std::int32_t count, int n) {
  if (table == nullptr || n < 1 || n > count) return 0;
  return table[n - 1];
}

int msgbox_area_read(const char* screen, std::int16_t* icon_x, std::int16_t* icon_y) {
  const int box = screen != nullptr ? msgbox_screen_number(screen) : -1;
  if (box < 0) return 1;
  char member[16];
  area_member_name(box, member, sizeof member);
  if (memfile_open(member, "r") == 0) return 2;
  char line[kIconLineSize] = {};
  if (memfile_gets(line, sizeof line) != nullptr) {
    LineScan scan(line);
    if (scan.number_narrowed(icon_x)) scan.number_narrowed(icon_y);
    note_refused(scan, member, 1);
  }
  memfile_close();
  return 0;
}

int msgbox_text_rows(int box, const std::int16_t* len, const char (*texts)[kMsgBoxTextSize]) {
  if (box < 0 || box >= kMsgBoxCount) return 1;
  char member[16];
  area_member_name(box, member, sizeof member);
  if (memfile_open(member, "r") == 0) return -1;
  int result = 0;
  {
    TextRecordBuffers buf(kMsgBoxRows);
    dl_entry_count = 0;
    result = parse_area_rows(buf, member, len, texts);
    if (result == 0) run_entries(buf.entries, dl_entry_count);
  }
  set_draw_origin(0, 0);
  memfile_close();
  return result;
}

int draw_text_record(const char* text, int x, int y, int color, int back_color) {
  int result = -2;
  {
    TextRecordBuffers buf(1);
    char record[kRecordSize];
    build_text_record(record, text, kRecordSize, x, y, color, back_color);
    dl_entry_count = 0;
    if (parse_text_record(record, buf, 0)) {
      run_entries(buf.entries, dl_entry_count);
      result = 0;
    }
  }
  set_draw_origin(0, 0);
  return result;
}
