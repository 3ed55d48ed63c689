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

extern "C" {
// The timer setting shared with the other tasks.
QV_EXPORT extern TimerSetting drmTimerSetting;
// Text of the last mruby exception: a zeroed 256-byte buffer allocated at
// power-on (null before).
QV_EXPORT extern char* mrubyExceptionMsg;
}

constexpr std::size_t kMrubyExceptionMsgSize = 256;

#endif
