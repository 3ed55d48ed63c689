// screen_events.h - the input focus word of a group and the script handlers
// of the screen events.
#ifndef QV_EXECUTOR_SCREEN_EVENTS_H
#define QV_EXECUTOR_SCREEN_EVENTS_H

#include <cstdint>

// Handler lists fired by the group run: before and after a group runs.
constexpr int kHandlersGroupOpen = 2;
constexpr int kHandlersGroupClose = 3;

// Runs the script handlers of a list whose screen filter matches value.
void handlers_fire(int list, std::int32_t value);
// Completes the write of the group's input focus word.
void focus_word_finish();

#endif
