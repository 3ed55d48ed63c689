// datafunc_resets.h - the table of resets of the modules of datafunc/ that keep
// state (base/module_resets.h).
#ifndef QV_DATAFUNC_DATAFUNC_RESETS_H
#define QV_DATAFUNC_DATAFUNC_RESETS_H

#include <span>

#include "base/module_resets.h"

// The modules of datafunc/, in the order their resets run.
std::span<const ModuleReset> datafunc_module_resets();

#endif
