// history_export.cpp - the export of a message log to the memory card in
// drive B: (str_msghis) as a tab-separated history file with a rotating
// number in its name, and the messages of file operations, in the
// controller's language.
//
// The whole file is built in memory first and then written through a
// temporary file, so a failed export (full or write-protected card, a name
// that exists) leaves the card as it was: no partial file, and an existing
// file untouched. The log itself is only read.
#include "parts/history_export.h"

#include <cstdio>
#include <cstring>

#include "base/alloc.h"
#include "base/date_texts.h"
#include "base/drive_files.h"
#include "base/executor_services.h"
#include "base/history_rows.h"
#include "base/line_scan.h"
#include "base/memfile.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/sram.h"
#include "base/text_conv.h"
#include "parts/history_internal.h"
#include "parts/message_log.h"
#include "parts/text_cells.h"
#include "tovi.h"

namespace {

constexpr char kCardDrive = 'B';
constexpr int kTimeTextMax = 44;
constexpr int kTmgLineMax = 2028;
constexpr int kTmgTextColumn = 28;
constexpr int kNameMax = 256;
constexpr int kMaxNumberDigits = 3;
constexpr int kLogReadTries = 10;

const char* const kFileOpTexts[kFileOpRows][2] = {
    {"",
     ""},
    {"Memory card is not inserted.",
     "\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x82\xAA\x91}\x93\xFC\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"The file (%s) to be output has already existed.",
     "\x8Fo\x97\xCD\x90\xE6\x82\xCC\x83t\x83@\x83" "C\x83\x8B(%s)\x82\xCD\x8A\xF9\x82\xC9\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB7\x81" "B"},
    {"The link number is not correct.",
     "\x83\x8A\x83\x93\x83N\x94\xD4\x8D\x86\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"Memory card is protected.",
     "\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x82\xAA\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x95\xDB\x8C\xEC\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B"},
    {"The file cannot be created because \nthe free space of your memory card \nis not sufficient or the number of \nregistered files is full.",
     "\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x82\xCC\x8B\xF3\x82\xAB\x97\xCC\x88\xE6\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x90\x94\x82\xAA\x88\xEA\x94t\x82\xC8\x82\xBD\x82\xDF\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x8Fo\x97\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"The memory card slot is already used by the other software.",
     "\x82\xB7\x82\xC5\x82\xC9\x91\xBC\x82\xCC\x83\x5C\x83t\x83g\x83" "E\x83" "F\x83" "A\x82\xAA\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x83X\x83\x8D\x83" "b\x83g\x82\xF0\x8Eg\x97p\x92\x86\x82\xC5\x82\xB7\x81" "B"},
    {"The memory card could not be mounted.",
     "\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x82\xF0\x94" "F\x8E\xAF\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "B"},
    {"The inserted memory card is not \nsupported.",
     "\x91}\x93\xFC\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xE9\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x82\xCD\x83T\x83|\x81[\x83g\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"The memory card battery is low.",
     "\x83\x81\x83\x82\x83\x8A\x83J\x81[\x83h\x82\xCC\x83o\x83" "b\x83" "e\x83\x8A\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B"},
    {"",
     ""},
    {"",
     ""},
    {"The file (%s) to be input has not existed.",
     "\x93\xFC\x97\xCD\x82\xB7\x82\xE9\x83t\x83@\x83" "C\x83\x8B(%s)\x82\xAA\x91\xB6\x8D\xDD\x82\xB5\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"The file name is not specified.",
     "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x8Ew\x92\xE8\x82\xB3\x82\xEA\x82\xC4\x82\xA2\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"",
     ""},
    {"The file cannot be created because \nthe free space of the S-RAM disk \nis not sufficient or the number of \nregistered files is full.",
     "S-RAM\x83" "f\x83" "B\x83X\x83N\x82\xCC\x8B\xF3\x82\xAB\x97\xCC\x88\xE6\x82\xAA\x95s\x91\xAB\x82\xB5\x82\xC4\x82\xA2\x82\xE9\x82\xA9\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xCC\x90\x94\x82\xAA\x88\xEA\x94t\x82\xC8\x82\xBD\x82\xDF\x81" "A\x83t\x83@\x83" "C\x83\x8B\x82\xF0\x93\xFC\x97\xCD\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1\x81" "B"},
    {"The specification of type is illegal.",
     "type\x82\xCC\x8Ew\x92\xE8\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81" "B"},
    {"The specification of ID is illegal.",
     "ID\x82\xCC\x8Ew\x92\xE8\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81" "B"},
    {"The specification of file name is illegal.",
     "\x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xAA\x95s\x90\xB3\x82\xC5\x82\xB7\x81" "B"},};

// ---- a growing text ----------------------------------------------------------------------------

struct Text {
  char* data = nullptr;
  std::size_t length = 0;
  std::size_t capacity = 0;
  bool failed = false;
};

void append(Text* t, const char* piece) {
  if (t->failed) return;
  const std::size_t n = std::strlen(piece);
  if (t->length + n + 1 > t->capacity) {
    std::size_t cap = t->capacity == 0 ? 4096 : t->capacity;
    while (t->length + n + 1 > cap) cap *= 2;
    auto* grown = static_cast<char*>(heap_malloc(cap));
    if (grown == nullptr) {
      t->failed = true;
      return;
    }
    if (t->data != nullptr) std::memcpy(grown, t->data, t->length + 1);
    f_free(t->data);
    t->data = grown;
    t->capacity = cap;
  }
  std::memcpy(t->data + t->length, piece, n + 1);
  t->length += n;
}

// ---- the texts of a log's messages -------------------------------------------------------------

// The texts of the message numbers that a log holds, read once from the TMG
// member: one row per ring entry {message number or -1, text}.
struct TmgTexts {
  std::int32_t* numbers = nullptr;
  char** texts = nullptr;
  int rows = 0;
};

void tmg_texts_free(TmgTexts* t) {
  for (int i = 0; i < t->rows && t->texts != nullptr; ++i) {
    // A text is owned by the first row that holds it.
    bool owner = true;
    for (int k = 0; k < i && owner; ++k) owner = t->texts[k] != t->texts[i];
    if (owner) f_free(t->texts[i]);
  }
  f_free(t->numbers);
  f_free(t->texts);
  *t = TmgTexts{};
}

// The log's newest and oldest indexes as the writer left them; two reads of
// the newest must agree (the writer may be appending).
void stable_ends(int log, int* oldest, int* newest) {
  std::int16_t last = -2;
  for (int i = 0; i < kLogReadTries; ++i) {
    const std::int16_t now = log_raw_newest(log);
    *oldest = log_raw_oldest(log);
    *newest = now;
    if (now == last) break;
    last = now;
  }
}

// The lines of the TMG member open on channel 0: a line ends at a carriage
// return, a line feed or one CR LF pair; a line that fills the buffer
// without an end is cut there, so every call moves on.
struct TmgLines {
  char block[1024];
  std::size_t have = 0;
  std::size_t at = 0;
  bool lf_after_cr = false;  // a LF that follows the last line's CR is skipped

  // Next byte, or -1 at the end of the member.
  int byte() {
    if (at == have) {
      have = memfile_read(block, 1, sizeof block);
      at = 0;
      if (have == 0) return -1;
    }
    return static_cast<unsigned char>(block[at++]);
  }

  // The next line (without its end) into line, at most size - 1 bytes:
  // false at the end of the member.
  bool next(char* line, std::size_t size) {
    std::size_t n = 0;
    int c = byte();
    if (c == '\n' && lf_after_cr) c = byte();
    lf_after_cr = false;
    if (c < 0) return false;
    while (c >= 0 && c != '\r' && c != '\n') {
      line[n++] = static_cast<char>(c);
      if (n == size - 1) break;
      c = byte();
    }
    lf_after_cr = c == '\r';
    line[n] = '\0';
    return true;
  }
};

// false when memory ran short.
bool tmg_texts_load(TmgTexts* t, int log, const char* member, int numbering) {
  int oldest = 0;
  int newest = -1;
  stable_ends(log, &oldest, &newest);
  const int ring = log_ring_length(log);
  if (newest < 0 || ring <= 0) return true;
  void* h = src_file_open(kSourceMember, member, "r");
  if (h == nullptr) return true;
  t->rows = ring;
  t->numbers = static_cast<std::int32_t*>(heap_calloc(static_cast<std::size_t>(ring),
                                                   sizeof(std::int32_t)));
  t->texts = static_cast<char**>(heap_calloc(static_cast<std::size_t>(ring), sizeof(char*)));
  auto* line = static_cast<char*>(heap_malloc(kTmgLineMax + 1));
  bool ok = t->numbers != nullptr && t->texts != nullptr && line != nullptr;
  int wanted = 0;
  for (int i = 0; ok && i < ring; ++i) {
    const bool used = i <= newest || newest < oldest;
    t->numbers[i] = used ? log_entry_message(log, i) : -1;
    wanted += used ? 1 : 0;
  }
  int have = 0;
  TmgLines lines;
  while (ok && have < wanted && lines.next(line, kTmgLineMax + 1)) {
    long first = 0;
    long second = 0;
    if (std::sscanf(line, "%ld %ld ", &first, &second) != 2) continue;
    const long key = numbering == 1 ? first : second;
    const std::size_t len = std::strlen(line);
    const char* text = len > static_cast<std::size_t>(kTmgTextColumn) ? line + kTmgTextColumn : "";
    char* copy = nullptr;
    for (int i = 0; i < ring && ok; ++i) {
      if (t->numbers[i] != key || t->texts[i] != nullptr) continue;
      if (copy == nullptr) {
        copy = static_cast<char*>(heap_malloc(std::strlen(text) + 1));
        if (copy == nullptr) {
          ok = false;
          break;
        }
        std::strcpy(copy, text);
      }
      t->texts[i] = copy;
      ++have;
    }
  }
  f_free(line);
  src_file_close(kSourceMember, h);
  return ok;
}

const char* tmg_texts_find(const TmgTexts& t, std::uint16_t number) {
  for (int i = 0; i < t.rows; ++i) {
    if (t.numbers[i] == number && t.texts[i] != nullptr) return t.texts[i];
  }
  return nullptr;
}

void time_text(char* out, const std::uint8_t codes[6], const char seps[5], ClockTime time) {
  char separators[6] = {};
  std::memcpy(separators, seps, 5);
  date_time_text(out, codes, separators, kTimeTextMax, time);
  out[kTimeTextMax] = '\0';
}

// ---- names -------------------------------------------------------------------------------------

// A name the export accepts: no separator or control byte (the second byte of a
// double-byte character does not count), none of the characters a query's
// file name may not hold (< > ; " , | *), no full stop at its end; a run of
// '?' at most 3 long.
bool name_ok(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length == 0 || length > kNameMax || name[length - 1] == '.') return false;
  for (std::size_t i = 0; name[i] != '\0'; ++i) {
    const auto c = static_cast<std::uint8_t>(name[i]);
    if (mb_is_lead_byte(c) == 1 && name[i + 1] != '\0') {
      ++i;
      continue;
    }
    if (c < 0x20 || std::strchr("\\/:<>;\",|*", c) != nullptr) return false;
  }
  const char* q = std::strchr(name, '?');
  return q == nullptr || std::strspn(q, "?") <= kMaxNumberDigits;
}

std::uint16_t file_number(int log) {
  std::uint16_t n = 0;
  std::memcpy(&n, QV_HisFileNum + 2 * log, sizeof n);
  return n;
}

// The name to write: the first '?' run takes the next free number of the
// log (from 0 for a part without a log). *next gets the number after the
// one used; false when every number is taken.
bool numbered_name(const char* name, int log, char* out, std::size_t size, std::uint16_t* next) {
  std::snprintf(out, size, "%s", name);
  *next = log >= 0 && log < kMessageLogs ? file_number(log) : 0;
  char* run = std::strchr(out, '?');
  if (run == nullptr) return drive_file_taken(kCardDrive, out) == 0;
  const int digits = static_cast<int>(std::strspn(run, "?"));
  const int modulus = digits == 1 ? 10 : (digits == 2 ? 100 : 1000);
  int n = *next >= modulus ? 0 : *next;
  for (int tries = 0; tries <= modulus; ++tries) {
    char number[kMaxNumberDigits + 2];
    std::snprintf(number, sizeof number, "%0*d", digits, n);
    std::memcpy(run, number, static_cast<std::size_t>(digits));
    n = n + 1 >= modulus ? 0 : n + 1;
    if (drive_file_taken(kCardDrive, out) == 0) {
      *next = static_cast<std::uint16_t>(n);
      return true;
    }
  }
  return false;
}

}  // namespace

// ---- messages ------------------------------------------------------------------------------------

const char* file_op_text(int row, int japanese) {
  if (row < 0 || row >= kFileOpRows) return nullptr;
  return kFileOpTexts[row][japanese != 0 ? 1 : 0];
}

void show_file_op_row(int row, const char* file_name) {
  if (row < 0 || row >= kFileOpRows) return;
  const int language = cnc_lang_index();
  const char* format = file_op_text(row, language == 1 ? 1 : 0);
  char text[512];
  std::snprintf(text, sizeof text, format, file_name != nullptr ? file_name : "");
  // "\n" in a text is a line feed.
  char shown[512];
  std::size_t k = 0;
  for (std::size_t i = 0; text[i] != '\0' && k + 1 < sizeof shown; ++i) {
    if (text[i] == '\\' && text[i + 1] == 'n') {
      shown[k++] = '\n';
      ++i;
    } else {
      shown[k++] = text[i];
    }
  }
  shown[k] = '\0';
  show_text_box(shown, language);
}

void show_file_op_message(int code, int mode, const char* file_name) {
  int row = code;
  switch (code) {
    case 0:
    case -1:
      return;
    case 2: row = mode == 1 ? 12 : 2; break;
    case 3: row = 13; break;
    case 5: row = mode == 1 ? 15 : 5; break;
    case 100: row = 16; break;
    case 110: row = 17; break;
    case 120: row = 18; break;
    default: break;
  }
  show_file_op_row(row, file_name);
}

// ---- the export ----------------------------------------------------------------------------------

char* history_export_text(int link, const HistPartRec* part, int log) {
  Text out;
  char line[3 * (kTimeTextMax + 1) + kTmgLineMax + 16];
  std::snprintf(line, sizeof line, "Link number\t%d\n", link);
  append(&out, line);
  char now_text[kTimeTextMax + 1];
  date_time_text(now_text, LogDateFormat.codes, LogDateFormat.separators, kTimeTextMax,
                 clock_now());
  now_text[kTimeTextMax] = '\0';
  std::snprintf(line, sizeof line, "Date and time\t%s\n", now_text);
  append(&out, line);
  std::snprintf(line, sizeof line, "Character code\t%s\n", mlt_charset_name());
  append(&out, line);
  append(&out, "Occurring date and time\tRestore date and time\tDuration time\tMessage\n");
  TmgTexts texts;
  if (log >= 0 && log < kMessageLogs && log_newest(log) != -1) {
    char member[kTmgMemberSize];
    if (part->value24 == 1 && MltLangFlag == 1) {
      mlt_file_name(part->list->entries[0].name, member);
    } else {
      std::snprintf(member, sizeof member, "%s", part->list->entries[0].name);
    }
    if (!tmg_texts_load(&texts, log, member, log_numbering_kind(log))) {
      tmg_texts_free(&texts);
      f_free(out.data);
      return nullptr;
    }
    const FhFormatRow& f = *part->format;
    int count = log_entry_count(log);
    for (int j = log_newest(log); j != -1 && count-- > 0; j = log_prev(log, j)) {
      char start[kTimeTextMax + 1];
      char end[kTimeTextMax + 1];
      char duration[kTimeTextMax + 1];
      time_text(start, f.date_codes, f.date_seps, log_entry_start(log, j));
      time_text(end, f.time_codes, f.time_seps, log_entry_end(log, j));
      log_entry_duration(log, j);
      elapsed_time_text(duration, f.elapsed_codes, f.elapsed_seps, kTimeTextMax);
      duration[kTimeTextMax] = '\0';
      const char* text = tmg_texts_find(texts, log_entry_message(log, j));
      std::snprintf(line, sizeof line, "%s\t%s\t%s\t%s\n", start, end, duration,
                    text != nullptr ? text : "");
      append(&out, line);
    }
  }
  tmg_texts_free(&texts);
  if (out.failed) {
    f_free(out.data);
    return nullptr;
  }
  return out.data;
}

int history_export(int link, const char* name) {
  if (name == nullptr || !name_ok(name)) {
    show_file_op_message(kDriveBadName, 0, name);
    return kDriveBadName;
  }
  int result = drive_mount(kCardDrive);
  if (result != kDriveOk) {
    show_file_op_message(result, 0, name);
    return result;
  }
  const HistPartRec* part = history_part_of_link(link);
  const int log = part != nullptr ? history_log_of_part(part) : kMessageLogs;
  char target[kNameMax + 1];
  std::uint16_t next = 0;
  if (drive_mounted_card_state() == kDriveProtected) {
    result = kDriveProtected;
  } else if (part == nullptr) {
    result = kDriveNoName;
  } else if (!numbered_name(name, log, target, sizeof target, &next)) {
    result = kDriveFileExists;
  }
  char* text = nullptr;
  if (result == kDriveOk) {
    text = history_export_text(link, part, log);
    if (text == nullptr) result = -1;
  }
  if (result == kDriveOk) {
    result = drive_mounted_write_new(kCardDrive, target, text);
    if (result == kDriveOk && log < kMessageLogs) {
      std::memcpy(QV_HisFileNum + 2 * log, &next, sizeof next);
    }
  }
  f_free(text);
  drive_unmount(kCardDrive);
  if (result == kDriveNoName) {
    show_file_op_row(kFileOpBadLink, "");
  } else {
    show_file_op_message(result, 0, result == kDriveFileExists ? target : name);
  }
  return result;
}

QvResult qv_str_msghis(void* args, int /*second*/) {
  const char* raw = args != nullptr ? static_cast<const char*>(args) : "";
  char name[kNameMax + 2] = "";
  QvResult r;
  r.text = "";
  // The link number is read whole: one past 16 bits names no link and is
  // refused as such, never taken as the link its low bits would name.
  std::int64_t link = 0;
  LineScan scan(raw);
  if (!(scan.number(&link) && scan.literal('_') && scan.word(name, sizeof name))) name[0] = '\0';
  r.value = history_export(fits<std::int16_t>(link) ? static_cast<int>(link) : 0, name);
  return r;
}
