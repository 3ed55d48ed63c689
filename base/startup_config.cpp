// startup_config.cpp - "qvprm.ini", "SCREEN2.INF" and "AUTOCHG.TXT".
#include "base/startup_config.h"

#include <cstring>

#include "base/alloc.h"
#include "base/autochg.h"
#include "base/data_notes.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/sram.h"
#include "tovi.h"

QvPrmRow* qvprm_tbl = nullptr;
std::int16_t qvprm_line_cnt = 0;
Screen2Row* screen2_tbl = nullptr;
std::int16_t screen2_cnt = 0;
AutoChgRow* autochg_tbl = nullptr;
std::int16_t autochg_cnt = 0;
std::int16_t Max_Op_Sc = 0;

void startup_config_reset() {
  free_and_clear(qvprm_tbl, screen2_tbl, autochg_tbl);
  qvprm_line_cnt = 0;
  screen2_cnt = 0;
  autochg_cnt = 0;
  Max_Op_Sc = 0;
}

namespace {

// The next line of the open member, false at its end.
bool next_line(char (&line)[kMemberLineSize]) {
  return memfile_gets(line, kMemberLineSize) != nullptr;
}

// The count on the first line ("%hd"); a missing, unreadable or negative
// count is 0.
// A count that is negative or past 16 bits reads no rows, never its low
// bits, and the host is told the member and the line.
std::int16_t read_count(const char* member, int line_no) {
  char line[kMemberLineSize];
  std::int16_t n = 0;
  if (!next_line(line)) return 0;
  LineScan scan(line);
  const bool read = scan.number_narrowed(&n);
  if (scan.refused() || (read && n < 0)) {
    data_note("%s line %d: the count is negative or past 16 bits; no rows are read", member, line_no);
  }
  return read && n > 0 ? n : 0;
}

// The number a value text starts with, saturated at 64 bits and narrowed to
// the low bits of T; 0 when the text has none.
template <typename T>
T text_value(const char* text) {
  T v = 0;
  LineScan(text).number_narrowed(&v);
  return v;
}

// ---- qvprm.ini ----

enum class Reset : std::uint8_t { kNone, kZero, kKeepBit1 };

struct QvPrmKey {
  std::uint8_t type;
  std::uint8_t offset;  // in Qvprmcntl
  Reset reset;
};

// Row r describes key r + 1. Keys 8 and 9 address bytes 40 and 39 in that
// order.
constexpr QvPrmKey kQvPrmKeys[kQvPrmRows] = {
    {kQvPrmByte, 32, Reset::kZero}, {kQvPrmByte, 33, Reset::kZero},
    {kQvPrmByte, 34, Reset::kZero}, {kQvPrmByte, 35, Reset::kZero},
    {kQvPrmByte, 36, Reset::kZero}, {kQvPrmByte, 37, Reset::kZero},
    {kQvPrmByte, 38, Reset::kZero}, {kQvPrmByte, 40, Reset::kZero},
    {kQvPrmByte, 39, Reset::kZero}, {kQvPrmBit, 41, Reset::kKeepBit1},
    {kQvPrmBit, 41, Reset::kNone},  {kQvPrmBit, 41, Reset::kNone},
    {kQvPrmBit, 41, Reset::kNone},  {kQvPrmBit, 41, Reset::kNone},
    {kQvPrmBit, 41, Reset::kNone},  {kQvPrmBit, 41, Reset::kNone},
    {kQvPrmBit, 42, Reset::kNone},  {kQvPrmBit, 42, Reset::kNone},
    {kQvPrmBit, 42, Reset::kNone},  {kQvPrmBit, 42, Reset::kNone},
    {kQvPrmBit, 42, Reset::kNone},  {kQvPrmBit, 42, Reset::kNone},
    {kQvPrmBit, 42, Reset::kNone},  {kQvPrmBit, 42, Reset::kNone},
    {kQvPrmBit, 43, Reset::kNone},  {kQvPrmBit, 43, Reset::kNone},
    {kQvPrmBit, 43, Reset::kNone},  {kQvPrmBit, 43, Reset::kNone},
    {kQvPrmBit, 43, Reset::kNone},  {kQvPrmBit, 43, Reset::kNone},
    {kQvPrmBit, 43, Reset::kNone},  {kQvPrmBit, 43, Reset::kNone},
};
// Bytes that other modules name by their own constants.
static_assert(kQvprmSwitchWalk == 36 && kQvprmNoCache == 37 && kQvprmStartupTrace == 41);

constexpr std::uint8_t kStartupTraceKeptBits = 0x02;

void build_qvprm_table() {
  if (qvprm_tbl == nullptr) {
    qvprm_tbl = static_cast<QvPrmRow*>(checked_calloc(kQvPrmRows, sizeof(QvPrmRow)));
  }
  for (int r = 0; r < kQvPrmRows; ++r) {
    const QvPrmKey& k = kQvPrmKeys[r];
    QvPrmRow& row = qvprm_tbl[r];
    row.key = r + 1;
    row.type = k.type;
    row.target = &Qvprmcntl[k.offset];
    if (k.reset == Reset::kZero) *row.target = 0;
    if (k.reset == Reset::kKeepBit1) *row.target &= kStartupTraceKeptBits;
  }
}

// Applies one setting line "%ld %hd %hd %s" (key, a number not used, bit
// number, value text); a line without all four fields or with an unknown key
// changes nothing. The number not used is read over whatever its width.
void apply_qvprm_line(const char* line) {
  LineScan scan(line);
  std::int64_t key = 0;
  std::int64_t unused = 0;
  std::int16_t bit = 0;
  char text[kMemberLineSize];
  if (!(scan.number(&key) && scan.number(&unused) && scan.number_narrowed(&bit) &&
        scan.word(text, sizeof text))) {
    return;
  }
  const QvPrmRow* row = nullptr;
  for (int r = 0; r < kQvPrmRows && row == nullptr; ++r) {
    if (qvprm_tbl[r].key == key) row = &qvprm_tbl[r];
  }
  if (row == nullptr) return;
  switch (row->type) {
    case kQvPrmByte:
      *row->target = static_cast<std::uint8_t>(text_value<std::int32_t>(text));
      break;
    case kQvPrmWord: {
      const auto v = static_cast<std::uint16_t>(text_value<std::int32_t>(text));
      std::memcpy(row->target, &v, sizeof v);
      break;
    }
    case kQvPrmLong: {
      const auto v = static_cast<std::uint32_t>(text_value<std::int64_t>(text));
      std::memcpy(row->target, &v, sizeof v);
      break;
    }
    case kQvPrmBit:
      if (bit >= 0 && bit <= 7) {
        const auto mask = static_cast<std::uint8_t>(1u << bit);
        if (text_value<std::int32_t>(text) != 0) {
          *row->target |= mask;
        } else {
          *row->target &= static_cast<std::uint8_t>(~mask);
        }
      }
      break;
    default:
      break;
  }
}

}  // namespace

std::int16_t MakeQVPrmTbl() {
  build_qvprm_table();
  qvprm_line_cnt = 0;
  // Without the member the reset targets are the settings.
  if (memfile_open("qvprm.ini", "r") == 0) return 0;
  char line[kMemberLineSize];
  if (next_line(line)) {  // line 1 is a title
    const std::int16_t n = read_count("qvprm.ini", 2);
    qvprm_line_cnt = n;
    for (int i = 0; i < n && next_line(line); ++i) apply_qvprm_line(line);
  }
  return memfile_close() == 0 ? 0 : 1;
}

// ---- SCREEN2.INF ----

std::int16_t screen2_inf_read() {
  if (screen2_tbl != nullptr) f_free(screen2_tbl);
  screen2_tbl = nullptr;
  screen2_cnt = 0;
  if (memfile_open("SCREEN2.INF", "r") == 0) return 0;
  const std::int16_t n = read_count("SCREEN2.INF", 1);
  if (n > 0)
    screen2_tbl =
        static_cast<Screen2Row*>(checked_calloc(static_cast<std::size_t>(n), sizeof(Screen2Row)));
  screen2_cnt = n;
  const bool no_cache = Qvprmcntl[kQvprmNoCache] != 0;
  char line[kMemberLineSize];
  // A missing line leaves its row zero; a short line keeps the fields before
  // the first one missing, the others stay zero.
  for (int i = 0; i < n && next_line(line); ++i) {
    Screen2Row row{};
    LineScan scan(line);
    scan.word(row.name, sizeof row.name);
    scan.number_narrowed(&row.cache);
    if (scan.refused()) {
      data_note("SCREEN2.INF line %d: the cache flag does not fit 16 bits; it is taken as 0", i + 2);
    }
    if (no_cache) row.cache = 0;
    screen2_tbl[i] = row;
  }
  Max_Op_Sc = n;
  return memfile_close() == 0 ? 0 : 1;
}

const Screen2Row* screen2_find(const char* name) {
  if (name == nullptr) return nullptr;
  for (int i = 0; i < screen2_cnt; ++i) {
    if (std::strcmp(screen2_tbl[i].name, name) == 0) return &screen2_tbl[i];
  }
  return nullptr;
}

// ---- AUTOCHG.TXT ----

namespace {

// A row's window is used as x, y, width and height and as its far corner
// (x + width - 1, y + height - 1), each a 16-bit coordinate: a row whose
// width, height or far corner does not fit one is refused rather than
// wrapped onto the other side of the screen.
bool autochg_window_fits(const AutoChgRow& row) {
  return fits<std::int16_t>(std::int64_t{row.width_m1} + 1) && fits<std::int16_t>(std::int64_t{row.height_m1} + 1) &&
         fits<std::int16_t>(std::int64_t{row.x} + row.width_m1) &&
         fits<std::int16_t>(std::int64_t{row.y} + row.height_m1);
}

}  // namespace

std::int16_t autochg_read() {
  if (autochg_tbl != nullptr) f_free(autochg_tbl);
  autochg_tbl = nullptr;
  autochg_cnt = 0;
  autochg_req.autochg_flags &= static_cast<std::uint8_t>(~kAutoChgElevenNumbers);
  if (memfile_open("AUTOCHG.TXT", "r") == 0) return 1;
  // A row count or a row number that is negative where it counts, or too
  // wide for its field, fails the table (the power-on stops with its
  // message) instead of leaving rows out or their numbers 0.
  char count_line[kMemberLineSize];
  std::int16_t n = 0;
  if (next_line(count_line)) {
    LineScan scan(count_line);
    if ((!scan.number_narrowed(&n) && scan.refused()) || n < 0) {
      memfile_close();
      return 1;
    }
  }
  if (n > 0)
    autochg_tbl =
        static_cast<AutoChgRow*>(checked_calloc(static_cast<std::size_t>(n), sizeof(AutoChgRow)));
  autochg_cnt = n;
  char line[kMemberLineSize];
  // "%s %ld %hd %hd %hd %hd %hd"; a missing line leaves its row zero, a short
  // line keeps the fields before the first one missing.
  for (int i = 0; i < n && next_line(line); ++i) {
    AutoChgRow row{};
    LineScan scan(line);
    scan.word(row.name, sizeof row.name);
    scan.number_narrowed(&row.cnc_scrn_no);
    scan.number_narrowed(&row.kind);
    scan.number_narrowed(&row.x);
    scan.number_narrowed(&row.y);
    scan.number_narrowed(&row.width_m1);
    scan.number_narrowed(&row.height_m1);
    if (scan.refused() || !autochg_window_fits(row)) {
      memfile_close();
      return 1;
    }
    if (row.kind == kAutoChgSub) autochg_req.autochg_flags |= kAutoChgElevenNumbers;
    autochg_tbl[i] = row;
  }
  return memfile_close() == 0 ? 0 : 1;
}

const AutoChgRow* autochg_row_of_number(std::uint16_t number) {
  if (autochg_tbl == nullptr) return nullptr;
  for (int i = 0; i < autochg_cnt; ++i) {
    if (static_cast<std::uint16_t>(autochg_tbl[i].cnc_scrn_no) == number) return &autochg_tbl[i];
  }
  return nullptr;
}
