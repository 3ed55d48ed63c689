// debug_settings.cpp - the debug settings file "QVDEBUG.TXT" (from the memory
// card, so every field is bounded and every count checked), the debug tables,
// the task-3 handshake, the PMC command word, arming per script run and the
// trace files.
#include "script/debug_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/alloc.h"
#include "base/call_layer.h"
#include "base/drive_files.h"
#include "base/heap_containers.h"
#include "base/mlt_lang.h"
#include "base/numbers.h"
#include "base/script_status.h"
#include "base/text_conv.h"
#include "script/debug_pages.h"
#include "script/debug_stops.h"
#include "script/runners.h"
#include "tovi.h"

// Reads the debug settings file into one table per script task and hands those tables to the
// debugger. debug_pmc_command polls a PMC word and starts loading, stopping, copying or deleting;
// a load brackets the parse with the handshake, and the parse goes line by line through
// debug_settings_line. Task index 0 means task 1 with heap tables, index 1 means task 3 with the
// static psdebugT. The loaded bits in QVDebug_common_info decide whether debug_table gives out a
// table, so they are cleared before a read and set only after a task's block is complete.
// debug_script_start arms a run from its table, and debug_trace_write stores the resulting pages.
std::uint8_t QVDebug_common_info = 0;
// The two handshake flags: this side raises ScriptTask1Debug to ask for psdebugT, and a 1 in
// ScriptTask3Debug is taken as the answer that the table may be rewritten. They are volatile
// because the wait loops poll a value that another task changes.
volatile std::uint8_t ScriptTask1Debug = 0;
volatile std::uint8_t ScriptTask3Debug = 0;
DebugTable psdebugT = {};
PmcSignalDesc debug_command_word = {kPmcSignalNone, 0, 0};

namespace {

constexpr char kSettingsName[] = "QVDEBUG.TXT";
constexpr int kSettingsVersion = 2;
// A content line holds at most ten watch expressions of 255 characters.
constexpr int kLineBuffer = 4096;
constexpr int kMaxWords = 16;

// The task-1 tables, allocated zeroed on first use.
DebugTable* task1_table = nullptr;
// Runs parallel to the rows of task1_table: entry r holds the argument condition of row r. Task 3
// has no such array, so its rows must carry a zero mask.
DebugArgCond* task1_conds = nullptr;
// Whether a table has stored its start signal; a reload keeps it.
bool task1_signal_taken = false;
bool task3_signal_taken = false;
// One set per task index, holding the first lines of pages whose trace file could not be written.
DebugSavedLines saved_lines[2] = {};

// Command bits of the low byte and the answers of the high byte.
constexpr std::uint16_t kCmdReload = 0x0001;
// The commands rank reload, stop, copy, delete: debug_pmc_command acts on the first one set and
// leaves the lower ones waiting.
constexpr std::uint16_t kCmdStop = 0x0002;
constexpr std::uint16_t kCmdCopy = 0x0004;
constexpr std::uint16_t kCmdDelete = 0x0008;
constexpr std::uint16_t kAnsReload = 0x0100;
constexpr std::uint16_t kAnsStop = 0x0200;
constexpr std::uint16_t kAnsCopy = 0x0400;
constexpr std::uint16_t kAnsDelete = 0x0800;
constexpr std::uint16_t kAnsFailed = 0x1000;

// ---- words of a line ----

// The words of a content line (blanks, tabs and line ends separate them);
// each is at most kDebugWatchMax characters, the rest of a longer word is
// skipped.
struct LineWords {
  char text[kMaxWords][kDebugWatchMax + 1];
  int count = 0;
};

void split_words(const char* line, LineWords* w) {
  w->count = 0;
  const char* p = line;
  while (w->count < kMaxWords) {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
    if (*p == '\0') break;
    std::size_t n = 0;
    char* out = w->text[w->count];
    for (; *p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n'; ++p) {
      // Characters past the limit are consumed without being stored, so the tail of a long word
      // does not turn into a word of its own.
      if (n < kDebugWatchMax) out[n++] = *p;
    }
    out[n] = '\0';
    ++w->count;
  }
}

// A whole number word (decimal, or hexadecimal with base 16), clamped to
// [lo, hi]: false when the word is no number.
bool number_word(const char* word, int base, long long lo, long long hi, long long* out) {
  // strtoll sets errno on overflow but leaves it alone on success, so an older ERANGE would
  // otherwise be taken for this word's.
  errno = 0;
  char* end = nullptr;
  long long v = std::strtoll(word, &end, base);
  if (end == word || *end != '\0') return false;
  // On overflow strtoll returns the extreme long long value, so its side of lo tells which limit
  // applies. Clamping is no error: "70000" in a signed 16-bit field gives 32767 and true.
  if (errno == ERANGE || v < lo) v = v < lo ? lo : hi;
  if (v > hi) v = hi;
  *out = v;
  return true;
}

// Reads count number fields of the line; kinds per field: 'd' signed 16,
// 'u' unsigned 16, 'x' hexadecimal 16, 'l' signed 32.
bool number_fields(const char* line, const char* kinds, long long* out) {
  LineWords w;
  split_words(line, &w);
  const int n = static_cast<int>(std::strlen(kinds));
  // Too few words fail the line, while words beyond the requested fields are ignored.
  if (w.count < n) return false;
  for (int i = 0; i < n; ++i) {
    bool ok = false;
    switch (kinds[i]) {
      case 'd': ok = number_word(w.text[i], 10, -32768, 32767, &out[i]); break;
      case 'u': ok = number_word(w.text[i], 10, 0, 65535, &out[i]); break;
      // The range reaches from -32768 to 65535 so that both spellings of a 16-bit pattern pass:
      // "FFFF" gives 65535 and "-1" gives -1, and both become 0xFFFF when row_read casts them to
      // 16 bits.
      case 'x': ok = number_word(w.text[i], 16, -32768, 65535, &out[i]); break;
      default: ok = number_word(w.text[i], 10, INT32_MIN, INT32_MAX, &out[i]); break;
    }
    if (!ok) return false;
  }
  return true;
}

// Makes a heap copy that the row owns until debug_table_names_free releases it.
char* watch_text(const char* word) {
  const std::size_t n = std::strlen(word);
  auto* t = static_cast<char*>(checked_malloc(n + 1));
  std::memcpy(t, word, n + 1);
  return t;
}

// ---- the file ----

struct FileSource {
  int kind;
  void* handle;
};

// Adapts the file source to the DebugLineGets callback, so the parser itself never deals with file
// kinds or handles.
char* file_gets(char* buf, int size, void* source) {
  auto* s = static_cast<FileSource*>(source);
  return src_file_gets(s->kind, buf, size, s->handle);
}

void task1_tables_free() {
  if (task1_table != nullptr) {
    // The watch strings are reachable only through the table, so they must go before it does.
    debug_table_names_free(task1_table);
    f_free(task1_table);
    task1_table = nullptr;
  }
  if (task1_conds != nullptr) {
    f_free(task1_conds);
    task1_conds = nullptr;
  }
  // The next load allocates a zeroed table, which has to take its start signal from the file
  // again; with the flag still set it would keep type 0 and address 0.
  task1_signal_taken = false;
}

// Reads one break row (lines c, d, e, f): 0 or 101.
int row_read(DebugLineGets gets, void* source, int* line, char* buf, int task_index,
             DebugRow* row, DebugArgCond* cond) {
  long long c[5];
  if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
      !number_fields(buf, "dxxdu", c)) {
    return kDebugSettingsFormat;
  }
  // Line c holds the script number, the first and last offsets in hexadecimal, the stop count and
  // the condition mask. The casts lose nothing because number_fields has already clamped each
  // value.
  row->script = static_cast<std::int16_t>(c[0]);
  row->first = static_cast<std::uint16_t>(c[1]);
  row->last = static_cast<std::uint16_t>(c[2]);
  row->stop_count = static_cast<std::int16_t>(c[3]);
  const auto mask = static_cast<std::uint16_t>(c[4]);
  if (task_index != 0 && mask != 0) return kDebugSettingsFormat;  // no condition table
  // Written for a zero mask too, so a reload leaves no condition from the row that stood here
  // before.
  if (cond != nullptr) *cond = {mask, {0, 0, 0, 0, 0}};
  // Line d is present only when the mask is nonzero. A file that gives it with mask 0 would have
  // it read as line e, and the following lines would shift as well.
  if (task_index == 0 && mask != 0) {
    long long v[5];
    if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
        !number_fields(buf, "lllll", v)) {
      return kDebugSettingsFormat;
    }
    for (int i = 0; i < 5; ++i) cond->values[i] = static_cast<std::int32_t>(v[i]);
  }
  long long e[3];
  if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
      !number_fields(buf, "lll", e)) {
    return kDebugSettingsFormat;
  }
  row->sig_type = static_cast<std::int32_t>(e[0]);
  row->sig_address = static_cast<std::int32_t>(e[1]);
  row->sig_bit = static_cast<std::int32_t>(e[2]);
  // Only rows for mruby scripts have line f. Its expressions are separated by blanks, so a single
  // expression cannot contain one.
  if (row->script >= kFirstMrubyScript) {
    if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr) {
      return kDebugSettingsFormat;
    }
    LineWords w;
    split_words(buf, &w);
    for (int i = 0; i < kDebugWatches; ++i) {
      // Missing expressions are filled with "-", so with three words on the line watches 3 to 9
      // hold "-" and none of the ten pointers is null.
      row->watch[i] = watch_text(i < w.count ? w.text[i] : "-");
    }
  }
  return 0;
}

// Reads the block of one task (lines a, b and the rows): 0 or 101.
// Whether a signal word (type code, byte address) and the bytes up to
// address + last after it fit the 16-bit fields of a PMC block (a word of
// type -1 is none and names no byte).
bool pmc_word_fits(long long type, long long address, int last) {
  if (type == kPmcSignalNone) return true;
  // The last byte counts as well: with last 1 an address of 65534 fits, but 65535 is refused
  // because its following byte would be 65536.
  return fits<std::int16_t>(type) && fits<std::uint16_t>(address, address + last);
}

int task_block_read(DebugLineGets gets, void* source, int* line, char* buf, int task_index) {
  long long a[3];
  if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
      !number_fields(buf, "lld", a)) {
    return kDebugSettingsFormat;
  }
  // A start type of -1 ends the block after line a. The task's table stays untouched and its
  // loaded bit is not set.
  if (a[0] == -1) return 0;
  // The start word and the bytes after it that the debugger drives.
  if (!pmc_word_fits(a[0], a[1], kDebugStepSignalOffset)) return kDebugSettingsFormat;
  DebugTable* table = &psdebugT;
  bool* taken = &task3_signal_taken;
  if (task_index == 0) {
    if (task1_table == nullptr) {
      task1_table = static_cast<DebugTable*>(checked_calloc(1, sizeof(DebugTable)));
      task1_conds = static_cast<DebugArgCond*>(checked_calloc(kDebugRows, sizeof(DebugArgCond)));
    }
    table = task1_table;
    taken = &task1_signal_taken;
  }
  // The rows are about to receive new watch pointers, so the old strings are released first.
  // Pointers of rows that get no new watches remain null.
  debug_table_names_free(table);
  // The start signal is taken from the first block read into the table and kept over reloads, so
  // changing it in the file has no effect until the taken flag is cleared.
  if (!*taken) {
    table->start_type = static_cast<std::int32_t>(a[0]);
    table->start_address = static_cast<std::int32_t>(a[1]);
    table->start_bit = 0;
    *taken = true;
  }
  table->option = static_cast<std::int16_t>(a[2]);
  long long b[2];
  if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
      !number_fields(buf, "uu", b) || b[1] > kDebugRows) {
    return kDebugSettingsFormat;
  }
  table->mode = static_cast<std::uint16_t>(b[0]);
  const int rows = static_cast<int>(b[1]);
  for (int r = 0; r < rows; ++r) {
    DebugArgCond* cond = task_index == 0 ? &task1_conds[r] : nullptr;
    const int rc = row_read(gets, source, line, buf, task_index, &table->rows[r], cond);
    if (rc != 0) return rc;
  }
  // A script number of -1 closes the list. A full table has no room for it, so a loop over the
  // rows must also stop at kDebugRows.
  if (rows < kDebugRows) table->rows[rows].script = -1;
  // Set last, after each row has been read, so debug_table does not give out a half-filled table.
  QVDebug_common_info |= task_index == 0 ? kDebugTask1Loaded : kDebugTask3Loaded;
  return 0;
}

// The start of the task-3 handshake: task 3 keeps away from psdebugT while
// the file is read. Only when a start-up script is configured.
void handshake_begin() {
  if (drmTimerSetting.startup_script == -1) return;
  // Raises the request and then waits, giving up the processor each round, until task 3 answers
  // with 1. There is no timeout, so task 3 must be running and answering whenever a start-up
  // script is configured.
  ScriptTask1Debug = 1;
  while (ScriptTask3Debug != 1) f_os_wait_tim(0);
}

void handshake_end() {
  // Withdraws the request and waits for task 3 to drop its answer, so that a following load cannot
  // mistake the old 1 for a new one. If handshake_begin returned early and the answer is 0, both
  // steps do nothing.
  if (ScriptTask3Debug == 1) ScriptTask1Debug = 0;
  while (ScriptTask3Debug != 0) f_os_wait_tim(0);
}

int settings_read(DebugLineGets gets, void* source, int* line, int* reading) {
  char buf[kLineBuffer];
  long long v[1];
  if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
      !number_fields(buf, "d", v)) {
    return kDebugSettingsFormat;
  }
  if (v[0] != kSettingsVersion) return kDebugSettingsVersion;
  long long w[2];
  if (debug_settings_line(gets, buf, kLineBuffer, line, source) == nullptr ||
      !number_fields(buf, "ll", w)) {
    return kDebugSettingsFormat;
  }
  // The command word and the byte after it must be PMC bytes a block can
  // name: a word past 16 bits is a format error, never cut onto another.
  if (!pmc_word_fits(w[0], w[1], 1)) return kDebugSettingsFormat;
  // Only the first successful read sets the command word. A reload started through that word
  // therefore still answers at the same address, whatever the file now says.
  if (debug_command_word.type == kPmcSignalNone) {
    debug_command_word = {static_cast<std::int32_t>(w[0]), static_cast<std::int32_t>(w[1]), 0};
  }
  for (int t = 0; t < 2; ++t) {
    *reading = t;
    const int rc = task_block_read(gets, source, line, buf, t);
    if (rc != 0) return rc;
  }
  return 0;
}

// One PMC bit of the byte at offset after the start signal word.
void start_output_set(const DebugTable* table, int offset, int bit, bool on) {
  // The offset counts bytes from the start address and the bit is within that byte; offset 1 is
  // the byte straight after the start address.
  const PmcSignalDesc d = {table->start_type, table->start_address + offset, bit};
  if (on) {
    pmc_bit_set(&d);
  } else {
    pmc_bit_clear(&d);
  }
}

const char* char_code_name() {
  switch (ChCode) {
    case 1: return "Simplified Chinese";
    case 2: return "KAVRO";
    case 3: return "Russian";
    case 4: return "Turkish";
    case 5: return "Central Europe";
    default: return "Japanese";
  }
}

// Gives exactly three digits, most significant first: 37 is 0*1296 + 1*36 + 1 and becomes "011".
// Values from 46656 on wrap round to "000".
void base36(char* out, std::uint16_t value) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  out[0] = kDigits[value / (36 * 36) % 36];
  out[1] = kDigits[value / 36 % 36];
  out[2] = kDigits[value % 36];
  out[3] = '\0';
}

}  // namespace

char* debug_settings_line(DebugLineGets gets, char* buf, int size, int* line, void* source) {
  for (;;) {
    if (gets(buf, size, source) == nullptr) return nullptr;
    ++*line;
    const std::size_t n = std::strlen(buf);
    // A full buffer without a line end means the line goes on. The rest is read away here, so it
    // is neither parsed as a new line nor counted in *line.
    if (n > 0 && buf[n - 1] != '\n' && n + 1 == static_cast<std::size_t>(size)) {
      // The rest of an over-long line is dropped.
      char rest[256];
      for (;;) {
        if (gets(rest, sizeof rest, source) == nullptr) break;
        const std::size_t m = std::strlen(rest);
        if (m == 0 || rest[m - 1] == '\n') break;
      }
    }
    if (buf[0] == '\0' || buf[0] == '\n' || buf[0] == '\r' || buf[0] == ';' ||
        (buf[0] == '/' && buf[1] == '/')) {
      continue;
    }
    // A semicolon ends the content wherever it stands, so a watch expression cannot contain one.
    if (char* semi = std::strchr(buf, ';')) *semi = '\0';
    return buf;
  }
}

int debug_settings_parse(DebugLineGets gets, void* source, int* line) {
  int reading = -1;
  const int rc = settings_read(gets, source, line, &reading);
  if (rc != 0) {
    // Both tasks are switched off even if only one block was bad, so a faulty file never leaves
    // the debugger half loaded.
    QVDebug_common_info &= static_cast<std::uint8_t>(~(kDebugTask1Loaded | kDebugTask3Loaded));
    // reading is 1 only once task 3's block has been started; before that psdebugT has not been
    // touched by this read and keeps its strings.
    if (reading == 1) debug_table_names_free(&psdebugT);
    task1_tables_free();
  }
  return rc;
}

int debug_settings_load(int* line) {
  int counter = 0;
  if (line == nullptr) line = &counter;
  *line = 0;
  // Cleared before the handshake, so debug_table returns null for both tasks while the tables are
  // being rewritten.
  QVDebug_common_info &= static_cast<std::uint8_t>(~(kDebugTask1Loaded | kDebugTask3Loaded));
  handshake_begin();
  char path[32];
  std::snprintf(path, sizeof path, "B:\\%s", kSettingsName);
  FileSource src = {kSourceCardB, src_file_open(kSourceCardB, path, "r")};
  if (src.handle == nullptr) {
    // Only the drive letter changes: the same file name is tried on A when the card has none.
    path[0] = 'A';
    src = {kSourceFile, src_file_open(kSourceFile, path, "r")};
  }
  int rc = 0;
  // With no file on either drive the result is 0 and both loaded bits stay clear, so a missing
  // file counts as debugging off and not as an error.
  if (src.handle != nullptr) {
    rc = debug_settings_parse(file_gets, &src, line);
    src_file_close(src.kind, src.handle);
  }
  handshake_end();
  return rc;
}

int debug_pmc_command() {
  if (debug_command_word.type == kPmcSignalNone) return -1;
  std::uint16_t w = pmc_read_word(&debug_command_word);
  constexpr std::uint16_t kAll = 0x0F0F;
  if ((w & kAll) == 0) return 0;
  if ((w & kCmdReload) != 0) {
    // The answer bit makes each command run once per request. Word 0x0001 runs the load and
    // answers 0x01 in the high byte, or 0x11 on failure; at 0x0101 nothing runs again; once the
    // command bit is dropped, 0x0100 leads to an answer of 0x00.
    if ((w & kAnsReload) == 0) {
      w &= static_cast<std::uint16_t>(~kAnsFailed);
      if (debug_settings_load(nullptr) != 0) w |= kAnsFailed;
      w |= kAnsReload;
    }
  } else {
    w &= static_cast<std::uint16_t>(~kAnsReload);
    if ((w & kCmdStop) != 0) {
      if ((w & kAnsStop) == 0) {
        w &= static_cast<std::uint16_t>(~kAnsFailed);
        debug_stop_all();
        w |= kAnsStop;
      }
    } else {
      w &= static_cast<std::uint16_t>(~kAnsStop);
      if ((w & kCmdCopy) != 0) {
        if ((w & kAnsCopy) == 0) {
          w &= static_cast<std::uint16_t>(~kAnsFailed);
          if (drive_file_copy('B', 'A', kSettingsName) != kDriveOk) w |= kAnsFailed;
          w |= kAnsCopy;
        }
      } else {
        w &= static_cast<std::uint16_t>(~kAnsCopy);
        if ((w & kCmdDelete) != 0) {
          if ((w & kAnsDelete) == 0) {
            w &= static_cast<std::uint16_t>(~kAnsFailed);
            if (drive_file_remove('A', kSettingsName) != kDriveOk) w |= kAnsFailed;
            w |= kAnsDelete;
          }
        } else {
          w &= static_cast<std::uint16_t>(~(kAnsDelete | kAnsFailed));
        }
      }
    }
  }
  // Only the high byte, at address + 1, is written back. The low byte belongs to the side that
  // sets the commands, and writing the whole word could undo a bit changed since the read.
  PmcBlock<1> blk{};
  blk.head = {static_cast<std::int16_t>(debug_command_word.type), kPmcDataByte,
              static_cast<std::uint16_t>(debug_command_word.address + 1),
              static_cast<std::uint16_t>(debug_command_word.address + 1)};
  blk.data[0] = static_cast<std::uint8_t>(w >> 8);
  return call_pmc_wrpmcrng(kPmcBlockByteLength, &blk);
}

void debug_stop_all() {
  // The tables stay allocated and filled; clearing the bits merely makes debug_table return null.
  QVDebug_common_info &= static_cast<std::uint8_t>(~(kDebugTask1Loaded | kDebugTask3Loaded));
}

void debug_table_names_free(DebugTable* table) {
  if (table == nullptr) return;
  for (DebugRow& row : table->rows) {
    for (char*& t : row.watch) {
      f_free(t);
      // Nulling makes a repeated call harmless and keeps the static psdebugT free of dangling
      // pointers.
      t = nullptr;
    }
  }
}

DebugTable* debug_table(int task_index) {
  if (task_index == 0) {
    return (QVDebug_common_info & kDebugTask1Loaded) != 0 ? task1_table : nullptr;
  }
  if (task_index == 1) {
    return (QVDebug_common_info & kDebugTask3Loaded) != 0 ? &psdebugT : nullptr;
  }
  return nullptr;
}

DebugArgCond* debug_arg_conds(int task_index) { return task_index == 0 ? task1_conds : nullptr; }

DebugSavedLines* debug_saved_lines(int task_index) {
  return task_index == 0 || task_index == 1 ? &saved_lines[task_index] : nullptr;
}

void debug_script_start(int number, int task_index) {
  if (task_index != 0 && task_index != 1) return;
  ScriptState* state = debug_state(number, task_index);
  // While task 3 has granted access to psdebugT the run's state is left as it is, because the
  // table may be in the middle of a rewrite.
  if (state == nullptr || ScriptTask3Debug == 1) return;
  const DebugTable* table = debug_table(task_index);
  if (table == nullptr) return;
  const PmcSignalDesc start = {table->start_type, table->start_address, 0};
  const bool on = (pmc_read_word(&start) & kDebugStartOn) != 0;
  // The start-up script is armed whether or not the start signal is on.
  if (on || number == drmTimerSetting.startup_script) {
    // Arming starts from a cleared state, so nothing from an earlier run carries over; the flags
    // must be set after this.
    std::memset(state, 0, sizeof *state);
    state->flags = kDebugArmed;
    if (number >= kFirstMrubyScript && table->option != 0) state->flags |= kDebugLineStep;
    saved_lines[task_index] = {};
    start_output_set(table, 1, kDebugOutArmed, true);
  } else {
    state->flags = 0;
    start_output_set(table, 1, kDebugOutArmed, false);
  }
}

void debug_trace_name(char* out, std::size_t size, int number, std::uint16_t counter,
                      int task_index) {
  const bool mruby = number >= kFirstMrubyScript;
  const auto shown = static_cast<unsigned short>(mruby ? number - kFirstMrubyScript : number);
  char digits[4];
  base36(digits, counter);
  // Task 3 scripts get a leading "T": a non-mruby script shown as 12 with counter 37 becomes
  // "TQVS012.011". Taking the number modulo 1000 keeps it at three digits, so 1012 would share
  // that name.
  std::snprintf(out, size, "%s%s%03hu.%s", task_index == 1 ? "T" : "", mruby ? "RBS" : "QVS",
                static_cast<unsigned short>(shown % 1000), digits);
}

int debug_trace_write(const DebugPage* page, int number, int task_index) {
  // Takes the table directly and not through debug_table, so a stop already in progress can still
  // write its trace after the loaded bits were cleared.
  DebugTable* table = task_index == 1 ? &psdebugT : task1_table;
  DebugSavedLines* saved = debug_saved_lines(task_index);
  if (table == nullptr || saved == nullptr || page == nullptr) return 1;
  char name[24];
  debug_trace_name(name, sizeof name, number, table->trace_counter, task_index);
  // Advances before the write and whatever its outcome, so a failed trace uses up its name.
  table->trace_counter = static_cast<std::uint16_t>((table->trace_counter + 1) % kDebugTraceCounters);
  char file[32];
  path_file_name(name, file);
  HeapString text;
  if (number >= kFirstMrubyScript) {
    text += "Character code\t";
    text += char_code_name();
    text += "\n";
  }
  // Lines left from failed writes come ahead of the current page, oldest first.
  for (int i = 0; i < saved->count; ++i) {
    text += saved->lines[i];
    text += "\n";
  }
  const int lines = page->count < 0 ? 0 : page->count > kDebugPageLines ? kDebugPageLines : page->count;
  for (int i = 0; i < lines; ++i) {
    text += page->lines[i];
    text += "\n";
  }
  if (drive_file_write_text('B', file, text.c_str()) == kDriveOk) {
    saved->count = 0;
    return 1;
  }
  // When the store is full the oldest line is dropped to make room for the newest. Of a lost page
  // only its first line is kept.
  if (saved->count == kDebugSavedLines) {
    std::memmove(saved->lines[0], saved->lines[1], sizeof saved->lines[0] * (kDebugSavedLines - 1));
    saved->count = kDebugSavedLines - 1;
  }
  std::snprintf(saved->lines[saved->count], sizeof saved->lines[0], "%s",
                lines > 0 ? page->lines[0] : "");
  ++saved->count;
  return 1;
}

void debug_settings_reset() {
  task1_tables_free();
  // Must come before psdebugT is overwritten, since that erases the only pointers to its watch
  // strings.
  debug_table_names_free(&psdebugT);
  psdebugT = {};
  task3_signal_taken = false;
  QVDebug_common_info = 0;
  ScriptTask1Debug = 0;
  ScriptTask3Debug = 0;
  debug_command_word = {kPmcSignalNone, 0, 0};
  saved_lines[0] = {};
  saved_lines[1] = {};
}
