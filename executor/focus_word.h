// focus_word.h - the input focus word of a screen group: the cursor order of
// the focused switch, written to the group's word variable, and its stack
// across popups.
#ifndef QV_EXECUTOR_FOCUS_WORD_H
#define QV_EXECUTOR_FOCUS_WORD_H

#include <cstdint>

// Makes the group's focus word current.
void focus_word_select(const char* group);
// Writes the cursor order of a switch that took the focus.
void focus_word_set(std::int16_t cursor_order);
// Completes the word when the focus is given up.
void focus_word_finish();
// Forgets the words kept under popups.
void focus_word_stack_reset();
// Raises the opening flag of the stack (a popup opens from an input switch).
void focus_word_stack_open();

#endif
