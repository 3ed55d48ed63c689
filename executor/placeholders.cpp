// Stand-ins for executor services that are not built yet. Each keeps the
// interface of the real one and gives the neutral answer; the list shrinks as
// the services are built.
#include "executor/action_info.h"
#include "executor/autochg_request.h"
#include "executor/gconv_table.h"
#include "executor/list_items.h"
#include "executor/main_loop.h"
#include "executor/power_on.h"
#include "executor/screen_load.h"
#include "executor/touch_input.h"
#include "executor/touch_switches.h"
#include "tovi.h"

// ---- words of the screen loaders ----
std::uint8_t ctrlnum_info[kCtrlNumInfoSize] = {};

// ---- automatic screen change ----
// The request record; "AUTOCHG.TXT" sets its eleven-number bit at power-on.
AutoChgRequest autochg_req = {};

// ---- main loop ----
// Until the main loop is built, task 1 idles after power-on, one tick a pass.
void main_loop() {
  for (;;) f_os_wait_tim(0);
}
// The user screen counts as shown.
void wait_user_scrn() {}

// ---- list boxes and combo boxes ----
std::int16_t ListBox_Lang = 0;

// ---- conversion tables ----
void gconv_table_build() {}
void MakeScreenNameTbl() {}

// ---- touch input ----
// The pressed states are not kept: nothing changes.
void tsw_toggle(TouchSwitch* /*sw*/) {}
