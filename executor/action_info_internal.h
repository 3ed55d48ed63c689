// action_info_internal.h - the part action information window: the screen-name
// conversion lists and the switch walk that the window runs.
#ifndef QV_EXECUTOR_ACTION_INFO_INTERNAL_H
#define QV_EXECUTOR_ACTION_INFO_INTERNAL_H

#include <cstdint>

// Pairs of "CRTCONV.TXT": first[i] is a screen's internal name, second[i] the
// name the messages show beside it.
struct CrtConvNames {
  char** first;
  char** second;
  std::int16_t count;
};
extern CrtConvNames crtconv_names;

// State of the switch walk (qvprm.ini key 5), shared with the screen loop and
// the touch input.
struct SwitchWalk {
  std::int16_t last_found;  // index of the switch last found, -1 none
  std::int16_t point_x;     // the touch that started the walk; x above the screen: none
  std::int16_t point_y;
  std::int16_t member_pos;
  std::int16_t member_count;
  std::int16_t found;  // switches found so far
  std::int16_t shown;
};
extern SwitchWalk switch_walk;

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

// Reads the screen-name conversion lists from "CRTCONV.TXT".
void MakeScreenNameTbl();

#endif
