// datafunc_resets.cpp - the table of module resets of datafunc/.
#include "datafunc/datafunc_resets.h"

#include "datafunc/call_text.h"
#include "datafunc/cnc_readers.h"
#include "datafunc/field_inputs.h"
#include "datafunc/pmc_qvfunc_internal.h"
#include "datafunc/prog_folders.h"
#include "datafunc/qvfunc_rows.h"
#include "datafunc/qvfunc_table.h"
#include "datafunc/reader_frame.h"
#include "datafunc/tool_cache.h"
#include "datafunc/var_names.h"

namespace {

// Each row pairs a module's name with its reset function; the third member is null in all of them.
// The rows run from top to bottom, so a new row's place decides when its reset runs. A module
// whose state has to be cleared with the others needs its row here, since no other list in this
// file names the resets.
constexpr ModuleReset kDatafuncResets[] = {
    {"datafunc/array_qvfunc", array_qvfunc_reset, nullptr},
    {"datafunc/call_text", call_text_reset, nullptr},
    {"datafunc/cnc_readers", cnc_readers_reset, nullptr},
    {"datafunc/dir_readers", dir_readers_reset, nullptr},
    {"datafunc/field_inputs", field_inputs_reset, nullptr},
    {"datafunc/macro_qvfunc", macro_qvfunc_reset, nullptr},
    {"datafunc/pmc_qvfunc", pmc_qvfunc_reset, nullptr},
    {"datafunc/prog_folders", progpdf_reset, nullptr},
    {"datafunc/qvfunc_table", qvfunc_table_reset, nullptr},
    {"datafunc/reader_frame", reader_frame_reset, nullptr},
    {"datafunc/tool_cache", tool_cache_reset, nullptr},
    {"datafunc/var_names", var_names_reset, nullptr},
};

}  // namespace

// The span points into the constant table above, so it stays valid for the whole run and its
// length follows the rows.
std::span<const ModuleReset> datafunc_module_resets() { return kDatafuncResets; }
