// family_display.cpp - machine-file keys, scenario steps and expectations of the
// simulated controller's unit type, pages, palette, figures, images, screenshots, draw log.
#include "host/registry.h"

namespace qvsim {

void register_display(Registry& /*r*/) {}

}  // namespace qvsim
