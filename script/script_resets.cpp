// script_resets.cpp - the table of module resets of script/.
#include "script/script_resets.h"

#include "script/builtins.h"
#include "script/bytecode.h"
#include "script/debug_settings.h"
#include "script/debug_stops.h"
#include "script/handlers.h"
#include "script/modules/file_api.h"
#include "script/mrb_debugger.h"
#include "script/msgbox.h"
#include "script/runners.h"
#include "script/script_api.h"
#include "script/script_data.h"
#include "script/script_part_calls.h"
#include "script/script_values.h"

namespace {

// Tells the caller how to bring the state of the script modules back to its start. A row holds
// either a reset function or, with a null function, the text saying why none is needed. The two
// rows that share this text cover tables built from constants, which a second gathering would fill
// with the same content.
constexpr char kModuleTableCache[] = "gathered once from the constant tables of the script modules";

// The debuggers before the interpreters they watch, the interpreters before
// the values and work blocks their scripts use.
constexpr ModuleReset kScriptResets[] = {
    {"script/builtins", builtins_reset, nullptr},
    {"script/bytecode", bytecode_reset, nullptr},
    {"script/debug_settings", debug_settings_reset, nullptr},
    {"script/debug_stops", debug_stops_reset, nullptr},
    {"script/handlers", handlers_reset, nullptr},
    {"script/modules/file_api", file_api_reset, nullptr},
    {"script/modules/module_util", nullptr, kModuleTableCache},
    {"script/mrb_debugger", mrb_debugger_reset, nullptr},
    {"script/mruby_host", mruby_host_reset, nullptr},
    {"script/msgbox", msgbox_reset, nullptr},
    {"script/runners", runners_reset, nullptr},
    {"script/script_api", script_api_reset, nullptr},
    {"script/script_data", script_data_reset, nullptr},
    {"script/script_modules", nullptr, kModuleTableCache},
    {"script/script_part_calls", script_part_calls_reset, nullptr},
    {"script/script_values", script_values_reset, nullptr},
};

}  // namespace

// The span views static storage, so it stays valid for the whole run. Two of the 16 rows carry a
// null function, so a caller must test it before the call.
std::span<const ModuleReset> script_module_resets() { return kScriptResets; }
