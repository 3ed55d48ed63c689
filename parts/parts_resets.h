// parts_resets.h - the table of resets of the modules of parts/ that keep
// state (base/module_resets.h).
#ifndef QV_PARTS_PARTS_RESETS_H
#define QV_PARTS_PARTS_RESETS_H

#include <span>

#include "base/module_resets.h"

// The modules of parts/, in the order their resets run.
std::span<const ModuleReset> parts_module_resets();

#endif
