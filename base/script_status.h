// script_status.h - the script status record and the timer setting shared
// with the application's other tasks.
//
// Only the records and the exported words live here; the scripting logic that
// fills them is built on top.
#ifndef QV_BASE_SCRIPT_STATUS_H
#define QV_BASE_SCRIPT_STATUS_H

#include <cstddef>
#include <cstdint>

#include "base/export.h"

// Script status record (16 bytes). The flags word carries the error bit 15
// and the kind in its low bits.
struct ComParm {
  std::uint16_t flags;
  std::int16_t script_number;  // -1 none
  std::int16_t function_number;
  std::int16_t return_code;
  std::int32_t detail;
  std::uint16_t event_value1;  // screen value of the last screen event
  std::int16_t event_value2;   // value of the last value event
};
static_assert(sizeof(ComParm) == 16);
static_assert(offsetof(ComParm, flags) == 0);
static_assert(offsetof(ComParm, script_number) == 2);
static_assert(offsetof(ComParm, function_number) == 4);
static_assert(offsetof(ComParm, return_code) == 6);
static_assert(offsetof(ComParm, detail) == 8);
static_assert(offsetof(ComParm, event_value1) == 12);
static_assert(offsetof(ComParm, event_value2) == 14);

constexpr std::uint16_t kComParmErrorBit = 0x8000;
constexpr std::uint16_t kComParmKindMrubyFatal = 17;
// Flags word of a pending fatal mruby error.
constexpr std::uint16_t kComParmMrubyFatal = kComParmErrorBit | kComParmKindMrubyFatal;

constexpr int kHandlerLists = 5;

struct FuncLinkRow;   // script link table row (base/func_link.h)
struct HandlerEntry;  // handler pool row (built with the event handlers)

// One firing cursor over a handler list.
struct HandlerCursor {
  std::int16_t end_index;
  std::int16_t cursor;
};

// The timer setting record. It is read only by the runtime and the host, so
// its address fields are native pointers; the other fields keep their order
// and widths.
struct TimerSetting {
  std::int16_t startup_script;             // -1 none; written outside the system
  FuncLinkRow* pFuncLinkTable;             // written outside the system
  HandlerEntry* pExeQue;                   // handler pool, 100 rows, or null
  std::int16_t list_heads[kHandlerLists];  // -1 empty
  std::int16_t list_changed;
  HandlerCursor cursors[2];
  ComParm* pComParm;
};

// Where a script task index is in the script it runs, so that the host can
// name a script that never ends, also inside one long call: the script
// number (-1: none runs), its kind and its position. Bytecode: the offset of
// the last taken jump, written at each. Ruby: the source line of the
// innermost call of the script's code, resolved from the instruction the
// interpreter fetched last when the row may be read (before the fetch hook's
// clock read and before a nested run) and kept until the next resolution
// finds a line; 0 until one is found or when the image has no line table.
// The host reads a row through QvScriptAtRead, which resolves a Ruby row's
// line at that moment.
struct ScriptAt {
  std::int32_t number;
  std::int32_t kind;
  std::int32_t position;
};
static_assert(sizeof(ScriptAt) == 12);
constexpr std::int32_t kScriptAtBytecode = 1;
constexpr std::int32_t kScriptAtRuby = 2;
// Or'ed into the kind while the script waits for the operator's answer to a
// box its call showed, or in a debugger window: it runs no instruction then,
// and the screen takes a touch or key meanwhile.
constexpr std::int32_t kScriptAtWaitsBox = 0x100;
constexpr std::int32_t kScriptAtWaitsDebugger = 0x200;
constexpr std::int32_t kScriptAtWaits = kScriptAtWaitsBox | kScriptAtWaitsDebugger;
constexpr int kScriptAtRows = 3;  // one a script task index

extern "C" {
// Rows of ScriptAt, by script task index.
QV_EXPORT extern ScriptAt QvScriptAt[kScriptAtRows];
// A copy of row `row` into *out ({-1, 0, 0} for a row that does not exist)
// with a Ruby script's line resolved from the instruction its interpreter
// fetched last (the row's line when that instruction lies on none). Safe
// while task 1 runs: the interpreter frees no code while it reads.
QV_EXPORT void QvScriptAtRead(int row, ScriptAt* out);
// The last script error that is no Ruby exception (a bytecode script's, or
// a Ruby script that cannot be found or run) as one line ("script[5] at
// offset 12: Stack overflow."), and the number of such errors so far: the
// host reports each new one, as it reports mrubyExceptionMsg.
QV_EXPORT extern char QvScriptErrorText[];
QV_EXPORT extern std::uint32_t QvScriptErrorCount;
// The timer setting shared with the other tasks.
QV_EXPORT extern TimerSetting drmTimerSetting;
// Text of the last mruby exception: a zeroed 256-byte buffer allocated at
// power-on (null before).
QV_EXPORT extern char* mrubyExceptionMsg;
}

constexpr std::size_t kMrubyExceptionMsgSize = 256;
constexpr std::size_t kScriptErrorTextSize = 96;

// Puts the text (cut to kScriptErrorTextSize - 1 bytes) into
// QvScriptErrorText and counts it.
void script_error_report(const char* text);

// Sets the ScriptAt row of a task index (another index is ignored).
inline void script_at_set(int task_index, std::int32_t number, std::int32_t kind,
                          std::int32_t position) {
  if (task_index >= 0 && task_index < kScriptAtRows) {
    QvScriptAt[task_index] = ScriptAt{number, kind, position};
  }
}

// The ScriptAt row of a task index for the length of a run: the row of the
// run it is nested in comes back when it ends.
class ScriptAtScope {
 public:
  explicit ScriptAtScope(int task_index)
      : index_(task_index >= 0 && task_index < kScriptAtRows ? task_index : -1),
        outer_(index_ >= 0 ? QvScriptAt[index_] : ScriptAt{-1, 0, 0}) {}
  ~ScriptAtScope() {
    if (index_ >= 0) QvScriptAt[index_] = outer_;
  }
  ScriptAtScope(const ScriptAtScope&) = delete;
  ScriptAtScope& operator=(const ScriptAtScope&) = delete;

 private:
  int index_;
  ScriptAt outer_;
};

// The status words back at power-on: no timer, no script position, no
// error; the exception text, the status record and the handler pool freed
// (a caller that lent a record of its own takes it back first).
void script_status_reset();

#endif
