// debug_windows.cpp - the debugger window and the debug step window.
#include "executor/change_check_internal.h"
#include "executor/debug_windows_internal.h"

#include <cstdio>

#include "base/alloc.h"
#include "base/colors.h"
#include "base/env_settings.h"
#include "base/error_box.h"
#include "base/executor_services.h"
#include "base/graphics.h"
#include "base/mdi_keys.h"
#include "base/signals.h"
#include "base/text_output.h"
#include "executor/popup_draw_internal.h"
#include "executor/touch_ring_internal.h"
#include "script/debug_settings.h"
#include "tovi.h"

namespace {

// Shows a modal window of text pages in the middle of the screen and waits until a key, a PMC
// word, a touch or a screen change ends it. Both entry points fill a DebugWindow and pass it to
// debug_window_run, which saves the background, then places and draws the current page and repeats
// debug_pass until it gives a decision. A page move goes round again with a full redraw; an end
// carries a nonzero result out of the loop. The background must be saved before the first drawing
// and restored after the last.
constexpr int kPmcPathUnit = 1000;
constexpr std::uint32_t kBoxRepeatTicks = 125;
constexpr int kNextBit = 0x20;
constexpr int kPrevBit = 0x40;
// Step window results from keys and touch are the key code times 256: '2' (50) gives 12800.
// debug_close_waits tests against this value to tell them from PMC bits.
constexpr int kKeyShift = 256;
constexpr int kLineInset = 10;
constexpr int kButtonHeight = 48;
constexpr int kStepButtonWidth = 96;

// Sizes by the display layout.
struct DebugGeometry {
  int width;
  int height;
  int button_width;
  int line_step;
  int threshold;  // lines that fit beside the buttons
};
constexpr DebugGeometry kDebugLarge = {592, 414, 96, 18, 20};
constexpr DebugGeometry kDebugSmall = {552, 336, 64, 16, 16};

// The values index both buttons and shown, and their order is also the order of drawing and of the
// touch test.
enum DebugButtonId { kBtnCont, kBtnDown, kBtnUp, kBtnStep, kBtnCount };

enum DebugMove { kMoveNone, kMoveNext, kMovePrev, kMoveEnd };

// One open window: its place, its buttons and what its loop reads.
struct DebugWindow {
  int flags;
  const DebugCtlSignal* a;
  const DebugCtlSignal* b;  // null without a step word
  bool step_window;
  int x;
  int y;
  DebugGeometry g;
  PopupButton buttons[kBtnCount];
  // A hidden button is neither drawn nor touchable, even where its place has been set.
  bool shown[kBtnCount];
};

// What one pass decided: a page move or the end with a result, and the
// button to show pressed (-1 none).
struct DebugDecision {
  DebugMove move;
  // Must be nonzero with kMoveEnd, since the outer loop of debug_window_run goes on while the
  // result is 0.
  int result;
  int button;
  bool screen_change = false;
};

const DebugGeometry& debug_geometry() { return intenv_opt.opt2 == 1 ? kDebugLarge : kDebugSmall; }

bool ctl_used(const DebugCtlSignal* s) { return s != nullptr && s->type != -1; }

// The masked bits of a control word; 0 for a word not used.
int ctl_bits(const DebugCtlSignal* s) {
  if (!ctl_used(s)) return 0;
  const PmcSignalDesc desc = {s->type, s->address, 0};
  // The 16-bit cast keeps the result within 0 to 65535, so a nonzero result means that at least
  // one masked bit is set.
  return pmc_read_word(&desc) & static_cast<std::uint16_t>(s->mask);
}

// While the control bits are set, asks the operator to clear them: a box at
// once, a further one only 125 ticks after the last closed. The box names
// the first word's byte.
void ctl_clear_request(const DebugCtlSignal* s, const DebugCtlSignal* a) {
  bool first = true;
  std::uint32_t closed = 0;
  for (; ctl_bits(s) != 0; f_os_wait_tim(0)) {
    // The continue still runs the wait in the loop header, and the bits are read again each time,
    // so clearing them ends the loop without another box.
    if (!first && f_clock() - closed <= kBoxRepeatTicks) continue;
    // The remainder picks the area letter whatever the path part: a type of 2003 gives area 3. A
    // negative type gives a negative or zero remainder, hence the lower bound in the next test.
    const int area = a->type % kPmcPathUnit;
    const char letter = area >= 0 && area < kPmcAreaCount ? PMC_address_table[area] : '?';
    char line[32];
    std::snprintf(line, sizeof line, "%c%d.2-.6 to 0, then", letter, static_cast<int>(a->address));
    show_error_lines("Set the bits of", line, "touch the [OK] button.");
    closed = f_clock();
    first = false;
  }
}

void ctl_wait_clear(const DebugWindow& w) {
  while (ctl_bits(w.a) != 0 || ctl_bits(w.b) != 0) f_os_wait_tim(0);
}

void keys_drop() {
  while (ZELE_kbhit(1) != 0) ZELE_getkey(0);
}

void button_set(PopupButton* b, int x, int y, int width, const char* label, int face) {
  *b = {static_cast<std::int16_t>(x),
        static_cast<std::int16_t>(y),
        static_cast<std::int16_t>(width),
        kButtonHeight,
        &std_color[kStdBlack],
        &std_color[face],
        &std_color[kStdLightGrey],
        &std_color[kStdGrey],
        &std_color[kStdBlack],
        label};
}

// Limits the line count to 0 to kDebugPageLines, so the drawing loop stays inside the page's
// lines. A missing table or a page index out of range gives 0, an empty window with its buttons.
int page_lines(const DebugPage* pages, int count, int page) {
  if (pages == nullptr || page < 0 || page >= count) return 0;
  return pages[page].count < 0                 ? 0
         : pages[page].count > kDebugPageLines ? kDebugPageLines
                                               : pages[page].count;
}

// Places the buttons of the debugger window (positions inside the window).
void debugger_buttons_place(DebugWindow* w, int lines) {
  const DebugGeometry& g = w->g;
  const int bw = g.button_width;
  const bool tall = lines > g.threshold;
  // px and py are the place of the rightmost button. On the large layout a page of up to 20 lines
  // puts it at 448, 350; a longer page pushes it into the corner at 490, 360.
  const int px = tall ? g.width - bw - 6 : g.width - bw - 48;
  const int py = tall ? g.height - kButtonHeight - 6 : g.height - kButtonHeight - 16;
  const int mask_a = w->a != nullptr ? w->a->mask : 0;
  const bool paging = (mask_a & (kNextBit | kPrevBit)) != 0;
  // One paging bit is enough to reserve both paging places. With px 448 and width 96, CONT. goes
  // to 248 and STEP to 148; without paging they stand at 448 and 348.
  const int cont_x = paging ? px - 2 * (bw + 4) : px;
  button_set(&w->buttons[kBtnCont], cont_x, py, bw, "CONT.", kStdGreen);
  button_set(&w->buttons[kBtnDown], px - (bw + 4), py, bw, "PG-DW", kStdYellow);
  button_set(&w->buttons[kBtnUp], px, py, bw, "PG-UP", kStdYellow);
  button_set(&w->buttons[kBtnStep], cont_x - (bw + 4), py, bw, "STEP", kStdWhite);
  w->shown[kBtnCont] = true;
  w->shown[kBtnDown] = (mask_a & kNextBit) != 0;
  w->shown[kBtnUp] = (mask_a & kPrevBit) != 0;
  w->shown[kBtnStep] = ctl_used(w->b) && w->b->mask != 0;
}

// Places the buttons of the step window.
void step_buttons_place(DebugWindow* w, int lines) {
  const DebugGeometry& g = w->g;
  const int bw = kStepButtonWidth;
  const char* cont = intenv_opt.opt2 == 1 ? "CONT." : "CONTINUE";
  const int mask_a = w->a != nullptr ? w->a->mask : 0;
  const bool paging = (mask_a & (kNextBit | kPrevBit)) != 0;
  // A long page packs the buttons into the corner, reading PG-DW, PG-UP, CONT. from the left.
  // Otherwise CONT. is centred and the paging buttons follow on its right: 248, 348 and 448 on the
  // large layout.
  if (lines > g.threshold) {
    const int cx = g.width - 102;
    const int cy = g.height - 54;
    button_set(&w->buttons[kBtnCont], cx, cy, bw, cont, kStdGreen);
    button_set(&w->buttons[kBtnUp], cx - 100, cy, bw, "PG-UP", kStdYellow);
    button_set(&w->buttons[kBtnDown], cx - 200, cy, bw, "PG-DW", kStdYellow);
  } else {
    const int cx = (g.width - bw) / 2;
    const int cy = g.height - 64;
    button_set(&w->buttons[kBtnCont], cx, cy, bw, cont, kStdGreen);
    button_set(&w->buttons[kBtnDown], cx + 100, cy, bw, "PG-DW", kStdYellow);
    button_set(&w->buttons[kBtnUp], cx + 200, cy, bw, "PG-UP", kStdYellow);
  }
  w->shown[kBtnCont] = true;
  // Either paging bit shows both buttons here, while the debugger window shows each by its own
  // bit. Touch follows the shown buttons, but step_key still tests the single bits.
  w->shown[kBtnDown] = paging;
  w->shown[kBtnUp] = paging;
  w->shown[kBtnStep] = false;
}

void debug_window_draw(const DebugWindow& w, const DebugPage* pages, int count, int page) {
  draw_frame_3d(w.x, w.y, w.g.width, w.g.height, std_color[kStdWhite], std_color[kStdBlue],
                std_color[kStdBlue]);
  for (int i = 0; i < kBtnCount; ++i) {
    if (w.shown[i]) popup_button_draw(w.x, w.y, 0, &w.buttons[i]);
  }
  const int n = page_lines(pages, count, page);
  for (int i = 0; i < n; ++i) {
    const auto x = static_cast<std::int16_t>(w.x + kLineInset);
    const auto y = static_cast<std::int16_t>(w.y + kLineInset + i * w.g.line_step);
    if (w.step_window) {
      f_gr_dispstr(pages[page].lines[i], x, y, std_color[kStdBlack], kNoBackColor);
    } else {
      draw_text_plain(pages[page].lines[i], x, y, std_color[kStdBlack], kNoBackColor);
    }
  }
}

// The shown button holding the touch (bounds included), -1 none.
int debug_touch_button(const DebugWindow& w) {
  TouchPoint p = {};
  if (read_touch(&p, 0) == 0) return -1;
  // Sent before the buttons are searched, so a touch that hits none of them is signalled too.
  mdi_touch_signal(1);
  for (int i = 0; i < kBtnCount; ++i) {
    const PopupButton& b = w.buttons[i];
    if (!w.shown[i]) continue;
    const int x1 = w.x + b.x;
    const int y1 = w.y + b.y;
    // Both edges count, so a 96 wide button at 348 takes 348 to 444; the next one starts at 448,
    // and no point belongs to two buttons.
    if (x1 <= p.x && p.x <= x1 + b.width && y1 <= p.y && p.y <= y1 + b.height) return i;
  }
  return -1;
}

// Paging keys work only when the mask of word a has their bit, whatever the word now holds. '2'
// and '3' have no button to show pressed, so they give -1.
DebugDecision debugger_key(const DebugWindow& w, int key) {
  const int mask_a = w.a != nullptr ? w.a->mask : 0;
  if (key == kKeyPageDown && (mask_a & kNextBit) != 0) return {kMoveNext, 0, kBtnDown};
  if (key == kKeyPageUp && (mask_a & kPrevBit) != 0) return {kMovePrev, 0, kBtnUp};
  if (key == '1' && w.shown[kBtnStep]) return {kMoveEnd, kDebugStep, kBtnStep};
  if (key == '2') return {kMoveEnd, kDebugKey2, -1};
  if (key == '3') return {kMoveEnd, kDebugKey3, -1};
  if (key == kKeyCan) return {kMoveEnd, kDebugContinue, kBtnCont};
  return {kMoveNone, 0, -1};
}

// Keys that end the step window return their shifted code: '3' (51) gives 13056. CAN gives the
// same result as touching the continue button.
DebugDecision step_key(const DebugWindow& w, int key) {
  const int mask_a = w.a != nullptr ? w.a->mask : 0;
  if (key == kKeyPageDown && (mask_a & kNextBit) != 0) return {kMoveNext, 0, kBtnDown};
  if (key == kKeyPageUp && (mask_a & kPrevBit) != 0) return {kMovePrev, 0, kBtnUp};
  if (key == kKeyCan) return {kMoveEnd, key * kKeyShift, kBtnCont};
  if (key == '2' || key == '3') return {kMoveEnd, key * kKeyShift, -1};
  return {kMoveNone, 0, -1};
}

DebugDecision debug_pmc(const DebugWindow& w) {
  // The step word is tested first, so it wins when both words have bits set.
  if (!w.step_window && ctl_bits(w.b) != 0) return {kMoveEnd, kDebugStep, kBtnStep};
  const int bits = ctl_bits(w.a);
  // Paging needs its bit alone. With both paging bits set (0x60), or one beside another bit, the
  // window ends and returns the masked bits, 96 in that case.
  if (bits == kNextBit) return {kMoveNext, 0, kBtnDown};
  if (bits == kPrevBit) return {kMovePrev, 0, kBtnUp};
  if (bits != 0) return {kMoveEnd, bits, -1};
  return {kMoveNone, 0, -1};
}

DebugDecision debug_touch(const DebugWindow& w) {
  switch (debug_touch_button(w)) {
    case kBtnDown:
      return {kMoveNext, 0, kBtnDown};
    case kBtnUp:
      return {kMovePrev, 0, kBtnUp};
    case kBtnStep:
      return {kMoveEnd, kDebugStep, kBtnStep};
    case kBtnCont:
      return {kMoveEnd, w.step_window ? kKeyCan * kKeyShift : kDebugContinue, kBtnCont};
    default:
      return {kMoveNone, 0, -1};
  }
}

// One pass of the inner loop; a screen change ends the window with 16.
DebugDecision debug_pass(const DebugWindow& w) {
  script_error_check();
  // Tested before any input is read, so a key waiting at a screen change stays in the queue.
  if (exec_screen_change_check(2, 0, 0) != 0) return {kMoveEnd, kDebugContinue, -1, true};
  debug_pmc_command();
  DebugDecision d = {kMoveNone, 0, -1};
  if ((w.flags & kDebugByKeys) != 0 && ZELE_kbhit(1) != 0) {
    const int key = ZELE_getkey(0);
    d = w.step_window ? step_key(w, key) : debugger_key(w, key);
  }
  // Keys come before the PMC and the PMC before touch. A key without a meaning is used up, and the
  // other sources are still asked in the same pass.
  if (d.move == kMoveNone && (w.flags & kDebugByPmc) != 0) d = debug_pmc(w);
  if (d.move == kMoveNone && (w.flags & kDebugByTouch) != 0) d = debug_touch(w);
  return d;
}

// Runs before each drawing, not just the first, so that a held finger, a PMC bit still set or a
// queued key turns one page and not several.
void debug_prelude(const DebugWindow& w) {
  if ((w.flags & kDebugByTouch) != 0) touch_release_wait();
  if ((w.flags & kDebugByPmc) != 0) ctl_wait_clear(w);
  if ((w.flags & kDebugByKeys) != 0) keys_drop();
}

// The closing waits: the finger lifted, the waiting keys dropped (in the
// step window only after a key or touch result). A result set by the PMC
// ends the window at once: the ladder may hold its bit until the stop shown
// to it ends, which happens only after the window has closed. A bit still
// set when the next window opens is asked to be cleared there.
void debug_close_waits(const DebugWindow& w, int result) {
  if ((w.flags & kDebugByTouch) != 0) touch_release_wait();
  if ((w.flags & kDebugByKeys) != 0 && (!w.step_window || result >= kKeyShift)) keys_drop();
}

int debug_window_run(DebugWindow* w, std::int16_t* page, int count, const DebugPage* pages) {
  const DebugGeometry& g = w->g;
  if ((w->flags & kDebugByPmc) != 0) {
    // Asked before the background is saved and the window drawn, so the request box and the window
    // are not on the screen together.
    ctl_clear_request(w->a, w->a);
    if (ctl_used(w->b)) ctl_clear_request(w->b, w->a);
  }
  w->x = (ScreenWidth - g.width) / 2;
  w->y = (ScreenHeight - g.height) / 2;
  const PopupBack back = popup_back_save(w->x, w->y, g.width, g.height, box_back_saves);
  // Both fields 0 mean that the background was not saved. Nothing has been drawn yet and the
  // caller's page is unchanged.
  if (back.page == 0 && back.saved == 0) {
    popup_back_drop(back);
    return kDebugNotShown;
  }
  if (count <= 0 || *page < 0 || *page >= count) *page = 0;
  int result = 0;
  bool screen_change = false;
  while (result == 0) {
    debug_prelude(*w);
    const int lines = page_lines(pages, count, *page);
    if (w->step_window) {
      step_buttons_place(w, lines);
    } else {
      debugger_buttons_place(w, lines);
    }
    debug_window_draw(*w, pages, count, *page);
    DebugDecision d = debug_pass(*w);
    while (d.move == kMoveNone) {
      f_os_wait_tim(0);
      d = debug_pass(*w);
    }
    screen_change = d.screen_change;
    // The -1 must be ruled out before indexing. The pressed look stays through the waits that
    // follow, until the page is redrawn or the background restored.
    if (d.button >= 0 && w->shown[d.button]) {
      popup_button_draw(w->x, w->y, 1, &w->buttons[d.button]);
    }
    // Paging wraps round: with 3 pages, next from page 2 gives 0 and previous from page 0 gives 2.
    // The caller's variable is changed directly, so it keeps the last page shown.
    if (d.move == kMoveNext) *page = static_cast<std::int16_t>(*page + 1 >= count ? 0 : *page + 1);
    if (d.move == kMovePrev) *page = static_cast<std::int16_t>(*page <= 0 ? count - 1 : *page - 1);
    if (d.move == kMoveEnd) result = d.result;
  }
  // A screen change leaves at once, without waiting for the finger to lift or dropping keys.
  if (!screen_change) debug_close_waits(*w, result);
  popup_back_restore(back);
  return result;
}

}  // namespace

int exec_show_debugger_window(int flags, const DebugCtlSignal* a, const DebugCtlSignal* b,
                         std::int16_t* page, int count, const DebugPage* pages) {
  DebugWindow w = {};
  w.flags = flags;
  w.a = a;
  // A word marked unused becomes null here, so the later tests treat it like a missing one.
  w.b = ctl_used(b) ? b : nullptr;
  w.g = debug_geometry();
  return debug_window_run(&w, page, count, pages);
}

// The step word stays null from the zeroed window, so no STEP button or step result can arise
// here.
int exec_show_debug_step_window(int flags, const DebugCtlSignal* a, std::int16_t* page, int count,
                           const DebugPage* pages) {
  DebugWindow w = {};
  w.flags = flags;
  w.a = a;
  w.step_window = true;
  w.g = debug_geometry();
  return debug_window_run(&w, page, count, pages);
}
