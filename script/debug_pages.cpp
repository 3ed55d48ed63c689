// debug_pages.cpp - the pages of a debug stop: script, position, time,
// arguments, input values, the value rows or the watch lines, the recent
// positions, the ComParm record and the result, in the trace form and the
// two window forms.
#include "script/debug_pages.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/script_status.h"
#include "base/text_conv.h"
#include "script/debug_settings.h"
#include "script/debug_stops.h"
#include "script/mrb_debugger.h"
#include "script/runners.h"
#include "script/script_values.h"
#include "tovi.h"

namespace {

// Ticks of f_clock are turned into minutes and seconds with this rate in stop_values.
constexpr int kTicksPerSecond = 125;
// A longer name is cut to these 7 characters plus a '~', which fills the 8-column name field of a
// watch line exactly.
constexpr int kWatchNameWidth = 7;
constexpr int kPrintMax = 57;
// The headings are spaced to sit over the value rows: " UBVAL" covers the three characters of
// "[n]" and the 3-digit value, then come fields of 4, 5 and 6 characters. A change to a width in
// value_rows or large_first needs the same change here.
constexpr char kColumnsLeft[] = " UBVAL:BVAL:UWVAL:WVAL  : ULVAL";
constexpr char kColumnsRight[] = "LVAL      : DVAL";

// Appends a formatted line to the page (cut to 67 characters).
__attribute__((format(printf, 2, 3))) void add(DebugPage* page, const char* fmt, ...) {
  // A full page drops the line silently and leaves count alone, so callers can go on adding
  // without checking. The count must have been set to 0 before the first line, which pages_build
  // does.
  if (page->count < 0 || page->count >= kDebugPageLines) return;
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(page->lines[page->count], kDebugLineSize, fmt, ap);
  va_end(ap);
  ++page->count;
}

// The values every page shows.
struct StopValues {
  unsigned script;
  std::int16_t position;
  long hits;
  int hour, minute, second;
  long minutes;
  double seconds;
  std::int32_t args[5];
  std::int32_t read;
  double in[7];  // u8, i8, u16, i16, u32, i32, double
  double ret;
  double disp;
  ComParm parm;
};

// The code of the read is dropped on purpose of display: a page is built even if a variable cannot
// be read, and v starts at 0.0 for that case.
double var(std::uint32_t number, int task_index) {
  double v = 0.0;
  script_var_read(number, &v, task_index);
  return v;
}

// Collects the values once per stop, so that the header, the inputs and the result agree on every
// page of the large form. Whatever cannot be fetched stays zero from the initialisation of v.
StopValues stop_values(int number, std::int16_t position, std::int32_t hits, int task_index) {
  StopValues v{};
  // Mruby scripts are shown without their number base; the prefix RBS# or QVS# tells the two kinds
  // apart.
  v.script = static_cast<unsigned>(number >= kFirstMrubyScript ? number - kFirstMrubyScript : number);
  v.position = position;
  v.hits = hits;
  tovi_time_t now = f_time(nullptr);
  if (const tovi_tm* tm = f_localtime(&now)) {
    v.hour = tm->tm_hour;
    v.minute = tm->tm_min;
    v.second = tm->tm_sec;
  }
  const std::uint32_t ticks = f_clock() - debug_last_stop_tick;
  // Whole minutes and the rest in seconds since the last stop. With 10000 ticks: 10000 / 125 / 60
  // gives 1 minute, and 10000 % 7500 = 2500 ticks give 20.00 seconds.
  v.minutes = static_cast<long>(ticks / kTicksPerSecond / 60);
  v.seconds = static_cast<double>(ticks % (kTicksPerSecond * 60)) / kTicksPerSecond;
  if (const ScriptWork* w = script_work_get(task_index)) {
    std::memcpy(v.args, w->args, sizeof v.args);
  }
  v.read = static_cast<std::int32_t>(var(kVarInputI32, task_index));
  // The order is fixed: the forms print in[0] to in[6] by index, each with the signedness and
  // width of its place.
  const std::uint32_t in_vars[7] = {kVarInputU8,  kVarInputI8,  kVarInputU16,   kVarInputI16,
                                    kVarInputU32, kVarInputI32, kVarInputDouble};
  for (int i = 0; i < 7; ++i) v.in[i] = var(in_vars[i], task_index);
  v.ret = var(kVarScratch, task_index);
  v.disp = var(kVarResult, task_index);
  if (const ComParm* p = drmTimerSetting.pComParm) v.parm = *p;
  return v;
}

// "%17.9e", or the texts of NaN and infinity.
void double_text(char* out, std::size_t size, double d) {
  // The sign bit separates two kinds of NaN. The bytecode multiplication makes both: all bits set
  // when the operands' signs differ, shown as EMPTY, and 0x7FFFFFFFFFFFFFFF when they agree, shown
  // as NAN.
  if (std::isnan(d)) {
    std::snprintf(out, size, "%s", std::signbit(d) ? " [DATA EMPTY]" : " [DATA NAN]");
  } else if (std::isinf(d)) {
    std::snprintf(out, size, " [DATA HUGENESS]");
  } else {
    std::snprintf(out, size, "%17.9e", d);
  }
}

// The step through 64 bits makes a negative value wrap instead of being an undefined conversion:
// -1.0 gives 4294967295. In i() below, 4294967295.0 gives -1 in the same way.
unsigned u(double d) { return static_cast<unsigned>(static_cast<std::uint32_t>(static_cast<std::int64_t>(d))); }
int i(double d) { return static_cast<int>(static_cast<std::int32_t>(static_cast<std::int64_t>(d))); }

// Positions print as 16-bit hexadecimal (bytecode) or as line numbers.
unsigned hex(std::int16_t p) { return static_cast<std::uint16_t>(p); }

void header_line(DebugPage* page, const StopValues& v, bool mruby) {
  if (mruby) {
    add(page, "RBS#:%03u(%04d:%-5ld) TIME#%02d:%02d:%02d (%ldmin %.2fsec)", v.script, v.position,
        v.hits, v.hour, v.minute, v.second, v.minutes, v.seconds);
  } else {
    // hex() keeps the position to 16 bits; without it a negative position would be sign-extended
    // and print eight digits. The end-of-script stop, 0xFFFF, thus prints as FFFF.
    add(page, "QVS#:%03u(%04X:%-5ld) TIME#%02d:%02d:%02d (%ldmin %.2fsec)", v.script,
        hex(v.position), v.hits, v.hour, v.minute, v.second, v.minutes, v.seconds);
  }
}

// Without a work area the rows are still printed, with zeros, so the page keeps its number of
// lines.
void value_rows(DebugPage* page, int task_index) {
  const ScriptWork* w = script_work_get(task_index);
  for (int n = 0; n < kScriptWorkValues; ++n) {
    char d[32];
    double_text(d, sizeof d, w != nullptr ? w->dval[n] : 0.0);
    add(page, "[%1d]%3u:%+4d:%5u:%+6d:%10u:%+11d:%s", n, w ? w->ubval[n] : 0u, w ? w->bval[n] : 0,
        w ? w->uwval[n] : 0u, w ? w->wval[n] : 0, w ? w->ulval[n] : 0u, w ? w->lval[n] : 0, d);
  }
}

// STEP# over count positions: first the newest in parentheses and `first`
// more, then lines of `per_line`.
void step_lines(DebugPage* page, const std::int16_t* ring, int count, int first, int per_line,
                bool mruby) {
  char line[kDebugLineSize];
  int at = 0;
  std::snprintf(line, sizeof line, mruby ? "STEP#(%04d) " : "STEP#(%04X) ",
                mruby ? ring[0] : static_cast<int>(hex(ring[0])));
  // Counts the positions used so far. The newest, ring[0], is printed whatever count says, so the
  // ring must hold at least one.
  ++at;
  // Takes up to n more positions and stops at count. It advances even if the text is cut at the
  // end of the line, so the loop below ends as long as per_line is above zero.
  auto put = [&](int n) {
    for (int k = 0; k < n && at < count; ++k, ++at) {
      const std::size_t len = std::strlen(line);
      std::snprintf(line + len, sizeof line - len, mruby ? "<%04d" : "<%04X",
                    mruby ? ring[at] : static_cast<int>(hex(ring[at])));
    }
  };
  // With first 10 and per_line 12, 23 positions make two lines of 11 and 12. Both are 62
  // characters long, since the STEP# head takes the room of two entries.
  put(first);
  add(page, "%s", line);
  while (at < count) {
    std::snprintf(line, sizeof line, "  ");
    put(per_line);
    add(page, "%s", line);
  }
}

// For a failed bytecode run on a task index other than 0, #0 holds the failure code and #1 the
// script number; a failed call on task index 1 leaves its FuncList code in #2.
void timer_lines(DebugPage* page, const ComParm& p) {
  add(page, "TIMER#0:%-6d    #1:%-5d  #2:%-5d  #3:%-6d", p.flags, p.script_number,
      p.function_number, p.return_code);
  add(page, "     #4:%-9d #5:%-6u #6:%-6d", static_cast<int>(p.detail), p.event_value1,
      p.event_value2);
}

// The trace form (task index 0 also the small window; task index 1 traces).
void trace_form(DebugPage* page, const StopValues& v, const std::int16_t* ring, bool mruby,
                mrb_state* mrb, ScriptDebugger* dbg, int kind, int task_index) {
  header_line(page, v, mruby);
  // Task index 1 shows neither arguments nor the IN# row, only the signed 32-bit input.
  if (task_index == 1) {
    add(page, "READ#:%-+11d", v.read);
  } else {
    add(page, "ARG[0]:%-+11d ARG[2]:%-+11d ARG[4]:%-+11d", v.args[0], v.args[2], v.args[4]);
    add(page, "ARG[1]:%-+11d ARG[3]:%-+11d READ# :%-+11d", v.args[1], v.args[3], v.read);
    char d[32];
    std::snprintf(d, sizeof d, "%17.9e", v.in[6]);
    add(page, "IN#%3u:%+4d:%5u:%+6d:%10u:%+11d:%s", u(v.in[0]), i(v.in[1]), u(v.in[2]),
        i(v.in[3]), u(v.in[4]), i(v.in[5]), d);
  }
  // The four spaces widen the ULVAL heading to the 10 digits of its column.
  add(page, "%s    : %s", kColumnsLeft, kColumnsRight);
  if (mruby) {
    int line = page->count;
    const int width = kind == kDebugPageTrace ? kDebugWatchWidthTrace : kDebugWatchWidthWindow;
    debug_watch_lines(mrb, dbg, debug_table(task_index), kind, task_index, width, page, &line);
  } else {
    value_rows(page, task_index);
  }
  step_lines(page, ring, debug_ring_size(task_index), 10, 12, mruby);
  timer_lines(page, v.parm);
  char d[32];
  double_text(d, sizeof d, v.disp);
  if (task_index == 1) {
    add(page, "RET#:%16.8e", v.ret);
  } else {
    add(page, "RET#:%16.8e DISP_VAL#:%s", v.ret, d);
  }
}

void large_head(DebugPage* page, const StopValues& v, bool mruby, const char* n) {
  if (mruby) {
    add(page, "RBS#:%03u(%04d:%-5ld)       Page %s/2", v.script, v.position, v.hits, n);
  } else {
    add(page, "QVS#:%03u(%04X:%-5ld)       Page %s/3", v.script, hex(v.position), v.hits, n);
  }
}

void large_first(DebugPage* page, const StopValues& v, bool mruby, mrb_state* mrb,
                 ScriptDebugger* dbg, int task_index) {
  large_head(page, v, mruby, "1");
  add(page, "TIME#%02d:%02d:%02d (%ldmin %.2fsec)", v.hour, v.minute, v.second, v.minutes,
      v.seconds);
  add(page, "ARG[0]:%-+11d [3]:%-+11d", v.args[0], v.args[3]);
  add(page, "   [1]:%-+11d [4]:%-+11d", v.args[1], v.args[4]);
  add(page, "   [2]:%-+11d READ#:%-+11d", v.args[2], v.read);
  // The seven inputs do not fit the narrow page: the first five stand here, the 32-bit signed and
  // the double one at the start of large_second.
  add(page, "IN#%3u:%+4d:%5u:%+6d:%10u", u(v.in[0]), i(v.in[1]), u(v.in[2]), i(v.in[3]),
      u(v.in[4]));
  add(page, "%s", kColumnsLeft);
  // The watch lines take the place of the value rows and are complete on this page; only bytecode
  // splits its rows over two pages.
  if (mruby) {
    int line = page->count;
    debug_watch_lines(mrb, dbg, debug_table(task_index), kDebugPageLarge, task_index,
                      kDebugWatchWidthWindow, page, &line);
    return;
  }
  const ScriptWork* w = script_work_get(task_index);
  for (int n = 0; n < kScriptWorkValues; ++n) {
    add(page, "[%1d]%3u:%+4d:%5u:%+6d:%10u", n, w ? w->ubval[n] : 0u, w ? w->bval[n] : 0,
        w ? w->uwval[n] : 0u, w ? w->wval[n] : 0, w ? w->ulval[n] : 0u);
  }
}

void large_second(DebugPage* page, const StopValues& v, const std::int16_t* ring, bool mruby,
                  int task_index) {
  add(page, "IN#%+11d:%17.9e", i(v.in[5]), v.in[6]);
  add(page, "    %s", kColumnsRight);
  if (!mruby) {
    const ScriptWork* w = script_work_get(task_index);
    for (int n = 0; n < kScriptWorkValues; ++n) {
      char d[32];
      double_text(d, sizeof d, w != nullptr ? w->dval[n] : 0.0);
      add(page, "[%1d]%+11d:%s", n, w ? w->lval[n] : 0, d);
    }
  }
  // Takes a fixed number of positions instead of asking debug_ring_size, so the caller's ring must
  // hold at least kDebugRingTask1 entries.
  step_lines(page, ring, kDebugRingTask1, 4, 6, mruby);
}

void large_third(DebugPage* page, const StopValues& v) {
  const ComParm& p = v.parm;
  add(page, "TIMER#0:%-6d    #1:%-6d", p.flags, p.script_number);
  add(page, "     #2:%-6d    #3:%-6d", p.function_number, p.return_code);
  add(page, "     #4:%-9d #5:%-6u", static_cast<int>(p.detail), p.event_value1);
  add(page, "     #6:%-6d", p.event_value2);
  add(page, "RET#     :%17.9e", v.ret);
  char d[32];
  double_text(d, sizeof d, v.disp);
  add(page, "DISP_VAL#:%s", d);
}

void pages_build(int kind, DebugPage* pages, std::int32_t hits, std::int16_t position,
                 const std::int16_t* ring, bool mruby, mrb_state* mrb, ScriptDebugger* dbg,
                 int task_index) {
  const int number = mruby ? script_mrb_number(task_index) : script_current_number(task_index);
  const StopValues v = stop_values(number, position, hits, task_index);
  // The caller's array must have room for this many pages: three for bytecode and two for mruby in
  // the large form, otherwise one.
  const int count = kind == kDebugPageLarge ? (mruby ? 2 : 3) : 1;
  for (int p = 0; p < count; ++p) pages[p].count = 0;
  // The large form exists for task index 0 only. On another task index the first page gets the
  // trace form and the remaining ones stay empty, with count 0.
  if (kind != kDebugPageLarge || task_index != 0) {
    trace_form(&pages[0], v, ring, mruby, mrb, dbg, kind, task_index);
    return;
  }
  large_first(&pages[0], v, mruby, mrb, dbg, task_index);
  if (mruby) {
    large_head(&pages[1], v, true, "2");
    large_second(&pages[1], v, ring, true, task_index);
    large_third(&pages[1], v);
    return;
  }
  large_head(&pages[1], v, false, "2");
  large_second(&pages[1], v, ring, false, task_index);
  large_head(&pages[2], v, false, "3");
  large_third(&pages[2], v);
}

// The watch row: the first row of the running script whose line range holds
// the current line; the row before stays when none does.
int watch_row(const DebugTable* table, int number, std::int16_t line, ScriptState* state) {
  for (int r = 0; r < kDebugRows && table->rows[r].script != -1; ++r) {
    const DebugRow& row = table->rows[r];
    const auto pos = static_cast<std::uint16_t>(line);
    if (row.script == number && pos >= row.first && pos <= row.last) {
      // Remembered for later stops: a line outside all ranges goes on showing the row matched
      // last, or row 0 when there is no state.
      if (state != nullptr) state->watch_row = static_cast<std::uint8_t>(r);
      return r;
    }
  }
  return state != nullptr ? state->watch_row : 0;
}

}  // namespace

void qvs_debug_page(int kind, DebugPage* pages, std::int32_t hits, char* /*work*/,
                    std::int16_t position, const std::int16_t* ring, int task_index) {
  // The null interpreter and debugger are never used here, since only the mruby branches reach
  // debug_watch_lines.
  pages_build(kind, pages, hits, position, ring, false, nullptr, nullptr, task_index);
}

void mrb_debug_page(int kind, DebugPage* pages, std::int32_t hits, char* /*work*/,
                    std::int16_t position, const std::int16_t* ring, mrb_state* mrb,
                    ScriptDebugger* dbg, int task_index) {
  pages_build(kind, pages, hits, position, ring, true, mrb, dbg, task_index);
}

void debug_watch_lines(mrb_state* mrb, ScriptDebugger* dbg, const DebugTable* table, int /*kind*/,
                       int task_index, int width, DebugPage* page, int* line) {
  if (table == nullptr) return;
  const int number = script_mrb_number(task_index);
  ScriptState* state = debug_state(number, task_index);
  const ScriptDebugContext* ctx = script_debug_context_get(mrb);
  const auto current = static_cast<std::int16_t>(ctx != nullptr ? ctx->line : 0);
  const DebugRow& row = table->rows[watch_row(table, number, current, state)];
  // Each entry gives one line, an unused one a pair of dashes, so the block has the same height at
  // every stop unless the page is full.
  for (const char* expr : row.watch) {
    if (expr == nullptr || std::strcmp(expr, "-") == 0) {
      add(page, "%-8s:%-*s", "-", width, "-");
      *line = page->count;
      continue;
    }
    char name[kWatchNameWidth + 2];
    // "@counter" has 8 characters and becomes "@counte~"; a name of 7 is kept whole.
    if (std::strlen(expr) > kWatchNameWidth) {
      std::snprintf(name, sizeof name, "%.*s~", kWatchNameWidth, expr);
    } else {
      std::snprintf(name, sizeof name, "%s", expr);
    }
    char value[kPrintMax + 1] = {};
    // Without an interpreter or debugger the value stays the empty string and the line shows the
    // name alone.
    if (mrb != nullptr && dbg != nullptr) script_debug_print(mrb, dbg, expr, value, kPrintMax);
    // A value of exactly width characters is cut too. With width 20 and 25 characters, '~' goes to
    // index 19 and the end to index 20, which lies inside the old text.
    if (static_cast<int>(std::strlen(value)) >= width) {
      int cut = width - 1;
      // A cut in the middle of a multibyte character moves back one byte, so that no half
      // character stands before the '~'; the padding below makes up the missing column.
      if (mb_cut_inside(value, cut) != 0) --cut;
      value[cut] = '~';
      value[cut + 1] = '\0';
    }
    add(page, "%-8s:%-*s", name, width, value);
    *line = page->count;
  }
}
