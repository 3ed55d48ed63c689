// prog_folders.cpp - the program-folder browsers behind "progpdf" and the
// main-program name of "progpdfmain".
//
// A browser is the set of "progpdf" fields of one member position of the
// screen group: a drive list, a folder list with chosen columns, disk
// information and the current folder name. A browser reads the program store
// only in its member's turn of the refresh passes, or when a switch of its
// member operates it; otherwise its fields keep their text. Operations page
// and move the selection, enter and leave folders, select a main program,
// delete an entry and search for a keyed-in name.
#include "datafunc/prog_folders.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/alloc.h"
#include "base/byte_order.h"
#include "base/data_field_record.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/heap_containers.h"
#include "base/keyin_records.h"
#include "base/loop_records.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/reader_frame.h"
#include "tovi.h"

namespace {

// ---- codes and sizes ----

constexpr int kPdfRefused = 12;
constexpr int kPdfCommand = 101;
constexpr int kPdfKind = 102;
constexpr int kPdfNoLines = 200;
// Also the base for column errors: columns_set adds the index of the bad column, which gives 201
// to 205.
constexpr int kPdfValue = 201;
constexpr int kPdfNotFound = 210;
constexpr int kPdfMemory = 300;
// Folder changes turn this code and the next into kPdfRefused; selecting a main program turns only
// the data code.
constexpr int kPlatformAttrib = 4;
constexpr int kPlatformData = 5;
// Returned by a page read that starts behind the last entry. row_refresh uses it to step back and
// to recognise an empty folder.
constexpr int kPlatformPastEnd = 3;

constexpr int kBrowsers = 16;
constexpr int kColumns = 5;
// Layout used by read_page: kind at 0, six stamp values from 2, size at 20, number at 24, then the
// texts at 28 (36 bytes), 64 (52) and 116 (12), which end at 128.
constexpr int kEntryBytes = 128;
// A count in the first 4 bytes, then 16 names of 12 bytes: 4 + 16 x 12 = 196.
constexpr std::size_t kDriveListBytes = 196;
constexpr int kDriveSlots = 16;
constexpr int kDriveNameBytes = 12;
constexpr std::size_t kFolderBytes = 212;
// The folder text takes the first 212 bytes and the number of the first entry follows at 212; the
// other bytes stay zero.
constexpr std::size_t kRequestBytes = 220;
constexpr std::size_t kProgramPathMax = 242;
// One less than kFolderBytes, so the zero-filled request keeps a terminator behind the longest
// folder.
constexpr std::size_t kFolderPathMax = 211;
constexpr std::size_t kMainTextBytes = 253;
constexpr std::size_t kExeNameBytes = 256;
constexpr std::size_t kDriveNameMax = 9;
constexpr int kFolderNameMax = 38;
constexpr std::size_t kSearchMax = 35;
constexpr int kBlanksMax = 99;
constexpr std::int16_t kLayoutPdf = 5;
// With this attribute bit a main-program text that is too long loses its end; without it, its
// beginning.
constexpr std::uint8_t kFieldCutAtEnd = 0x02;

// Column kinds.
constexpr int kColName = 10;
constexpr int kColStamp = 20;
constexpr int kColStampShort = 21;
constexpr int kColComment = 30;
constexpr int kColSecond = 40;
// In the size kinds the last digit modulo 5 is the index into the unit tables; from 55 on the unit
// text is left out.
constexpr int kColSizeFirst = 50;
constexpr int kColSizeLast = 58;
constexpr int kColSizeNoUnit = 55;

const char* const kUnitText[] = {"[PAGE]", "[BYTE]", "[KBYTE]", "[MBYTE]", ""};
// Bytes per unit, in the order of kUnitText: kind 50 counts 256-byte pages, kind 53 megabytes.
constexpr std::int64_t kUnitBytes[] = {256, 1, 1024, 1024 * 1024, 1};
constexpr int kNoUnit = 4;

// ---- state ----

struct PdfColumn {
  // Starts a new text line before this column, so one entry can take several lines.
  bool new_line = false;
  int blanks = 0;
  int kind = 0;
  int width = 0;
};

// One entry of a folder page, as f_cnc_rdpdf_alldir gives it.
struct PdfEntry {
  // False for a folder. It decides which columns are shown and whether a path to the entry ends in
  // '/'.
  bool program = false;
  std::int16_t stamp[6] = {};
  std::int32_t size = 0;
  std::int32_t number = 0;
  HeapString name;
  HeapString comment;
  HeapString second;
};

// While this is false the next show takes the columns from its arguments; afterwards they stay
// fixed until the browser is released.
struct PdfRow {
  bool listed = false;  // the folder list is set up
  HeapString folder;   // current folder "//DRIVE/.../"
  HeapString drive;
  std::array<PdfColumn, kColumns> columns{};
  int column_count = 0;
  int lines_per_entry = 1;
  int per_page = 0;  // entries a page holds
  int first = 0;     // entry number of the page's first entry
  int selected = 1;  // line (entry) of the page, 1-based; 0 none
  // Hides the selection without losing it; operation 21 with 0 brings it back.
  bool selection_off = false;
  // -1 matches no selection, so the first show asks for a redraw.
  int shown = -1;  // the selection the field showed last
  std::int32_t path = 0;
  HeapVector<PdfEntry> page;
  // Kept here because the result hands out a pointer into it, which has to outlive the call.
  HeapString text;
};

// There is one drive list for all browsers. It belongs to the browser and field that showed it
// first, and other fields get an empty text.
struct PdfDrives {
  bool listed = false;
  int browser = -1;
  const DataField* field = nullptr;
  HeapVector<HeapString> names;
  int lines = 0;
  int first_line = 1;
  int selected = 0;  // drive number, 1-based; 0 none
  bool selection_off = false;
  int shown = -1;
  std::int32_t path = 0;
  HeapString text;
};

struct ProgPdfState {
  PdfDrives drives;
  std::array<PdfRow, kBrowsers> rows;
  // Shared by all browsers, so a text handed out from it lasts until the next information or name
  // read.
  HeapString info;  // the text of the last information or name read
};

ProgPdfState* progpdf_state = nullptr;
// Separate from the heap state, so the main-program name works even when that state could not be
// made.
char main_text[kMainTextBytes];

const QvFuncArgs& args_of(void* args) { return *qvfunc_args_or_zero(args); }

QvResult text_result(const char* t) {
  QvResult r;
  r.text = t;
  return r;
}

HeapString field_text_at(const unsigned char* p, std::size_t size) {
  const char* c = reinterpret_cast<const char*>(p);
  // A text that fills its record field has no terminator, so the length is bounded by the field
  // size.
  return HeapString(c, strnlen(c, size));
}

// Without a current field the lists see 0 lines and answer kPdfNoLines.
int field_lines() { return cur_data_field != nullptr ? cur_data_field->row_count : 0; }

void field_keep_text(bool keep) {
  DataField* f = cur_data_field;
  if (f == nullptr) return;
  // While the flag is set the field keeps what it shows although the call returns an empty text.
  // Both value functions clear it first and set it again outside their turn.
  f->attr2 = static_cast<std::uint8_t>(keep ? (f->attr2 | kFieldSkipRedraw) : (f->attr2 & ~kFieldSkipRedraw));
}

void field_redraw() {
  if (cur_data_field != nullptr) cur_data_field->redraw = 1;
}

// A text cut to width characters, its last one '~' when it was longer.
HeapString cut_with_tilde(HeapString t, int width) {
  // A width of 0 means no limit. "PROGRAM" at width 4 becomes "PRO~".
  if (width > 0 && static_cast<int>(t.size()) > width) {
    t.resize(static_cast<std::size_t>(width));
    t.back() = '~';
  }
  return t;
}

// A name "O" with a number in program-name form ("O0012", or 8 digits);
// any other name as it is.
HeapString program_name_form(const HeapString& name) {
  // At most nine digits are accepted, so the number fits a 32-bit long. "O12" becomes "O0012",
  // while "O12A" comes back unchanged.
  if (name.size() < 2 || name[0] != 'O' || name.size() > 10) return name;
  long n = 0;
  for (std::size_t i = 1; i < name.size(); ++i) {
    if (name[i] < '0' || name[i] > '9') return name;
    n = n * 10 + (name[i] - '0');
  }
  char buf[16];
  std::snprintf(buf, sizeof buf, prog_no_8digit != 0 ? "O%08ld" : "O%04ld", n);
  return buf;
}

// ---- the folder model through the platform ----

int read_current_folder(HeapString* folder, HeapString* drive) {
  char buf[kFolderBytes] = {};
  const int rc = f_cnc_rdpdf_curdir(1, buf);
  if (rc != 0) return rc;
  *folder = HeapString(buf, strnlen(buf, sizeof buf));
  // The search starts behind the two leading slashes: in "//DRIVE/A/" it finds index 7 and the
  // drive is the 5 characters from index 2. The min below covers a text without a closing slash.
  const std::size_t end = folder->find('/', 2);
  *drive = folder->size() > 2 ? folder->substr(2, std::min(end, folder->size()) - 2) : HeapString();
  if (drive->size() > kDriveNameMax) drive->resize(kDriveNameMax);
  return 0;
}

int read_page(const HeapString& folder, int first, int count, HeapVector<PdfEntry>* out) {
  // Cleared before the checks, so after a failure the caller holds no entries from an earlier
  // read.
  out->clear();
  if (folder.size() > kFolderPathMax || count < 1) return kPdfRefused;
  unsigned char request[kRequestBytes] = {};
  std::memcpy(request, folder.data(), folder.size());
  le_put_u16(request + kFolderBytes, static_cast<std::uint16_t>(first));
  HeapVector<unsigned char> entries(static_cast<std::size_t>(count) * kEntryBytes);
  // Passed by address: it carries the wanted count in and the delivered count out. The loop below
  // is bounded by both, so it stays within the buffer.
  std::int16_t n = static_cast<std::int16_t>(count);
  const int rc = f_cnc_rdpdf_alldir(&n, request, entries.data());
  if (rc != 0) return rc;
  for (int i = 0; i < n && i < count; ++i) {
    const unsigned char* e = entries.data() + static_cast<std::size_t>(i) * kEntryBytes;
    PdfEntry p;
    p.program = le_i16(e) == 1;
    for (int j = 0; j < 6; ++j) p.stamp[j] = le_i16(e + 2 + 2 * j);
    p.size = le_i32(e + 20);
    p.number = le_i32(e + 24);
    p.name = field_text_at(e + 28, 36);
    p.comment = field_text_at(e + 64, 52);
    p.second = field_text_at(e + 116, 12);
    out->push_back(std::move(p));
  }
  return 0;
}

// Reads the browser's folder and page; a page past the end steps back one
// page. The selection stays on the page.
int row_refresh(PdfRow& r) {
  // The current folder is read again each time, since another browser or the drive list may have
  // changed it.
  int rc = read_current_folder(&r.folder, &r.drive);
  if (rc != 0) {
    r.page.clear();
    return rc;
  }
  rc = read_page(r.folder, r.first, r.per_page, &r.page);
  // With 25 entries and pages of 10, a start at 30 fails and 20 is tried. per_page is at least 1
  // once the list is set up, so first reaches 0 and the loop ends.
  while (rc == kPlatformPastEnd && r.first > 0) {
    r.first = std::max(0, r.first - r.per_page);
    rc = read_page(r.folder, r.first, r.per_page, &r.page);
  }
  // The read failed even from entry 0, which means there is nothing to list; the browser shows an
  // empty page without a failure.
  if (rc == kPlatformPastEnd) rc = 0;  // an empty folder
  const int count = static_cast<int>(r.page.size());
  if (count == 0) {
    r.selected = 0;
  } else {
    // Deleting the last line moves the selection up one, and a selection of 0 from an empty folder
    // becomes 1.
    r.selected = std::clamp(r.selected, 1, count);
  }
  return rc;
}

// ---- columns and texts ----

bool size_kind(int kind) {
  // Last digits 4 and 9 would select the table entry without a unit name, so they are no size
  // kinds.
  return kind >= kColSizeFirst && kind <= kColSizeLast && kind % 10 != 4 && kind % 10 != 9;
}

int columns_set(PdfRow& r, const std::int32_t* p) {
  r.column_count = 0;
  r.lines_per_entry = 1;
  // A column argument is blanks x 10000 + kind x 100 + width, negative for a new line: -25012
  // means new line, 2 blanks, kind 50, width 12. The first 0 ends the list.
  for (int i = 0; i < kColumns && p[i] != 0; ++i) {
    // Made positive in 64 bits, because the smallest 32-bit value has no positive counterpart.
    const std::int64_t m = p[i] < 0 ? -static_cast<std::int64_t>(p[i]) : p[i];
    PdfColumn c;
    c.blanks = static_cast<int>(m / 10000);
    c.kind = static_cast<int>(m / 100 % 100);
    c.width = static_cast<int>(m % 100);
    const bool known = c.kind == kColName || c.kind == kColStamp || c.kind == kColStampShort ||
                       c.kind == kColComment || c.kind == kColSecond || size_kind(c.kind);
    // Widths below 2 are refused because the parentheses of a comment column already take two
    // characters.
    if (c.blanks > kBlanksMax || !known || c.width < 2) return kPdfValue + i;
    // The first column starts a line anyway, so its sign adds no empty line and does not count in
    // lines_per_entry.
    c.new_line = p[i] < 0 && i > 0;
    if (c.new_line) ++r.lines_per_entry;
    r.columns[static_cast<std::size_t>(i)] = c;
    ++r.column_count;
  }
  return 0;
}

HeapString column_text(const PdfColumn& c, const PdfEntry& e, int field_w) {
  char buf[160];
  int width = c.width;
  HeapString t;
  switch (c.kind) {
    case kColName:
      if (e.program) {
        t = program_name_form(e.name);
      } else {
        t = e.name + "/";
        // A folder name ignores the configured width and takes the rest of the field, up to 38
        // characters.
        width = field_w > 0 ? std::min(field_w - c.blanks, kFolderNameMax) : kFolderNameMax;
        if (width < 1) width = 1;
      }
      break;
    case kColStamp:
    case kColStampShort:
      // The short format has no seconds; printf ignores the argument left over.
      std::snprintf(buf, sizeof buf,
                    c.kind == kColStamp ? "%04hd/%02hd/%02hd %02hd:%02hd:%02hd" : "%04hd/%02hd/%02hd %02hd:%02hd",
                    e.stamp[0], e.stamp[1], e.stamp[2], e.stamp[3], e.stamp[4], e.stamp[5]);
      t = buf;
      break;
    case kColComment:
    case kColSecond:
      // The parentheses take two of the column's characters.
      std::snprintf(buf, sizeof buf, "(%-*s)", c.width - 2,
                    (c.kind == kColComment ? e.comment : e.second).c_str());
      t = buf;
      break;
    default: {
      const int unit = c.kind % 10 % 5;
      const std::int64_t bytes = e.size < 0 ? 0 : e.size;
      // Rounds up to whole units: 1025 bytes are 2 KBYTE, and an empty program is 0.
      const std::int64_t v = (bytes + kUnitBytes[unit] - 1) / kUnitBytes[unit];
      std::snprintf(buf, sizeof buf, "%ld%s", static_cast<long>(v), c.kind >= kColSizeNoUnit ? "" : kUnitText[unit]);
      // Sizes are right-aligned with leading blanks, so they return here and skip the padding on
      // the right used for the other columns.
      t = HeapString(static_cast<std::size_t>(std::max(0, width - static_cast<int>(std::strlen(buf)))), ' ') + buf;
      return cut_with_tilde(t, width);
    }
  }
  if (static_cast<int>(t.size()) < width) t.append(static_cast<std::size_t>(width) - t.size(), ' ');
  return cut_with_tilde(t, width);
}

// Appends piece to line while the line stays within the field width; a cut
// makes the last character '~' and ends the line.
void line_append(HeapString& line, const HeapString& piece, int width, bool* full) {
  if (*full) return;
  // A width of 0 or less sets no limit.
  if (width <= 0 || static_cast<int>(line.size() + piece.size()) <= width) {
    line += piece;
    return;
  }
  // The line is never longer than width here, so the difference cannot wrap. With 8 of 10
  // characters used, a piece of 5 adds two and the tenth becomes '~'. If the line was already
  // full, its last character is replaced.
  line += piece.substr(0, static_cast<std::size_t>(width) - line.size());
  line.back() = '~';
  *full = true;
}

void folder_text(PdfRow& r) {
  const int w = current_field_width();
  r.text.clear();
  for (const PdfEntry& e : r.page) {
    HeapString line;
    bool full = false;
    for (int i = 0; i < r.column_count; ++i) {
      const PdfColumn& c = r.columns[static_cast<std::size_t>(i)];
      // Handled before the test that skips columns for folders, so a folder entry takes as many
      // lines as a program. selection_show relies on this to turn an entry number into a line.
      if (c.new_line) {
        r.text += line + "\n";
        line.clear();
        full = false;
      }
      // A folder has a name and a time stamp only: its name takes the line.
      if (!e.program && c.kind >= kColComment) continue;
      // Leading blanks count against the field width like any other text.
      line_append(line, HeapString(static_cast<std::size_t>(c.blanks), ' '), w, &full);
      line_append(line, column_text(c, e, w), w, &full);
    }
    r.text += line + "\n";
  }
}

// Shows the selection of a list in the selection colours.
void selection_show(int line, int lines_per_entry, bool off, int* shown) {
  const int now = off ? 0 : line;
  text_selected_lines = {0, 0};
  if (now > 0) {
    // Entry 3 with 2 lines per entry starts at line (3 - 1) x 2 + 1 = 5 and covers 2 lines.
    text_selected_lines = {static_cast<std::int16_t>((now - 1) * lines_per_entry + 1),
                           static_cast<std::int16_t>(lines_per_entry)};
  }
  // Moving the selection can leave the text identical, so the redraw is requested separately.
  if (now != *shown) field_redraw();
  *shown = now;
}

// ---- drive list ----

int drives_read(PdfDrives& d) {
  unsigned char list[kDriveListBytes] = {};
  const int rc = f_cnc_rdpdf_drive(list);
  if (rc != 0) return rc;
  // The reported count is limited to the 16 slots the buffer holds before any name is read.
  const int n = std::clamp<int>(le_i16(list), 0, kDriveSlots);
  d.names.clear();
  for (int i = 0; i < n; ++i) d.names.push_back(field_text_at(list + 4 + i * kDriveNameBytes, kDriveNameBytes));
  // The first drive is selected at first; a list that has become shorter pulls the selection back,
  // to 0 when it is empty.
  if (d.selected == 0 && n > 0) d.selected = 1;
  if (d.selected > n) d.selected = n;
  return 0;
}

int show_drives(ProgPdfState& st, int index, std::int32_t path, const char** text) {
  PdfDrives& d = st.drives;
  // The drives are read once, when the list is set up, and the names then stay until the list is
  // released.
  if (!d.listed) {
    if (field_lines() < 1) return kPdfNoLines;
    d.listed = true;
    d.browser = index;
    d.field = cur_data_field;
    d.lines = field_lines();
    d.first_line = 1;
    const int rc = drives_read(d);
    if (rc != 0) return rc;
  }
  if (d.browser != index || d.field != cur_data_field) return 0;
  const int w = current_field_width();
  d.text.clear();
  for (int i = 0; i < d.lines; ++i) {
    const int n = d.first_line - 1 + i;
    if (n < 0 || n >= static_cast<int>(d.names.size())) break;
    HeapString name = d.names[static_cast<std::size_t>(n)].substr(0, kDriveNameBytes);
    // Drive names are cut without a '~', unlike the names in the folder list.
    if (w > 0 && w < kDriveNameBytes && static_cast<int>(name.size()) > w) name.resize(static_cast<std::size_t>(w));
    d.text += name + "\n";
  }
  selection_show(d.selected - d.first_line + 1, 1, d.selected < d.first_line || d.selection_off, &d.shown);
  d.path = path;
  *text = d.text.c_str();
  return 0;
}

// Moves a 1-based selection on a list of count items by step, wrapping.
int selection_step(int selected, int step, int count) {
  if (count < 1) return 0;
  // Wraps at both ends: in a list of 5, one step down from 5 gives 1 and one step up from 1 gives
  // 5.
  int s = selected + step;
  if (s < 1) s = count;
  if (s > count) s = 1;
  return s;
}

int operate_drives(ProgPdfState& st, int kind, std::int32_t p1) {
  PdfDrives& d = st.drives;
  const int count = static_cast<int>(d.names.size());
  if (kind == 10) {
    if (p1 != 1 && p1 != -1) return kPdfValue;
    // Pages by the number of lines and leaves the selection alone. A step past the last drive is
    // ignored, and one before the first stops at 1.
    const int first = d.first_line + p1 * std::max(1, d.lines);
    if (first >= 1 && first <= count) d.first_line = first;
    if (first < 1) d.first_line = 1;
    return 0;
  }
  if (kind == 11) {
    if (p1 == 99) {
      d.selection_off = true;
    } else if (p1 == 1 || p1 == -1) {
      d.selected = selection_step(d.selected, p1, count);
    } else if (p1 == 0) {
      d.selection_off = false;
      // With nothing selected, showing the selection again picks the first drive of the page, or
      // stays at 0 for an empty list.
      if (d.selected == 0) d.selected = std::min(d.first_line, count);
    } else {
      return kPdfValue;
    }
    // The page follows the selection.
    if (d.selected > 0 && d.lines > 0 && (d.selected < d.first_line || d.selected >= d.first_line + d.lines)) {
      // Picks the page that holds the selection: drive 6 with 4 lines gives 5 / 4 x 4 + 1 = 5.
      d.first_line = (d.selected - 1) / d.lines * d.lines + 1;
    }
    return 0;
  }
  // What is left is kind 12, entering the selected drive, which takes 1 as its only value.
  if (p1 != 1) return kPdfValue;
  if (d.selected < 1 || d.selected > count) return kPdfNotFound;
  const HeapString folder = "//" + d.names[static_cast<std::size_t>(d.selected - 1)] + "/";
  int rc = f_cnc_wrpdf_curdir(1, folder.c_str());
  if (rc == kPlatformAttrib || rc == kPlatformData) rc = kPdfRefused;
  if (rc != 0) return rc;
  // The current folder is common to all browsers, so each starts again at the top; they read their
  // new pages when they are next shown.
  for (PdfRow& r : st.rows) {
    r.first = 0;
    r.selected = 1;
  }
  return 0;
}

// ---- folder list ----

int show_folder(PdfRow& r, std::int32_t path, const std::int32_t* p, const char** text) {
  if (!r.listed) {
    // Checked before listed is set, so a later call from a field with lines can still set up the
    // list.
    if (field_lines() < 1) return kPdfNoLines;
    const int rc = columns_set(r, p);
    if (rc != 0) return rc;
    // Whole entries only: 10 lines with 3 per entry hold 3. The minimum of 1 keeps the paging
    // moving.
    r.per_page = std::max(1, field_lines() / r.lines_per_entry);
    r.listed = true;
    r.first = 0;
    r.selected = 1;
    r.path = path;
  }
  // Another CNC path has its own folder, so an entry number from the old one would mean nothing.
  if (r.path != path) {
    r.path = path;
    r.first = 0;
  }
  const int rc = row_refresh(r);
  if (rc != 0) return rc;
  folder_text(r);
  selection_show(r.selected, r.lines_per_entry, r.selection_off, &r.shown);
  *text = r.text.c_str();
  return 0;
}

int show_info(PdfRow& r, std::int32_t p1, const char** text) {
  const int tens = p1 / 10;
  const int ones = p1 % 10;
  // The tens digit selects the value and the ones digit the unit: 60 to 63 and 70 to 73 with unit
  // text, 65 to 68 and 75 to 78 without, and plain 80 and 90.
  const bool valid = p1 == 80 || p1 == 90 || ((tens == 6 || tens == 7) && ones != 4 && ones != 9);
  if (!valid) return kPdfValue;
  // 66 asks for unit 1 like 61; the ones digit of 5 or more merely drops the unit text.
  const int unit = ones > kNoUnit ? ones % 5 : ones;
  const bool with_unit = ones < kNoUnit;
  int rc = read_current_folder(&r.folder, &r.drive);
  if (rc != 0) return rc;
  const HeapString drive = "//" + r.drive + "/";
  unsigned char info[16] = {};
  rc = f_cnc_rdpdf_inf(drive.c_str(), static_cast<std::int16_t>(unit), info);
  if (rc != 0) return rc;
  const std::int32_t v[4] = {le_i32(info), le_i32(info + 4), le_i32(info + 8), le_i32(info + 12)};
  char buf[48] = {};
  const char* u = with_unit ? kUnitText[unit] : "";
  // 6x shows the first value and 7x the second less the first; 80 and 90 do the same with the
  // third and fourth, without a unit.
  if (tens == 6) std::snprintf(buf, sizeof buf, "%ld%s", static_cast<long>(v[0]), u);
  if (tens == 7) std::snprintf(buf, sizeof buf, "%ld%s", static_cast<long>(v[1] - v[0]), u);
  if (tens == 8) std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v[2]));
  if (tens == 9) std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(v[3] - v[2]));
  progpdf_state->info = buf;
  *text = progpdf_state->info.c_str();
  return 0;
}

int show_name(PdfRow& r, std::int32_t p1, const char** text) {
  if (p1 != 1 && p1 != 2) return kPdfValue;
  const int rc = read_current_folder(&r.folder, &r.drive);
  if (rc != 0) return rc;
  if (p1 == 1) {
    progpdf_state->info = r.drive;
  } else {
    // "//DRIVE/REST": the text after the two slashes and the drive name.
    const std::size_t after = std::min(r.folder.size(), r.drive.size() + 2);
    // For "//DRIVE/A/" the rest starts at 5 + 2 = 7 and is "/A/"; at the top of the drive it is
    // "/". The min keeps the start inside a shorter text.
    progpdf_state->info = r.folder.substr(after);
  }
  *text = progpdf_state->info.c_str();
  return 0;
}

int folder_change(PdfRow& r, const HeapString& folder) {
  // A longer folder would not fit the page request, so it is refused before the CNC changes
  // folder.
  if (folder.size() > kFolderPathMax) return kPdfRefused;
  int rc = f_cnc_wrpdf_curdir(1, folder.c_str());
  if (rc == kPlatformAttrib || rc == kPlatformData) rc = kPdfRefused;
  if (rc != 0) return rc;
  // Other browsers keep their page number here; if it lies past the end of the new folder,
  // row_refresh steps them back.
  r.first = 0;
  r.selected = 1;
  return row_refresh(r);
}

// The folder above "//DRIVE/A/B/" ("//DRIVE/A/"); the drive's top stays.
HeapString parent_folder(const HeapString& folder) {
  // Shorter texts would make size() - 2 useless or wrap below zero.
  if (folder.size() < 3) return folder;
  // Starts before the closing slash: in "//DRIVE/A/B/" it finds index 9, behind drive_end at 7.
  // For "//DRIVE/" it finds index 1, which lies before drive_end, so the folder stays.
  const std::size_t last = folder.rfind('/', folder.size() - 2);
  const std::size_t drive_end = folder.find('/', 2);
  if (last == HeapString::npos || drive_end == HeapString::npos || last < drive_end) return folder;
  return folder.substr(0, last + 1);
}

int act_on_entry(PdfRow& r, std::int32_t p1) {
  if (p1 == -1) {
    const int rc = read_current_folder(&r.folder, &r.drive);
    if (rc != 0) return rc;
    const HeapString up = parent_folder(r.folder);
    // At the top of the drive nothing is written and the operation counts as done.
    return up == r.folder ? 0 : folder_change(r, up);
  }
  if (r.selected < 1 || r.selected > static_cast<int>(r.page.size())) return kPdfNotFound;
  const PdfEntry& e = r.page[static_cast<std::size_t>(r.selected - 1)];
  // Built before anything is refreshed: folder_change and row_refresh replace the page, and e
  // refers into it.
  const HeapString path = r.folder + e.name + (e.program ? "" : "/");
  if (path.size() > kProgramPathMax) return kPdfRefused;
  if (p1 == 1) {
    if (!e.program) return folder_change(r, path);
    const int rc = f_cnc_pdf_slctmain(path.c_str());
    return rc == kPlatformData ? kPdfRefused : rc;
  }
  // Reached with 2, since operate_folder lets no other value through. It is called for folders as
  // well as programs.
  const int rc = f_cnc_pdf_del(path.c_str());
  if (rc != 0) return rc;
  // Reads the page again so the deleted entry disappears; the selection stays on its line or moves
  // to the last one.
  return row_refresh(r);
}

// Looks for the keyed-in name page by page from the folder's start: a
// trailing '/' names a folder, "O" or "o" with a number a program of that
// number, anything else a program of that name.
int progpdf_search(PdfRow* r, const char* keyed, int length) {
  if (r == nullptr || keyed == nullptr || length <= 0) return kPdfNotFound;
  HeapString key(keyed, strnlen(keyed, std::min<std::size_t>(static_cast<std::size_t>(length), kSearchMax)));
  if (key.empty()) return kPdfNotFound;
  bool folder = false;
  long number = -1;
  if (key.back() == '/') {
    folder = true;
    key.pop_back();
  } else if ((key[0] == 'O' || key[0] == 'o') && key.size() > 1 && key.size() < 10 &&
             key.find_first_not_of("0123456789", 1) == HeapString::npos) {
    number = std::strtol(key.c_str() + 1, nullptr, 10);
    char buf[16];
    // Leading zeros are dropped, so "o0012" and "O12" both look for "O12". The match below then
    // compares both names in padded form.
    std::snprintf(buf, sizeof buf, "O%ld", number);
    key = buf;
  }
  // A local page, so a search without a hit leaves the browser's page and selection as they were.
  HeapVector<PdfEntry> page;
  for (int first = 0;; first += r->per_page) {
    // The read past the last entry fails, and this normally ends the search when the last page was
    // full.
    if (read_page(r->folder, first, r->per_page, &page) != 0 || page.empty()) break;
    for (std::size_t i = 0; i < page.size(); ++i) {
      const PdfEntry& e = page[i];
      // The entry must be of the wanted sort first: a key with '/' matches folders alone, any
      // other key programs alone.
      const bool match = e.program != folder &&
                         (e.name == key || (number >= 0 && e.program && e.number == number &&
                                            program_name_form(e.name) == program_name_form(key)));
      if (!match) continue;
      r->first = first;
      r->selected = static_cast<int>(i) + 1;
      r->page = page;
      // The key-in line is cleared on a hit; after a miss the keyed text stays for correction.
      keyin_reset();
      return 0;
    }
    // A page that is not full is the last one, which saves a read.
    if (static_cast<int>(page.size()) < r->per_page) break;
  }
  return kPdfNotFound;
}

int operate_folder(PdfRow& r, int kind, std::int32_t p1) {
  // Operations act on the page the field shows.
  if (!r.listed) return kPdfNoLines;
  const int count = static_cast<int>(r.page.size());
  if (kind == 20) {
    if (p1 != 1 && p1 != -1) return kPdfValue;
    // Going too far forward needs no check here, because row_refresh steps back to the last page
    // that has entries.
    r.first = std::max(0, r.first + p1 * r.per_page);
    return row_refresh(r);
  }
  if (kind == 21) {
    if (p1 == 99) {
      r.selection_off = true;
      return 0;
    }
    if (p1 == 0) {
      r.selection_off = false;
      if (r.selected == 0 && count > 0) r.selected = 1;
      return 0;
    }
    if (p1 != 1 && p1 != -1) return kPdfValue;
    const int s = r.selected + p1;
    if (s >= 1 && s <= count) {
      r.selected = s;
      return 0;
    }
    if (s < 1) {
      // At the start of the list the selection stays; unlike the drive list, the folder list does
      // not wrap.
      if (r.first == 0) return 0;
      r.first = std::max(0, r.first - r.per_page);
      // Moving up from the first line lands on the last line of the previous page; row_refresh
      // limits it to the entries found.
      r.selected = r.per_page;
      return row_refresh(r);
    }
    // The next page, when there is one.
    HeapVector<PdfEntry> next;
    if (count < r.per_page || read_page(r.folder, r.first + r.per_page, r.per_page, &next) != 0) return 0;
    r.first += r.per_page;
    r.selected = 1;
    return row_refresh(r);
  }
  if (p1 == 3) return progpdf_search(r.listed ? &r : nullptr, crsp, kidx);
  if (p1 != 1 && p1 != 2 && p1 != -1) return kPdfValue;
  return act_on_entry(r, p1);
}

// The state, made on the controller's heap on first use; null when there is
// no memory.
ProgPdfState* state() {
  if (progpdf_state == nullptr) {
    void* block = heap_malloc(sizeof(ProgPdfState));
    // Built in place in a block from heap_malloc, so it has to be released as progpdf_free does,
    // by destructor and f_free, not by delete. Without memory the pointer stays null and the call
    // reports 300.
    if (block != nullptr) progpdf_state = new (block) ProgPdfState;
  }
  return progpdf_state;
}

void row_clear(PdfRow& r) { r = PdfRow(); }

}  // namespace

void progpdf_free(int index) {
  if (progpdf_state == nullptr) return;
  if (index == kProgPdfAll) {
    progpdf_state->~ProgPdfState();
    // Texts handed out from the state end with it. The null pointer afterwards lets state() build
    // a new one on the next call.
    f_free(progpdf_state);
    progpdf_state = nullptr;
    return;
  }
  // The shared drive list goes with the browser that owns it; another browser can then set it up
  // for its own field.
  if (index == progpdf_state->drives.browser) progpdf_state->drives = PdfDrives();
  if (index >= 0 && index < kBrowsers) row_clear(progpdf_state->rows[static_cast<std::size_t>(index)]);
}

void progpdf_reset() {
  progpdf_free(kProgPdfAll);
  main_text[0] = '\0';
}

// ---- rows ----

QvResult qv_progpdfmain(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t selector = a.arg[0];
  const std::int32_t type_code = a.arg[1];
  const std::int32_t address = a.arg[2];
  const std::int32_t path = a.arg[3];
  // Emptied first, so each early return and each failed read shows an empty name.
  main_text[0] = '\0';
  field_keep_text(false);
  const ProgPdfTurns turns = progpdf_turns();
  // Outside the member's turn, with no switch operating it, the CNC is not asked and the field
  // keeps its text.
  if (cur_data_field != nullptr && turns.refreshing != turns.turn && turns.chosen < 0) {
    field_keep_text(true);
    return text_result(main_text);
  }
  text_layout_flags = kLayoutPdf;
  int code = 0;
  int s = selector;
  if ((s < 0 || s > 3) && (s < 10 || s > 13)) {
    code = kPdfCommand;
  } else {
    const CncPathScope scope(path);
    char full[kExeNameBytes] = {};
    // A path that cannot be selected is the call's failure; a read the CNC
    // refuses gives the empty text and no code.
    code = scope.code();
    // Selectors 0 to 3 read through f_cnc_exeprgname2, 10 to 13 through f_cnc_pdf_rdmain; the last
    // digit then sets how much of the path is shown.
    const int read = code != 0 ? code : s < 10 ? f_cnc_exeprgname2(full) : f_cnc_pdf_rdmain(full);
    if (s >= 10) s -= 10;
    if (read == 0) {
      HeapString t(full, strnlen(full, sizeof full));
      const std::size_t last = t.rfind('/');
      // Only the part behind the last slash takes the number form: "//D/A/O12" becomes
      // "//D/A/O0012".
      t = (last == HeapString::npos ? HeapString() : t.substr(0, last + 1)) +
          program_name_form(last == HeapString::npos ? t : t.substr(last + 1));
      std::size_t start = t.size();
      std::size_t at = t.size();
      // Each round goes back one slash. For "//D/A/O0012", 0 gives "O0012", 1 gives "A/O0012" and
      // 2 gives "D/A/O0012"; 3 skips the loop and keeps the whole path.
      for (int i = 0; i <= s && s < 3; ++i) {
        // At position 0 there is nothing further left, and at - 1 would wrap and search from the
        // end again.
        at = at == 0 ? HeapString::npos : t.rfind('/', at - 1);
        if (at == HeapString::npos) break;
        start = at + 1;
      }
      // A path with fewer slashes than asked for is shown whole.
      if (s == 3 || at == HeapString::npos) start = 0;
      t = t.substr(start);
      const int w = current_field_width();
      if (w > 0 && static_cast<int>(t.size()) > w) {
        if ((cur_data_field->attr & kFieldCutAtEnd) == 0) {
          // Keeps the end, where the program name stands: "A/O0012" in 6 characters becomes
          // "~O0012".
          t = t.substr(t.size() - static_cast<std::size_t>(w));
          t[0] = '~';
        } else {
          t = cut_with_tilde(t, w);
        }
      }
      std::snprintf(main_text, sizeof main_text, "%s", t.c_str());
    }
  }
  // The result is handed over even when it is 0; the box needs both a failure code and a nonzero
  // answer from this call.
  if (qvfunc_result_to_pmc(code, type_code, address, 0) != 0 && code != 0) {
    char l1[48];
    char l2[64];
    char l3[48];
    std::snprintf(l1, sizeof l1, "progpdfmain[%ld", static_cast<long>(selector));
    std::snprintf(l2, sizeof l2, "  _%d_%ld_%ld]", static_cast<int>(type_code), static_cast<long>(address),
                  static_cast<long>(path));
    std::snprintf(l3, sizeof l3, "  Return Value= %ld", static_cast<long>(code));
    show_error_lines(l1, l2, l3);
  }
  return text_result(main_text);
}

QvResult qv_progpdf(void* args, int /*second*/) {
  const QvFuncArgs& a = args_of(args);
  const std::int32_t command = a.arg[0];
  const std::int32_t kind = a.arg[1];
  // The five values behind command and kind: column settings when a folder list is shown,
  // otherwise p[0] selects the detail or the step.
  const std::int32_t* p = &a.arg[2];
  const std::int32_t type_code = a.arg[7];
  const std::int32_t address = a.arg[8];
  const std::int32_t path = a.arg[9];
  // Selected before any folder is read or changed, and held to the end of the call, since the
  // folder calls take no path argument.
  const CncPathScope scope(path);
  // A path argument of 0 means the current path; its real number is needed so that show_folder
  // notices a change of path.
  const std::int32_t current = path != 0 ? path : scope.saved();
  field_keep_text(false);
  const char* text = "";
  int code = 0;
  ProgPdfState* st = state();
  const ProgPdfTurns turns = progpdf_turns();
  // The member being refreshed comes first; a switch's member counts when no refresh is running.
  // The number is the index of the browser.
  const int index = turns.refreshing >= 0 ? turns.refreshing : turns.chosen;
  if (st == nullptr) {
    code = kPdfMemory;
  } else if (turns.refreshing != turns.turn && turns.chosen < 0) {
    field_keep_text(true);
    // Returns before the result is written, so a call outside its turn leaves the PMC's result
    // alone.
    return text_result(text);
  } else if (index < 0 || index >= kBrowsers) {
    return text_result(text);
  } else if (scope.code() != 0) {
    // A path that cannot be selected is the call's failure: no folder of
    // the path that stays current is shown or changed in its place.
    code = scope.code();
  } else {
    PdfRow& r = st->rows[static_cast<std::size_t>(index)];
    text_layout_flags = kLayoutPdf;
    if (command == 1) {
      if (kind == 1) {
        code = show_drives(*st, index, current, &text);
      } else if (kind == 2) {
        code = show_folder(r, current, p, &text);
      } else if (kind == 3) {
        code = show_info(r, p[0], &text);
      } else if (kind == 4) {
        code = show_name(r, p[0], &text);
      } else {
        code = kPdfKind;
      }
    } else if (command == 2) {
      // Kinds 10 to 12 act on the shared drive list, 20 to 22 on this member's folder list.
      if (kind >= 10 && kind <= 12) {
        code = operate_drives(*st, kind, p[0]);
      } else if (kind >= 20 && kind <= 22) {
        code = operate_folder(r, kind, p[0]);
      } else if (kind == 30 || kind == 31) {
        if (p[0] != -1) {
          code = kPdfValue;
        } else {
          // Releasing everything destroys the state that st and r refer to, so neither may be used
          // below; text still points to the constant "".
          progpdf_free(kind == 30 ? kProgPdfAll : index);
          // The caller's own value becomes the result, so a nonzero p[1] is treated like a failure
          // code below.
          code = p[1];
        }
      } else {
        code = kPdfKind;
      }
    } else {
      code = kPdfCommand;
    }
  }
  if (qvfunc_result_to_pmc(code, type_code, address, 0) != 0 && code != 0) {
    char l1[64];
    char l2[64];
    char l3[64];
    char l4[48];
    std::snprintf(l1, sizeof l1, "progpdf[%ld_%ld_%ld_", static_cast<long>(command), static_cast<long>(kind),
                  static_cast<long>(p[0]));
    std::snprintf(l2, sizeof l2, "%ld_%ld_%ld_", static_cast<long>(p[1]), static_cast<long>(p[2]),
                  static_cast<long>(p[3]));
    std::snprintf(l3, sizeof l3, "%ld_%d_%ld_%ld]", static_cast<long>(p[4]), static_cast<int>(type_code),
                  static_cast<long>(address), static_cast<long>(path));
    std::snprintf(l4, sizeof l4, "  Return Value= %ld", static_cast<long>(code));
    show_error_lines(l1, l2, l3, l4);
  }
  // The text points into the state and holds until the same text is built again or the state is
  // released.
  return text_result(text);
}
