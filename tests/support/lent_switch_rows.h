// lent_switch_rows.h - switch rows of a test lent to tsw_list, with the
// screen count and the operated screen, for the life of the object; the
// tables of before are given back when it ends (no GoogleTest here).
#ifndef QV_TESTS_SUPPORT_LENT_SWITCH_ROWS_H
#define QV_TESTS_SUPPORT_LENT_SWITCH_ROWS_H

#include <cstdint>

#include "base/screen_index.h"
#include "base/startup_config.h"
#include "base/tsw_records.h"

class LentSwitchRows {
 public:
  LentSwitchRows(TswListRow* rows, std::int16_t screens, std::int32_t operated)
      : list_(tsw_list), screens_(Max_Op_Sc), operated_(op_scrn) {
    tsw_list = rows;
    Max_Op_Sc = screens;
    op_scrn = operated;
  }
  ~LentSwitchRows() {
    tsw_list = list_;
    Max_Op_Sc = screens_;
    op_scrn = operated_;
  }
  LentSwitchRows(const LentSwitchRows&) = delete;
  LentSwitchRows& operator=(const LentSwitchRows&) = delete;

 private:
  TswListRow* list_;
  std::int16_t screens_;
  std::int32_t operated_;
};

#endif
