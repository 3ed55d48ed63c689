// registry.cpp - builds the registry from the families.
#include "host/registry.h"

namespace qvsim {

void register_core(Registry& r) {
  add_core_machine_keys(r);
  add_core_steps(r);
}

const Registry& registry() {
  // Built on the first call; a register function must not call registry() itself, as re-entering a
  // static's initialization is undefined.
  static const Registry r = [] {
    Registry all;
    // A new family needs its row here; map insert keeps the first entry of a repeated name.
    for (auto add : {register_core, register_display, register_text, register_input, register_pmc,
                      register_cnc, register_files, register_standins, register_services,
                      register_cnc_prg, register_cnc_tool}) {
      add(all);
    }
    return all;
  }();
  return r;
}

}  // namespace qvsim
