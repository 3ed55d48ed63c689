// screen_events.cpp - the input focus word of a screen group and the script
// handlers that the runtime fires on screen changes and focus changes.
#include "executor/screen_events_internal.h"

#include "base/keyin_records.h"
#include "base/screen_group_rows.h"
#include "base/script_status.h"
#include "datafunc/pmc_image.h"
#include "executor/group_lookup_internal.h"
#include "executor/screen_tables_internal.h"
#include "script/handlers.h"
#include "tovi.h"

// ---- exported words ----

FocusWordState focus_word_state = {};

// ---- local helpers ----

namespace {

FocusWordState& fw = focus_word_state;

void focus_word_write() {
  // Kind 0 means the group names no word, so nothing is written.
  if (fw.kind == 0) return;
  write_var_word(fw.kind, static_cast<std::int16_t>(fw.value), &fw.location);
}

// The group's word becomes current (an unknown group gives the first row's,
// no table none).
void focus_word_take(const char* group) {
  if (screen_grp_tbl == nullptr || screen_grp_cnt <= 0) {
    fw.kind = 0;
    fw.location = {};
    return;
  }
  const GroupSignal& word = screen_grp_tbl[scrn_grp_index(group)].focus_word;
  fw.kind = word.kind;
  fw.location = word.location;
}

bool keyin_link_active() { return keyin_link != nullptr && keyin_link->active == 1; }

// A popup opens over the current group: its word is kept on the stack.
void focus_word_push(const char* group) {
  if (fw.level_count < 0) fw.level_count = 0;
  if (fw.level_count < kFocusWordLevels) {
    // With a key-in link active the base word stays current and keep is 1; otherwise its number is
    // ended at its own location before the popup's word replaces it.
    FocusWordState::Level& level = fw.levels[fw.level_count];
    level.kind = fw.kind;
    level.location = fw.location;
    level.keep = keyin_link_active() ? 1 : 0;
    if (level.keep == 0) {
      focus_word_finish();
      focus_word_take(group);
      focus_word_clear();
    }
  }
  // Counts levels beyond the two stored as well, so that each later pop still meets its own level.
  // A third popup saves nothing and leaves the current word in place.
  ++fw.level_count;
}

// The popup on top closes: the word under it is current again.
void focus_word_pop() {
  // The opening flag stays up while popups remain, so a further group entered without the closing
  // flag is pushed as another level.
  if (PopUpCntr == 0) fw.opening = 0;
  fw.closing = 0;
  if (fw.level_count > 0) --fw.level_count;
  focus_word_finish();
  if (fw.level_count >= kFocusWordLevels) return;
  FocusWordState::Level& level = fw.levels[fw.level_count];
  fw.kind = level.kind;
  fw.location = level.location;
  // After a switch of words, value still holds what the popup's word had; clearing brings value,
  // number and the restored word to 0 together. A kept word never changed, so it needs no
  // clearing.
  if (level.keep == 0) focus_word_clear();
  level.keep = 0;
}

// A handler to run after the pool was released.
struct HandlerRun {
  std::int16_t script;
  std::int32_t async;
};

// Copies the matching entries while the semaphore is held and runs none of them, so the scripts
// start only after the shared cursor and the semaphore are released. out must have room for
// kHandlerPoolRows entries.
template <typename Match>
int handlers_collect(int list, Match match, HandlerRun* out) {
  int n = 0;
  HandlerEntry* pool = drmTimerSetting.pExeQue;
  sem255_lock(0);
  HandlerCursor& pair = drmTimerSetting.cursors[0];
  handler_cursor_start(&pair.cursor, &pair.end_index, list);
  while (pair.cursor != -1) {
    if (pair.cursor >= 0 && pair.cursor < kHandlerPoolRows && n < kHandlerPoolRows) {
      const HandlerEntry& e = pool[pair.cursor];
      if (match(e)) out[n++] = {e.script, e.async};
    }
    if (handler_cursor_next(&pair.cursor, &pair.end_index, list) == -1) break;
  }
  handler_cursor_reset(&pair);
  sem255_unlock(0);
  return n;
}

void handlers_run(const HandlerRun* runs, int n) {
  for (int i = 0; i < n; ++i) handler_script_run(runs[i].script, runs[i].async);
}

bool filter_holds(std::int32_t filter, std::int32_t value) {
  return filter == -1 || filter == value;
}

}  // namespace

// ---- the focus word ----

void focus_word_wait() {
  // The loop ends at a difference of 26 ticks or more. Once that has passed, later calls return at
  // once although done_tick stays set.
  if (fw.done_tick == 0) return;
  while (f_clock() - fw.done_tick <= kFocusWordSpacing) f_os_wait_tim(0);
}

void focus_word_select(const char* group) {
  if (fw.opening != 0 && fw.closing == 0) {
    focus_word_push(group);
  } else if (fw.opening != 0 && fw.closing != 0) {
    focus_word_pop();
  } else {
    focus_word_finish();
    focus_word_take(group);
    focus_word_clear();
  }
}

// Bit 14 survives a focus move while bit 15 is dropped: after a completion on switch 5 the word is
// 0xC005, and moving to switch 7 writes 0x4007. The wait comes first so that 0xC005 stays visible
// for the spacing. The handlers fire even when the group has no word.
void focus_word_set(std::int16_t cursor_order) {
  if (fw.kind != 0) {
    fw.number = cursor_order;
    if (cursor_order != 0) {
      focus_word_wait();
      const std::uint16_t kept = fw.value & (kFocusWordDone | kFocusWordDone2);
      fw.value = static_cast<std::uint16_t>((kept | static_cast<std::uint16_t>(cursor_order)) &
                                            ~kFocusWordDone);
      focus_word_write();
    } else {
      focus_word_finish();
    }
  }
  handlers_fire_value(cursor_order);
}

void focus_word_done() {
  if (fw.kind == 0 || fw.number == 0) return;
  fw.value = static_cast<std::uint16_t>(fw.value | kFocusWordDone | kFocusWordDone2);
  focus_word_write();
  const std::uint32_t now = f_clock();
  // Tick 0 is stored as 1 because 0 stands for no completion.
  fw.done_tick = now == 0 ? 1 : now;
}

void focus_word_finish() {
  if (fw.kind == 0) return;
  focus_word_wait();
  // A completed word such as 0xC005 is left whole, number included; an uncompleted 0x4005 becomes
  // 0x4000.
  if ((fw.value & kFocusWordDone) != 0) return;
  fw.value = static_cast<std::uint16_t>(fw.value & (kFocusWordDone | kFocusWordDone2));
  focus_word_write();
}

void focus_word_clear() {
  if (fw.kind == 0) return;
  focus_word_wait();
  fw.number = 0;
  fw.value = 0;
  focus_word_write();
}

// The current word is neither changed nor written here.
void focus_word_stack_reset() {
  fw.opening = 0;
  fw.closing = 0;
  fw.level_count = 0;
  for (FocusWordState::Level& level : fw.levels) {
    level.keep = 0;
    level.kind = 0;
  }
}

void screen_events_reset() { fw = {}; }

void focus_word_stack_open() { fw.opening = 1; }

void focus_word_stack_close() { fw.closing = 1; }

// ---- screen event handlers ----

void handlers_fire(int list, std::int32_t value) {
  ComParm* parm = drmTimerSetting.pComParm;
  // Stored before the scripts run, and also without a pool, because handlers_fire_value later
  // takes it as the screen to filter by.
  if (parm != nullptr) parm->event_value1 = static_cast<std::uint16_t>(value);
  if (drmTimerSetting.pExeQue == nullptr) return;
  HandlerRun runs[kHandlerPoolRows];
  const int n = handlers_collect(
      list, [value](const HandlerEntry& e) { return filter_holds(e.value, value); }, runs);
  handlers_run(runs, n);
}

void handlers_fire_value(std::int32_t value) {
  ComParm* parm = drmTimerSetting.pComParm;
  // Without the parameter block the screen stays -1, which only handlers with the filter -1 match.
  std::int32_t screen = -1;
  if (parm != nullptr) {
    parm->event_value2 = static_cast<std::int16_t>(value);
    screen = parm->event_value1;
  }
  if (drmTimerSetting.pExeQue == nullptr) return;
  HandlerRun runs[kHandlerPoolRows];
  const int n = handlers_collect(
      kHandlersFocusValue,
      [value, screen](const HandlerEntry& e) {
        // A -1 at either end switches the whole range off: 3 to 5 accepts 3, 4 and 5, but 3 to -1
        // accepts 1 too.
        const bool in_range =
            e.value2 == -1 || e.value3 == -1 || (e.value2 <= value && value <= e.value3);
        return in_range && filter_holds(e.value, screen);
      },
      runs);
  handlers_run(runs, n);
}
