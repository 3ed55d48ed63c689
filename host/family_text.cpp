// family_text.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's positioned texts, fonts, text log.
#include "host/registry.h"

namespace qvsim {

void register_text(Registry& /*r*/) {}

}  // namespace qvsim
