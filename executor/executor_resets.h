// executor_resets.h - the table of resets of the modules of executor/ that
// keep state, and the list of every floor's table (base/module_resets.h).
#ifndef QV_EXECUTOR_EXECUTOR_RESETS_H
#define QV_EXECUTOR_EXECUTOR_RESETS_H

#include <span>
#include <vector>

#include "base/module_resets.h"

// The modules of executor/, in the order their resets run.
std::span<const ModuleReset> executor_module_resets();

// Every floor's table, the top floor first: a floor's state may be freed
// through the tables of the floors below it, so those go after it.
std::vector<std::span<const ModuleReset>> runtime_module_resets();

// Every module of the runtime back at power-on, in the order of
// runtime_module_resets.
void runtime_reset_all();

#endif
