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

// Kinds of the page builders: the trace form, the window of the small
// display, the paged window of the large display.
constexpr int kDebugPageTrace = 0;
constexpr int kDebugPageSmall = 10;
constexpr int kDebugPageLarge = 11;
// Widths of the watch values: in the windows, in traces.
constexpr int kDebugWatchWidthWindow = 26;
constexpr int kDebugWatchWidthTrace = 56;

struct mrb_state;
struct ScriptDebugger;
struct DebugTable;

// Builds the page(s) of a bytecode stop into pages (three for the large
// window form): kind as above, hits the row's hit count, position the
// offset, ring the positions newest first. work is unused scratch (may be
// null).
void qvs_debug_page(int kind, DebugPage* pages, std::int32_t hits, char* work,
                    std::int16_t position, const std::int16_t* ring, int task_index);
// The page(s) of an mruby stop (two for the large window form), with the
// watch lines of the stop's row evaluated in the script's context.
void mrb_debug_page(int kind, DebugPage* pages, std::int32_t hits, char* work,
                    std::int16_t position, const std::int16_t* ring, mrb_state* mrb,
                    ScriptDebugger* dbg, int task_index);
// Appends the ten watch lines of the running script's watch row to page:
// "%-8s:%-*s" with the value cut to width ("~" marks a cut).
void debug_watch_lines(mrb_state* mrb, ScriptDebugger* dbg, const DebugTable* table, int kind,
                       int task_index, int width, DebugPage* page, int* line);

#endif
