// Stand-ins for the scripting services that the base services and the
// executor call. Each keeps the interface of the real one, declared in its
// module's header, and gives its neutral answer: no script runs, no list
// holds a number, the handler lists are empty.
#include <cstdint>

#include "script/bytecode.h"
#include "script/debug_settings.h"
#include "script/handlers.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "script/script_data.h"
#include "script/script_values.h"

// ---- runners ----
std::int16_t ScriptType = 0;
ScriptAsyncQueue task2_param_inf = {};
int run_mruby_script(int /*number*/, int /*task_index*/) { return -1; }
int script_running() { return ScriptType != 0 ? 1 : 0; }
int script_state_open(int /*task_index*/) { return 0; }
void script_state_close(int /*task_index*/) {}
int qv_scriptasync(const ScriptAsyncRequest* request, int /*task_index*/) {
  return request != nullptr ? -1 : 0;
}
int run_qv_bytecode(int /*number*/, int /*task_index*/) { return -1; }
void qvs_stack_alloc(int /*task_index*/) {}

// ---- script data and values ----
ScriptNumberLists SNumberList = {};
int script_cache_load() { return 0; }
int script_lists_load(int list) {
  return list == kRbScriptList || list == kTmScriptList ? 9999 : -9;
}
ScriptWork* script_work_get(int /*task_index*/) { return nullptr; }
void script_work_set(ScriptWork* /*block*/, int /*task_index*/) {}

// ---- message box ----
void msgbox_answer_set(std::int32_t /*answer*/) {}

// ---- handlers ----
void handler_entry_clear(int /*n*/) {}
void handler_cursor_start(std::int16_t* cursor, std::int16_t* end_index, int /*list*/) {
  *cursor = -1;
  *end_index = -1;
}
int handler_cursor_next(std::int16_t* /*cursor*/, std::int16_t* /*end_index*/, int /*list*/) {
  return -1;
}
void handler_cursor_reset(HandlerCursor* pair) {
  pair->end_index = -1;
  pair->cursor = -1;
}
void sem255_lock(int /*task_index*/) {}
void sem255_unlock(int /*task_index*/) {}

// ---- message box and debugger ----
ScriptMsgBox* gpmsgbox = nullptr;
int debug_settings_load(int* /*line*/) { return 0; }
int debug_pmc_command() { return -1; }

// ---- script result and field input values ----
double script_result_value = 0.0;
void set_field_input_char(std::int8_t /*value*/) {}
void set_field_input_short(std::int16_t /*value*/) {}
void set_field_input_long(std::int32_t /*value*/) {}
void set_field_input_uchar(std::uint8_t /*value*/) {}
void set_field_input_ushort(std::uint16_t /*value*/) {}
void set_field_input_ulong(std::uint32_t /*value*/) {}
void set_field_input_double(double /*value*/) {}
