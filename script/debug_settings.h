// debug_settings.h - the debug settings file "QVDEBUG.TXT", the debug tables
// of tasks 1 and 3, the PMC debug command word, the start of debugging per
// script run and the trace files on drive B:.
#ifndef QV_SCRIPT_DEBUG_SETTINGS_H
#define QV_SCRIPT_DEBUG_SETTINGS_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"
#include "base/signals.h"

struct DebugPage;

// Error codes of debug_settings_load.
constexpr int kDebugSettingsMemory = 100;
constexpr int kDebugSettingsFormat = 101;
constexpr int kDebugSettingsVersion = 102;

constexpr int kDebugRows = 20;
constexpr int kDebugWatches = 10;
// Longest watch expression kept (characters).
constexpr std::size_t kDebugWatchMax = 255;
// Trace file counters run through three base-36 digits.
constexpr std::uint16_t kDebugTraceCounters = 46656;
// Bytecode modes of a table.
constexpr std::uint16_t kDebugModeRows = 0;
constexpr std::uint16_t kDebugModeStartEnd = 1;
constexpr std::uint16_t kDebugModeEvery = 2;

// One break row.
struct DebugRow {
  std::int16_t script;      // -1 ends the rows
  std::int16_t stop_count;  // 0 always, n: the first n entries, -n: from the n-th entry on
  std::uint16_t first;      // first offset or line
  std::uint16_t last;       // last offset or line
  std::int32_t sig_type;    // row signal, -1 none
  std::int32_t sig_address;
  std::int32_t sig_bit;
  char* watch[kDebugWatches];  // watch expressions ("-" empty), allocated per text
};

// A debug table. The task-3 table is the exported psdebugT.
struct DebugTable {
  std::int32_t start_type;  // start signal word, -1 none
  std::int32_t start_address;
  std::int32_t start_bit;  // always 0
  std::int16_t option;     // nonzero: mruby scripts start in line-step mode
  std::uint16_t mode;
  std::uint16_t trace_counter;  // 0..46655
  DebugRow rows[kDebugRows];
};

// The argument condition of a break row (task 1 only).
struct DebugArgCond {
  std::uint16_t mask;  // bit 8 enables, bits 0-4 select arguments 0-4
  std::int32_t values[5];
};
constexpr std::uint16_t kDebugArgEnable = 0x100;

// Bits of QVDebug_common_info.
constexpr std::uint8_t kDebugTask1Loaded = 0x01;
constexpr std::uint8_t kDebugTask3Loaded = 0x02;

extern "C" {
// Bit 0: the task-1 table is loaded; bit 1: psdebugT is loaded.
QV_EXPORT extern std::uint8_t QVDebug_common_info;
// The settings handshake with task 3 (see debug_settings_load).
QV_EXPORT extern volatile std::uint8_t ScriptTask1Debug;
QV_EXPORT extern volatile std::uint8_t ScriptTask3Debug;
// The debug table of task 3.
QV_EXPORT extern DebugTable psdebugT;
}

// The PMC command word {type, byte address}; type -1 until a settings file
// names one.
extern PmcSignalDesc debug_command_word;

// Reads the next content line of a settings source into buf (size bytes):
// empty lines, lines beginning with ";" or "//" and lines beginning with a
// line feed are skipped, ";" ends a line's content, and the rest of a line
// longer than the buffer is dropped. *line counts every line read. buf, or
// null at the end.
using DebugLineGets = char* (*)(char* buf, int size, void* source);
char* debug_settings_line(DebugLineGets gets, char* buf, int size, int* line, void* source);

// Reads "QVDEBUG.TXT" from drive B:, else A:: 0 (also when neither has the
// file), 101 a line missing or damaged, 102 a version other than 2; *line
// the line where reading stopped. Frames the read with the task-3 handshake
// when a start-up script is configured.
int debug_settings_load(int* line);
// The reading itself, from any line source (the file, or a text in tests).
int debug_settings_parse(DebugLineGets gets, void* source, int* line);
// Runs the debug commands requested in the PMC command word and acknowledges
// them: -1 when no command word is configured, else the PMC write's result.
int debug_pmc_command();
// Unarms both tables: clears bits 0 and 1 of QVDebug_common_info.
void debug_stop_all();
// Frees the watch texts of a table.
void debug_table_names_free(DebugTable* table);

// The table of a task index (0: task 1, 1: psdebugT) while it is loaded;
// null otherwise. The argument conditions exist for task index 0 only.
DebugTable* debug_table(int task_index);
DebugArgCond* debug_arg_conds(int task_index);

// Arms or disarms debugging of a script run: called by both runners before
// the first instruction.
void debug_script_start(int number, int task_index);

// Writes a page as the next trace file of the task index's table on drive
// B:; a failed write keeps the page's first line for the next trace. 1.
int debug_trace_write(const DebugPage* page, int number, int task_index);
// The trace file name for a script number and counter (before the path
// prefix of a multi-path CNC).
void debug_trace_name(char* out, std::size_t size, int number, std::uint16_t counter,
                      int task_index);

// Back to power-on: tables freed, handshake words, command word and flags
// cleared (tests).
void debug_settings_reset();

#endif
