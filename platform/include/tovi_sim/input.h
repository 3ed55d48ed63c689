// tovi_sim/input.h - simulation control: MDI keys, function keys, touch panel, touch ring stand-in, display owner and screen control.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_INPUT_H
#define TOVI_SIM_INPUT_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

}  // namespace tovi_sim

#endif
