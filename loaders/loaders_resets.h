// loaders_resets.h - the table of resets of the modules of loaders/ that keep
// state (base/module_resets.h).
#ifndef QV_LOADERS_LOADERS_RESETS_H
#define QV_LOADERS_LOADERS_RESETS_H

#include <span>

#include "base/module_resets.h"

// The modules of loaders/, in the order their resets run.
std::span<const ModuleReset> loaders_module_resets();

#endif
