// Stand-ins for executor services. Each keeps the interface of the real one,
// declared in its module's header, and gives its neutral answer.
#include "base/executor_services.h"
#include "base/mdi_keys.h"
#include "base/signals.h"
#include "executor/action_info_internal.h"
#include "executor/autochg_requests_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_load_internal.h"
#include "executor/cursor_focus_internal.h"
#include "executor/gconv_table_internal.h"
#include "executor/group_run_internal.h"
#include "executor/keyin_internal.h"
#include "executor/main_loop_internal.h"
#include "executor/notice_screen_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "executor/touch_switches_internal.h"
#include "executor/tsw_actions_internal.h"
#include "executor/tsw_defs_internal.h"
#include "script/runners.h"
#include "tovi.h"

// ---- group run and screen loop ----
std::int16_t popup_focus_levels = 0;
std::uint8_t focus_held = 0;
