// Stand-ins for executor services that are not built yet. Each keeps the
// interface of the real one and gives the neutral answer; the list shrinks as
// the services are built.
#include "executor/action_info_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/main_loop_internal.h"
#include "executor/power_on.h"
#include "executor/touch_switches.h"
#include "tovi.h"

// ---- main loop ----
// Until the main loop is built, task 1 idles after power-on, one tick a pass.
void main_loop() {
  for (;;) f_os_wait_tim(0);
}
// The user screen counts as shown.
void wait_user_scrn() {}
// No screen change is ever pending.
int screen_change_check(std::int16_t /*kind*/, std::int16_t /*slot*/, std::int32_t /*flag*/) {
  return 0;
}

// ---- input pad ----
void pad_labels_init() {}

// ---- touch switches, conversion tables ----
TswListRow* tsw_list = nullptr;
void gconv_table_build() {}
void MakeScreenNameTbl() {}
