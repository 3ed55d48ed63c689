// draw_state.cpp - the colour sets of the parts: the colour-change and
// range-colour members, the current colour set and the range evaluation.
#include "parts/draw_state.h"

#include <algorithm>

#include "base/alloc.h"
#include "base/data_notes.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/part_records.h"
#include "base/signals.h"
#include "base/text_output.h"
#include "parts/display_list.h"
#include "tovi.h"

// ---- constants ----

namespace {

constexpr const char* kChgColorMember = "CHGCOLOR.TXT";
constexpr const char* kRngColorMember = "RNGCOLOR.TXT";
// Range data types of the thresholds as written: 0, 2 and 4 signed, 1, 3 and
// 5 unsigned (both read into the same 32 bits).
constexpr std::int16_t kRangeFileTypeMax = 5;

// Range data types of a part's value.
enum RangeType : int {
  kRangeSigned8 = 1,
  kRangeSigned16 = 2,
  kRangeSigned32 = 3,
  kRangeUnsigned8 = 4,
  kRangeUnsigned16 = 5,
};

// ---- state ----

ChgColorRow* chgcolor_tbl = nullptr;
int chgcolor_count = 0;
RngColorRow* rngcolor_tbl = nullptr;
int rngcolor_count = 0;
int color_set = 0;
// The row of colour numbers outside the table: the default colour.
ChgColorRow default_row = {};

// ---- local helpers ----

// A number of the member's line that its field cannot hold ends the line's
// reading: the host is told the member and the line.
void note_refused(const LineScan& scan, const char* member, int line_no) {
  if (scan.refused()) {
    data_note("%s line %d: a number does not fit its field; the values from it on are 0", member, line_no);
  }
}

// The row count of a member's first line; an unreadable or negative count
// reads no rows (a negative one, or one past 16 bits, is named for the host).
int read_row_count(const char* member) {
  char line[kMemberLineSize];
  if (memfile_gets(line, kMemberLineSize) == nullptr) return 0;
  std::int16_t n = 0;
  LineScan scan(line);
  const bool read = scan.number_narrowed(&n);
  if (scan.refused() || (read && n < 0)) {
    data_note("%s line 1: the row count is negative or past 16 bits; no rows are read", member);
  }
  return read && n > 0 ? n : 0;
}

void chgcolor_release() {
  if (chgcolor_tbl != nullptr) f_free(chgcolor_tbl);
  chgcolor_tbl = nullptr;
  chgcolor_count = 0;
}

void rngcolor_release() {
  if (rngcolor_tbl != nullptr) f_free(rngcolor_tbl);
  rngcolor_tbl = nullptr;
  rngcolor_count = 0;
}

// One line of seven colours; missing values stay 0. Each is a palette index
// 0 to 255, drawn through the colour maps: one past it ends the line as a
// word does, never drawn as the index of its low byte.
void chgcolor_parse(const char* line, int line_no, ChgColorRow* row) {
  LineScan scan(line);
  for (std::uint16_t& c : row->color) {
    std::uint8_t index = 0;
    if (!scan.number_narrowed(&index)) break;
    c = index;
  }
  note_refused(scan, kChgColorMember, line_no);
}

// One line: threshold count, file data type, seven thresholds. False for a
// data type outside 0 to 5.
bool rngcolor_parse(const char* line, int line_no, RngColorRow* row) {
  LineScan scan(line);
  std::int16_t type = 0;
  scan.number_narrowed(&row->count);
  scan.number_narrowed(&type);
  note_refused(scan, kRngColorMember, line_no);
  if (type < 0 || type > kRangeFileTypeMax) return false;
  for (std::int32_t& t : row->threshold) {
    if (!scan.number_narrowed(&t)) break;
  }
  note_refused(scan, kRngColorMember, line_no);
  return true;
}

// Leading thresholds of the row that the value reaches.
template <typename T>
int thresholds_reached(const RngColorRow& row, T value) {
  const int count = std::clamp<int>(row.count, 0, kRangeThresholds);
  int b = 0;
  while (b < count && value >= static_cast<T>(row.threshold[b])) ++b;
  return b;
}

// The part's value as its range data type reads it: the answer of its bound
// call (always given its argument block), else its main signal as a byte,
// word or long.
std::uint32_t range_source(const DispPartRec& p) {
  if (p.call != nullptr && p.call->function != nullptr) {
    return static_cast<std::uint32_t>(p.call->function(p.call->args, 0).value);
  }
  switch (p.data_type) {
    case kRangeSigned16:
    case kRangeUnsigned16:
      return static_cast<std::uint16_t>(read_signal_word(p.signal.flags, &p.signal.location));
    case kRangeSigned8:
    case kRangeUnsigned8:
      return read_signal(p.signal.flags, &p.signal.location);
    default:
      return static_cast<std::uint32_t>(read_signal_long(p.signal.flags, &p.signal.location));
  }
}

}  // namespace

// ---- public functions ----

int cur_color_set() { return color_set; }

void set_color_set(int index) {
  if (index >= 0 && index < kColorSets) color_set = index;
}

const ChgColorRow* chgcolor_row(int number) {
  if (number >= 0 && number < chgcolor_count) return &chgcolor_tbl[number];
  std::fill(std::begin(default_row.color), std::end(default_row.color),
            static_cast<std::uint16_t>(dl_default_color()));
  return &default_row;
}

std::int16_t chgcolor_color(int number) {
  return static_cast<std::int16_t>(chgcolor_row(number)->color[color_set]);
}

const RngColorRow* rngcolor_row(int number) {
  return number >= 0 && number < rngcolor_count ? &rngcolor_tbl[number] : nullptr;
}

int chgcolor_read() {
  chgcolor_release();
  if (memfile_open(kChgColorMember, "r") == 0) return 0;
  const int n = read_row_count(kChgColorMember);
  if (n > 0) {
    chgcolor_tbl =
        static_cast<ChgColorRow*>(checked_calloc(static_cast<std::size_t>(n), sizeof(ChgColorRow)));
    chgcolor_count = n;
  }
  char line[kMemberLineSize];
  for (int i = 0; i < n && memfile_gets(line, kMemberLineSize) != nullptr; ++i) {
    chgcolor_parse(line, i + 2, &chgcolor_tbl[i]);
  }
  return memfile_close() != 0 ? 1 : 0;
}

int rngcolor_read() {
  rngcolor_release();
  if (memfile_open(kRngColorMember, "r") == 0) return 0;
  const int n = read_row_count(kRngColorMember);
  if (n > 0) {
    rngcolor_tbl =
        static_cast<RngColorRow*>(checked_calloc(static_cast<std::size_t>(n), sizeof(RngColorRow)));
    rngcolor_count = n;
  }
  bool bad_type = false;
  char line[kMemberLineSize];
  for (int i = 0; i < n && !bad_type && memfile_gets(line, kMemberLineSize) != nullptr; ++i) {
    bad_type = !rngcolor_parse(line, i + 2, &rngcolor_tbl[i]);
  }
  if (bad_type) rngcolor_release();
  const bool close_failed = memfile_close() != 0;
  return bad_type || close_failed ? 1 : 0;
}

std::uint8_t range_color_value(int data_type, int row, std::uint32_t value) {
  const RngColorRow* r = rngcolor_row(row);
  if (r == nullptr) return 0;
  int b = 0;
  switch (data_type) {
    case kRangeSigned8:
      b = thresholds_reached<std::int32_t>(*r, static_cast<std::int8_t>(value));
      break;
    case kRangeSigned16:
      b = thresholds_reached<std::int32_t>(*r, static_cast<std::int16_t>(value));
      break;
    case kRangeSigned32:
      b = thresholds_reached<std::int32_t>(*r, static_cast<std::int32_t>(value));
      break;
    case kRangeUnsigned8:
      b = thresholds_reached<std::uint32_t>(*r, static_cast<std::uint8_t>(value));
      break;
    case kRangeUnsigned16:
      b = thresholds_reached<std::uint32_t>(*r, static_cast<std::uint16_t>(value));
      break;
    default:
      b = thresholds_reached<std::uint32_t>(*r, value);
      break;
  }
  if (b == 0) return 0;
  return static_cast<std::uint8_t>(1u << (b - 1));  // b is at most kRangeThresholds (7)
}

std::uint8_t range_color(const DispPartRec* part) {
  if (part == nullptr) return 0;
  return range_color_value(part->data_type, part->range_row, range_source(*part));
}

void poll_screen_change(int ignored, int check) { mark_pending_switch(ignored, check); }

void draw_state_reset() {
  chgcolor_release();
  rngcolor_release();
  color_set = 0;
  default_row = {};
}
