// family_pmc.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's PMC units, areas, transfers, write log, failure injection, ladder.
#include "host/registry.h"

namespace qvsim {

void register_pmc(Registry& /*r*/) {}

}  // namespace qvsim
