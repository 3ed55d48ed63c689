// action_info_internal.h - the part action information window.
#ifndef QV_EXECUTOR_ACTION_INFO_INTERNAL_H
#define QV_EXECUTOR_ACTION_INFO_INTERNAL_H

#include <cstdint>

struct TouchSwitch;
// The key code of the switch under touch_point (pressed_switch = its index),
// or 0; shows the window while the information mode asks for it.
std::int16_t show_action_info(TouchSwitch* switches, int count);
// Shows the window for a switch whose action has just run.
void action_info_for_switch(const TouchSwitch* sw);
// Adds the lamp lines of the touch point, and the lines of one switch.
void action_info_lamps();
void action_info_button(const TouchSwitch* sw);
// Shows the window with the lines for 2 s and puts the screen back.
void action_info_show();
// Writes a whole line into the next row of the window (the overflow message
// when the window is full).
void action_info_line(const char* text);

#endif
