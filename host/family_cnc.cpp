// family_cnc.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's CNC paths, parameters, settings, diagnosis, macro and P-code variables, system information.
#include "host/registry.h"

namespace qvsim {

void register_cnc(Registry& /*r*/) {}

}  // namespace qvsim
