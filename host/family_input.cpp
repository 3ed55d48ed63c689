// family_input.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's MDI keys, function keys, touch panel, touch ring stand-in, display owner and screen control.
#include "host/registry.h"

namespace qvsim {

void register_input(Registry& /*r*/) {}

}  // namespace qvsim
