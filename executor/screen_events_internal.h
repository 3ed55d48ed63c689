// screen_events_internal.h - the input focus word of a screen group and the script
// handlers of the screen events.
//
// A group may name a 16-bit word (in memory or in the PMC) through which the
// PMC program learns which input switch holds the focus (its cursor order
// number in bits 0 to 14) and when an input was completed (bits 15 and 14).
// Writes after a completion are spaced so that the PMC sees every state.
// While popups are open the base group's word is kept on a stack of two.
#ifndef QV_EXECUTOR_SCREEN_EVENTS_INTERNAL_H
#define QV_EXECUTOR_SCREEN_EVENTS_INTERNAL_H

#include <cstdint>

#include "base/signals.h"
#include "script/handlers.h"

// Handler lists fired by the group run: before and after a group runs; and
// the list fired when the focus moves.
constexpr int kHandlersGroupOpen = kHandlerListOpen;
constexpr int kHandlersGroupClose = kHandlerListClose;
constexpr int kHandlersFocusValue = kHandlerListValue;

// Bits of the focus word's value.
constexpr std::uint16_t kFocusWordDone = 0x8000;
constexpr std::uint16_t kFocusWordDone2 = 0x4000;
constexpr std::uint16_t kFocusWordNumber = 0x7FFF;
// Ticks that must pass after a completion before the next write (more than
// this many).
constexpr std::uint32_t kFocusWordSpacing = 25;
constexpr int kFocusWordLevels = 2;

// The word now written and its stack across popups.
struct FocusWordState {
  std::uint8_t kind;  // VarRefKind of the word, 0 none
  SignalLocation location;
  std::uint16_t value;      // last value written
  std::int16_t number;      // last focus number written, 0 none
  std::uint32_t done_tick;  // clock of the last completion, 0 never
  struct Level {
    std::uint8_t kind;
    SignalLocation location;
    std::uint8_t keep;  // the base word stayed current during the popup
  } levels[kFocusWordLevels];
  std::int16_t level_count;
  std::uint8_t opening;  // the next group entered is a popup
  std::uint8_t closing;  // the popup on top is being closed
};
extern FocusWordState focus_word_state;

// Waits until the spacing after the last completion has passed.
void focus_word_wait();
// Makes the group's word current (the operation loop entering a group).
void focus_word_select(const char* group);
// The focus moved to the switch of that cursor order number (0: none).
void focus_word_set(std::int16_t cursor_order);
// An input was completed: bits 15 and 14 are set.
void focus_word_done();
// Ends the focus number, keeping a completion.
void focus_word_finish();
// Writes 0.
void focus_word_clear();
// Forgets the words kept under popups and both flags.
void focus_word_stack_reset();
// Power-on state: no focus word current (its place, last value, number and
// completion clock forgotten), none kept under popups, both flags clear.
void screen_events_reset();
// Raises the opening flag: the next group entered is a popup.
void focus_word_stack_open();
// Raises the closing flag: the popup on top closes.
void focus_word_stack_close();

// Runs the script handlers of a list whose screen filter is -1 or value.
void handlers_fire(int list, std::int32_t value);
// Runs the handlers of the focus list whose value range holds value.
void handlers_fire_value(std::int32_t value);

#endif
