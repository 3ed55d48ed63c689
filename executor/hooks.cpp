// hooks.cpp - installs the executor's functions in the hook record of base,
// the symbol reader that the image lamps draw their members with and the
// dispatch's handlers of a pass in the operation loop, binds
// the QV function rows of the script services and the parts, and fills the
// record of the part properties that the script modules call.
#include "base/console.h"
#include "base/image_lamp_rows.h"
#include "datafunc/qvfunc_table.h"
#include "executor/change_check_internal.h"
#include "executor/change_steps_internal.h"
#include "executor/debug_windows_internal.h"
#include "executor/fatal_internal.h"
#include "executor/keyin_internal.h"
#include "executor/list_items_internal.h"
#include "executor/message_box_internal.h"
#include "executor/screen_loop_internal.h"
#include "executor/task_entry.h"
#include "executor/tsw_dispatch_internal.h"
#include "loaders/symbol_parts.h"
#include "parts/parts_qvfuncs.h"
#include "parts/prop_get.h"
#include "parts/prop_queue.h"
#include "script/script_part_calls.h"
#include "script/script_qvfuncs.h"

void executor_hooks_install() {
  ExecutorHooks& hooks = executor_hooks;
  hooks.err_print = exec_err_print;
  hooks.err_print_lang = exec_err_print_lang;
  hooks.fatal_error_screen = exec_fatal_error_screen;
  hooks.memory_fatal_screen = exec_memory_fatal_screen;
  hooks.shape_data_error = exec_shape_data_error;
  hooks.set_video_mode = exec_set_video_mode;
  hooks.warning_answered = exec_warning_answered;
  hooks.running_message_answer = console_message_answer;
  hooks.show_error_box = exec_show_error_box;
  hooks.show_text_box = exec_show_text_box;
  hooks.show_history_output_message = exec_show_history_output_message;
  hooks.show_debugger_window = exec_show_debugger_window;
  hooks.show_debug_step_window = exec_show_debug_step_window;
  hooks.screen_change_check = exec_screen_change_check;
  hooks.keyin_reset = exec_keyin_reset;
  fm_member_draw = prt_file_draw;
  loop_dispatch = LoopDispatch{touch_dispatch, release_dispatch, key_code_dispatch};

  // A binding is refused only when a table names a row that does not exist
  // or that another function holds: the runtime is built wrong.
  if (qvfunc_bind(script_qvfunc_bindings) + qvfunc_bind(parts_qvfunc_bindings) != 0) {
    exec_err_print("QV function table: a binding was refused\n");
    exec_fatal_error_screen();
  }
  script_part_calls = ScriptPartCalls{property_set_choice, get_property_value, get_property_str,
                                      free_property_result};
}
