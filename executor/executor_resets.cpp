// executor_resets.cpp - the table of module resets of executor/ and the list
// of every floor's table.
#include "executor/executor_resets.h"

#include "datafunc/datafunc_resets.h"
#include "executor/change_check_internal.h"
#include "executor/crtconv_names_internal.h"
#include "executor/cursor_focus_internal.h"
#include "executor/fatal_internal.h"
#include "executor/group_lookup_internal.h"
#include "executor/group_run_internal.h"
#include "executor/input_pad_internal.h"
#include "executor/keyin_internal.h"
#include "executor/list_items_internal.h"
#include "executor/loop_flags_internal.h"
#include "executor/message_box_internal.h"
#include "executor/popup_draw_internal.h"
#include "executor/power_on_words_internal.h"
#include "executor/screen_events_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/screen_refresh_internal.h"
#include "executor/screen_tables_internal.h"
#include "executor/touch_input_internal.h"
#include "executor/touch_ring_internal.h"
#include "executor/touch_switches_internal.h"
#include "loaders/loaders_resets.h"
#include "parts/parts_resets.h"
#include "script/script_resets.h"

namespace {

// The screen tables first: each screen's loaded data is freed through the
// tables of the others and of the floors below.
constexpr ModuleReset kExecutorResets[] = {
    {"executor/screen_tables", screen_tables_reset, nullptr},
    {"executor/change_check", change_check_reset, nullptr},
    {"executor/crtconv_names", crtconv_names_reset, nullptr},
    {"executor/cursor_focus", cursor_focus_reset, nullptr},
    {"executor/fatal", fatal_reset, nullptr},
    {"executor/group_run", group_run_reset, nullptr},
    {"executor/info_lines", info_lines_reset, nullptr},
    {"executor/input_pad", input_pad_reset, nullptr},
    {"executor/keyin_line", keyin_line_reset, nullptr},
    {"executor/loop_flags", loop_flags_reset, nullptr},
    {"executor/message_box", message_box_reset, nullptr},
    {"executor/name_refs", nullptr, "the host's request for the power-on name check, set once before power-on"},
    {"executor/popup_draw", popup_draw_reset, nullptr},
    {"executor/power_on_words", power_on_words_reset, nullptr},
    {"executor/screen_events", screen_events_reset, nullptr},
    {"executor/screen_loop", screen_loop_reset, nullptr},
    {"executor/screen_refresh", screen_refresh_reset, nullptr},
    {"executor/touch_input", touch_input_reset, nullptr},
    {"executor/touch_ring", touch_ring_reset, nullptr},
};

}  // namespace

// The span only points at the constant table, which lives as long as the program, so callers may
// keep it. A row without a reset function gives the reason in its third field instead; a module
// that gains state to reset needs its own row.
std::span<const ModuleReset> executor_module_resets() { return kExecutorResets; }

// The vector is built anew on each call, but its spans still refer to the tables of the floors.
// The order of this list is what runtime_reset_all follows: executor first, base last. Moving a
// floor above one that uses its tables would reset those tables while they are still needed to
// free data.
std::vector<std::span<const ModuleReset>> runtime_module_resets() {
  return {executor_module_resets(), loaders_module_resets(),  parts_module_resets(),
          script_module_resets(),   datafunc_module_resets(), base_module_resets()};
}

// One table is handed over completely before the next, so the screen tables, first row of the
// first table, come before the rest. The list is a temporary that lives until the loop ends, and
// each span is copied out of it.
void runtime_reset_all() {
  for (std::span<const ModuleReset> table : runtime_module_resets()) module_resets_run(table);
}
