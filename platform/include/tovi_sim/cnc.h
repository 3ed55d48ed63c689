// tovi_sim/cnc.h - simulation control: CNC paths, parameters, settings, diagnosis, macro and P-code variables, system information.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_CNC_H
#define TOVI_SIM_CNC_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

}  // namespace tovi_sim

#endif
