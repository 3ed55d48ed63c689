// Body of task 1 for the fatal-screen scenarios: opens the member SCREEN2.INF
// of the screen data; when it cannot, prints a test text and stops on the
// fatal-error screen, which
// hands the display to the CNC screen on every touch or key. With usable
// screen data it idles one tick a pass. Linked in front of the runtime
// archive, it takes the place of the runtime's main task body.
#include <cstdint>

#include "base/archive.h"
#include "base/mdi_keys.h"
#include "executor/fatal_internal.h"
#include "executor/main_task_internal.h"
#include "tovi.h"

void main_task_body() {
  // What the power-on sequence leaves before this point on a one-path CNC
  // whose settings name no user screen: the (empty) user-screen table and
  // the path count.
  static std::int32_t no_user_screens[1];
  user_scrn_count = 0;
  user_scrn_codes = no_user_screens;
  cnc_path_count = 1;
  if (archive_open_member(ZelDatFile, "SCREEN2.INF", 0) != kArchiveOk) {
    err_print("test: the screen data has no SCREEN2.INF\n");
    fatal_error_screen();
  }
  for (;;) f_os_wait_tim(0);
}
