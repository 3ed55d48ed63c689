// family_files.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's memory-card drives A: and B:, battery-backed section.
#include "host/registry.h"

namespace qvsim {

void register_files(Registry& /*r*/) {}

}  // namespace qvsim
