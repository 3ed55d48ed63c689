// touch_switches.h - the touch switches of every screen: one row of tsw_list
// per screen, filled when the screen's ".def" member is loaded.
#ifndef QV_EXECUTOR_TOUCH_SWITCHES_H
#define QV_EXECUTOR_TOUCH_SWITCHES_H

#include <cstdint>

#include "base/export.h"

struct TouchSwitch;
struct TswWinElem;
struct TswBitGroup;

// One screen's switches, in field order.
struct TswListRow {
  std::int16_t switch_count;
  TouchSwitch* switches;
  std::int16_t element_count;
  TswWinElem* elements;  // the list rows
  std::int16_t bit_group_count;
  TswBitGroup* bit_groups;
  std::int16_t* row_map;  // per list-box row: its element index
  std::int16_t combo_count;
  std::int16_t* combo_indices;  // switch index of each combo box
};

// Max_Op_Sc rows, allocated zeroed at power-on (null before).
extern "C" QV_EXPORT TswListRow* tsw_list;

#endif
