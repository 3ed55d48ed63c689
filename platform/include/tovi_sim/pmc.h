// tovi_sim/pmc.h - simulation control: PMC units, areas, transfers, write log, failure injection, ladder.
// Included by tovi_sim.h; see there for the conventions.
#ifndef TOVI_SIM_PMC_H
#define TOVI_SIM_PMC_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovi_sim {

}  // namespace tovi_sim

#endif
