// debug_pages.h - the pages and control words that the script debugger hands
// to the debugger windows.
#ifndef QV_SCRIPT_DEBUG_PAGES_H
#define QV_SCRIPT_DEBUG_PAGES_H

#include <cstdint>

constexpr int kDebugPageLines = 20;
constexpr int kDebugLineSize = 68;  // 67 characters and the terminator

// One page of a debugger window.
struct DebugPage {
  std::int16_t count;  // lines in use, 0 to 20
  char lines[kDebugPageLines][kDebugLineSize];
};
static_assert(sizeof(DebugPage) == 2 + kDebugPageLines * kDebugLineSize);

// A control word of the debugger windows: the bits of mask in the PMC word
// end the window.
struct DebugCtlSignal {
  std::int16_t type;  // PMC type code, -1 none
  std::int32_t address;
  std::int16_t mask;
};

#endif
