// script_resets.h - the table of resets of the modules of script/ that keep
// state (base/module_resets.h).
#ifndef QV_SCRIPT_SCRIPT_RESETS_H
#define QV_SCRIPT_SCRIPT_RESETS_H

#include <span>

#include "base/module_resets.h"

// The modules of script/, in the order their resets run.
std::span<const ModuleReset> script_module_resets();

#endif
